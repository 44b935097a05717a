// Jumps, volume and full screen through the player's keys, end to end: the frames shown
// after a jump are the decoded frames from the target on, the sound goes on from the
// target's time, the volume keys scale the captured sound, the caption tells the
// position or the volume, and F shows the window over the whole desktop (under Xvfb).
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/player_fixture.h"
#include "tools/vexotool/encode/encoder.h"
#include "vexo/output.h"
#include "vexo/vexo.h"

namespace {

constexpr int kWidth = 64, kHeight = 48, kFrames = 120;  // 8 s at 15 frames a second
constexpr int kJumpFrames = 75;                          // 5 s
constexpr int kRate = 22050;
constexpr double kSamplesPerFrame = kRate * 6667 / 100000.0;

// A square moving over bands, and the frame number in binary along the top.
InputImage Picture(size_t k) {
  InputImage f;
  f.width = kWidth;
  f.height = kHeight;
  f.indexed = true;
  f.pixels.assign(size_t(kWidth) * kHeight, 0);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) f.palette[3 * i + c] = uint8_t((i * (c + 2) * 23) & 0xFC);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t v = uint8_t(20 + y / 6);
      if (std::abs(x - int(k * 2) % kWidth) < 5 && std::abs(y - 28) < 5) v = 90;
      if (y < 4) v = (k >> (x / 8)) & 1 ? 200 : 3;
      f.pixels[size_t(y) * kWidth + x] = v;
    }
  return f;
}

// Noise that never repeats within the video: every stretch of it is found in one place.
std::vector<int16_t> Noise(size_t samples) {
  std::vector<int16_t> s(samples);
  uint32_t seed = 12345;
  for (int16_t& v : s) {
    seed = seed * 1664525u + 1013904223u;
    v = int16_t(int32_t(seed >> 16) % 16000 - 8000);
  }
  return s;
}

std::string MakeSeekVideo(const std::string& path) {
  const std::vector<int16_t> sound = Noise(size_t(kFrames * kSamplesPerFrame) + kRate);
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open((path + ".wav").c_str(), SFM_WRITE, &info);
  if (!f) return "cannot write the sound";
  sf_write_short(f, sound.data(), sf_count_t(sound.size()));
  sf_close(f);
  EncodeOptions options;
  TrackRequest track;
  track.path = path + ".wav";
  options.tracks.push_back(track);
  FrameSource source;
  source.count = kFrames;
  source.load = [](size_t k, InputImage* image, std::string*) {
    *image = Picture(k);
    return true;
  };
  EncodeSummary summary;
  std::string error;
  return EncodeVexo(options, source, path, &summary, &error) ? "" : error;
}

struct SeekVideo {
  std::string path;
  std::map<std::string, int> frameOf;  // RGB picture -> frame number
  std::vector<int16_t> sound;          // the track as decoded
};

// The video, its frames decoded as vexotool frames gives them, and its sound.
const SeekVideo& Video() {
  static SeekVideo video;
  if (!video.path.empty()) return video;
  video.path = TempPath("seek.vxo");
  EXPECT_EQ(MakeSeekVideo(video.path), "");
  Vexo* v = VexoOpen(video.path.c_str(), VEXO_PRELOAD, -1);
  EXPECT_NE(v, nullptr);
  if (!v) return video;
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight);
  VexoSetOutputBuffer(v, 0, 0, kWidth, kHeight, pixels.data(), 0);
  for (int k = 0; k < kFrames; ++k) {
    VexoDecodeFrame(v);
    std::string rgb;
    for (uint8_t i : pixels) rgb.append(reinterpret_cast<const char*>(v->palette + 3 * i), 3);
    video.frameOf[rgb] = k;
    for (int t = 0; t < 1 && v->soundChunks[0]; ++t) {
      uint32_t length;
      std::memcpy(&length, v->soundChunks[0], 4);
      const int16_t* s = reinterpret_cast<const int16_t*>(v->soundChunks[0] + 4);
      video.sound.insert(video.sound.end(), s, s + (length - 4) / 2);
    }
    if (k + 1 < kFrames) VexoAdvanceFrame(v);
  }
  VexoClose(v);
  return video;
}

