// Every block coding of the encoder decodes back to the pictures.
#include <gtest/gtest.h>

#include "tests/tools/encode_fixture.h"
#include "tools/vexotool/encode/video_encoder.h"
#include "tools/vexotool/encode/vexo_writer.h"

namespace {

// Writes the video with one of the encoder's codings, whichever would be the smallest.
std::string WriteWith(const VideoEncoder& video, const VideoCoding* coding, int version, const std::string& name) {
  // A copy, because choosing a coding and writing frames change the encoder, and the caller writes
  // the same video four times.
  VideoEncoder v = video;
  // The choice must point into the copy, so the coding's position is carried over:
  // &video.codings[2] becomes &v.codings[2]. The refined coding lies outside that array and is
  // matched first. The argument must therefore be a member of the video passed in, not a copy of
  // one.
  v.chosen = coding == &video.refined ? &v.refined : &v.codings[coding - video.codings];
  const TreeSet& trees = VideoTrees(v);
  const std::string path = TempPath(name);
  VexoFileWriter w;
  std::string error;
  EXPECT_TRUE(OpenVexoFile(&w, path, v.frames, trees.block.size(), &error)) << error;
  for (size_t k = 0; k < v.frames; ++k) {
    std::vector<uint8_t> frame = v.paletteChunks[k];
    EXPECT_TRUE(WriteVideoData(&v, k, &frame));
    // Type bit 0 says that the frame starts with a palette chunk, so it must agree with what was
    // put in front of the video data.
    const uint8_t type = v.paletteChunks[k].empty() ? 0 : 1;
    EXPECT_TRUE(WriteVexoFrame(&w, frame, type, FrameHasNoSkip(v, k), &error));
  }
  VexoHeader h = NewVexoHeader(version);
  h.width = uint32_t(v.coder.width);
  h.height = uint32_t(v.coder.height);
  h.frameCount = uint32_t(v.frames);
  // Positive rates are whole milliseconds for each frame.
  h.frameRate = 100;
  SetTreeSizes(&h, trees.storageSize);
  EXPECT_TRUE(CloseVexoFile(&w, h, trees.block, &error)) << error;
  return path;
}

TEST(EncodeCodings, EveryCodingDecodesToThePictures) {
  for (int version : {2, 4}) {
    SCOPED_TRACE(version);
    std::vector<TestPicture> pictures;
    // The seed k / 4 switches the palette at frame 4, so a palette change in mid-video is covered
    // too.
    for (int k = 0; k < 8; ++k) pictures.push_back(ShapesPicture(64, 48, k, k / 4));
    VideoEncoder v;
    SetUpVideoEncoder(&v, 64, 48, version, 0);
    for (const TestPicture& p : pictures) {
      uint8_t palette6[768];
      // The test palettes hold only values that six bits can carry, such as 32 widened to 130, so
      // the full 768 bytes can be compared exactly after decoding.
      for (int i = 0; i < 768; ++i) palette6[i] = NearestSixBit(p.palette[i]);
      AddVideoFrame(&v, p.indices.data(), palette6);
    }
    std::string error;
    ASSERT_TRUE(BuildVideoTrees(&v, &error)) << error;
    // Without refinement the fourth entry below would not be a coding of its own to test.
    ASSERT_TRUE(v.refining);
    const VideoCoding* codings[] = {&v.codings[0], &v.codings[1], &v.codings[2], &v.refined};
    for (const VideoCoding* c : codings) {
      SCOPED_TRACE(c - v.codings);
      DecodedFile d = DecodeFile(WriteWith(v, c, version, "coding.vxo"));
      ASSERT_EQ(d.error, "");
      ASSERT_EQ(d.pictures.size(), pictures.size());
      for (size_t k = 0; k < pictures.size(); ++k) {
        EXPECT_EQ(d.pictures[k], pictures[k].indices) << "frame " << k;
        EXPECT_EQ(0, std::memcmp(d.palettes[k].data(), pictures[k].palette, 768));
      }
    }
  }
}

// Frames are made again for writing, fastest in order; asked for out of order (or one
// frame twice) they come out the same.
TEST(EncodeCodings, FramesWrittenInAnyOrderAreTheSame) {
  VideoEncoder v;
  SetUpVideoEncoder(&v, 64, 48, 4, 2);
  for (int k = 0; k < 6; ++k) {
    TestPicture p = ShapesPicture(64, 48, k, k / 3);
    uint8_t palette6[768];
    for (int i = 0; i < 768; ++i) palette6[i] = NearestSixBit(p.palette[i]);
    AddVideoFrame(&v, p.indices.data(), palette6);
  }
  AddRingFrame(&v);
  std::string error;
  ASSERT_TRUE(BuildVideoTrees(&v, &error)) << error;
  std::vector<std::vector<uint8_t>> inOrder(v.frames);
  for (size_t k = 0; k < v.frames; ++k) ASSERT_TRUE(WriteVideoData(&v, k, &inOrder[k]));
  // After the pass in order this steps back, steps back again, repeats a frame, jumps to the last
  // one and returns to the start.
  for (size_t k : {size_t(4), size_t(1), size_t(1), v.frames - 1, size_t(0)}) {
    std::vector<uint8_t> data;
    ASSERT_TRUE(WriteVideoData(&v, k, &data));
    EXPECT_EQ(data, inOrder[k]) << "frame " << k;
  }
}

}  // namespace
