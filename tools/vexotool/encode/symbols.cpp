// Counting a frame's tokens into tree statistics, and writing them with the built trees.
#include "tools/vexotool/encode/symbols.h"

namespace {

// Codes tokens through the three latest values of their tree. CountTokens gathers the statistics
// from tokens alone, while RecountTokens and WriteTokens need built trees and pick the shortest
// code. All three start from zeroed slots and call Update after each tree token, whichever code
// was chosen, so they see the same slots.
inline void Update(uint16_t* s, uint16_t v) {
  // A repeat of the latest value changes nothing, but an older one is not removed: 5 after {7, 5,
  // 3} gives {5, 7, 5}, so two slots can hold it.
  if (v == s[0]) return;
  s[2] = s[1];
  s[1] = s[0];
  s[0] = v;
}

}  // namespace

void CountTokens(const uint32_t* tokens, size_t count, TreeStats stats[kTreeCount]) {
  RecentValues recent;
  for (size_t i = 0; i < count; ++i) {
    uint32_t kind = tokens[i] >> 16;
    if (kind == kRawBits) continue;
    uint16_t v = static_cast<uint16_t>(tokens[i]);
    uint16_t* s = recent.slot[kind];
    if (v == s[0])
      ++stats[kind].escape[0];
    else if (v == s[1])
      ++stats[kind].escape[1];
    else if (v == s[2])
      ++stats[kind].escape[2];
    else
      ++stats[kind].literal[v];
    ++stats[kind].total;
    Update(s, v);
  }
}

namespace {

inline int ChooseCode(const WordTreeCode& t, const uint16_t* s, uint16_t v) {
  return ShortestCode(t, v, (s[0] == v ? 1u : 0u) | (s[1] == v ? 2u : 0u) | (s[2] == v ? 4u : 0u));
}

}  // namespace

// On failure the tokens before the bad one are already counted in stats.
bool RecountTokens(const uint32_t* tokens, size_t count, const TreeSet& trees, TreeStats stats[kTreeCount]) {
  RecentValues recent;
  for (size_t i = 0; i < count; ++i) {
    uint32_t kind = tokens[i] >> 16;
    if (kind == kRawBits) continue;
    uint16_t v = static_cast<uint16_t>(tokens[i]);
    uint16_t* s = recent.slot[kind];
    int code = ChooseCode(trees.tree[kind], s, v);
    if (code < 0) return false;
    if (code == 3)
      ++stats[kind].literal[v];
    else
      ++stats[kind].escape[code];
    ++stats[kind].total;
    Update(s, v);
  }
  return true;
}

bool WriteTokens(const uint32_t* tokens, size_t count, const TreeSet& trees, CodeWriter* w) {
  RecentValues recent;
  for (size_t i = 0; i < count; ++i) {
    uint32_t kind = tokens[i] >> 16;
    if (kind == kRawBits) {
      // The low byte holds the bits and the next byte their count; raw bits leave the slots alone.
      PutBits(w, tokens[i] & 255, (tokens[i] >> 8) & 255);
      continue;
    }
    uint16_t v = static_cast<uint16_t>(tokens[i]);
    uint16_t* s = recent.slot[kind];
    const WordTreeCode& t = trees.tree[kind];
    int code = ChooseCode(t, s, v);
    // Codes of earlier tokens are already in the writer at this point.
    if (code < 0) return false;
    if (code == 3)
      PutLongBits(w, t.literalCode[v], t.literalLength[v]);
    else
      PutLongBits(w, t.escapeCode[code], t.escapeLength[code]);
    Update(s, v);
  }
  return true;
}