// The frame numbers the player showed, in order, repeats left out.
std::vector<int> Shown(const PlayerRun& run) {
  std::vector<int> frames;
  for (const Present& p : run.presents) {
    if (p.width < kWidth || p.height < kHeight || p.label == "C") continue;
    std::string rgb;
    const int left = (p.width - kWidth) / 2, top = (p.height - kHeight) / 2;
    for (int y = 0; y < kHeight; ++y)
      rgb.append(reinterpret_cast<const char*>(p.rgb.data() + (size_t(top + y) * p.width + left) * 3), kWidth * 3);
    const auto found = Video().frameOf.find(rgb);
    const int k = found == Video().frameOf.end() ? -1 : found->second;
    if (frames.empty() || frames.back() != k) frames.push_back(k);
  }
  return frames;
}

// The runs of consecutive frames, as "first-last" joined by blanks.
std::string Runs(const std::vector<int>& frames) {
  std::ostringstream out;
  for (size_t i = 0; i < frames.size();) {
    size_t j = i;
    while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1) ++j;
    out << (i ? " " : "") << frames[i];
    if (j > i) out << "-" << frames[j];
    i = j + 1;
  }
  return out.str();
}

struct FrameRun {
  int from, to;
};
std::vector<FrameRun> RunsOf(const std::vector<int>& frames) {
  std::vector<FrameRun> runs;
  for (int k : frames) {
    if (!runs.empty() && k == runs.back().to + 1)
      runs.back().to = k;
    else
      runs.push_back({k, k});
  }
  return runs;
}

TEST(PlaybackSeek, ArrowsJumpAndPlayOnFromTheTarget) {
  for (const char* switches : {"", "/P"}) {
    SCOPED_TRACE(switches[0] ? switches : "ring");
    const PlayerRun run = RunPlayer(std::string(switches) + " '" + Video().path + "'",
                                    {"@present 4 key Right", "@present 12 key Left", "@present 20 key Up"});
    const std::vector<int> shown = Shown(run);
    const std::vector<FrameRun> runs = RunsOf(shown);
    // From the start; 5 s on; 5 s back; past the end: the last frame, and the file ends.
    ASSERT_EQ(runs.size(), 4u) << Runs(shown);
    EXPECT_EQ(runs[0].from, 0);
    EXPECT_EQ(runs[1].from, runs[0].to + kJumpFrames) << Runs(shown);
    EXPECT_EQ(runs[2].from, runs[1].to - kJumpFrames) << Runs(shown);
    EXPECT_EQ(runs[3].from, kFrames - 1) << Runs(shown);
    EXPECT_EQ(runs[3].to, kFrames - 1);
    EXPECT_LT(run.seconds, 20);
  }
}

TEST(PlaybackSeek, HomeAndEndWhilePausedShowTheirFrameAndStayPaused) {
  const PlayerRun run =
      RunPlayer("'" + Video().path + "'",
                {"@present 4 key Space", "800 key End", "1300 key Home", "1800 key Space", "2600 key Escape"});
  const std::vector<int> shown = Shown(run);
  const std::vector<FrameRun> runs = RunsOf(shown);
  // Paused at a frame, the last frame shown while paused, then the first, and on from it.
  ASSERT_EQ(runs.size(), 3u) << Runs(shown);
  EXPECT_EQ(runs[1].from, kFrames - 1);
  EXPECT_EQ(runs[1].to, kFrames - 1);
  EXPECT_EQ(runs[2].from, 0);
  EXPECT_GT(runs[2].to, 3) << "did not play on after the pause";
}

TEST(PlaybackSeek, U2DisablesJumps) {
  const PlayerRun run =
      RunPlayer("/U2 '" + Video().path + "'", {"@present 4 key Right", "@present 6 key End", "@present 10 key Escape"});
  const std::vector<int> shown = Shown(run);
  ASSERT_EQ(RunsOf(shown).size(), 1u) << Runs(shown);
  EXPECT_EQ(shown.front(), 0);
}

