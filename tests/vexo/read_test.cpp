// Reading frames: the read-ahead ring, background reads, read speed and wrapping to frame zero.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/timer.h"
#include "tests/support/vexo_file.h"
#include "vexo/read_ahead.h"
#include "vexo/vexo.h"

namespace {

// Frame k holds a fill of colour k % 4 padded with the byte k to `length` bytes.
TestVideo NumberedVideo(size_t frames, size_t length) {
  std::vector<int> colours;
  for (size_t k = 0; k < frames; ++k) colours.push_back(int(k % 4));
  TestVideo video = FillVideoOf(colours);
  for (size_t k = 0; k < frames; ++k) {
    TestFrame& f = video.frames[k];
    // Resizes the video part alone: FrameBytes(f).size() - f.video.size() is what the frame holds
    // besides video, so the whole frame comes out at exactly `length` bytes. A length below that
    // remainder would wrap the unsigned subtraction.
    f.video.resize(length - TestVideo::FrameBytes(f).size() + f.video.size(), uint8_t(k));
  }
  return video;
}

// A video written to a temporary file and opened from there. Members initialise in declaration
// order and each needs the one before it: bytes comes from video, file from bytes. The destructor
// body closes v while the file object still exists.
struct StreamingVideo {
  TestVideo video;
  std::vector<uint8_t> bytes;
  TempFile file;
  Vexo* v;
  StreamingVideo(TestVideo tv, int32_t bufferSize, uint32_t flags = 0)
      : video(std::move(tv)), bytes(video.Bytes()), file(bytes) {
    v = VexoOpen(file.path.c_str(), flags, bufferSize);
  }
  ~StreamingVideo() { VexoClose(v); }
  // Empties the ring so that the file stands at filePosition (a page boundary).
  void DrainRing() {
    std::vector<uint8_t> sink(v->ringCount);
    ReadFrameBytes(v, sink.data(), v->ringCount);
    ASSERT_EQ(v->ringCount, 0u);
    // The ring fills by whole pages, so once it is empty filePosition has caught up with where the
    // file itself stands. A failed ASSERT leaves DrainRing but not the test that called it.
    ASSERT_EQ(v->filePosition % 4096, 0u);
  }
  const uint8_t* At(uint32_t filePosition) const { return bytes.data() + filePosition; }
};

TEST(Read, LargeRequestsGoStraightToTheDestination) {
  // fromFile is count rounded up to 4096-byte pages, leftInRing the excess. For 40000, nine pages
  // give 36864 bytes and the last 3136 cost a tenth page: 40960 read, 960 kept.
  const struct {
    uint32_t count;
    uint32_t fromFile;    // bytes the file delivered
    uint32_t leftInRing;  // bytes the ring keeps afterwards
  } cases[] = {
      {16384 + 1, 16384 + 4096, 4095},
      {16384 + 4095, 16384 + 4096, 1},
      {8192 + 1, 8192 + 4096, 4095},
      {8192 + 3000, 8192 + 4096, 1096},
      {4096 * 3, 4096 * 3, 0},
      {100, 4096, 3996},
      {40000, 40960, 960},
  };
  for (const auto& c : cases) {
    StreamingVideo s(NumberedVideo(30, 9000), 65536);
    ASSERT_NE(s.v, nullptr);
    s.DrainRing();
    const uint32_t start = s.v->filePosition;
    const uint32_t before = s.v->bytesRead;
    std::vector<uint8_t> out(c.count);
    EXPECT_EQ(ReadFrameBytes(s.v, out.data(), c.count), c.count);
    EXPECT_EQ(s.v->bytesRead - before, c.fromFile) << c.count;
    EXPECT_EQ(s.v->ringCount, c.leftInRing) << c.count;
    // filePosition counts the bytes handed out; the file itself stands ringCount bytes further on.
    EXPECT_EQ(s.v->filePosition, start + c.count);
    EXPECT_EQ(std::memcmp(out.data(), s.At(start), c.count), 0) << c.count;
    EXPECT_EQ(s.v->readFailed, 0);
  }
}

TEST(Read, TheRingIsUsedFirst) {
  StreamingVideo s(NumberedVideo(30, 9000), 65536);
  ASSERT_NE(s.v, nullptr);
  s.DrainRing();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(VexoReadAhead(s.v), 4096u);
  const uint32_t start = s.v->filePosition;
  const uint32_t before = s.v->bytesRead;
  std::vector<uint8_t> out(20000);
  // Held completely: no file read.
  ReadFrameBytes(s.v, out.data(), 10000);
  EXPECT_EQ(s.v->bytesRead, before);
  EXPECT_EQ(s.v->ringCount, 3 * 4096u - 10000);
  EXPECT_EQ(std::memcmp(out.data(), s.At(start), 10000), 0);
  // Held in part: the ring's 2288 bytes first, then a page straight, then a page through
  // the ring.
  ReadFrameBytes(s.v, out.data(), 10000);
  // 10000 - 2288 leaves 7712 bytes: one whole page, then 3616 bytes that cost a second page.
  EXPECT_EQ(s.v->bytesRead - before, 4096u + 4096u);
  EXPECT_EQ(std::memcmp(out.data(), s.At(start + 10000), 10000), 0);
}

TEST(Read, BackgroundReadsNeedAFreePage) {
  StreamingVideo s(NumberedVideo(30, 9000), 16384);
  ASSERT_NE(s.v, nullptr);
  s.DrainRing();
  EXPECT_EQ(VexoReadAhead(s.v), 4096u);
  EXPECT_EQ(VexoReadAhead(s.v), 4096u);
  EXPECT_EQ(VexoReadAhead(s.v), 4096u);
  EXPECT_EQ(VexoReadAhead(s.v), 4096u);
  EXPECT_EQ(s.v->ringCount, 16384u);
  EXPECT_EQ(VexoReadAhead(s.v), 0u);
  std::vector<uint8_t> out(4096);
  ReadFrameBytes(s.v, out.data(), 4095);
  // Background reads take whole pages, so 4095 free bytes are one too few and the next call must
  // return 0.
  EXPECT_EQ(s.v->ringSize - s.v->ringCount, 4095u);
  EXPECT_EQ(VexoReadAhead(s.v), 0u);
  ReadFrameBytes(s.v, out.data(), 1);
  EXPECT_EQ(VexoReadAhead(s.v), 4096u);
  EXPECT_EQ(s.v->ringPeak, 16384u);
  EXPECT_EQ(s.v->backgroundBytes, 5 * 4096u);
  // Bytes keep coming in file order across the wrap.
  const uint32_t start = s.v->filePosition;
  std::vector<uint8_t> all(s.v->ringCount);
  ReadFrameBytes(s.v, all.data(), uint32_t(all.size()));
  EXPECT_EQ(std::memcmp(all.data(), s.At(start), all.size()), 0);
}

TEST(Read, SimulatedReadSpeed) {
  StreamingVideo s(NumberedVideo(30, 9000), 16384);
  ASSERT_NE(s.v, nullptr);
  s.DrainRing();
  s.v->readSpeed = 100000;
  const uint32_t t0 = ReadMillisecondTimer();
  EXPECT_EQ(VexoReadAhead(s.v), 4096u);
  // The quotient is 40.96, cut to 40. This is a lower bound because a busy machine may take
  // longer, and the unsigned difference stays right if the timer wraps.
  EXPECT_GE(ReadMillisecondTimer() - t0, 40u);  // 4096 * 1000 / 100000
  EXPECT_GE(s.v->backgroundTime, 40u);
}

TEST(Read, FramesFollowOneAnotherAndWrapToFrameZero) {
  for (int32_t bufferSize : {8192, 65536, -1}) {
    StreamingVideo s(NumberedVideo(12, 5000), bufferSize);
    ASSERT_NE(s.v, nullptr);
    // Thirty steps over 12 frames wrap to frame zero twice, after steps 11 and 23.
    for (uint32_t step = 0; step < 30; ++step) {
      const uint32_t k = step % 12;
      ASSERT_EQ(s.v->currentFrame, k);
      ASSERT_EQ(std::memcmp(s.v->frameData, s.bytes.data() + s.video.FrameOffset(k), 5000), 0)
          << "frame " << k << " ring " << bufferSize;
      ASSERT_EQ(s.v->frameEnd, s.v->frameData + 5000);
      // Where the file itself stands: the bytes handed out plus those waiting in the ring. It must
      // be a page boundary until reading reaches the end of the file, whose size need not be a
      // multiple of 4096.
      const uint32_t fileStands = s.v->filePosition + s.v->ringCount;
      if (s.v->ringStart && fileStands < s.bytes.size()) {
        ASSERT_EQ(fileStands % 4096, 0u);
      }
      VexoAdvanceFrame(s.v);
    }
    EXPECT_EQ(s.v->readFailed, 0);
  }
}

TEST(Read, TheRingFrameComesAfterTheLastFrameAndFrameOneAfterIt) {
  for (uint32_t flags : {0u, VEXO_PRELOAD}) {
    TestVideo video = NumberedVideo(6, 3000);
    video.videoFlags = 1;  // frame 5 is the ring frame
    StreamingVideo s(video, 8192, flags);
    ASSERT_NE(s.v, nullptr);
    EXPECT_EQ(s.v->frameCount, 5u);
    // The ring frame takes the place of frame 0 on later loops, so 0 appears once. While it is
    // current, currentFrame is 5 and equals frameCount.
    const uint32_t expected[] = {0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1};
    for (uint32_t k : expected) {
      ASSERT_EQ(s.v->currentFrame, k);
      ASSERT_EQ(std::memcmp(s.v->frameData, s.bytes.data() + s.video.FrameOffset(k), 3000), 0) << k;
      VexoAdvanceFrame(s.v);
    }
  }
}

TEST(Read, SeekingWithinTheRingOnlyDropsBytes) {
  StreamingVideo s(NumberedVideo(30, 3000), 65536);
  ASSERT_NE(s.v, nullptr);
  // Stops when no free page is left, so the ring holds more than 61440 bytes. Frame 9 ends 30000
  // bytes after the start of frame 0 and is therefore among them.
  while (VexoReadAhead(s.v)) {
  }
  const uint32_t before = s.v->bytesRead;
  // SeekToFrame takes its target from currentFrame, which has to be set first.
  s.v->currentFrame = 9;
  SeekToFrame(s.v);
  EXPECT_EQ(s.v->bytesRead, before);
  EXPECT_EQ(std::memcmp(s.v->frameData, s.bytes.data() + s.video.FrameOffset(9), 3000), 0);
  // Backwards, outside the ring: emptied and reread from the frame's page.
  s.v->currentFrame = 2;
  SeekToFrame(s.v);
  EXPECT_GT(s.v->bytesRead, before);
  EXPECT_EQ(std::memcmp(s.v->frameData, s.bytes.data() + s.video.FrameOffset(2), 3000), 0);
  EXPECT_EQ((s.v->filePosition + s.v->ringCount) % 4096, 0u);
}

TEST(Read, SeekingToFrameZeroClearsThePalette) {
  TestVideo video = FillVideoOf({1, 2});
  video.frames[0].palette = PaletteChunk({0xFF, 0xFF});  // keeps everything
  video.frames[1].palette = PaletteChunkOfColours({{63, 63, 63}});
  const std::vector<uint8_t> bytes = video.Bytes();
  Vexo* v = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->paletteChanged, 1);
  VexoAdvanceFrame(v);
  // The palette must differ from zero before the wrap. Frame 0's own chunk changes nothing, so the
  // zeros found afterwards show the clearing itself.
  EXPECT_EQ(v->palette[0], 255);
  VexoAdvanceFrame(v);  // back to frame 0
  EXPECT_EQ(v->currentFrame, 0u);
  const uint8_t zeros[768] = {};
  EXPECT_EQ(std::memcmp(v->palette, zeros, 768), 0);
  VexoClose(v);
}

