// Files whose frames carry only their own sound (nothing ahead) play at their rate, with
// the track's sound unbroken and each picture shown as its sound plays, on the virtual
// device and on SDL's dummy audio driver.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "tests/app/player_fixture.h"
#include "tests/support/vexo_file.h"
#include "vexo/header.h"

namespace {

constexpr uint32_t kRate = 44100;  // the SDL device's rate: no resampling on either device
constexpr int kFrameMs = 40;
constexpr uint32_t kFrameSamples = kRate * kFrameMs / 1000;
constexpr int kFrames = 60;

// Sample i of the track: never silent.
int16_t Source(uint32_t i) { return int16_t(1000 + (i * 37) % 20011); }

// 64x64 fill frames, frame k with a 16-bit mono PCM chunk of its own 40 ms of sound.
std::vector<uint8_t> LeadlessVideo(bool ringFrame = false) {
  std::vector<int> colours;
  for (int k = 0; k < kFrames; ++k) colours.push_back(1 + k % 3);
  TestVideo video = FillVideoOf(colours);
  video.frameRate = kFrameMs;
  video.trackInfo[0] = TRACK_PRESENT | TRACK_16BIT | kRate;
  for (int k = 0; k < kFrames; ++k) {
    std::vector<uint8_t> chunk(2 * kFrameSamples);
    for (uint32_t i = 0; i < kFrameSamples; ++i) {
      const int16_t s = Source(uint32_t(k) * kFrameSamples + i);
      std::memcpy(&chunk[2 * i], &s, 2);
    }
    video.frames[size_t(k)].sound[0] = chunk;
  }
  if (ringFrame) {
    // After the last frame, the ring frame stands for frame 0, its sound included.
    video.videoFlags |= 1;
    video.frames.push_back(video.frames[0]);
    video.frames.back().palette.clear();
  }
  return video.Bytes();
}

std::vector<int16_t> LeftChannel(const std::string& path, int* rate) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<int16_t> all(size_t(info.frames) * info.channels);
  sf_readf_short(f, all.data(), info.frames);
  sf_close(f);
  *rate = info.samplerate;
  std::vector<int16_t> left;
  for (size_t i = 0; i < all.size(); i += size_t(info.channels)) left.push_back(all[i]);
  return left;
}

// Signal to error, in dB, of the capture against the track from its first sound on. What
// the device had not yet taken when the track closed may be missing: up to 100 ms at the end.
double AlignedSnr(const std::vector<int16_t>& captured) {
  size_t at = 0;
  while (at < captured.size() && captured[at] == 0) ++at;
  const uint32_t total = kFrames * kFrameSamples;
  const size_t compared = std::min<size_t>(total, captured.size() - at);
  if (compared + kRate / 10 < total) return -100;
  double signal = 0, error = 0;
  for (uint32_t i = 0; i < compared; ++i) {
    const double s = Source(i), d = captured[at + i] - s;
    signal += s * s;
    error += d * d;
  }
  return error == 0 ? 200 : 10 * std::log10(signal / error);
}

// Where the capture's track starts (its first sound), in samples.
size_t SoundStart(const std::vector<int16_t>& captured) {
  size_t at = 0;
  while (at < captured.size() && captured[at] == 0) ++at;
  return at;
}

struct Device {
  const char* name;
  const char* environment;
  const char* switches;
};

class LeadlessSound : public ::testing::TestWithParam<Device> {};

TEST_P(LeadlessSound, PlaysAtItsRateWithTheSoundUnbroken) {
  const std::string video = TempPath(std::string("leadless_") + GetParam().name + ".vxo");
  const std::string wav = TempPath(std::string("leadless_") + GetParam().name + ".wav");
  {
    const std::vector<uint8_t> bytes = LeadlessVideo();
    std::ofstream(video, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  const PlayerRun run = RunPlayer(std::string("/S ") + GetParam().switches + " " + video,
                                  {},
                                  std::string(GetParam().environment) + " VEXO_CAPTURE_AUDIO=" + wav);
  if (run.errors.find("no SDL sound device") != std::string::npos) GTEST_SKIP() << "no SDL dummy audio driver";
  EXPECT_NE(run.errors.find("Sound skips: 0"), std::string::npos) << run.errors;

  // From the first picture to the closing animation's.
  double first = -1, closing = -1;
  for (const Present& p : run.presents) {
    if (p.width == 64 && first < 0) first = p.ms;
    if (p.label == "C" && closing < 0) closing = p.ms;
  }
  ASSERT_GE(first, 0);
  ASSERT_GT(closing, first);
  EXPECT_NEAR((closing - first) / 1000, kFrames * kFrameMs / 1000.0, 0.7);

  int rate = 0;
  const std::vector<int16_t> captured = LeftChannel(wav, &rate);
  EXPECT_EQ(rate, int(kRate));
  EXPECT_GE(AlignedSnr(captured), 40);

  // The device plays from the video's opening on, just before frame 0 shows: frame k's
  // sound starts k frames after the track's first sound; its picture shows then.
  if (std::string(GetParam().name) != "virtual") return;
  const double start = SoundStart(captured) * 1000.0 / kRate;
  int k = 0;
  double worst = 0;
  for (const Present& p : run.presents) {
    if (p.width != 64 || k >= kFrames) continue;
    const double offset = (p.ms - first) - (start + k * kFrameMs);
    if (std::abs(offset) > std::abs(worst)) worst = offset;
    ++k;
  }
  EXPECT_EQ(k, kFrames);
  EXPECT_LE(std::abs(worst), kFrameMs) << "picture minus sound, ms";
}

// Two passes of a file with a ring frame: the second pass's sound follows the first's
// without a break (the ring frame carries frame 0's sound).
TEST(LeadlessSoundLoop, RingFramePassesKeepTheSoundUnbroken) {
  const std::string video = TempPath("leadless_ring.vxo");
  const std::string wav = TempPath("leadless_ring.wav");
  {
    const std::vector<uint8_t> bytes = LeadlessVideo(true);
    std::ofstream(video, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  const PlayerRun run = RunPlayer("/S /L2 " + video, {}, "VEXO_CAPTURE_AUDIO=" + wav);
  EXPECT_NE(run.errors.find("Sound skips: 0"), std::string::npos) << run.errors;
  int rate = 0;
  const std::vector<int16_t> captured = LeftChannel(wav, &rate);
  const size_t at = SoundStart(captured);
  const uint32_t pass = kFrames * kFrameSamples;
  // The second pass whole, and the first up to it.
  ASSERT_GE(captured.size(), at + 2 * pass - kRate / 10);
  double signal = 0, error = 0;
  for (uint32_t i = 0; i + kRate / 10 < 2 * pass; ++i) {
    const double s = Source(i % pass), d = captured[at + i] - s;
    signal += s * s;
    error += d * d;
  }
  EXPECT_GE(error == 0 ? 200 : 10 * std::log10(signal / error), 40);
}

INSTANTIATE_TEST_SUITE_P(Devices, LeadlessSound,
                         ::testing::Values(Device{"virtual", "", ""}, Device{"directsound", "", "/Z"},
                                           Device{"sdl_dummy", "SDL_AUDIODRIVER=dummy VEXO_SOUND=sdl", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
