// Chunk lengths that are not whole sample frames, as `vexotool audio` writes them.
#include <unistd.h>

#include "tests/support/transform_block_writer.h"
#include "tests/support/vexo_file.h"
#include "tests/tools/audio_run.h"
#include "tests/support/temp_dir.h"

namespace {

TestVideo Frames(int count) {
  TestVideo v;
  v.frameRate = -6667;
  v.trees.tree[3] = FillTree({0, 1, 2, 3});
  for (int k = 0; k < count; ++k) {
    TestFrame f;
    f.video = FillVideo(v.trees, 1 + k % 3);
    v.frames.push_back(f);
  }
  return v;
}

struct AudioChunkLengths : testing::Test {
  TempDir temp;
  std::string wavPath = temp.File("out.wav");

  std::vector<uint8_t> Extract(const TestVideo& video, int track) {
    TempFile file(video.Bytes());
    ToolRun r = RunAudio({file.path, "--track", std::to_string(track), "--out", wavPath});
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadWav(wavPath).bytes;
  }
};

// The PCM of a track is the bytes of its chunks one after another: a sample frame may
// begin in one chunk and end in the next.
TEST_F(AudioChunkLengths, PcmFramesSplitAcrossChunksStayWhole) {
  TestVideo video = Frames(3);
  video.trackInfo[0] = 0x70000000u | 22050;  // 16-bit stereo
  video.frames[0].sound[0] = std::vector<uint8_t>{1, 2, 3, 4, 5, 6};
  video.frames[1].sound[0] = std::vector<uint8_t>{7, 8, 9};
  video.frames[2].sound[0] = std::vector<uint8_t>{10, 11, 12, 13};  // 13 is a last partial frame
  EXPECT_EQ(Extract(video, 0), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// Transform chunks decode whole blocks until the stated length is reached or passed; the
// length itself need not be whole sample frames.
TEST_F(AudioChunkLengths, TransformLengthIsReachedByWholeBlocks) {
  TransformChannelCode code;
  code.quantisers.assign(23, 0);
  const struct {
    uint32_t length;
    size_t blocks;
  } cases[] = {{1, 1}, {1919, 1}, {1920, 1}, {1921, 2}, {3841, 3}};
  for (const auto& c : cases) {
    TestVideo video = Frames(1);
    video.trackInfo[0] = 0xEC000000u | 22050;  // DCT, 16-bit mono: 1920 bytes a block
    std::vector<uint8_t> payload(4);
    for (int i = 0; i < 4; ++i) payload[i] = uint8_t(c.length >> (8 * i));
    for (int b = 0; b < 3; ++b) {
      code.c0Bits = CodedInteger(1600 * (b + 1));  // blocks of 100, 200, 300
      std::vector<uint8_t> block = TransformBlock(true, {code}, 1024);
      payload.insert(payload.end(), block.begin(), block.end());
    }
    video.frames[0].sound[0] = payload;
    EXPECT_EQ(Extract(video, 0).size(), c.blocks * 1920) << c.length;
  }
}

}  // namespace