TEST(Read, ChunksOfAFrame) {
  TestVideo video = FillVideoOf({1, 2, 3});
  video.frames[0].sound[0] = std::vector<uint8_t>{};  // length 4: an empty payload
  video.frames[0].sound[3] = std::vector<uint8_t>(10, 7);
  video.frames[1].palette.clear();  // type byte 0: video data only
  video.frames[2].sound[6] = std::vector<uint8_t>(3, 9);
  const std::vector<uint8_t> bytes = video.Bytes();
  Vexo* v = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1);
  ASSERT_NE(v, nullptr);
  const uint32_t paletteSize = uint32_t(video.frames[0].palette.size());
  // A frame holds its palette, then sound chunks in track order, then video. A sound length counts
  // its own 4 bytes, so the empty chunk takes 4 and the ten-byte one 14. An absent track gives a
  // null pointer, an empty one does not.
  EXPECT_EQ(v->soundChunks[0], v->frameData + paletteSize);
  EXPECT_EQ(v->soundChunks[1], nullptr);
  EXPECT_EQ(v->soundChunks[3], v->frameData + paletteSize + 4);
  EXPECT_EQ(v->videoOffset, paletteSize + 4 + 14);
  EXPECT_EQ(v->videoData, v->frameData + v->videoOffset);
  VexoAdvanceFrame(v);
  EXPECT_EQ(v->videoOffset, 0u);
  EXPECT_EQ(v->paletteChanged, 0);
  // Frame 0 set two of these pointers; without a reset they would still refer to an earlier
  // frame's data.
  for (uint8_t* chunk : v->soundChunks) EXPECT_EQ(chunk, nullptr);
  VexoAdvanceFrame(v);
  EXPECT_EQ(v->soundChunks[6], v->frameData);
  EXPECT_EQ(v->videoOffset, 7u);
  VexoClose(v);
}

