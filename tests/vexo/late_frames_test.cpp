// Late frames: decoded into the output but not drawn; the next drawn frame draws every
// block changed since the last frame drawn.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "vexo/sound_driver.h"
#include "tests/support/vexo_file.h"
#include "vexo/header.h"
#include "vexo/output.h"
#include "vexo/rects.h"
#include "vexo/vexo.h"

namespace {

// The device has played this much: far beyond a frame's late threshold, or nothing.
uint32_t playedBytes = 0;
constexpr uint32_t kLate = 1u << 30;

SoundDriver ScriptedDriver() {
  return SoundDriver{
      [] {},
      [](SoundTrack*, uint32_t) { return true; },
      [](SoundTrack*) {},
      [](SoundTrack*) { return playedBytes; },
      [](SoundTrack*) {},
      [](SoundTrack*) {},
      [](SoundTrack*) { return true; },
      [](SoundTrack*, uint32_t, uint32_t) {},
  };
}

// 64x64: 16 blocks a row, so map group g is block row g.
constexpr uint32_t kSide = 64;
const uint16_t kSkipRow = BlockType(2, 15);
uint16_t FillRow(int colour) { return BlockType(3, 15, uint32_t(colour)); }

struct LateFrame {
  std::map<int, int> rows;  // block row -> fill colour; the others are skipped
  bool late = false;
  bool palette = false;  // the frame carries a palette chunk
};

TestVideo RowVideo(const std::vector<LateFrame>& frames) {
  TestVideo v;
  v.width = v.height = kSide;
  v.trackInfo[0] = TRACK_PRESENT | 8000;
  std::vector<uint16_t> leaves = {kSkipRow};
  for (int c = 0; c < 4; ++c) leaves.push_back(FillRow(c));
  v.trees.tree[3] = CodeTree::Balanced(leaves);
  for (size_t k = 0; k < frames.size(); ++k) {
    TestFrame f;
    if (k == 0 || frames[k].palette)
      f.palette = PaletteChunkOfColours({{0, 0, 0}, {63, 0, 0}, {0, 63, uint8_t(k)}, {0, 0, 63}});
    f.sound[0] = std::vector<uint8_t>(800, 128);
    BitWriter w;
    for (int row = 0; row < 16; ++row) {
      auto it = frames[k].rows.find(row);
      v.trees.Code(w, 3, it == frames[k].rows.end() ? kSkipRow : FillRow(it->second));
    }
    f.video = w.Finish(4);
    v.frames.push_back(f);
  }
  return v;
}

class LateFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = InstalledSoundDriver;
    InstalledSoundDriver = ScriptedDriver();
    playedBytes = 0;
  }
  void TearDown() override { InstalledSoundDriver = saved_; }

  Vexo* Open(const TestVideo& video, uint32_t flags) {
    const std::vector<uint8_t>& bytes = images_.emplace_back(video.Bytes());
    return VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), flags | VEXO_TRACK_0, -1);
  }

  SoundDriver saved_{};
  std::deque<std::vector<uint8_t>> images_;
};

// What one run shows: the screen gets each handed-out rectangle from the output buffer.
struct Shown {
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kSide * kSide, 0);
  std::vector<uint8_t> screen = std::vector<uint8_t>(kSide * kSide, 0);
  int emptyRects = 0;

  void Draw(Vexo* v) {
    while (VexoNextRect(v, 0)) {
      if (v->rectWidth == 0 && v->rectHeight == 0) ++emptyRects;
      for (int32_t y = v->rectY; y < v->rectY + v->rectHeight; ++y)
        for (int32_t x = v->rectX; x < v->rectX + v->rectWidth; ++x) screen[y * kSide + x] = buffer[y * kSide + x];
    }
  }
};

TEST_F(LateFrames, TheNextDrawnFrameDrawsEveryChangeSinceTheLastOneDrawn) {
  const std::vector<LateFrame> frames = {
      {{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}, false, false},
      {{{2, 2}}, true, false},
      {{{5, 3}, {12, 2}}, true, true},
      {{{9, 2}}, false, false},
      {{}, true, true},  // only the palette changes, and the frame is late
      {{}, false, false},
      {{{14, 1}}, true, false},
      {{{14, 0}, {15, 3}}, false, false},  // a late change undone before it was drawn
  };
  const TestVideo video = RowVideo(frames);
  for (uint32_t flags : {0u, VEXO_NEVER_SKIP}) {
    SCOPED_TRACE(flags ? "never skip" : "skipping");
    Vexo* v = Open(video, flags);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->clockTrack, 0);
    Shown shown;
    ASSERT_TRUE(VexoSetOutputBuffer(v, 0, 0, kSide, kSide, shown.buffer.data(), 0));
    std::vector<uint8_t> picture(kSide * kSide, 0);  // what the frames decode to
    uint32_t skipped = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
      SCOPED_TRACE(k);
      for (auto [row, colour] : frames[k].rows)
        std::fill_n(picture.begin() + row * 4 * kSide, 4 * kSide, uint8_t(colour));
      playedBytes = frames[k].late ? kLate : 0;
      const int empty = shown.emptyRects;
      EXPECT_EQ(VexoDecodeFrame(v), frames[k].late ? 1 : 0);
      const bool drawn = !frames[k].late || flags;
      skipped += drawn ? 0 : 1;
      EXPECT_EQ(shown.buffer, picture);  // decoded whether drawn or not
      shown.Draw(v);
      if (drawn) {
        EXPECT_EQ(shown.screen, picture);
      } else {
        EXPECT_EQ(shown.emptyRects, empty);
      }
      VexoAdvanceFrame(v);
    }
    EXPECT_EQ(v->framesSkipped, skipped);
    // Frame 5 changes no block: it reports the palette change of late frame 4 (skipping)
    // or nothing (frame 4 drew its own).
    EXPECT_EQ(shown.emptyRects, 1);
    VexoClose(v);
  }
}

}  // namespace
