// Loading sound files of every input format keeps their loudness; float overs are clipped.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "tests/tools/encode_fixture.h"
#include "tools/vexotool/encode/sound_input.h"

namespace {

// A 440 Hz tone at half of full scale, or a full-scale square pushed past it (`over`).
std::string WriteTone(const std::string& name, int format, int channels, double amplitude) {
  // The tone is always a sine of one second; an amplitude above 1 is what pushes it past full
  // scale.
  const std::string path = TempPath(name);
  SF_INFO info = {};
  info.samplerate = 22050;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  EXPECT_NE(f, nullptr) << name << ": " << sf_strerror(nullptr);
  // ASSERT macros need a void function, so the failure is recorded above and the path is returned
  // all the same.
  if (!f) return path;
  std::vector<double> samples(22050 * channels);
  // Samples are interleaved, and the integer division gives the frame number: in stereo, samples 6
  // and 7 both belong to frame 3, so both channels carry the same tone.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = amplitude * std::sin(2 * M_PI * 440 * double(i / channels) / 22050);
  // The count is in frames, not samples, so it stays 22050 for stereo.
  sf_writef_double(f, samples.data(), 22050);
  sf_close(f);
  return path;
}

double Rms(const std::vector<int16_t>& s) {
  double sum = 0;
  for (int16_t v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / s.size());
}

TEST(LoadSound, EveryInputFormatKeepsItsLoudness) {
  const struct {
    const char* name;
    int format;
    double tolerance;  // relative, for the lossy codings
  } cases[] = {
      {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.001},
      {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0.001},
      {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 0.001},
      {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 0.01},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.001},
      {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 0.001},
      {"float.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0.001},
      {"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 0.03},
      {"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 0.05},
      {"ms.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 0.05},
      {"pcm16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.001},
      {"pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.001},
      {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.05},
  };
  // A sine's RMS is its peak divided by the square root of 2, here about 11585.
  const double expected = 0.5 * 32767 / std::sqrt(2.0);
  for (const auto& c : cases) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + (channels == 2 ? " stereo" : " mono"));
      // The channel count in front of the name keeps the mono and stereo files apart.
      const std::string path = WriteTone(std::to_string(channels) + c.name, c.format, channels, 0.5);
      InputSound sound;
      std::string error;
      ASSERT_TRUE(LoadSound(path, &sound, &error)) << error;
      EXPECT_EQ(sound.rate, 22050);
      EXPECT_EQ(sound.channels, channels);
      // Codings that work in blocks may change the length a little, so up to 2048 frames of
      // difference are allowed.
      EXPECT_NEAR(double(sound.samples.size()), 22050.0 * channels, 2048.0 * channels);
      EXPECT_NEAR(Rms(sound.samples), expected, expected * c.tolerance);
    }
  }
}

TEST(LoadSound, FloatBeyondFullScaleIsClipped) {
  for (int format : {SF_FORMAT_FLOAT, SF_FORMAT_DOUBLE}) {
    const std::string path = WriteTone("loud" + std::to_string(format) + ".wav", SF_FORMAT_WAV | format, 1, 3.0);
    InputSound sound;
    std::string error;
    ASSERT_TRUE(LoadSound(path, &sound, &error)) << error;
    int16_t low = 0, high = 0;
    for (int16_t v : sound.samples) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
    EXPECT_EQ(high, 32767);
    // The lower limit may come out as -32767 or -32768.
    EXPECT_LE(low, -32767);
    // Peaks alone prove little, since wrapped samples can reach them too. Clipping this tone gives
    // about 0.93 of full scale, wrapping only about 0.66.
    EXPECT_GT(Rms(sound.samples), 0.8 * 32767) << "clipped, not wrapped";
  }
}

}  // namespace
