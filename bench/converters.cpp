// Pixel converters on whole 640x480 frames, and the 8-bit blend table build.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "display/pixel_converter.h"
#include "platform/cpu_features.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// The seed fixes the contents, so the vector and plain variants convert identical data.
std::vector<uint8_t> RandomBytes(uint32_t seed, size_t count) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(count);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// Converts the whole frame once per iteration; vector selects the kernel variant.
void ConvertFrames(benchmark::State& state, uint32_t format, bool vector) {
  // The palette is 256 entries of three bytes; the frame has one byte per pixel.
  const std::vector<uint8_t> palette = RandomBytes(1, 768), frame = RandomBytes(2, kWidth * kHeight);
  // The converter takes its kernel variant when it is made.
  if (SetMmxUse(vector ? 1 : 0) != (vector ? 1 : 0)) state.SkipWithError("variant unavailable");
  PixelConverter* c = CreateConverter(format);
  SetConverterPalette(c, palette.data(), 0);
  // Kinds divisible by 6 write at single size and the others at double size: kinds 1, 7 and 9
  // leave 1, 1 and 3, so all of them double.
  const int bytes = format & FORMAT_DEPTH_BITS ? 2 : 1, scale = ConverterKind(format) % 6 ? 2 : 1;
  const int32_t pitch = kWidth * scale * bytes;
  // For 16-bit output at double size the pitch is 640 * 2 * 2 = 2560 bytes, and 960 rows make
  // 2457600 bytes.
  std::vector<uint8_t> out(size_t(pitch) * kHeight * scale);
  for (auto _ : state) {
    ConvertRect(c, out.data(), pitch, 0, 0, frame.data(), kWidth, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the written pixels as used, so the conversion cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  // Turns vector use back on, so that a plain run does not affect the benchmarks after it.
  SetMmxUse(1);
  FreeConverter(c);
}

// The vector and plain versions of a kind share one format, so their figures differ by the kernel
// alone.
void BM_Kind7_16bit2x_Vector(benchmark::State& s) { ConvertFrames(s, FORMAT_565 | FORMAT_2X, true); }
void BM_Kind7_16bit2x_Plain(benchmark::State& s) { ConvertFrames(s, FORMAT_565 | FORMAT_2X, false); }
void BM_Kind1_8bit2x_Vector(benchmark::State& s) { ConvertFrames(s, FORMAT_2X, true); }
void BM_Kind1_8bit2x_Plain(benchmark::State& s) { ConvertFrames(s, FORMAT_2X, false); }
void BM_Kind9_16bitSmoothing(benchmark::State& s) { ConvertFrames(s, FORMAT_565 | FORMAT_SMOOTH, true); }

// Each iteration hands over a different palette, so the 8-bit blend table is rebuilt.
void BM_BlendTable8Build(benchmark::State& state) {
  const std::vector<uint8_t> palettes[2] = {RandomBytes(3, 768), RandomBytes(4, 768)};
  PixelConverter* c = CreateConverter(FORMAT_SMOOTH);
  int which = 0;
  for (auto _ : state) {
    SetConverterPalette(c, palettes[which].data(), 0);
    // Flips between 0 and 1, so no two calls in a row pass the same palette.
    which ^= 1;
    benchmark::DoNotOptimize(c->blend);
  }
  FreeConverter(c);
}

BENCHMARK(BM_Kind7_16bit2x_Vector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kind7_16bit2x_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kind1_8bit2x_Vector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kind1_8bit2x_Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Kind9_16bitSmoothing)->Unit(benchmark::kMicrosecond);
// Reported in milliseconds, unlike the frame conversions above.
BENCHMARK(BM_BlendTable8Build)->Unit(benchmark::kMillisecond);

}  // namespace
