// The sound device's mixing work for two 44100 Hz 16-bit stereo streams, one device period
// at a time, at the same rate and resampled to 48000 Hz. "corePercent" is the share of one
// core the work takes in real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/win32/sound/sound_mixer.h"
#include "platform/win32/sound/sound_pcm.h"
#include "platform/win32/sound/sound_resampler.h"
#include "platform/win32/sound/sound_stream.h"

namespace {

// A looping 16-bit stereo source, decoded as waveOut and DirectSound streams are.
struct LoopStream final : SoundStream {
  std::vector<uint8_t> bytes;
  size_t position = 0;
  void Render(float* left, float* right, uint32_t frames) override {
    uint32_t done = 0;
    while (done < frames) {
      uint32_t n = static_cast<uint32_t>(std::min<size_t>(frames - done, (bytes.size() - position) / 4));
      DecodePcm(bytes.data() + position, n, 16, 2, 1.0f, 1.0f, left + done, right + done);
      done += n;
      position = (position + n * 4) % bytes.size();
    }
  }
};

void MixTwoStreams(benchmark::State& state) {
  const uint32_t deviceRate = static_cast<uint32_t>(state.range(0));
  const uint32_t period = 512;
  LoopStream streams[2];
  SoundStream* list[2] = {&streams[0], &streams[1]};
  for (int s = 0; s < 2; ++s) {
    streams[s].rate = 44100;
    for (int i = 0; i < 44100; ++i) {
      auto v = static_cast<int16_t>(12000 * std::sin(i * (s + 1) * 0.0713));
      for (int c = 0; c < 2; ++c) {
        streams[s].bytes.push_back(static_cast<uint8_t>(v));
        streams[s].bytes.push_back(static_cast<uint8_t>(v >> 8));
      }
    }
    if (deviceRate != 44100) streams[s].resampler = CreateResampler(44100, deviceRate, period);
  }
  SoundMixer* mixer = CreateMixer(period);
  std::vector<int16_t> out(2 * period);
  for (auto _ : state) {
    MixStreams(mixer, list, 2, period);
    EncodePcm16(mixer->left, mixer->right, period, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["corePercent"] =
      benchmark::Counter(period / static_cast<double>(deviceRate) / 100.0,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  for (auto& stream : streams) FreeResampler(stream.resampler);
  FreeMixer(mixer);
}

}  // namespace

BENCHMARK(MixTwoStreams)->Arg(44100)->Arg(48000)->Arg(22050);
