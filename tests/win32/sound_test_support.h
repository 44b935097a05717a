#pragma once
// Shared helpers of the sound device tests: the virtual device set up per test, clocks,
// WAV files, and measuring a tone.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/sound/sound_device.h"
#include "platform/win32/sound/sound_faults.h"
#include "platform/win32/win32.h"

namespace soundtest {

// Installs a virtual device (rate 0: the first stream's) with an optional capture file for
// the test's life; afterwards the faults are clear and the capture file is complete.
class VirtualDevice {
 public:
  explicit VirtualDevice(uint32_t rate = 0, std::string capture = "") : capture_(std::move(capture)) {
    SoundDeviceSettings settings;
    settings.backend = SoundBackend::virtualDevice;
    settings.rate = rate;
    settings.capturePath = capture_;
    ok_ = ConfigureSoundDevice(settings);
  }
  ~VirtualDevice() {
    Finish();
    if (!capture_.empty()) std::remove(capture_.c_str());
  }
  bool ok() const { return ok_; }
  // Ends the capture (the streams must be closed).
  void Finish() {
    SetSoundFaults(SoundFaults());
    SoundDeviceSettings settings;
    settings.backend = SoundBackend::virtualDevice;
    ConfigureSoundDevice(settings);
  }

 private:
  std::string capture_;
  bool ok_ = false;
};

inline std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "/vexo_" + std::to_string(getpid()) + "_" + name;
}

inline double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline bool WaitUntil(const std::function<bool()>& done, double timeoutMs) {
  double end = NowMs() + timeoutMs;
  while (!done()) {
    if (NowMs() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline DWORD Flags(WAVEHDR& header) { return std::atomic_ref<DWORD>(header.dwFlags).load(std::memory_order_acquire); }

inline WAVEFORMATEX PcmFormat(DWORD rate, WORD channels, WORD bits) {
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// Deterministic noise: 16-bit samples, never 0 (so the start of the sound can be found).
inline std::vector<int16_t> Noise(size_t count, uint32_t seed) {
  std::vector<int16_t> samples(count);
  for (auto& s : samples) {
    seed = seed * 1664525u + 1013904223u;
    s = static_cast<int16_t>(static_cast<int16_t>(seed >> 16) / 2);  // within +-16384
    if (s == 0) s = 1;
  }
  return samples;
}

// Interleaved stereo sine, 16-bit.
inline std::vector<int16_t> Tone(size_t frames, double rate, double freqLeft, double freqRight, double amplitude) {
  std::vector<int16_t> samples(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    samples[2 * i] = static_cast<int16_t>(std::lrint(amplitude * 32767 * std::sin(2 * M_PI * freqLeft * i / rate)));
    samples[2 * i + 1] =
        static_cast<int16_t>(std::lrint(amplitude * 32767 * std::sin(2 * M_PI * freqRight * i / rate)));
  }
  return samples;
}

struct Wav {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
};

inline Wav ReadWav(const std::string& path) {
  Wav wav;
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return wav;
  wav.rate = info.samplerate;
  wav.channels = info.channels;
  wav.samples.resize(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_short(file, wav.samples.data(), info.frames);
  sf_close(file);
  return wav;
}

// One channel of interleaved stereo.
inline std::vector<double> Channel(const std::vector<int16_t>& stereo, int channel, size_t first, size_t count) {
  std::vector<double> out;
  for (size_t i = first; i < first + count && 2 * i + 1 < stereo.size(); ++i) {
    out.push_back(stereo[2 * i + channel] / 32768.0);
  }
  return out;
}

struct ToneFit {
  double amplitude = 0;
  double snrDb = 0;  // the fitted sine against everything else
};

// Least-squares fit of a sine of the given frequency (and a constant) to the samples.
inline ToneFit FitTone(const std::vector<double>& x, double freq, double rate) {
  double ss = 0, cc = 0, sc = 0, sx = 0, cx = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    double s = std::sin(2 * M_PI * freq * i / rate), c = std::cos(2 * M_PI * freq * i / rate);
    ss += s * s;
    cc += c * c;
    sc += s * c;
    sx += s * x[i];
    cx += c * x[i];
  }
  double det = ss * cc - sc * sc;
  double a = (sx * cc - cx * sc) / det, b = (cx * ss - sx * sc) / det;
  double signal = 0, noise = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    double fit = a * std::sin(2 * M_PI * freq * i / rate) + b * std::cos(2 * M_PI * freq * i / rate);
    signal += fit * fit;
    noise += (x[i] - fit) * (x[i] - fit);
  }
  ToneFit result;
  result.amplitude = std::sqrt(a * a + b * b);
  result.snrDb = 10 * std::log10(signal / (noise > 1e-30 ? noise : 1e-30));
  return result;
}

// Index of the first frame whose left or right sample is not 0, or the size.
inline size_t FirstSound(const std::vector<int16_t>& stereo) {
  size_t i = 0;
  while (2 * i + 1 < stereo.size() && stereo[2 * i] == 0 && stereo[2 * i + 1] == 0) ++i;
  return i;
}

}  // namespace soundtest
