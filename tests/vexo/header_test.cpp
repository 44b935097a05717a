// The file header: signatures, field offsets, frame time, stored frames and track words.
#include <gtest/gtest.h>

#include "tests/support/vexo_file.h"
#include "vexo/header.h"

namespace {

TEST(Header, OnlyTheTwoSignaturesAreVexoFiles) {
  const struct {
    const char* signature;
    bool accepted;
    int version;
  } cases[] = {{"VXO2", true, 2},
               {"VXO4", true, 4},
               {"VXO3", false, 0},
               {"vxo4", false, 0},
               {"RIFF", false, 0},
               {"VXO\0", false, 0}};
  for (const auto& c : cases) {
    TestVideo video = FillVideoOf({1});
    // Exactly four bytes are copied, with no terminator, so the zero in the last case is part of
    // the signature.
    std::memcpy(video.signature, c.signature, 4);
    VexoHeader header;
    EXPECT_EQ(ParseVexoHeader(video.Bytes().data(), &header), c.accepted) << c.signature;
    // The version is checked only for accepted signatures; the zeros in the other rows are not
    // compared.
    if (c.accepted) {
      EXPECT_EQ(VexoVersion(header.signature), c.version);
    }
  }
}

TEST(Header, FieldsAreLittleEndianAtTheirOffsets) {
  TestVideo video = FillVideoOf({1, 2, 3}, 320, 200);
  // A negative rate shows that the field is read as signed.
  video.frameRate = -500;
  video.videoFlags = 6;
  video.trackInfo[3] = 0x70005622;
  std::vector<uint8_t> bytes = video.Bytes();
  VexoHeader h;
  ASSERT_TRUE(ParseVexoHeader(bytes.data(), &h));
  EXPECT_EQ(h.width, 320u);
  EXPECT_EQ(h.height, 200u);
  EXPECT_EQ(h.frameCount, 3u);
  EXPECT_EQ(h.frameRate, -500);
  EXPECT_EQ(h.videoFlags, 6u);
  EXPECT_EQ(h.treesSize, video.trees.Block().size());
  EXPECT_EQ(h.typeTreeSize, video.trees.Size(3));
  EXPECT_EQ(h.monoMaskTreeSize, 12u);
  EXPECT_EQ(h.trackInfo[3], 0x70005622u);
}

TEST(Header, FrameTimeInTenMicrosecondUnits) {
  // A positive rate counts milliseconds, so 100 gives 100 * 100 = 10000 units; a negative one is
  // already in units, so -3333 gives 3333, or 33.33 ms. Zero stays zero.
  const struct {
    int32_t frameRate;
    uint32_t frameTime;
  } cases[] = {{100, 10000}, {50, 5000}, {-500, 500}, {0, 0}, {-3333, 3333}, {1, 100}};
  for (const auto& c : cases) EXPECT_EQ(FrameTimeOf(c.frameRate), c.frameTime) << c.frameRate;
}

TEST(Header, StoredFramesCountTheRingFrame) {
  // Bit 0 of the flags adds the ring frame; 6 has only bits 1 and 2 set and adds none.
  EXPECT_EQ(StoredFrameCount(10, 0), 10u);
  EXPECT_EQ(StoredFrameCount(10, 1), 11u);
  EXPECT_EQ(StoredFrameCount(10, 6), 10u);
  // The count must be wider than 32 bits, where this sum would wrap to 0.
  EXPECT_EQ(StoredFrameCount(0xFFFFFFFF, 1), 0x100000000u);
}

TEST(Header, TrackDescriptionWords) {
  // The low bits hold the rate. Bits 28 and 29 together multiply the bytes by four, so 22050 gives
  // 88200. Bit 31 selects dpcm; bit 27 without bit 26 means rdft, and bit 26 means dct with or
  // without bit 27.
  const struct {
    uint32_t info;
    bool usable;
    uint32_t bytesPerSecond;
    const char* codec;
  } cases[] = {
      {0x40000000 | 22050, true, 22050, "pcm"},
      {0x70000000 | 22050, true, 88200, "pcm"},
      {0xC0000000 | 11025, true, 11025, "dpcm"},
      {0xF0000000 | 44100, true, 176400, "dpcm"},
      {0x04000000 | 22050, true, 22050, "dct"},  // bit 26 alone opens a transform track
      {0x4C000000 | 22050, true, 22050, "dct"},
      {0x48000000 | 32000, true, 32000, "rdft"},
      {0x40000000, false, 0, "pcm"},              // rate 0: no track even when present
      {0x30000000 | 22050, false, 88200, "pcm"},  // neither present nor bit 26
      {0x08000000 | 22050, false, 22050, "rdft"},
  };
  for (const auto& c : cases) {
    // The three answers are independent: a track that is not usable still has a codec name and a
    // byte rate.
    EXPECT_EQ(TrackUsable(c.info), c.usable) << std::hex << c.info;
    EXPECT_EQ(TrackBytesPerSecond(c.info), c.bytesPerSecond) << std::hex << c.info;
    EXPECT_STREQ(TrackCodecName(c.info), c.codec) << std::hex << c.info;
  }
}

}  // namespace
