// Encoding speed of vexotool encode's video path: a 320x240 animation of moving shapes
// on a shaded background, pictures from memory, video only, one thread.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/moving_shapes.h"
#include "tools/vexotool/encode/encoder.h"

namespace {

// Builds all pictures in memory once, then times whole encodes that fetch them through the
// FrameSource callback. The output goes to one fixed path, is rewritten by each pass and is
// removed after the loop.
constexpr int kWidth = 320, kHeight = 240, kFrames = 200;

std::vector<InputImage> MakeAnimation() {
  std::vector<InputImage> frames;
  for (int k = 0; k < kFrames; ++k) frames.push_back(MovingShapesPicture(k, kWidth, kHeight));
  return frames;
}

void BM_EncodeVideo320x240(benchmark::State& state) {
  static const std::vector<InputImage> frames = MakeAnimation();
  FrameSource source;
  source.count = frames.size();
  // The copy out of the static vector is part of the timed work.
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
  // The size comes from the last pass's summary; every pass encodes the same pictures with the
  // same options.
  state.counters["bytes_per_frame"] = double(summary.fileBytes) / kFrames;
}
BENCHMARK(BM_EncodeVideo320x240)->Unit(benchmark::kMillisecond);

}  // namespace
