#include "tools/vexotool/encode/symbols.h"

namespace {

inline void Update(uint16_t* s, uint16_t v) {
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
    if (v == s[0]) ++stats[kind].escape[0];
    else if (v == s[1]) ++stats[kind].escape[1];
    else if (v == s[2]) ++stats[kind].escape[2];
    else ++stats[kind].literal[v];
    Update(s, v);
  }
}

bool WriteTokens(const uint32_t* tokens, size_t count, const TreeSet& trees, CodeWriter* w) {
  RecentValues recent;
  for (size_t i = 0; i < count; ++i) {
    uint32_t kind = tokens[i] >> 16;
    if (kind == kRawBits) {
      PutBits(w, tokens[i] & 255, (tokens[i] >> 8) & 255);
      continue;
    }
    uint16_t v = static_cast<uint16_t>(tokens[i]);
    uint16_t* s = recent.slot[kind];
    const WordTreeCode& t = trees.tree[kind];
    uint8_t bestLength = t.literalLength[v];
    uint64_t bestCode = t.literalCode[v];
    for (int k = 0; k < 3; ++k)
      if (s[k] == v && t.escapeLength[k] != kNoLeaf &&
          (bestLength == kNoLeaf || t.escapeLength[k] < bestLength)) {
        bestLength = t.escapeLength[k];
        bestCode = t.escapeCode[k];
      }
    if (bestLength == kNoLeaf) return false;
    PutLongBits(w, bestCode, bestLength);
    Update(s, v);
  }
  return true;
}
