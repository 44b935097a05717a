// Opening videos from every source: refusals with reasons, buffering, height modes, frame rates, memory, failing
// allocations.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/aligned_alloc.h"
#include "platform/win32/win32_kernel.h"
#include "tests/support/vexo_file.h"
#include "decode/trees.h"
#include "vexo/vexo.h"

namespace {

// Pads frame k of the video to exactly `length` bytes of frame data.
void SetFrameLength(TestVideo& video, size_t k, size_t length) {
  TestFrame& f = video.frames[k];
  // Only the video part grows; the other parts of the frame keep their size. A frame of 40 bytes
  // with 20 of video, padded to 400, gets 400 - 40 + 20 = 380 bytes of video. The length must
  // leave room for those other parts.
  f.video.resize(length - TestVideo::FrameBytes(f).size() + f.video.size());
}

// Makes one frame for each length, all filled with colour 1. The default rate of 100 means 100 ms
// a frame, so ten frames make a second in the tests below.
TestVideo VideoOfFrameLengths(const std::vector<size_t>& lengths, int32_t frameRate = 100) {
  TestVideo video = FillVideoOf(std::vector<int>(lengths.size(), 1));
  video.frameRate = frameRate;
  for (size_t k = 0; k < lengths.size(); ++k) SetFrameLength(video, k, lengths[k]);
  return video;
}

// Owns a read handle placed at the offset, and closes it at the end of the scope. Opening a video
// from a handle starts at the handle's current position.
struct HandleFile {
  HANDLE handle;
  explicit HandleFile(const std::string& path, uint32_t offset = 0) {
    handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFilePointer(handle, LONG(offset), nullptr, FILE_BEGIN);
  }
  ~HandleFile() { CloseHandle(handle); }
};

TEST(Open, NullSourceAndNullRecord) {
  EXPECT_EQ(VexoOpen(nullptr, 0, -1), nullptr);
  EXPECT_EQ(VexoOpen(INVALID_HANDLE_VALUE, VEXO_FILE_HANDLE, -1), nullptr);
  // The reason is read straight after each failed open, because the next open replaces it.
  EXPECT_STREQ(VexoLastOpenError(), "invalid file handle");
  EXPECT_EQ(VexoOpen("/nonexistent/video.vxo", 0, -1), nullptr);
  EXPECT_STREQ(VexoLastOpenError(), "cannot open the file (No such file or directory)");
  EXPECT_EQ(VexoOpen("/tmp", 0, -1), nullptr);
  EXPECT_STREQ(VexoLastOpenError(), "cannot open the file (Is a directory)");
  // Closing null is allowed, so callers may pass on the result of a failed open.
  VexoClose(nullptr);
}

// The same video opened from a name, from a handle at an offset of a larger file, and as a
// memory image (with and without its size) reads the same.
TEST(Open, EverySourceReadsTheSameVideo) {
  TestVideo video = VideoOfFrameLengths({3000, 500, 7000, 40, 1200});
  const std::vector<uint8_t> bytes = video.Bytes();
  TempFile plain(bytes);
  // The video starts 0x2b000 bytes into the carrier, behind filler that is not a Vexo header, so
  // the handle open fails if it reads from the start of the file.
  std::vector<uint8_t> appended(0x2b000 + bytes.size(), 0xEE);
  std::copy(bytes.begin(), bytes.end(), appended.begin() + 0x2b000);
  TempFile carrier(appended, "carrier.exe");
  HandleFile handle(carrier.path, 0x2b000);

  // The bytes vector must outlive these videos, because a memory image is used in place and not
  // copied.
  Vexo* opened[4] = {VexoOpen(plain.path.c_str(), 0, -1),
                     VexoOpen(handle.handle, VEXO_FILE_HANDLE, -1),
                     VexoOpen(bytes.data(), VEXO_MEMORY_IMAGE, -1),
                     VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1)};
  const uint32_t framesStart = uint32_t(video.FrameOffset(0));
  // Frame offsets count from the start of the file, not of the video, so the one opened from the
  // handle is higher by 0x2b000.
  const uint32_t headerOffsets[4] = {0, 0x2b000, 0, 0};
  for (int i = 0; i < 4; ++i) {
    Vexo* v = opened[i];
    ASSERT_NE(v, nullptr) << i << ": " << VexoLastOpenError();
    EXPECT_EQ(std::memcmp(v->signature, "VXO4", 4), 0);
    EXPECT_EQ(v->width, 64u);
    EXPECT_EQ(v->frameCount, 5u);
    EXPECT_EQ(v->frameTime, 10000u);
    EXPECT_EQ(v->firstFrameOffset, headerOffsets[i] + framesStart) << i;
    EXPECT_EQ(v->largestFrame, 7000u);
    // The lengths add up to 3000 + 500 + 7000 + 40 + 1200 = 11740, which gives an average of 2348.
    EXPECT_EQ(v->averageFrameSize, 11740u / 5);
    // Five frames of 100 ms last less than a second, so the peak is the whole video, and its frame
    // number counts from 1.
    EXPECT_EQ(v->peakSecondBytes, 11740u);
    EXPECT_EQ(v->peakSecondFrame, 1u);
    EXPECT_EQ(v->currentFrame, 0u);
    EXPECT_EQ(v->paletteChanged, 1);
    EXPECT_EQ(v->paletteFrame, -1);
    // The palette holds three bytes a colour, so index 3 is the red part of colour 1.
    EXPECT_EQ(v->palette[3], 255);  // colour 1 is red
    EXPECT_EQ(v->clockTrack, -1);
    EXPECT_EQ(v->nextFrameTime, VEXO_NO_TIME);
    EXPECT_EQ(v->readFailed, 0);
    // Opening already reads frame 0, so its data can be compared before anything is decoded.
    EXPECT_EQ(std::memcmp(v->frameData, bytes.data() + framesStart, 3000), 0) << i;
  }
  EXPECT_TRUE(opened[2]->flags & VEXO_PRELOAD);
  EXPECT_EQ(opened[2]->frameBuffer, bytes.data() + framesStart);  // used where it lies
  for (Vexo* v : opened) VexoClose(v);
  // The caller's handle stays open.
  EXPECT_EQ(SetFilePointer(handle.handle, 0, nullptr, FILE_BEGIN), 0u);
  char first = 0;
  DWORD got = 0;
  // Reading a byte shows that the handle still works after VexoClose, not just that its number is
  // unchanged.
  EXPECT_TRUE(ReadFile(handle.handle, &first, 1, &got, nullptr));
  EXPECT_EQ(got, 1u);
}

