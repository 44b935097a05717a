// Opening a 10 MB streaming video: header, tables, trees, statistics, ring and frame 0.
#include <benchmark/benchmark.h>

#include "tests/support/vexo_file.h"
#include "vexo/vexo.h"

namespace {

// 640 x 480, 1000 frames of 10 KB at 15 frames a second.
const std::vector<uint8_t>& TenMegabyteVideo() {
  // Built once, on the first call, which both benchmarks make before their timed loops.
  static const std::vector<uint8_t> bytes = [] {
    TestVideo video = FillVideoOf(std::vector<int>(1000, 1), 640, 480);
    video.frameRate = -6667;
    // Palette and video together make 10500 bytes a frame, so a palette must not exceed that or
    // the unsigned subtraction wraps.
    for (TestFrame& f : video.frames) f.video.resize(10500 - f.palette.size());
    return video.Bytes();
  }();
  return bytes;
}

void BM_OpenStreamingFile(benchmark::State& state) {
  TempFile file(TenMegabyteVideo());
  for (auto _ : state) {
    Vexo* v = VexoOpen(file.path.c_str(), 0, -1);
    // A ring size of 0 means the file was not opened for streaming, and the run is then reported
    // as an error instead of a timing.
    if (!v || v->ringSize == 0) state.SkipWithError("not a streaming open");
    VexoClose(v);
  }
  state.SetLabel(std::to_string(TenMegabyteVideo().size() >> 20) + " MB");
}
BENCHMARK(BM_OpenStreamingFile)->Unit(benchmark::kMillisecond);

void BM_OpenMemoryImage(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = TenMegabyteVideo();
  for (auto _ : state) VexoClose(VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1));
}
BENCHMARK(BM_OpenMemoryImage)->Unit(benchmark::kMillisecond);

}  // namespace
