// The millisecond timer on scripted counters and ticks: its start, truncation and corrections.
#include <gtest/gtest.h>

#include "platform/timer.h"

namespace {

// Scripted clock: the counter runs at 1 MHz; tests move counter and tick count by hand.
struct Script {
  bool hasCounter = true;
  uint64_t counter = 5000000000ull;
  uint32_t tick = 0xFFFFFF00u;  // close to wrapping
  uint32_t fallback = 777;
} gScript;

int ScriptFrequency(uint64_t* f) {
  *f = 1000000;
  return gScript.hasCounter;
}
uint64_t ScriptCounter() { return gScript.counter; }
uint32_t ScriptTick() { return gScript.tick; }
uint32_t ScriptFallback() { return gScript.fallback; }

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gScript = Script{};
    SetTimerSources({ScriptFrequency, ScriptCounter, ScriptTick, ScriptFallback});
  }
  void TearDown() override { SetTimerSources(MonotonicTimerSources()); }
  // Advances the counter by counterMs and the tick count by tickMs, then reads.
  uint32_t Step(int64_t counterMs, int64_t tickMs) {
    gScript.counter += static_cast<uint64_t>(counterMs * 1000);
    gScript.tick += static_cast<uint32_t>(tickMs);
    return ReadMillisecondTimer();
  }
};

TEST_F(TimerTest, StartsAtZeroAndCountsMillisecondsTruncated) {
  EXPECT_EQ(ReadMillisecondTimer(), 0u);
  EXPECT_EQ(Step(10, 10), 10u);
  gScript.counter += 999;  // 999 microseconds more: still 10
  EXPECT_EQ(ReadMillisecondTimer(), 10u);
  EXPECT_EQ(Step(40, 40), 50u);
}

TEST_F(TimerTest, CounterJumpIsAbsorbedForGood) {
  ReadMillisecondTimer();
  EXPECT_EQ(Step(100, 100), 100u);
  EXPECT_EQ(Step(900, 10), 110u);  // jumped 900 while the tick count moved 10
  EXPECT_EQ(Step(50, 50), 160u);   // the 890 ms correction stays
  EXPECT_EQ(Step(1000, 1000), 1160u);
}

TEST_F(TimerTest, DriftOfTwoHundredIsKeptTwoHundredAndOneCorrected) {
  struct Case {
    int64_t counterMs, tickMs;
    uint32_t expected;
  };
  const Case cases[] = {
      {210, 10, 210},  // drift -200: not corrected
      {211, 10, 10},   // drift -201: corrected to the tick count
      {10, 210, 10},   // drift +200
      {10, 211, 211},  // drift +201
  };
  for (const Case& c : cases) {
    SetUp();
    ReadMillisecondTimer();
    EXPECT_EQ(Step(c.counterMs, c.tickMs), c.expected) << c.counterMs << "/" << c.tickMs;
  }
}

TEST_F(TimerTest, BackwardsReadingRepeatsTheLastValueWithoutAdvancing) {
  ReadMillisecondTimer();
  EXPECT_EQ(Step(500, 500), 500u);
  EXPECT_EQ(Step(-50, 0), 500u);  // counter went back 50 ms
  EXPECT_EQ(Step(-100, 0), 500u);
  // State still at 500 ms / its tick: the next good reading measures from there.
  EXPECT_EQ(Step(170, 20), 520u);
}

TEST_F(TimerTest, NoCounterUsesTheFallbackClockThroughout) {
  gScript.hasCounter = false;
  EXPECT_EQ(ReadMillisecondTimer(), 777u);
  gScript.fallback = 1234;
  gScript.counter += 5000000;
  EXPECT_EQ(ReadMillisecondTimer(), 1234u);
}

TEST(MonotonicTimer, AdvancesWithRealTime) {
  SetTimerSources(MonotonicTimerSources());
  const uint32_t first = ReadMillisecondTimer();
  EXPECT_EQ(first, 0u);
  timespec wait{0, 30000000};
  nanosleep(&wait, nullptr);
  const uint32_t later = ReadMillisecondTimer();
  EXPECT_GE(later, 25u);
  EXPECT_LT(later, 5000u);
}

}  // namespace
