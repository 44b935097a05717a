// Counting tokens by class, and the statistics and bits those counts give under built trees.
#include "tools/vexotool/encode/token_classes.h"

#include "tools/vexotool/encode/symbols.h"

// Groups tokens by tree, value and the set of recent slots holding the value, then derives
// statistics and bit totals from the groups. AddTokenClasses has to replay the slots exactly as
// CountTokens does, from zero for each call, so one call takes one whole frame. RecountClasses and
// ClassBits then walk the groups, taking values held in no slot from the statistics passed as
// counted, which must cover the same tokens.
void AddTokenClasses(const uint32_t* tokens, size_t count, TokenClasses* classes) {
  RecentValues recent;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t kind = tokens[i] >> 16;
    if (kind == kRawBits) {
      classes->rawBits += (tokens[i] >> 8) & 255;
      continue;
    }
    const uint16_t v = static_cast<uint16_t>(tokens[i]);
    uint16_t* s = recent.slot[kind];
    // A value can be in two slots: 5 with slots {5, 7, 5} gives 1 | 4 = 5.
    const unsigned slots = (s[0] == v ? 1u : 0u) | (s[1] == v ? 2u : 0u) | (s[2] == v ? 4u : 0u);
    if (slots) {
      std::vector<uint64_t>& n = classes->count[kind][slots];
      if (n.empty()) n.assign(65536, 0);
      ++n[v];
    }
    if (v != s[0]) {
      s[2] = s[1];
      s[1] = s[0];
      s[0] = v;
    }
  }
}

bool RecountClasses(const TokenClasses& classes, const TreeStats counted[kTreeCount], const TreeSet& trees,
                    TreeStats stats[kTreeCount]) {
  for (int t = 0; t < kTreeCount; ++t)
    for (unsigned slots = 0; slots < 8; ++slots) {
      // Set 0 is the literals, since CountTokens counts a value found in a slot as an escape.
      const std::vector<uint64_t>& n = slots ? classes.count[t][slots] : counted[t].literal;
      if (n.empty()) continue;
      for (uint32_t v = 0; v < 65536; ++v) {
        if (!n[v]) continue;
        const int code = ShortestCode(trees.tree[t], uint16_t(v), slots);
        // stats keeps what was added before the failure.
        if (code < 0) return false;
        if (code == 3)
          stats[t].literal[v] += n[v];
        else
          stats[t].escape[code] += n[v];
        stats[t].total += n[v];
      }
    }
  return true;
}

uint64_t ClassBits(const TokenClasses& classes, const TreeStats counted[kTreeCount], const TreeSet& trees) {
  uint64_t bits = classes.rawBits;
  for (int t = 0; t < kTreeCount; ++t) {
    const WordTreeCode& code = trees.tree[t];
    for (unsigned slots = 0; slots < 8; ++slots) {
      const std::vector<uint64_t>& n = slots ? classes.count[t][slots] : counted[t].literal;
      if (n.empty()) continue;
      for (uint32_t v = 0; v < 65536; ++v) {
        if (!n[v]) continue;
        const int c = ShortestCode(code, uint16_t(v), slots);
        if (c < 0) return UINT64_MAX;
        // Ten tokens with a 3-bit code add 30.
        bits += n[v] * (c == 3 ? code.literalLength[v] : code.escapeLength[c]);
      }
    }
  }
  return bits;
}