// The reason is the beginning of the expected message; details may follow it.
struct Refusal {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* reason;
};

// Builds each bad file from one good video of four 400-byte frames, changing a single aspect so
// that the reason can come only from that.
std::vector<Refusal> Refusals() {
  std::vector<Refusal> cases;
  const TestVideo good = VideoOfFrameLengths({400, 400, 400, 400});
  const std::vector<uint8_t> bytes = good.Bytes();
  {
    TestVideo v = good;
    std::memcpy(v.signature, "VXO3", 4);
    cases.push_back({"signature", v.Bytes(), "not a Vexo file"});
  }
  cases.push_back({"shorter than a header",
                   std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60),
                   "not a Vexo file (shorter than a header)"});
  cases.push_back({"empty", {}, "not a Vexo file (shorter than a header)"});
  {
    TestVideo v = good;
    v.frameCountField = 0;
    cases.push_back({"no frames", v.Bytes(), "the video has no frames"});
  }
  {
    TestVideo v = good;
    // Flag bit 0 adds the ring frame to 4294967295, giving 4294967296. In 32 bits the sum would be
    // 0 and the tables would seem to fit.
    v.frameCountField = 0xFFFFFFFF;
    v.videoFlags = 1;
    cases.push_back(
        {"huge frame count", v.Bytes(), "its frame tables (4294967296 frames) run past the end of the file"});
  }
  {
    TestVideo v = good;
    // The field changes only the count in the header; the file still holds four frames.
    v.frameCountField = 1000;
    cases.push_back({"frame count", v.Bytes(), "its frame tables (1000 frames) run past the end of the file"});
  }
  {
    TestVideo v = good;
    v.treesSizeField = 0x7FFFFFF0;
    cases.push_back({"trees size", v.Bytes(), "its trees block runs past the end of the file"});
  }
  {
    // The file keeps frames 0 and 1 and 100 bytes of frame 2: 400 + 400 + 100 = 900 of the 1600
    // bytes needed.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + good.FrameOffset(2) + 100);
    cases.push_back({"truncated", cut, "truncated at frame 2 (the frames need 1600 bytes, the file has 900)"});
  }
  {
    TestVideo v = good;
    // The last tree is declared four bytes smaller than the storage it needs.
    v.treeSizeFields = {{12, 12, 12, good.trees.Size(3) - 4}};
    cases.push_back({"tree storage too small", v.Bytes(), "malformed trees block ("});
  }
  {
    TestVideo v = good;
    // 13 is one byte more than the 12 that the neighbouring trees declare, so it leaves part of a
    // node over.
    v.treeSizeFields = {{12, 12, 13, good.trees.Size(3)}};
    cases.push_back({"tree storage not whole nodes", v.Bytes(), "malformed tree 2 (its storage of 13 bytes"});
  }
  {
    TestVideo v = good;
    v.treeSizeFields = {{12, 0x40000000, 12, good.trees.Size(3)}};
    cases.push_back({"tree size absurd", v.Bytes(), "malformed tree 1 (it declares 1073741824 bytes"});
  }
  return cases;
}

