// Stepping through a video: pacing, decoding into the output, absent trees, the slowest frames.
#include <gtest/gtest.h>

#include <deque>

#include "platform/timer.h"
#include "tests/support/vexo_file.h"
#include "vexo/output.h"
#include "decode/palette.h"
#include "vexo/vexo.h"

namespace {

// A scripted millisecond clock.
uint32_t scriptedMs = 0;
int NoCounter(uint64_t*) { return 0; }
uint64_t Zero64() { return 0; }
uint32_t Scripted() { return scriptedMs; }

class Step : public ::testing::Test {
 protected:
  void SetUp() override {
    scriptedMs = 1000;
    SetTimerSources({NoCounter, Zero64, Scripted, Scripted});
  }
  void TearDown() override { SetTimerSources(MonotonicTimerSources()); }

  Vexo* Open(const TestVideo& video, uint32_t flags = 0) {
    const std::vector<uint8_t>& bytes = images.emplace_back(video.Bytes());
    return VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), flags, -1);
  }
  std::deque<std::vector<uint8_t>> images;  // memory images stay where they are
};

TEST_F(Step, ClockPacingKeepsTheCadence) {
  const struct {
    uint32_t lateBy;  // ms after it was due that the frame is found due
    uint32_t next;    // when the next frame is due
    int nextAtOnce;   // the next frame is due at once
  } cases[] = {
      {0, 1200, 0},
      {30, 1200, 0},  // keeps the cadence: due 70 ms later
      {99, 1200, 0},
      {150, 1200, 1},  // less than a frame behind: caught up at once
      {250, 1450, 0},  // more than a frame behind: restarts from now
  };
  for (const auto& c : cases) {
    scriptedMs = 1000;
    Vexo* v = Open(FillVideoOf({1, 2, 3}));  // 100 ms a frame
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(VexoPollFrame(v), 1);  // the first poll schedules the frame 100 ms ahead
    EXPECT_EQ(v->nextFrameTime, 1100u * 100);
    scriptedMs = 1099;
    EXPECT_EQ(VexoPollFrame(v), 1);
    scriptedMs = 1100 + c.lateBy;
    EXPECT_EQ(VexoPollFrame(v), 0);
    EXPECT_EQ(v->nextFrameTime, c.next * 100) << c.lateBy;
    EXPECT_EQ(VexoPollFrame(v), 0);  // found due already: nothing moves
    EXPECT_EQ(v->nextFrameTime, c.next * 100);
    VexoDecodeFrame(v);
    VexoAdvanceFrame(v);
    EXPECT_EQ(VexoPollFrame(v), c.nextAtOnce ? 0 : 1) << c.lateBy;
    scriptedMs = c.next;
    EXPECT_EQ(VexoPollFrame(v), 0) << c.lateBy;
    VexoClose(v);
  }
}

TEST_F(Step, UnpacedVideoIsAlwaysDue) {
  TestVideo video = FillVideoOf({1, 2});
  video.frameRate = 0;
  Vexo* v = Open(video);
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(VexoPollFrame(v), 0);
    VexoDecodeFrame(v);
    VexoAdvanceFrame(v);
  }
  VexoClose(v);
}

TEST_F(Step, NullRecordsAreAccepted) {
  EXPECT_EQ(VexoDecodeFrame(nullptr), 0);
  EXPECT_EQ(VexoPollFrame(nullptr), 0);
  VexoAdvanceFrame(nullptr);
  EXPECT_EQ(VexoSetSoundActive(nullptr, 1), 0);
  EXPECT_EQ(VexoGetPlaybackStats(nullptr, nullptr), 0u);
  VexoServiceSound();
}

TEST_F(Step, WithoutSoundTheSwitchOnlyAnswers) {
  Vexo* v = Open(FillVideoOf({1}));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(VexoSetSoundActive(v, 0), 1);
  EXPECT_EQ(VexoSetSoundActive(v, 255), 1);
  EXPECT_EQ(v->soundOff, 0);
  VexoClose(v);
}

TEST_F(Step, WithoutAnOutputFramesAreCountedNotDrawn) {
  Vexo* v = Open(FillVideoOf({1, 2, 3}));
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(VexoDecodeFrame(v), 0);
    VexoAdvanceFrame(v);
  }
  EXPECT_EQ(v->framesPlayed, 3u);
  EXPECT_EQ(v->framesSkipped, 0u);
  EXPECT_EQ(v->rectState, 0);
  VexoClose(v);
}

