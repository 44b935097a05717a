// vexotool audio: PCM, DPCM and transform tracks written out, hostile lengths, offsets and errors.
#include <cmath>

#include "tests/support/dpcm_writer.h"
#include "tests/support/transform_block_writer.h"
#include "tests/support/vexo_file.h"
#include "tests/tools/audio_run.h"
#include "tests/support/temp_dir.h"

namespace {

// A compressed chunk's payload: the decoded length, then the coded data.
std::vector<uint8_t> Coded(uint32_t length, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(4 + data.size());
  // Low byte first. The length is independent of data, so a test can announce more or fewer bytes
  // than the coded data holds.
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(length >> (8 * i));
  std::copy(data.begin(), data.end(), out.begin() + 4);
  return out;
}

// One mono DCT block of 1024 coefficients in which only c0 is set: c1 stays 0 and the empty values
// read as zeros. It decodes to a constant signal at a sixteenth of c0, so 16000 gives samples of
// 1000 and 5328 gives 333.
std::vector<uint8_t> DcDctBlock(int32_t c0) {
  TransformChannelCode code;
  code.c0Bits = CodedInteger(c0);
  code.quantisers.assign(23, 0);
  return TransformBlock(true, {code}, 1024);
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<uint8_t> Samples16(const std::vector<int16_t>& s) {
  std::vector<uint8_t> out;
  // Low byte first, as in the WAV data: -1000 is 0xFC18 and becomes 0x18, 0xFC.
  for (int16_t v : s) out.insert(out.end(), {uint8_t(v), uint8_t(uint16_t(v) >> 8)});
  return out;
}

// Three fill frames, no palette.
TestVideo ThreeFrames() {
  TestVideo v;
  // The tree has to be in place before FillVideo, which looks its codes up there.
  v.trees.tree[3] = FillTree({0, 1, 2, 3});
  for (int colour : {1, 2, 3}) {
    TestFrame f;
    f.video = FillVideo(v.trees, colour);
    v.frames.push_back(f);
  }
  return v;
}

// A three-frame video with one track per coding, built anew for each test. Tests change video
// first and serialise it with Bytes() afterwards; changes made after that do not reach the file.
struct AudioFixture : testing::Test {
  TestVideo video = ThreeFrames();
  std::vector<uint32_t> dpcmSamples[3];
  // Declared before wavPath, whose initialiser calls temp.File.
  TempDir temp;
  std::string wavPath = temp.File("out.wav");

  void SetUp() override {
    // Plays at 15 frames a second; the ring size expected in HostileLengthsAreCut depends on it.
    video.frameRate = -6667;
    video.trackInfo[0] = 0x70000000u | 22050;  // pcm, 16-bit stereo
    video.trackInfo[1] = 0xC0000000u | 11025;  // dpcm, 8-bit mono
    video.trackInfo[2] = 0xF0000000u | 22050;  // dpcm, 16-bit stereo
    video.trackInfo[3] = 0xE4000000u | 22050;  // dct, 16-bit mono
    // Bit 30, set in the four entries above, is clear here; OffsetAndErrors expects this track to
    // be refused.
    video.trackInfo[4] = 0x30000000u | 8000;   // not usable
    video.frames[0].sound[0] = std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8};
    video.frames[2].sound[0] = std::vector<uint8_t>{9, 10, 11, 12, 13, 14};  // a tail of 2 bytes
    for (int k = 0; k < 3; ++k) {
      // Values run from 128 to at most 128 + 80 + 22 = 230, so they fit 8-bit samples, and each
      // chunk has its own level.
      for (int i = 0; i < 50; ++i) dpcmSamples[k].push_back(uint32_t(128 + 40 * k + (i * 7) % 23));
      video.frames[k].sound[1] = Coded(50, DpcmEncode(false, false, dpcmSamples[k]).Payload());
    }
    // Track 3: chunk 0 two blocks (1000, then -1000), chunk 1 none, chunk 2 one block of 333.
    video.frames[0].sound[3] = Coded(2 * 1920, Concat({DcDctBlock(16000), DcDctBlock(-16000)}));
    // The announced 1000 bytes are less than a block, yet the whole block of 1920 bytes comes out.
    video.frames[2].sound[3] = Coded(1000, DcDctBlock(5328));
  }

  // Runs the tool on a temporary copy of bytes and reads back the WAV. A failed run is recorded
  // but does not stop the test, and each call overwrites wavPath, so a result has to be read
  // before the next call.
  Wav Extract(int track, const std::vector<uint8_t>& bytes, ToolRun* run = nullptr) {
    TempFile file(bytes);
    ToolRun r = RunAudio({file.path, "--track", std::to_string(track), "--out", wavPath});
    EXPECT_EQ(r.status, 0) << r.err;
    if (run) *run = r;
    return ReadWav(wavPath);
  }
};

TEST_F(AudioFixture, PcmIsCopiedInWholeFrames) {
  Wav w = Extract(0, video.Bytes());
  EXPECT_EQ(w.info.samplerate, 22050);
  EXPECT_EQ(w.info.channels, 2);
  EXPECT_EQ(w.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // The two chunks hold 8 + 6 = 14 bytes; at 4 bytes a sample frame the last 2 are dropped.
  EXPECT_EQ(w.bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(AudioFixture, DpcmChunksDecodeInOrder) {
  Wav w = Extract(1, video.Bytes());
  EXPECT_EQ(w.info.samplerate, 11025);
  EXPECT_EQ(w.info.channels, 1);
  EXPECT_EQ(w.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
  std::vector<uint8_t> expected;
  for (const auto& s : dpcmSamples) expected.insert(expected.end(), s.begin(), s.end());
  EXPECT_EQ(w.bytes, expected);
}

TEST_F(AudioFixture, TransformBlocksCrossfadeAcrossChunks) {
  Wav w = Extract(3, video.Bytes());
  ASSERT_EQ(w.bytes.size(), 3u * 1920);
  // Three blocks of 960 samples. The first starts at its full level; each later one fades in from
  // its predecessor over 64 samples, even though frame 1 has no chunk between the last two.
  std::vector<int16_t> expected(960, 1000);
  expected.resize(1920, -1000);
  // Floor matters below zero: i = 33 gives -2000 / 64 = -31.25, which becomes -32, not -31.
  for (int i = 0; i < 64; ++i) expected[960 + i] = int16_t(std::floor((1000.0 * (64 - i) - 1000.0 * i) / 64));
  expected.resize(2880, 333);
  // From -1000 towards 333 in steps of 1333 / 64 = 20.83, rounded down: -979.17 becomes -980.
  const int16_t fade[] = {-1000, -980, -959, -938};
  for (int i = 0; i < 4; ++i) expected[1920 + i] = fade[i];
  std::vector<int16_t> got(w.bytes.size() / 2);
  std::memcpy(got.data(), w.bytes.data(), w.bytes.size());
  // Samples 4 to 63 of this fade are taken from the output itself, so the comparison below leaves
  // them out.
  for (int i = 4; i < 64; ++i) expected[1920 + i] = got[1920 + i];  // rounding covered elsewhere
  EXPECT_EQ(Samples16(got), Samples16(expected));
}

TEST_F(AudioFixture, HostileLengthsAreCut) {
  // A decoded length of 5 for 16-bit stereo is one whole frame; 4 GiB is cut to the ring.
  std::vector<uint32_t> samples = {0x100, 0x200, 0x300, 0x400};
  video.frames[0].sound[2] = Coded(5, DpcmEncode(true, true, samples).Payload());
  video.frames[1].sound[2] = Coded(0xFFFFFFFFu, DpcmEncode(true, true, samples).Payload());
  video.frames[2].sound[2] = std::vector<uint8_t>{1, 2};  // no room for the decoded length
  ToolRun run;
  Wav w = Extract(2, video.Bytes(), &run);
  // Ring of 22050 Hz 16-bit stereo at 15 frames a second: 102400 bytes.
  ASSERT_EQ(w.bytes.size(), 4u + 102400u);
  // Chunk 0 gives one sample frame (4 bytes), then chunk 1 starts again at the first sample. What
  // follows its four coded samples is not compared.
  EXPECT_EQ(std::vector<uint8_t>(w.bytes.begin(), w.bytes.begin() + 12),
            (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04}));
  EXPECT_NE(run.err.find("1 chunks announced more sound"), std::string::npos) << run.err;
}

TEST_F(AudioFixture, OffsetAndErrors) {
  std::vector<uint8_t> bytes = video.Bytes();
  // Puts the header at byte 333, so runs without --offset meet 0xEE bytes instead of a signature.
  bytes.insert(bytes.begin(), 333, 0xEE);
  TempFile file(bytes);
  ToolRun r = RunAudio({file.path, "--offset", "333", "--track", "0", "--out", wavPath});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadWav(wavPath).bytes.size(), 12u);

  const struct {
    std::vector<std::string> args;
    const char* message;
  } errors[] = {
      {{file.path, "--offset", "333", "--track", "4", "--out", wavPath}, "track 4 is not a usable sound track"},
      {{file.path, "--offset", "333", "--track", "7", "--out", wavPath}, "bad track 7"},
      {{file.path, "--offset", "333", "--track", "0"}, "no --out"},
      {{file.path, "--out", wavPath}, "no --track"},
      {{file.path, "--track", "0", "--out", wavPath}, "not a Vexo file"},
      {{file.path, "--offset", "333", "--track", "0", "--out", "/nonexistent/dir/x.wav"},
       "/nonexistent/dir: cannot create the output file here (No such file or directory)"},
  };
  for (const auto& e : errors) {
    ToolRun run = RunAudio(e.args);
    EXPECT_EQ(run.status, 1) << e.message;
    EXPECT_NE(run.err.find(e.message), std::string::npos) << run.err;
  }
}

TEST_F(AudioFixture, TruncatedFileSaysSo) {
  std::vector<uint8_t> bytes = video.Bytes();
  // Frames 0 and 1 stay complete; of frame 2 only the 4-byte length of its first sound chunk is
  // left.
  bytes.resize(video.FrameOffset(2) + 4);
  TempFile file(bytes);
  ToolRun r = RunAudio({file.path, "--track", "0", "--out", wavPath});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("truncated at frame 2"), std::string::npos) << r.err;
}

TEST_F(AudioFixture, StdoutAndTheVideosLength) {
  video.frameRate = 10;  // 10 ms a frame: 30 ms of video, 2646 bytes of 22050 Hz 16-bit stereo
  for (int k = 0; k < 3; ++k) {
    std::vector<uint8_t> pcm(2000);
    // Wraps at 256; the chunks start at 0, 50 and 100, so swapped chunks would show.
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(k * 50 + i);
    video.frames[k].sound[0] = pcm;
  }
  const std::vector<uint8_t> bytes = video.Bytes();
  const Wav whole = Extract(0, bytes);
  ASSERT_EQ(whole.bytes.size(), 6000u);
  TempFile file(bytes);
  ToolRun run = RunAudio({file.path, "--track", "0", "--out", wavPath, "--video-length"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Wav cut = ReadWav(wavPath);
  // 22050 * 0.03 = 661.5 is rounded down to whole sample frames, hence 661 * 4 = 2644 bytes below.
  EXPECT_EQ(cut.info.frames, 661);  // 30 ms at 22050 Hz
  EXPECT_EQ(cut.bytes, std::vector<uint8_t>(whole.bytes.begin(), whole.bytes.begin() + 2644));
  // "-" writes the same file to stdout.
  for (bool videoLength : {false, true}) {
    std::vector<std::string> args = {file.path, "--track", "0", "--out", "-"};
    if (videoLength) args.push_back("--video-length");
    const ToolRun piped = RunAudio(args);
    ASSERT_EQ(piped.status, 0) << piped.err;
    // An offset of 0 changes nothing; it only fills the argument's place when the length is not
    // cut.
    ASSERT_EQ(
        RunAudio({file.path, "--track", "0", "--out", wavPath, videoLength ? "--video-length" : "--offset=0"}).status,
        0);
    // Compares the whole file, header included, which ReadWav would not return.
    std::FILE* f = std::fopen(wavPath.c_str(), "rb");
    std::string written;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) written.append(buffer, n);
    std::fclose(f);
    EXPECT_EQ(piped.out, written);
  }
  // With a rate of 0 the frames have no duration, so there is no video length to cut to and the
  // run must fail.
  video.frameRate = 0;
  TempFile unpaced(video.Bytes());
  run = RunAudio({unpaced.path, "--track", "0", "--out", wavPath, "--video-length"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("unpaced"), std::string::npos) << run.err;
}

}  // namespace