// Where each stretch of the capture lies in the track (-1: not found), in samples.
std::vector<long> TrackPositions(const std::vector<int16_t>& capture, size_t window) {
  const std::vector<int16_t>& sound = Video().sound;
  auto key = [](const int16_t* p) { return std::string(reinterpret_cast<const char*>(p), 16); };
  std::map<std::string, long> at;
  for (size_t i = 0; i + 8 <= sound.size(); ++i) at[key(&sound[i])] = long(i);
  std::vector<long> positions;
  for (size_t i = 0; i + window <= capture.size(); i += window) {
    const auto found = at.find(key(&capture[i]));
    // A stretch that begins in silence is not placed (the track ends in silence).
    const bool silent = std::any_of(&capture[i], &capture[i] + 8, [](int16_t v) { return v == 0; });
    positions.push_back(found == at.end() || silent ? -1 : found->second);
  }
  return positions;
}

// Read through the ring with waveOut, preloaded, and through DirectSound.
class PlaybackSeekSound : public ::testing::TestWithParam<const char*> {};

TEST_P(PlaybackSeekSound, GoesOnFromTheTargetsTime) {
  const std::string wav = TempPath("seek_sound.wav");
  const PlayerRun run = RunPlayer(std::string(GetParam()) + " '" + Video().path + "'",
                                  {"@present 6 key Right", "@present 16 key Left", "@present 26 key Escape"},
                                  "VEXO_CAPTURE_AUDIO='" + wav + "'");
  const std::vector<FrameRun> runs = RunsOf(Shown(run));
  ASSERT_GE(runs.size(), 3u) << Runs(Shown(run));
  SF_INFO info{};
  SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(info.samplerate, kRate);
  std::vector<int16_t> stereo(size_t(info.frames) * info.channels), left;
  sf_readf_short(f, stereo.data(), info.frames);
  sf_close(f);
  for (size_t i = 0; i < stereo.size(); i += info.channels) left.push_back(stereo[i]);
  // Stretches of 128 samples after the fade-in: each jump starts the track again within
  // one frame of its target's time, and between jumps it runs on without a gap.
  constexpr size_t kWindow = 128;
  const std::vector<long> at = TrackPositions(left, kWindow);
  std::vector<long> starts;  // track positions where a new run of the capture begins
  long last = -1;            // the last stretch placed
  for (size_t i = 0; i < at.size(); ++i) {
    if (at[i] < 0) continue;
    // Not where the last placed stretch leads: the sound starts again, about at the first
    // stretch after that one (those between lie in the fade or were not placed).
    if (last >= 0 && at[i] != at[last] + long(i - last) * long(kWindow))
      starts.push_back(at[i] - long(i - last - 1) * long(kWindow));
    last = long(i);
  }
  ASSERT_EQ(starts.size(), 2u);
  for (int j = 0; j < 2; ++j) {
    const double want = runs[j + 1].from * kSamplesPerFrame;
    EXPECT_NEAR(double(starts[j]), want, kSamplesPerFrame) << "jump " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, PlaybackSeekSound, ::testing::Values("", "/P", "/Z"),
                         [](const auto& info) { return std::string(info.param[0] ? info.param + 1 : "ring"); });

// Level of a stretch of the capture (RMS of the left channel).
double Level(const std::vector<int16_t>& stereo, double fromMs, double toMs) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = size_t(fromMs * kRate / 1000) * 2; i < size_t(toMs * kRate / 1000) * 2 && i < stereo.size(); i += 2) {
    sum += double(stereo[i]) * stereo[i];
    ++n;
  }
  return n ? std::sqrt(sum / n) : 0;
}

