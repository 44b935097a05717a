#pragma once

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
inline uint32_t RawToken(uint32_t bits, uint32_t count) {
  return (kRawBits << 16) | (count << 8) | bits;
}

// The three most recent values of each tree, as the decoder keeps them; all 0 at the
// start of every frame.
struct RecentValues {
  uint16_t slot[kTreeCount][3] = {};
};

// Adds a frame's tokens to the statistics: a value found in a recent slot counts for
// the lowest such slot, any other value as a literal.
void CountTokens(const uint32_t* tokens, size_t count, TreeStats stats[kTreeCount]);
// Adds a frame's tokens to the statistics as coded with `trees`: each value counts for
// its shortest code there. Returns false when a value has no code.
bool RecountTokens(const uint32_t* tokens, size_t count, const TreeSet& trees, TreeStats stats[kTreeCount]);
// Writes a frame's tokens with the trees, each value by its shortest code. Returns
// false when a value has no code in the trees (statistics and tokens disagree).
bool WriteTokens(const uint32_t* tokens, size_t count, const TreeSet& trees, CodeWriter* w);
