#pragma once
// Tokens counted by class, so that recounts and bit sums need not go through every token again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/vexotool/encode/word_tree.h"

// Tokens counted by what decides their code under any trees: the tree, the value and
// which recent-value slots held it (bit k for slot k). A tree's shortest code for a
// value depends on nothing else, so these counts stand for the tokens themselves when
// the statistics are counted again or the bits are summed. Values in no slot are the
// literals of the statistics CountTokens counts from the same tokens (`counted` below).
struct TokenClasses {
  std::vector<uint64_t> count[kTreeCount][8];  // by slots held, 1 to 7; empty until used
  uint64_t rawBits = 0;                        // the bits written as they are
};

// Adds a frame's tokens.
void AddTokenClasses(const uint32_t* tokens, size_t count, TokenClasses* classes);
// The statistics of the tokens as coded with `trees`, as RecountTokens counts them.
// Returns false when a value has no code.
bool RecountClasses(const TokenClasses& classes, const TreeStats counted[kTreeCount], const TreeSet& trees,
                    TreeStats stats[kTreeCount]);
// Bits of the tokens as WriteTokens codes them with `trees`; UINT64_MAX when a value has
// no code.
uint64_t ClassBits(const TokenClasses& classes, const TreeStats counted[kTreeCount], const TreeSet& trees);