TEST(Open, RefusesMalformedFilesWithAReason) {
  for (const Refusal& c : Refusals()) {
    TempFile file(c.bytes);
    HandleFile handle(file.path);
    auto refused = [&](const char* source, Vexo* v) {
      EXPECT_EQ(v, nullptr) << c.name << " from " << source;
      // rfind with position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(std::string(VexoLastOpenError()).rfind(c.reason, 0), 0u)
          << c.name << " from " << source << ": " << VexoLastOpenError();
      // This frees a video that was opened against expectation; for the expected null it does
      // nothing.
      VexoClose(v);
    };
    // Each handle serves a single open, so it still stands at the start of its file.
    refused("name", VexoOpen(file.path.c_str(), 0, -1));
    refused("handle", VexoOpen(handle.handle, VEXO_FILE_HANDLE, -1));
    // The empty case is left out here because the data pointer of an empty vector may be null.
    if (!c.bytes.empty()) refused("memory", VexoOpenMemory(c.bytes.data(), uint32_t(c.bytes.size()), 0, -1));
  }
}

TEST(Open, ReasonIsClearedBySuccess) {
  const std::vector<uint8_t> bytes = FillVideoOf({1}).Bytes();
  // Ten bytes are shorter than a header, so this open fails and leaves a reason for the next one
  // to clear.
  EXPECT_EQ(VexoOpenMemory(bytes.data(), 10, 0, -1), nullptr);
  Vexo* v = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(VexoLastOpenError(), "");
  VexoClose(v);
}

