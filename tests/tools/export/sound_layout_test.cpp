// Sound laid out by frame time: chunks never start before their frame, sample frames join across chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tools/vexotool/export/sound_layout.h"
#include "vexo/header.h"
#include "vexo/vexo.h"

namespace {

// A chunk as soundChunks holds it: the 32-bit length (itself included), then PCM bytes.
std::vector<uint8_t> Chunk(const std::vector<uint8_t>& pcm) {
  std::vector<uint8_t> c(pcm.size() + 4);
  for (int i = 0; i < 4; ++i) c[i] = uint8_t(c.size() >> (8 * i));
  std::copy(pcm.begin(), pcm.end(), c.begin() + 4);
  return c;
}

// An 8-bit mono PCM track at 1000 Hz in a video of 10 frames a second: 100 samples a frame.
struct Layout {
  Vexo vexo{};
  SoundLayout layout;
  explicit Layout(uint32_t info) {
    vexo.trackInfo[0] = info;
    vexo.frameTime = 10000;
    EXPECT_TRUE(OpenSoundLayout(&layout, &vexo, 0));
  }
  ~Layout() { CloseSoundLayout(&layout); }
};

// Sound carried ahead plays on without a gap; a chunk that comes after a gap starts at its
// own frame's time, with silence before it.
TEST(SoundLayout, ChunksNeverStartBeforeTheirFrame) {
  Layout l(1000 | TRACK_PRESENT);
  const std::vector<uint8_t> ahead = Chunk(std::vector<uint8_t>(150, 128 + 64));  // 1.5 frames
  const std::vector<uint8_t> late = Chunk(std::vector<uint8_t>(50, 128 - 64));
  PlaceSoundChunk(&l.layout, 0, ahead.data());
  std::vector<float> first, rest;
  TakeSound(&l.layout, FrameSoundStart(l.layout, 1), &first);
  PlaceSoundChunk(&l.layout, 1, nullptr);
  PlaceSoundChunk(&l.layout, 3, late.data());
  TakeSound(&l.layout, FrameSoundStart(l.layout, 4), &rest);
  ASSERT_EQ(first.size(), 100u);
  ASSERT_EQ(rest.size(), 300u);
  first.insert(first.end(), rest.begin(), rest.end());
  for (size_t i = 0; i < first.size(); ++i) {
    const float want = i < 150 ? 0.5f : i < 300 ? 0.0f : i < 350 ? -0.5f : 0.0f;
    ASSERT_EQ(first[i], want) << "sample " << i;
  }
}

// 16-bit stereo: a sample frame split between two chunks joins up.
TEST(SoundLayout, SampleFramesContinueAcrossChunks) {
  Layout l(1000 | TRACK_PRESENT | TRACK_16BIT | TRACK_STEREO);
  const std::vector<uint8_t> a = Chunk({0x00, 0x40, 0x00, 0xC0, 0x00});  // 1.25 sample frames
  const std::vector<uint8_t> b = Chunk({0x20, 0x00, 0x10});              // the rest of the second
  PlaceSoundChunk(&l.layout, 0, a.data());
  PlaceSoundChunk(&l.layout, 0, b.data());
  std::vector<float> out;
  TakeSound(&l.layout, 2, &out);
  EXPECT_EQ(out, (std::vector<float>{0.5f, -0.5f, 0.25f, 0.125f}));
}

}  // namespace
