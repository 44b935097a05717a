// Plays videos with sound through the library alone (open, decode, advance, poll, sleep)
// with either driver over the virtual sound device, and checks what the device captured.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "audio/dsound_driver.h"
#include "vexo/sound_driver.h"
#include "audio/waveout_driver.h"
#include "vexo/sound_track.h"
#include "platform/win32/sound/sound_device.h"
#include "tests/support/vexo_file.h"
#include "vexo/header.h"
#include "vexo/vexo.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kFrameBytes = 5880;  // 15 frames a second of 16-bit stereo
constexpr uint32_t kPrefill = 94080;

enum class Driver { waveOut, directSound };

// Sample frame i of the source sound: never silent, never repeating within the video.
void SourceFrame(uint32_t i, int16_t* left, int16_t* right) {
  *left = int16_t(1000 + i % 20011);
  *right = int16_t(-1000 - int32_t(i % 7919));
}

// A video whose sound runs one second plus one frame ahead of its pictures, as files do:
// frame 0 carries that lead, every later frame one frame of sound until the sound ends.
std::vector<uint8_t> MakeVideo(uint32_t frames) {
  TestVideo video;
  video.frameRate = -6667;
  video.trackInfo[0] = TRACK_PRESENT | TRACK_STEREO | TRACK_16BIT | kRate;
  const uint32_t total = frames * kFrameBytes;
  uint32_t written = 0;
  for (uint32_t f = 0; f < frames; ++f) {
    TestFrame frame;
    const uint32_t n = std::min(f == 0 ? kPrefill : kFrameBytes, total - written);
    if (n) {
      std::vector<uint8_t> chunk(n);
      for (uint32_t b = 0; b < n; b += 4) {
        int16_t l, r;
        SourceFrame((written + b) / 4, &l, &r);
        std::memcpy(&chunk[b], &l, 2);
        std::memcpy(&chunk[b + 2], &r, 2);
      }
      frame.sound[0] = chunk;
      written += n;
    }
    video.frames.push_back(frame);
  }
  return video.Bytes();
}

struct Capture {
  std::vector<int16_t> samples;  // interleaved stereo, silence removed
  uint32_t rate = 0;
};

// The non-silent sample frames of a captured file, in order.
Capture ReadCapture(const std::string& path) {
  Capture c;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return c;
  c.rate = uint32_t(info.samplerate);
  std::vector<int16_t> all(size_t(info.frames) * info.channels);
  sf_readf_short(f, all.data(), info.frames);
  sf_close(f);
  for (size_t i = 0; i + 1 < all.size(); i += 2)
    if (all[i] || all[i + 1]) c.samples.insert(c.samples.end(), {all[i], all[i + 1]});
  return c;
}

// Source sample frames [from, to) as interleaved stereo.
std::vector<int16_t> Source(uint32_t from, uint32_t to) {
  std::vector<int16_t> out;
  for (uint32_t i = from; i < to; ++i) {
    int16_t l, r;
    SourceFrame(i, &l, &r);
    out.insert(out.end(), {l, r});
  }
  return out;
}

uint32_t CommonPrefix(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  uint32_t n = 0;
  while (n + 1 < a.size() && n + 1 < b.size() && a[n] == b[n] && a[n + 1] == b[n + 1]) n += 2;
  return n;
}

class PlaybackCapture : public ::testing::TestWithParam<Driver> {
 protected:
  void SetUp() override {
    capture_ = temp_.File("capture.wav");
    SoundDeviceSettings settings;
    settings.backend = SoundBackend::virtualDevice;
    settings.capturePath = capture_;
    ASSERT_TRUE(ConfigureSoundDevice(settings));
    InstalledSoundDriver = SoundDriver{};
    if (GetParam() == Driver::directSound)
      ASSERT_TRUE(SelectDirectSound(nullptr));
    else
      ASSERT_TRUE(UseWaveOut());
  }

  Vexo* Open(const std::vector<uint8_t>& image) {
    Vexo* v = VexoOpenMemory(image.data(), uint32_t(image.size()), VEXO_TRACK_0, 0);
    EXPECT_NE(v, nullptr);
    if (v) {
      EXPECT_EQ(v->clockTrack, 0);
    }
    return v;
  }