TEST(Open, BufferingDecision) {
  // A buffer size of -1 lets the library choose. Rings are whole pages of 4096 bytes: 40000 wanted
  // gives 10 * 4096 = 40960 and 20000 gives 5 * 4096 = 20480, while asking for one byte still
  // gives two pages. In the preload case four fifths of 15000 is 12000, which is within 12288.
  const struct {
    const char* name;
    std::vector<size_t> lengths;
    int32_t frameRate;
    int32_t bufferSize;
    uint32_t ringSize;  // 0: preloaded
  } cases[] = {
      // Busiest second and a quarter of the total below 12288; four fifths above it.
      {"small ring", std::vector<size_t>(20, 2000), 100, -1, 12288},
      // Four fifths of the total at most 12288: preloaded instead.
      {"preload", std::vector<size_t>(10, 1500), 100, -1, 0},
      // A quarter of the total (40000) is below the busiest second (80000).
      {"quarter", std::vector<size_t>(20, 8000), 100, -1, 40960},
      // The busiest second: 5 frames of 8000 at 200 ms a frame.
      {"busiest second", std::vector<size_t>(40, 8000), 200, -1, 40960},
      {"one byte wanted", std::vector<size_t>(20, 8000), 100, 1, 8192},
      {"rounded up", std::vector<size_t>(20, 8000), 100, 20000, 20480},
      {"unpaced", std::vector<size_t>(20, 8000), 0, -1, 12288},
  };
  for (const auto& c : cases) {
    TempFile file(VideoOfFrameLengths(c.lengths, c.frameRate).Bytes());
    Vexo* v = VexoOpen(file.path.c_str(), 0, c.bufferSize);
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(v->ringSize, c.ringSize) << c.name;
    if (c.ringSize) {
      EXPECT_FALSE(v->flags & VEXO_PRELOAD) << c.name;
      EXPECT_EQ(v->ringEnd, v->ringStart + c.ringSize) << c.name;
      // A frame may wrap around the ring's end, so streaming also has a buffer that holds the
      // largest frame in one piece.
      EXPECT_EQ(v->frameBufferSize, v->largestFrame) << c.name;
      EXPECT_NE(v->fileHandle, INVALID_HANDLE_VALUE) << c.name;
    } else {
      EXPECT_TRUE(v->flags & VEXO_PRELOAD) << c.name;
      EXPECT_EQ(v->ringStart, nullptr) << c.name;
      EXPECT_EQ(v->fileHandle, INVALID_HANDLE_VALUE) << c.name;  // read whole and closed
    }
    VexoClose(v);
  }
}

TEST(Open, StreamingReadsStartOnPageBoundaries) {
  TestVideo video = VideoOfFrameLengths(std::vector<size_t>(20, 8000));
  TempFile file(video.Bytes());
  Vexo* v = VexoOpen(file.path.c_str(), 0, 8192);
  ASSERT_NE(v, nullptr);
  // The distance from the first frame to the next page boundary, between 1 and 4096: a frame
  // already on a boundary gives 4096, not 0.
  const uint32_t align = 4096 - v->firstFrameOffset % 4096;
  // The aligning read went into the ring, frame 0 (8000 bytes) was taken from it and the
  // file: the file now stands on a page boundary.
  EXPECT_EQ((v->filePosition + v->ringCount) % 4096, 0u);
  // filePosition counts the bytes taken so far, here just frame 0; the bytes read ahead of it are
  // in ringCount.
  EXPECT_EQ(v->filePosition, v->firstFrameOffset + 8000);
  EXPECT_LE(v->ringCount, 4096u);
  EXPECT_GE(align, 1u);
  VexoClose(v);
}

TEST(Open, PeakSecondStartsAtFrameOneOrLater) {
  // At 100 ms a frame the window W is ten frames. The second case adds frames 1 to 10, 9 * 100 +
  // 200 = 1100. In the third, a window with the big frame holds 9 * 100 + 5000 = 5900, and the
  // earliest starts at index 3, reported as 4.
  const struct {
    const char* name;
    std::vector<size_t> lengths;
    uint32_t peakBytes, peakFrame;
  } cases[] = {
      // F <= W (10 frames a second): the whole video, from frame 1.
      {"whole video", {4000, 100, 100, 100, 100, 100, 100, 100, 100, 100}, 4900, 1},
      // F = W + 1: the only window starts at frame 1 (1-based 2), frame 0 is left out.
      {"one window", {4000, 100, 100, 100, 100, 100, 100, 100, 100, 100, 200}, 1100, 2},
      // Windows starting at 3, 4 and 5 all hold the big frame 12: the earliest wins.
      {"earliest of equal windows",
       {10000, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 5000, 100, 100},
       5900,
       4},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = VideoOfFrameLengths(c.lengths).Bytes();
    Vexo* v = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1);
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_EQ(v->peakSecondBytes, c.peakBytes) << c.name;
    EXPECT_EQ(v->peakSecondFrame, c.peakFrame) << c.name;
    VexoClose(v);
  }
}

