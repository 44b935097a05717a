// Self-playing copies played end to end: a copy made with `vexotool selfplay` from an
// encoded video runs headless, and what it presented and played is compared with what
// `vexotool frames` and `vexotool audio` decode from the video.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <filesystem>

#include "tests/tools/encode_fixture.h"
#include "tests/tools/tool_run.h"
#include "tools/vexotool/commands.h"
#include "tools/vexotool/encode/png_input.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 8;  // about half a second at 15 frames a second

int RunQuietly(int (*command)(int, char**), std::vector<std::string> args) {
  const ToolRun run = RunTool(command, std::move(args));
  EXPECT_EQ(run.err, "");
  return run.status;
}

// Stereo 16-bit sound that is never silent and does not repeat within a second.
void WriteTone(const std::string& path, int seed) {
  std::vector<int16_t> samples;
  for (int i = 0; i < 22050; ++i) {
    samples.push_back(int16_t(1000 + (i * 7 + seed * 300) % 20011));
    samples.push_back(int16_t(-1000 - (i * 3 + seed) % 7919));
  }
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  sf_writef_short(f, samples.data(), 22050);
  sf_close(f);
}

// RGB pixels of a PNG picture.
std::vector<uint8_t> Rgb(const std::string& path) {
  InputImage image;
  std::string error;
  EXPECT_TRUE(LoadPng(path, &image, &error)) << path << ": " << error;
  if (!image.indexed) return image.pixels;
  std::vector<uint8_t> rgb;
  for (uint8_t index : image.pixels) rgb.insert(rgb.end(), image.palette + 3 * index, image.palette + 3 * index + 3);
  return rgb;
}

std::vector<std::vector<uint8_t>> Pictures(const std::string& dir) {
  std::vector<std::string> files;
  std::string error;
  EXPECT_TRUE(ListPngFiles(dir, &files, &error)) << error;
  std::vector<std::vector<uint8_t>> pictures;
  for (const std::string& f : files) pictures.push_back(Rgb(f));
  return pictures;
}

// The non-silent sample frames (left, right) of a 16-bit stereo WAV file.
std::vector<int32_t> SoundOf(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(f, nullptr) << path;
  if (!f) return {};
  EXPECT_EQ(info.channels, 2);
  std::vector<int16_t> all(size_t(info.frames) * 2);
  sf_readf_short(f, all.data(), info.frames);
  sf_close(f);
  std::vector<int32_t> frames;
  for (size_t i = 0; i + 1 < all.size(); i += 2)
    if (all[i] || all[i + 1]) frames.push_back(int32_t(uint16_t(all[i])) << 16 | uint16_t(all[i + 1]));
  return frames;
}

struct Video {
  std::string path;
  std::vector<std::vector<uint8_t>> frames;  // as `vexotool frames` writes them
  std::vector<int32_t> sound;                // as `vexotool audio` decodes track 0
};

// A video of moving shapes with a PCM track, encoded with the project's encoder.
Video MakeVideo(const std::string& dir, const std::string& name, int seed) {
  std::vector<TestPicture> pictures;
  for (int k = 0; k < kFrames; ++k) pictures.push_back(ShapesPicture(96, 64, k * 3 + seed, seed));
  EncodeOptions options;
  const std::string wav = dir + "/" + name + ".wav";
  WriteTone(wav, seed);
  options.tracks.push_back({0, wav, SoundCodec::kPcm, 5});
  Video video{dir + "/" + name + ".vxo", {}, {}};
  EncodeSummary summary;
  std::string error;
  EXPECT_TRUE(EncodeVexo(options, SourceOf(pictures), video.path, &summary, &error)) << error;
  const std::string framesDir = dir + "/" + name + "_frames";
  EXPECT_EQ(RunQuietly(RunFramesCommand, {video.path, "--out", framesDir}), 0);
  video.frames = Pictures(framesDir);
  EXPECT_EQ(video.frames.size(), size_t(kFrames));
  EXPECT_EQ(RunQuietly(RunAudioCommand, {video.path, "--track", "0", "--out", dir + "/" + name + "_track.wav"}), 0);
  video.sound = SoundOf(dir + "/" + name + "_track.wav");
  return video;
}