  // Decodes and advances one frame, then waits until the next is due. Answers how far the
  // device had played past the frame's sound when the frame came due, in bytes.
  int64_t PlayFrame(Vexo* v) {
    VexoDecodeFrame(v);
    VexoAdvanceFrame(v);
    while (VexoPollFrame(v)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const SoundTrack* c = v->tracks[v->clockTrack];
    const int64_t expected = c->expectedBytes + c->expectedFraction / 1024;
    return int64_t(InstalledSoundDriver.played_bytes(v->tracks[v->clockTrack])) - expected;
  }

  // Lets the device play out what is queued, then ends the capture.
  Capture Finish(Vexo* v) {
    const SoundTrack* c = v->tracks[v->clockTrack];
    for (int i = 0; i < 400 && InstalledSoundDriver.played_bytes(v->tracks[v->clockTrack]) < c->deliveredBytes; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    VexoClose(v);
    EXPECT_TRUE(ConfigureSoundDevice(SoundDeviceSettings{SoundBackend::virtualDevice, 0, ""}));
    return ReadCapture(capture_);
  }

  TempDir temp_;
  std::string capture_;
};

TEST_P(PlaybackCapture, PlaysTheClockTrackExactlyAndPacesThePictures) {
  const uint32_t frames = 24;
  std::vector<uint8_t> image = MakeVideo(frames);
  Vexo* v = Open(image);
  ASSERT_NE(v, nullptr);
  int64_t worst = 0;
  for (uint32_t f = 0; f + 1 < frames; ++f) worst = std::max(worst, PlayFrame(v));
  VexoDecodeFrame(v);
  // A frame comes due no more than one frame time after its sound has played, and the
  // device never ran dry.
  EXPECT_LE(worst, int64_t(kFrameBytes));
  EXPECT_EQ(v->tracks[0]->topUpCount, 0u);
  Capture c = Finish(v);
  EXPECT_EQ(c.rate, kRate);
  std::vector<int16_t> expected = Source(0, frames * kFrameBytes / 4);
  EXPECT_EQ(c.samples.size(), expected.size());
  EXPECT_EQ(CommonPrefix(c.samples, expected), expected.size());
}

TEST_P(PlaybackCapture, SoundOffAndOnReplaysTheLastPrefill) {
  for (int32_t k : {1, -1}) {
    SCOPED_TRACE(k);
    const uint32_t frames = 30, pauseAt = 20;
    std::vector<uint8_t> image = MakeVideo(frames);
    Vexo* v = Open(image);
    ASSERT_NE(v, nullptr);
    for (uint32_t f = 0; f < pauseAt; ++f) PlayFrame(v);
    const SoundTrack* s = v->tracks[0];
    ASSERT_EQ(s->prefillBytes, kPrefill);
    const uint32_t delivered = s->deliveredBytes;  // everything up to the pause
    VexoSetSoundActive(v, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(VexoSetSoundActive(v, k), 1);
    for (uint32_t f = pauseAt; f + 1 < frames; ++f) PlayFrame(v);
    VexoDecodeFrame(v);
    Capture c = Finish(v);

    // What played before the pause is a prefix of the source; then either the last
    // prefill of sound again (k >= 0) or silence, then the rest.
    std::vector<int16_t> all = Source(0, frames * kFrameBytes / 4);
    uint32_t before = CommonPrefix(c.samples, all);
    EXPECT_GT(before, 0u);
    EXPECT_LE(before * 2, delivered);
    std::vector<int16_t> rest(c.samples.begin() + before, c.samples.end());
    std::vector<int16_t> tail = Source((k >= 0 ? delivered - kPrefill : delivered) / 4, frames * kFrameBytes / 4);
    EXPECT_EQ(rest.size(), tail.size());
    EXPECT_EQ(CommonPrefix(rest, tail), tail.size());
    ASSERT_TRUE(ConfigureSoundDevice(SoundDeviceSettings{SoundBackend::virtualDevice, 0, capture_}));
  }
}

TEST_P(PlaybackCapture, LoopingRewindsTheClock) {
  const uint32_t frames = 8;
  std::vector<uint8_t> image = MakeVideo(frames);
  Vexo* v = Open(image);
  ASSERT_NE(v, nullptr);
  for (uint32_t f = 0; f < frames; ++f) PlayFrame(v);
  // The advance past the last frame wrapped to frame 0; the last frame still came due when
  // its sound had played, and feeding frame 0 restarted the counts.
  EXPECT_EQ(v->currentFrame, 0u);
  EXPECT_GE(InstalledSoundDriver.played_bytes(v->tracks[0]) + 8, frames * kFrameBytes);
  VexoDecodeFrame(v);
  EXPECT_EQ(v->tracks[0]->deliveredBytes, frames * kFrameBytes);  // frame 0 carries the whole sound
  EXPECT_LT(InstalledSoundDriver.played_bytes(v->tracks[0]), kFrameBytes);
  VexoAdvanceFrame(v);
  while (VexoPollFrame(v)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  for (uint32_t f = 1; f + 1 < frames; ++f) EXPECT_LE(PlayFrame(v), int64_t(kFrameBytes));
  VexoDecodeFrame(v);
  Capture c = Finish(v);
  // The second pass plays the whole sound from its start.
  std::vector<int16_t> once = Source(0, frames * kFrameBytes / 4);
  ASSERT_GE(c.samples.size(), once.size());
  std::vector<int16_t> last(c.samples.end() - once.size(), c.samples.end());
  EXPECT_EQ(CommonPrefix(last, once), once.size());
}

INSTANTIATE_TEST_SUITE_P(Drivers, PlaybackCapture, ::testing::Values(Driver::waveOut, Driver::directSound),
                         [](const auto& info) { return info.param == Driver::waveOut ? "WaveOut" : "DirectSound"; });

}  // namespace