TEST(Open, FrameSizeFlagBitsAreIgnored) {
  TestVideo video = VideoOfFrameLengths({400, 800, 400});
  // The values 1, 2 and 3 set the two low bits of the stored size singly and together; the sizes
  // must come out as the plain 400, 800 and 400.
  video.frames[0].sizeFlags = 1;
  video.frames[1].sizeFlags = 2;
  video.frames[2].sizeFlags = 3;
  const std::vector<uint8_t> bytes = video.Bytes();
  Vexo* v = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1);
  ASSERT_NE(v, nullptr) << VexoLastOpenError();
  EXPECT_EQ(v->largestFrame, 800u);
  EXPECT_EQ(v->averageFrameSize, 1600u / 3);
  VexoClose(v);
}

TEST(Open, HeightModes) {
  // A height mode doubles 64 to 128. A forced mode replaces the mode bits of the file, 2 for
  // interlaced and 4 for doubled, and leaves bit 0 alone: 7 with VEXO_NEITHER becomes 1.
  const struct {
    uint32_t videoFlags, forced;
    uint32_t height, flagBits, videoFlagsAfter;
  } cases[] = {
      {0, 0, 64, 0, 0},
      {0, VEXO_INTERLACED, 128, VEXO_INTERLACED, 2},
      {0, VEXO_DOUBLED, 128, VEXO_DOUBLED, 4},
      {0, VEXO_NEITHER, 64, 0, 0},
      {2, 0, 128, VEXO_INTERLACED, 2},
      {2, VEXO_DOUBLED, 128, VEXO_DOUBLED, 4},
      {2, VEXO_NEITHER, 64, 0, 0},
      {4, 0, 128, VEXO_DOUBLED, 4},
      {4, VEXO_INTERLACED, 128, VEXO_INTERLACED, 2},
      {6, 0, 64, 0, 6},  // both bits: neither mode
      {7, VEXO_NEITHER, 64, 0, 1},
  };
  for (const auto& c : cases) {
    TestVideo video = FillVideoOf({1, 2});
    video.videoFlags = c.videoFlags;
    // Bit 0 announces a stored ring frame after the counted ones, so the file needs one frame
    // more.
    if (c.videoFlags & 1) video.frames.push_back(video.frames[1]);
    const std::vector<uint8_t> bytes = video.Bytes();
    Vexo* v = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), c.forced, -1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->height, c.height) << c.videoFlags << " " << c.forced;
    EXPECT_EQ(v->flags & VEXO_HEIGHT_MODE_BITS, c.flagBits) << c.videoFlags << " " << c.forced;
    EXPECT_EQ(v->videoFlags, c.videoFlagsAfter) << c.videoFlags << " " << c.forced;
    VexoClose(v);
  }
}

TEST(Open, FrameRateOverride) {
  TestVideo video = FillVideoOf({1, 2});
  video.frameRate = -6667;
  const std::vector<uint8_t> bytes = video.Bytes();
  // A positive setting is frames a second: 100000 / 30 gives 3333 units and 100000 / 7 gives
  // 14285, both rounded down and stored as negative rates. A negative setting is taken as units
  // directly, and without the flag the file's own rate stays.
  const struct {
    int32_t set;
    uint32_t flags;
    int32_t frameRate;
    uint32_t frameTime;
  } cases[] = {
      {30, VEXO_FORCE_FRAME_RATE, -3333, 3333},
      {0, VEXO_FORCE_FRAME_RATE, 0, 0},
      {-250, VEXO_FORCE_FRAME_RATE, -250, 250},
      {30, 0, -6667, 6667},
      {7, VEXO_FORCE_FRAME_RATE, -14285, 14285},
  };
  for (const auto& c : cases) {
    VexoSetFrameRate(c.set);
    Vexo* v = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), c.flags, -1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->frameRate, c.frameRate) << c.set;
    EXPECT_EQ(v->frameTime, c.frameTime) << c.set;
    // The file's own frame time is kept beside the one in use, whatever the override.
    EXPECT_EQ(v->fileFrameTime, 6667u);
    VexoClose(v);
  }
  // The setting outlives the videos opened with it, so it is put back for later tests.
  VexoSetFrameRate(0);
}