struct Playing {
  int status = -1;
  std::string output;
  std::vector<std::vector<uint8_t>> presents;
  std::vector<int32_t> sound;
};

// Runs the program headless on the virtual sound device, capturing picture and sound.
Playing Play(const std::string& program, const std::string& args, const std::string& dir) {
  const std::string screen = dir + "/presents", sound = dir + "/played.wav";
  fs::create_directories(screen);
  const std::string command =
      "env VEXO_DESKTOP=headless VEXO_SOUND=virtual VEXO_PROFILE=/nonexistent "
      "VEXO_CAPTURE_SCREEN='" +
      screen + "' VEXO_CAPTURE_AUDIO='" + sound + "' '" + program + "' " + args + " 2>&1 </dev/null";
  Playing playing;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return playing;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) playing.output.append(buffer, n);
  const int status = pclose(pipe);
  playing.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  playing.presents = Pictures(screen);
  playing.sound = SoundOf(sound);
  return playing;
}

// The presents begin with these frames, one present each, in this order.
void ExpectPresentsBeginWith(const Playing& playing, const std::vector<std::vector<uint8_t>>& frames) {
  ASSERT_GT(playing.presents.size(), frames.size()) << playing.output;
  for (size_t k = 0; k < frames.size(); ++k)
    EXPECT_TRUE(playing.presents[k] == frames[k]) << "present " << k << "\n" << playing.output;
  // What follows is the closing animation, none of the video's pictures.
  for (size_t k = frames.size(); k < playing.presents.size(); ++k)
    for (const auto& frame : frames) EXPECT_FALSE(playing.presents[k] == frame) << "present " << k;
}

// The sound played is these sounds one after the other; each may end up to a frame's
// worth early, where the file ended while the device still held its last few ms.
void ExpectSoundsInOrder(const Playing& playing, const std::vector<std::vector<int32_t>>& sounds) {
  constexpr size_t kFrameOfSound = 22050 / 15;
  size_t at = 0;
  for (size_t s = 0; s < sounds.size(); ++s) {
    const std::vector<int32_t>& sound = sounds[s];
    ASSERT_FALSE(sound.empty());
    size_t n = 0;
    while (n < sound.size() && at + n < playing.sound.size() && playing.sound[at + n] == sound[n]) ++n;
    EXPECT_GE(n + kFrameOfSound, sound.size()) << "sound " << s << " played " << n << " of " << sound.size();
    at += n;
  }
  EXPECT_EQ(at, playing.sound.size()) << "sound played beyond the videos'";
}

class SelfplayPlayback : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexo_selfplay_play_XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string MakeCopy(const Video& video, std::vector<std::string> extra) {
    const std::string copy = dir + "/copy";
    std::vector<std::string> args = {"--player", std::string(VEXO_BINARY_DIR) + "/vexoplay", "--out", copy, video.path};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunQuietly(RunSelfplayCommand, args), 0);
    return copy;
  }

  std::string dir;
};

// Its own video first, then the file it is given; each with its sound.
TEST_F(SelfplayPlayback, CopyPlaysItsOwnVideoThenTheFilesGiven) {
  const Video own = MakeVideo(dir, "own", 0);
  const Video other = MakeVideo(dir, "other", 5);
  const std::string copy = MakeCopy(own, {});
  const Playing playing = Play(copy, "/N '" + other.path + "'", dir);
  EXPECT_EQ(playing.status, 0);
  std::vector<std::vector<uint8_t>> frames = own.frames;
  frames.insert(frames.end(), other.frames.begin(), other.frames.end());
  ExpectPresentsBeginWith(playing, frames);
  ExpectSoundsInOrder(playing, {own.sound, other.sound});
}

TEST_F(SelfplayPlayback, PresetLoopSwitchPlaysItTwice) {
  const Video own = MakeVideo(dir, "own", 2);
  const std::string copy = MakeCopy(own, {"--switches", "/L2"});
  const Playing playing = Play(copy, "/N", dir);
  EXPECT_EQ(playing.status, 0);
  std::vector<std::vector<uint8_t>> frames = own.frames;
  frames.insert(frames.end(), own.frames.begin(), own.frames.end());
  ExpectPresentsBeginWith(playing, frames);
}

}  // namespace
