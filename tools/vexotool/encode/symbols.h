#pragma once
// The tokens of a frame's video data and the recent-value slots they are coded through.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/vexotool/encode/code_writer.h"
#include "tools/vexotool/encode/word_tree.h"

// A frame's coded content as tokens: a value for one of the four trees, or raw bits
// (the full-block mode bits of version 4).
constexpr uint32_t kRawBits = 4;
inline uint32_t TreeToken(int tree, uint32_t value) { return (uint32_t(tree) << 16) | value; }
// bits: first bit in bit 0; count 1 or 2.
inline uint32_t RawToken(uint32_t bits, uint32_t count) { return (kRawBits << 16) | (count << 8) | bits; }

// The three most recent values of each tree, as the decoder keeps them; all 0 at the
// start of every frame.
struct RecentValues {
  uint16_t slot[kTreeCount][3] = {};
};

// The shortest code for v in tree t when the recent-value slots in `slots` (bit k for
// slot k) hold it: the slot number, 3 for the literal, -1 when the tree has neither.
inline int ShortestCode(const WordTreeCode& t, uint16_t v, unsigned slots) {
  int best = t.literalLength[v] == kNoLeaf ? -1 : 3;
  uint8_t bestLength = t.literalLength[v];
  for (int k = 0; k < 3; ++k)
    if ((slots >> k & 1) && t.escapeLength[k] != kNoLeaf && (best < 0 || t.escapeLength[k] < bestLength)) {
      best = k;
      bestLength = t.escapeLength[k];
    }
  return best;
}

// Adds a frame's tokens to the statistics: a value found in a recent slot counts for
// the lowest such slot, any other value as a literal.
void CountTokens(const uint32_t* tokens, size_t count, TreeStats stats[kTreeCount]);
// Adds a frame's tokens to the statistics as coded with `trees`: each value counts for
// its shortest code there. Returns false when a value has no code.
bool RecountTokens(const uint32_t* tokens, size_t count, const TreeSet& trees, TreeStats stats[kTreeCount]);
// Writes a frame's tokens with the trees, each value by its shortest code. Returns
// false when a value has no code in the trees (statistics and tokens disagree).
bool WriteTokens(const uint32_t* tokens, size_t count, const TreeSet& trees, CodeWriter* w);