TEST(Open, ReadSpeedDefaultOnlyWithItsFlag) {
  const std::vector<uint8_t> bytes = FillVideoOf({1}).Bytes();
  EXPECT_EQ(VexoSetReadSpeed(150000), 150000u);
  Vexo* with = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), VEXO_SIMULATE_SPEED, -1);
  Vexo* without = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1);
  EXPECT_EQ(with->readSpeed, 150000u);
  EXPECT_EQ(without->readSpeed, 0u);
  VexoClose(with);
  VexoClose(without);
  // The default speed is shared by later opens too, and is reset for the same reason.
  VexoSetReadSpeed(0);
}

TEST(Open, MemoryCountsEveryBlock) {
  TestVideo video = VideoOfFrameLengths(std::vector<size_t>(20, 8000));
  const std::vector<uint8_t> bytes = video.Bytes();
  // Five bytes for each of the 20 frames and four more make 104.
  const uint32_t tables = 5 * 20 + 4;
  // Three trees take 12 bytes each; only the type tree has a size that depends on the video.
  const uint32_t trees = TreeStorageSize() + 12 + 12 + 12 + video.trees.Size(3);
  TempFile file(bytes);
  Vexo* streaming = VexoOpen(file.path.c_str(), 0, 8192);
  ASSERT_NE(streaming, nullptr);
  // The ring is allocated with a page beyond its 8192 bytes and the frame buffer with 8 bytes
  // beyond the largest frame: 12288 and 8008 bytes.
  EXPECT_EQ(streaming->memoryUsed, sizeof(Vexo) + tables + trees + (8192 + 4096) + (8000 + 8));
  // The ring and frame buffer together outweigh the 8192 bytes of the trees input buffer, so the
  // peak is the final amount.
  EXPECT_EQ(streaming->memoryPeak, streaming->memoryUsed);
  VexoClose(streaming);
  // A memory image has no ring and no frame buffer; the trees input buffer (8192 bytes)
  // counted while the trees were built shows in the peak.
  Vexo* image = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->memoryUsed, sizeof(Vexo) + tables + trees);
  EXPECT_EQ(image->memoryPeak, image->memoryUsed + 8192);
  VexoClose(image);
}

TEST(Open, RequestedTracksThatCannotOpenAreLeftOut) {
  TestVideo video = FillVideoOf({1, 2});
  video.trackInfo[0] = 0x40000000;  // present, but rate 0
  video.trackInfo[2] = 0x40000000 | 22050;
  const std::vector<uint8_t> bytes = video.Bytes();
  // Shifting VEXO_TRACK_0 by the track number gives that track's flag, so this asks for tracks 0
  // and 2.
  Vexo* v = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), VEXO_TRACK_0 | (VEXO_TRACK_0 << 2), -1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->tracks[0], nullptr);
  // The flag of a track that did not open is cleared, while the open itself succeeds.
  EXPECT_EQ(v->flags & (VEXO_TRACK_0 << 0), 0u);
  // Track 2 may or may not open with the installed sound driver, so both outcomes are accepted: it
  // becomes the clock, or there is none.
  EXPECT_EQ(v->clockTrack, v->tracks[2] ? 2 : -1);
  VexoClose(v);
}

}  // namespace