TEST_F(Step, DecodesIntoTheOutputThroughTheFramesPalette) {
  Vexo* v = Open(FillVideoOf({1, 2, -1, 3}));
  ASSERT_NE(v, nullptr);
  std::vector<uint8_t> pixels(64 * 64, 0xAA);
  std::vector<uint16_t> wide(64 * 64, 0xAAAA);
  Vexo* v16 = Open(FillVideoOf({1, 2, -1, 3}));
  ASSERT_TRUE(VexoSetOutputBuffer(v, 0, 0, 64, 64, pixels.data(), 0));
  ASSERT_TRUE(VexoSetOutputBuffer(v16, 0, 0, 128, 64, wide.data(), 0xC0000000u));
  const int expected[] = {1, 2, 2, 3};  // the skip frame leaves the picture
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(VexoDecodeFrame(v), 0);
    EXPECT_EQ(VexoDecodeFrame(v16), 0);
    EXPECT_EQ(v->rectState, 1);
    EXPECT_EQ(pixels[0], expected[k]) << k;
    EXPECT_EQ(pixels[64 * 64 - 1], expected[k]) << k;
    uint16_t colours[256];
    PaletteTo565(colours, v16->palette);
    EXPECT_EQ(wide[100], colours[expected[k]]) << k;
    if (k == 0) {
      EXPECT_EQ(wide[0], 0xF800);  // colour 1 is red
    }
    VexoAdvanceFrame(v);
    VexoAdvanceFrame(v16);
  }
  EXPECT_EQ(v->paletteFrame, 0);
  VexoClose(v);
  VexoClose(v16);
}

TEST_F(Step, AFrameNeedingAnAbsentTreeStopsDecoding) {
  // Frame 1 codes a mono run, but the mono trees are absent.
  TestVideo video = FillVideoOf({1, 2, 3});
  TestVideo fresh;
  fresh.trees.tree[3] =
      CodeTree::Balanced({BlockType(3, 63, 1), BlockType(3, 63, 2), BlockType(3, 63, 3), BlockType(0, 63)});
  video.trees = fresh.trees;
  for (int k = 0; k < 3; ++k) video.frames[k].video = FillVideo(video.trees, k + 1);
  BitWriter w;
  video.trees.Code(w, 3, BlockType(0, 63));
  video.frames[1].video = w.Finish(4);
  Vexo* v = Open(video);
  ASSERT_NE(v, nullptr);
  std::vector<uint8_t> pixels(64 * 64);
  VexoSetOutputBuffer(v, 0, 0, 64, 64, pixels.data(), 0);
  VexoDecodeFrame(v);
  VexoAdvanceFrame(v);
  EXPECT_EQ(v->readFailed, 0);
  VexoDecodeFrame(v);
  EXPECT_EQ(v->readFailed, VEXO_MALFORMED_FRAME);
  ASSERT_NE(v->frameError, nullptr);
  VexoAdvanceFrame(v);
  EXPECT_EQ(VexoDecodeFrame(v), 0);
  EXPECT_EQ(pixels[0], 1);  // frame 2 was not decoded
  VexoClose(v);
}

TEST_F(Step, SlowestFrames) {
  TestVideo video = FillVideoOf({1});  // one frame that loops
  Vexo* v = Open(video);
  ASSERT_NE(v, nullptr);
  PlaybackStats stats;
  VexoGetPlaybackStats(v, &stats);
  EXPECT_EQ(stats.slowestMs, 1000u);
  EXPECT_EQ(stats.secondSlowestMs, 1000u);
  EXPECT_EQ(stats.slowestNumber, 1u);
  EXPECT_EQ(stats.secondSlowestNumber, 1u);
  EXPECT_EQ(stats.playTime, 0u);
  for (uint32_t ms : {30u, 50u, 20u}) {
    VexoDecodeFrame(v);
    scriptedMs += ms;
    VexoAdvanceFrame(v);
  }
  VexoGetPlaybackStats(v, &stats);
  EXPECT_EQ(stats.slowestMs, 50u);  // one entry, raised to the longest time
  EXPECT_EQ(stats.secondSlowestMs, 1000u);
  EXPECT_EQ(stats.slowestNumber, 1u);
  EXPECT_EQ(stats.playedFrames, 3u);
  EXPECT_EQ(stats.playTime, 100u);
  EXPECT_EQ(stats.framePeriod, 10000u);
  VexoClose(v);

  v = Open(FillVideoOf({1, 2, 3, 1}));
  ASSERT_NE(v, nullptr);
  for (uint32_t ms : {30u, 50u, 40u, 10u}) {
    VexoDecodeFrame(v);
    scriptedMs += ms;
    VexoAdvanceFrame(v);
  }
  VexoGetPlaybackStats(v, &stats);
  EXPECT_EQ(stats.slowestMs, 50u);
  EXPECT_EQ(stats.slowestNumber, 2u);
  EXPECT_EQ(stats.secondSlowestMs, 40u);
  EXPECT_EQ(stats.secondSlowestNumber, 3u);
  VexoClose(v);
}

}  // namespace
