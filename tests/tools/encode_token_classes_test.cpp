// Token classes give the bits and recounts of the tokens they stand for; trees missing a value are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/vexotool/encode/code_writer.h"
#include "tools/vexotool/encode/symbols.h"
#include "tools/vexotool/encode/token_classes.h"

namespace {

// Frames of tokens from small alphabets, so that values recur in every recent-value
// slot (0 among them, which fills all three slots at the start of a frame), with raw
// bits between them.
std::vector<std::vector<uint32_t>> Frames(uint32_t seed) {
  std::vector<std::vector<uint32_t>> frames(6);
  for (std::vector<uint32_t>& f : frames)
    for (int i = 0; i < 400; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t r = seed >> 8;
      if (r % 9 == 0)
        f.push_back(RawToken(r >> 4 & 3, 1 + (r >> 6 & 1)));
      else
        f.push_back(TreeToken(int(r % 4), uint16_t(r % 4 == 2 ? (r >> 4) % 300 : (r >> 4) % 5)));
    }
  return frames;
}

// The counts of the tokens by class give what the tokens themselves give: the bits
// WriteTokens writes and the statistics RecountTokens counts, under trees that favour
// the literals, the recent-value slots, or neither.
TEST(EncodeTokenClasses, GiveTheBitsAndTheRecountOfTheTokens) {
  for (uint32_t seed : {1u, 77u}) {
    const std::vector<std::vector<uint32_t>> frames = Frames(seed);
    std::vector<TreeStats> counted(kTreeCount);
    TokenClasses classes;
    for (const std::vector<uint32_t>& f : frames) {
      CountTokens(f.data(), f.size(), counted.data());
      AddTokenClasses(f.data(), f.size(), &classes);
    }
    for (int favour : {0, 1, 2}) {  // as counted, long escapes, short escapes
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", favour " << favour);
      std::vector<TreeStats> stats = counted;
      for (TreeStats& t : stats)
        for (uint64_t& e : t.escape) e = favour == 0 ? e : favour == 1 ? 1 : 100000;
      TreeSet trees;
      std::string error;
      ASSERT_TRUE(BuildTreeSet(stats.data(), &trees, &error)) << error;
      std::vector<uint8_t> bytes;
      CodeWriter w;
      StartBits(&w, &bytes);
      std::vector<TreeStats> expected(kTreeCount), got(kTreeCount);
      for (const std::vector<uint32_t>& f : frames) {
        ASSERT_TRUE(WriteTokens(f.data(), f.size(), trees, &w));
        ASSERT_TRUE(RecountTokens(f.data(), f.size(), trees, expected.data()));
      }
      EXPECT_EQ(ClassBits(classes, counted.data(), trees), 8 * bytes.size() + w.count);
      ASSERT_TRUE(RecountClasses(classes, counted.data(), trees, got.data()));
      for (int t = 0; t < kTreeCount; ++t) {
        EXPECT_EQ(got[t].literal, expected[t].literal) << "tree " << t;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(got[t].escape[k], expected[t].escape[k]) << "tree " << t;
        EXPECT_EQ(got[t].total, expected[t].total) << "tree " << t;
      }
    }
  }
}

TEST(EncodeTokenClasses, RefuseTreesMissingAValue) {
  const std::vector<uint32_t> tokens = {TreeToken(3, 1), TreeToken(3, 2), TreeToken(3, 1), TreeToken(0, 7)};
  std::vector<TreeStats> counted(kTreeCount);
  TokenClasses classes;
  CountTokens(tokens.data(), tokens.size(), counted.data());
  AddTokenClasses(tokens.data(), tokens.size(), &classes);
  std::vector<TreeStats> stats = counted;
  stats[0].literal[7] = 0;
  stats[0].literal[8] = 1;
  TreeSet trees;
  std::string error;
  ASSERT_TRUE(BuildTreeSet(stats.data(), &trees, &error)) << error;
  std::vector<TreeStats> got(kTreeCount);
  EXPECT_EQ(ClassBits(classes, counted.data(), trees), UINT64_MAX);
  EXPECT_FALSE(RecountClasses(classes, counted.data(), trees, got.data()));
}

}  // namespace