namespace {

TEST(Open, FillingTheRingCountsAsForegroundReading) {
  TestVideo video = VideoOfFrameLengths(std::vector<size_t>(40, 3000));
  TempFile file(video.Bytes());
  // Both opens use the same file and ring size, so differences in their counters come from
  // VEXO_FILL_RING alone.
  Vexo* plain = VexoOpen(file.path.c_str(), 0, 16384);
  Vexo* filled = VexoOpen(file.path.c_str(), VEXO_FILL_RING, 16384);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(filled, nullptr);
  // Filling goes on in whole pages and stops when less than one page is free.
  EXPECT_LT(filled->ringSize - filled->ringCount, 4096u);
  const uint32_t background = filled->backgroundBytes;
  EXPECT_EQ(background % 4096, 0u);
  EXPECT_GE(background, 4096u);
  EXPECT_EQ(filled->bytesRead, plain->bytesRead + background);
  // The filling counts in backgroundBytes, but its time belongs to the foreground, so no
  // background time appears.
  EXPECT_EQ(filled->backgroundTime, 0u);
  EXPECT_EQ(filled->ringPeak, filled->ringCount);
  // No frame has been read since the open, so the open accounts for the whole read time.
  EXPECT_EQ(filled->openReadTime, filled->readTime);
  VexoClose(plain);
  VexoClose(filled);
}

}  // namespace

namespace {

int allocationsLeft = -1;  // refuse the allocation after this many, -1 never
// Returning kAllocRefused makes the allocation fail, and returning null lets it go ahead. With a
// count of 2 two allocations pass; the count then stays at 0, so the third and any later one are
// refused.
void* RefuseAfterCount(uint32_t) {
  if (allocationsLeft == 0) return kAllocRefused;
  if (allocationsLeft > 0) --allocationsLeft;
  return nullptr;
}

// Every allocation of the open failing in turn: null, a reason, nothing left behind (the
// sanitizer build checks for leaks), and a caller's handle still usable.
TEST(Open, EveryFailingAllocationIsCleanedUp) {
  TestVideo video = VideoOfFrameLengths(std::vector<size_t>(20, 8000));
  const std::vector<uint8_t> bytes = video.Bytes();
  TempFile file(bytes);
  HandleFile handle(file.path);
  AllocHook = RefuseAfterCount;
  int refused = 0;
  // Ten is more than the six allocations of the longest open, so the last rounds succeed and show
  // where the failures end.
  for (int failAt = 0; failAt < 10; ++failAt) {
    for (int source = 0; source < 3; ++source) {
      allocationsLeft = failAt;
      // The previous open from this handle may have moved its position, and each open must begin
      // at the header.
      SetFilePointer(handle.handle, 0, nullptr, FILE_BEGIN);
      Vexo* v = source == 0   ? VexoOpen(file.path.c_str(), 0, 8192)
                : source == 1 ? VexoOpen(handle.handle, VEXO_FILE_HANDLE, 8192)
                              : VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1);
      if (v) {
        VexoClose(v);
        continue;
      }
      ++refused;
      // Whichever allocation was refused, the reason must begin the same way.
      EXPECT_EQ(std::string(VexoLastOpenError()).rfind("out of memory", 0), 0u) << VexoLastOpenError();
    }
  }
  // The counter and the hook are global; left set, they would make allocations in later tests
  // fail.
  allocationsLeft = -1;
  AllocHook = nullptr;
  // record, tables, trees, input buffer, ring, frame buffer; fewer for the memory image
  EXPECT_EQ(refused, 6 + 6 + 4);
  EXPECT_EQ(SetFilePointer(handle.handle, 0, nullptr, FILE_BEGIN), 0u);
  DWORD got = 0;
  char first[4];
  EXPECT_TRUE(ReadFile(handle.handle, first, 4, &got, nullptr));
  // After twelve or so opens in each group, good or refused, the caller's handle still reads the
  // header's signature.
  EXPECT_EQ(std::memcmp(first, "VXO4", 4), 0);
}

}  // namespace
