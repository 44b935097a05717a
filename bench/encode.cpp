// Encoding speed of vexotool encode's video path: a 320x240 animation of moving shapes
// on a shaded background, pictures from memory, video only, one thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/vexotool/encode/encoder.h"

namespace {

constexpr int kWidth = 320, kHeight = 240, kFrames = 200;

std::vector<InputImage> MakeAnimation() {
  std::vector<InputImage> frames(kFrames);
  for (int k = 0; k < kFrames; ++k) {
    InputImage& f = frames[k];
    f.width = kWidth;
    f.height = kHeight;
    f.indexed = true;
    f.pixels.resize(kWidth * kHeight);
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) f.palette[3 * i + c] = uint8_t(((i * (c + 1) * 37) & 63) * 4);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t v = uint8_t(8 + y / 16);
        for (int s = 0; s < 6; ++s) {
          int cx = (40 + s * 50 + k * (s + 1)) % kWidth, cy = (30 + s * 35 + k * (3 - s % 3)) % kHeight;
          int dx = x - cx, dy = y - cy;
          if (s % 2 ? (dx * dx + dy * dy < 400) : (dx > -15 && dx < 15 && dy > -10 && dy < 10))
            v = uint8_t(60 + s * 20 + ((x + y) & 3));
        }
        f.pixels[y * kWidth + x] = v;
      }
  }
  return frames;
}

void BM_EncodeVideo320x240(benchmark::State& state) {
  static const std::vector<InputImage> frames = MakeAnimation();
  FrameSource source;
  source.count = frames.size();
  source.load = [](size_t k, InputImage* image, std::string*) {
    *image = frames[k];
    return true;
  };
  const std::string path = "/tmp/bench_encode.vxo";
  EncodeSummary summary;
  for (auto _ : state) {
    std::string error;
    if (!EncodeVexo(EncodeOptions(), source, path, &summary, &error)) state.SkipWithError(error.c_str());
  }
  std::remove(path.c_str());
  state.counters["frames_per_second"] =
      benchmark::Counter(double(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["bytes_per_frame"] = double(summary.fileBytes) / kFrames;
}
BENCHMARK(BM_EncodeVideo320x240)->Unit(benchmark::kMillisecond);

}  // namespace