TEST(Read, ChunksPastTheFrameEndStopDecoding) {
  // Two of the lengths run past the frame's end and two are too small to cover their own length
  // field. The palette chunk takes 12 bytes, so the sound length sits at offset 12.
  const struct {
    const char* name;
    uint32_t patchOffset;  // within frame 1
    std::vector<uint8_t> patch;
    bool withSound;
  } cases[] = {
      {"palette length", 0, {0x40}, false},
      {"palette length 0", 0, {0x00}, false},
      {"sound length", 12, {0xFF, 0xFF, 0, 0}, true},
      {"sound length below 4", 12, {3, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    TestVideo video = FillVideoOf({1, 2, 3});
    video.frames[1].palette = PaletteChunk(std::vector<uint8_t>(11, 0x80));  // 12 bytes
    if (c.withSound) video.frames[1].sound[2] = std::vector<uint8_t>(8, 1);
    std::vector<uint8_t> bytes = video.Bytes();
    // Patching after the layout keeps every size and offset as in the valid file. Frame 0 is
    // untouched, so opening succeeds and the failure appears on the first advance.
    std::memcpy(bytes.data() + video.FrameOffset(1) + c.patchOffset, c.patch.data(), c.patch.size());
    Vexo* v = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1);
    ASSERT_NE(v, nullptr);
    VexoAdvanceFrame(v);
    EXPECT_EQ(v->readFailed, VEXO_MALFORMED_FRAME) << c.name;
    EXPECT_NE(v->frameError, nullptr);
    EXPECT_EQ(v->currentFrame, 1u);
    EXPECT_EQ(VexoDecodeFrame(v), 0);
    EXPECT_EQ(VexoPollFrame(v), 0);
    VexoAdvanceFrame(v);
    EXPECT_EQ(v->currentFrame, 2u);  // only counted
    VexoClose(v);
  }
}

TEST(Read, AShortReadStopsDecoding) {
  StreamingVideo s(NumberedVideo(30, 9000), 16384);
  ASSERT_NE(s.v, nullptr);
  // The file shrinks behind the reader's back.
  ASSERT_EQ(truncate(s.file.path.c_str(), off_t(s.video.FrameOffset(3) + 100)), 0);
  for (int i = 0; i < 3 && !s.v->readFailed; ++i) VexoAdvanceFrame(s.v);
  EXPECT_EQ(s.v->readFailed, VEXO_SHORT_READ);
  EXPECT_EQ(s.v->currentFrame, 3u);
  EXPECT_EQ(VexoDecodeFrame(s.v), 0);
  EXPECT_EQ(VexoPollFrame(s.v), 0);
  for (int i = 0; i < 40; ++i) VexoAdvanceFrame(s.v);
  // After a failure the number just counts on: 3 + 40 = 43, past the video's 30 frames and without
  // a wrap.
  EXPECT_EQ(s.v->currentFrame, 43u);
}

}  // namespace