TEST(PlaybackSeek, MuteAndVolumeKeysScaleTheSound) {
  const std::string wav = TempPath("seek_volume.wav");
  const PlayerRun run = RunPlayer(
      "'" + Video().path + "'",
      {"600 char 9", "620 char 9", "640 char 9", "1200 char m", "1800 char m", "2400 char 0", "3000 key Escape"},
      "VEXO_CAPTURE_AUDIO='" + wav + "'");
  SF_INFO info{};
  SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<int16_t> stereo(size_t(info.frames) * 2);
  sf_readf_short(f, stereo.data(), info.frames);
  sf_close(f);
  const double full = Level(stereo, 100, 500);
  ASSERT_GT(full, 1000);
  EXPECT_NEAR(Level(stereo, 800, 1100) / full, 0.7, 0.05);
  EXPECT_LT(Level(stereo, 1400, 1700) / full, 0.01);
  EXPECT_NEAR(Level(stereo, 2000, 2300) / full, 0.7, 0.05);
  EXPECT_NEAR(Level(stereo, 2600, 2900) / full, 0.8, 0.05);
}

// The X server's window tree at the given moments of a run under Xvfb.
std::vector<std::string> WindowTrees(const std::string& name, const std::vector<std::string>& input,
                                     const std::vector<double>& seconds) {
  const std::string script = TempPath(name + ".input");
  {
    std::ofstream out(script);
    for (const std::string& line : input) out << line << "\n";
  }
  const std::string player = std::string(VEXO_BINARY_DIR) + "/vexoplay";
  std::string shell = "VEXO_DESKTOP=sdl VEXO_SOUND=virtual VEXO_PROFILE=/nonexistent VEXO_INPUT='" + script + "' '" +
                      player + "' '" + Video().path + "' & p=$!";
  double now = 0;
  for (size_t i = 0; i < seconds.size(); ++i) {
    shell += "; sleep " + std::to_string(seconds[i] - now) + "; xwininfo -root -tree > '" +
             TempPath(name + std::to_string(i)) + "'";
    now = seconds[i];
  }
  shell += "; wait $p";
  const std::string command =
      "timeout 60 xvfb-run -a -s '-screen 0 800x600x24' sh -c \"" + shell + "\" > /dev/null 2>&1";
  std::vector<std::string> trees;
  if (std::system(command.c_str()) != 0) return trees;
  for (size_t i = 0; i < seconds.size(); ++i) {
    std::stringstream tree;
    tree << std::ifstream(TempPath(name + std::to_string(i))).rdbuf();
    trees.push_back(tree.str());
  }
  return trees;
}

TEST(PlaybackSeek, CaptionTellsThePositionOrTheVolumeForTwoSeconds) {
  if (std::system("{ command -v xvfb-run && command -v xwininfo; } > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run or xwininfo is not installed";
  // Paused at frame 3 (0:00), 5 s on; then the volume down; then the caption as it was.
  const std::vector<std::string> trees = WindowTrees(
      "caption", {"@present 4 key Space", "500 key Right", "1500 char 9", "5500 key Escape"}, {1.2, 2.2, 4.8});
  ASSERT_EQ(trees.size(), 3u);
  EXPECT_NE(trees[0].find("\"VexoPlay - 0:05 / 0:08\""), std::string::npos) << trees[0];
  EXPECT_NE(trees[1].find("\"VexoPlay - Volume: 90%\""), std::string::npos) << trees[1];
  EXPECT_NE(trees[2].find("\"VexoPlay\""), std::string::npos) << trees[2];
  EXPECT_EQ(trees[2].find("VexoPlay -"), std::string::npos) << trees[2];
}

TEST(PlaybackSeek, FOrADoubleClickTogglesTheDesktopFullScreen) {
  if (std::system("{ command -v xvfb-run && command -v xwininfo; } > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run or xwininfo is not installed";
  const std::vector<std::string> trees =
      WindowTrees("full",
                  {"@present 2 key Space", "400 char f", "1400 char f", "2200 click", "2300 click", "3500 key Escape"},
                  {1.0, 2.0, 3.0});
  ASSERT_EQ(trees.size(), 3u);
  // The player's window, over the whole 800 x 600 screen or not.
  auto fullScreen = [](const std::string& tree) {
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"VexoPlay") != std::string::npos && line.find("800x600+0+0") != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(fullScreen(trees[0])) << trees[0];
  EXPECT_FALSE(fullScreen(trees[1])) << trees[1];
  EXPECT_TRUE(fullScreen(trees[2])) << trees[2];
}

}  // namespace
