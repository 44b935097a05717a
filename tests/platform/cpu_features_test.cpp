// Vector unit detection once, without a unit, and switching its use.
#include <gtest/gtest.h>

#include "platform/cpu_features.h"

namespace {

// Swaps the processor probe for scripted ones to check that detection is cached and how switching
// changes the level. Reset clears the cached bits and the level before installing a probe, so each
// test detects afresh. The expected bits add up as 2 for detection done, 1 for a unit present and
// 4 for use switched off.
int gProbeCalls = 0;
bool WithUnit() {
  ++gProbeCalls;
  return true;
}
bool WithoutUnit() {
  ++gProbeCalls;
  return false;
}

class CpuFeaturesTest : public ::testing::Test {
 protected:
  void Reset(CpuProbeFn probe) {
    CpuFeatureBits = 0;
    MmxLevel = 0;
    gProbeCalls = 0;
    CpuFeatureProbe = probe;
  }
  void TearDown() override { Reset(ProbeCpuVectorUnit); }
};

TEST_F(CpuFeaturesTest, DetectionRunsOnceAndSetsTheLevel) {
  Reset(WithUnit);
  EXPECT_EQ(DetectMmx(), 2);
  EXPECT_EQ(DetectMmx(), 2);
  EXPECT_EQ(gProbeCalls, 1);
  EXPECT_EQ(CpuFeatureBits, 3u);
  EXPECT_EQ(MmxLevel, 2);
}

TEST_F(CpuFeaturesTest, NoVectorUnitGivesThePlainLevel) {
  Reset(WithoutUnit);
  EXPECT_EQ(DetectMmx(), 1);
  EXPECT_EQ(CpuFeatureBits, 2u);
  EXPECT_EQ(SetMmxUse(1), 0);
  EXPECT_EQ(MmxLevel, 1);
}

TEST_F(CpuFeaturesTest, DisableAndEnable) {
  Reset(WithUnit);
  // No DetectMmx call comes first: switching runs the detection itself, as the single probe call
  // at the end shows.
  EXPECT_EQ(SetMmxUse(0), 0);
  EXPECT_EQ(MmxLevel, 1);
  EXPECT_EQ(SetMmxUse(2), 0);  // asking changes nothing
  EXPECT_EQ(CpuFeatureBits, 7u);
  EXPECT_EQ(SetMmxUse(1), 1);
  EXPECT_EQ(MmxLevel, 2);
  EXPECT_EQ(SetMmxUse(-5), 1);
  EXPECT_EQ(gProbeCalls, 1);
}

#if defined(__SSE2__)
TEST_F(CpuFeaturesTest, HostProcessorHasTheVectorUnit) {
  Reset(ProbeCpuVectorUnit);
  EXPECT_EQ(DetectMmx(), 2);
}
#endif

}  // namespace