namespace {

// Frames of uneven lengths read through rings of several sizes, with background reads of
// varying counts between frames, arrive byte for byte as they lie in the file, loop after loop.
TEST(Read, UnevenFramesThroughTheRingWithBackgroundReads) {
  // The fixed seed makes a failure repeatable. The lowest eight bits are dropped because the low
  // bits of such a generator repeat after few steps.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  TestVideo video = NumberedVideo(25, 100);
  for (size_t k = 0; k < video.frames.size(); ++k) {
    TestFrame& f = video.frames[k];
    // Multiples of 4 from 32 to 24028 bytes, so a frame can be larger than the two smaller rings.
    const size_t length = 4 * (8 + next(6000));
    f.video.resize(length - TestVideo::FrameBytes(f).size() + f.video.size(), uint8_t(k * 7));
  }
  video.videoFlags = 1;  // the last frame is the ring frame
  for (int32_t bufferSize : {8192, 12288, 40960}) {
    StreamingVideo s(video, bufferSize);
    ASSERT_NE(s.v, nullptr);
    ASSERT_NE(s.v->ringStart, nullptr) << bufferSize;
    uint32_t expected = 0;
    for (int step = 0; step < 80; ++step) {
      const size_t length = TestVideo::FrameBytes(s.video.frames[expected]).size();
      ASSERT_EQ(s.v->currentFrame, expected) << step;
      ASSERT_EQ(s.v->frameEnd - s.v->frameData, ptrdiff_t(length));
      ASSERT_EQ(std::memcmp(s.v->frameData, s.bytes.data() + s.video.FrameOffset(expected), length), 0)
          << "frame " << expected << " ring " << bufferSize << " step " << step;
      // Zero to four background reads. The seed runs on from one ring size to the next, so each
      // size meets a different pattern.
      for (uint32_t i = next(5); i > 0; --i) VexoReadAhead(s.v);
      ASSERT_LE(s.v->ringEnd, s.v->ringStart + s.v->ringSize + 4096);
      ASSERT_LE(s.v->ringCount, s.v->ringSize);
      VexoAdvanceFrame(s.v);
      // The first pass has 25 frames and later ones 24, so 80 steps go past the ring frame three
      // times, at steps 24, 48 and 72.
      expected = expected + 1 < 25 ? expected + 1 : 1;  // after the ring frame comes frame 1
    }
    EXPECT_EQ(s.v->readFailed, 0);
  }
}

}  // namespace
