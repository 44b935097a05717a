// Decoding speed on detailed 640 x 480 video made by vexotool's encoder, into an 8-bit
// buffer: full-block trees of tens of thousands of values, whose codes are longer than
// the first lookup. "scroll": a still top third over a scrolling texture of fill,
// two-colour and detailed tiles (16 distinct colours per block); "noise": every block
// detailed, new in every frame. Also the open of the noise video (its trees and tables).
// With VEXO_BENCH_VIDEOS=DIR the two videos stay in DIR (detailed_scroll.vxo,
// detailed_noise.vxo), for vexotool.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/detailed_pictures.h"
#include "tools/vexotool/encode/encoder.h"
#include "vexo/output.h"
#include "decode/trees.h"
#include "vexo/vexo.h"

namespace {

constexpr int kFrames = 12;
using detailed::kHeight;
using detailed::kWidth;

enum Content { SCROLL, NOISE };

std::vector<InputImage> MakeFrames(Content content) {
  std::vector<InputImage> frames(kFrames);
  for (int k = 0; k < kFrames; ++k) frames[k] = content == NOISE ? DetailedNoisePicture(k) : DetailedScrollPicture(k);
  return frames;
}

const std::vector<uint8_t>& Video(Content content) {
  static std::vector<uint8_t> videos[2];
  std::vector<uint8_t>& bytes = videos[content];
  if (!bytes.empty()) return bytes;
  const std::vector<InputImage> frames = MakeFrames(content);
  FrameSource source;
  source.count = frames.size();
  source.load = [&](size_t k, InputImage* image, std::string*) {
    *image = frames[k];
    return true;
  };
  const char* keep = std::getenv("VEXO_BENCH_VIDEOS");
  const std::string path = keep
                               ? std::string(keep) + (content == NOISE ? "/detailed_noise.vxo" : "/detailed_scroll.vxo")
                               : "/tmp/bench_decode_detailed_" + std::to_string(getpid()) + ".vxo";
  EncodeSummary summary;
  std::string error;
  if (EncodeVexo(EncodeOptions(), source, path, &summary, &error)) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    std::fprintf(stderr, "encode failed: %s\n", error.c_str());
  }
  if (!keep) std::remove(path.c_str());
  return bytes;
}

uint32_t FullTreeValues(const Vexo* v) { return (v->trees->nodeCount[2] + 1) / 2; }

void BM_DecodeDetailed(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Video(Content(state.range(0)));
  std::vector<uint8_t> buffer(size_t(kWidth) * kHeight);
  uint64_t frames = 0;
  uint32_t values = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Vexo* v = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1);
    if (!v || !VexoSetOutputBuffer(v, 0, 0, kWidth, kHeight, buffer.data(), 0)) {
      state.SkipWithError("cannot open the encoded video");
      VexoClose(v);
      break;
    }
    values = FullTreeValues(v);
    state.ResumeTiming();
    for (uint32_t k = 0; k < v->frameCount; ++k) {
      VexoDecodeFrame(v);
      VexoAdvanceFrame(v);
    }
    frames += v->frameCount;
    state.PauseTiming();
    VexoClose(v);
    state.ResumeTiming();
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["full values"] = values;
  state.counters["bytes/frame"] = double(bytes.size()) / kFrames;
}
BENCHMARK(BM_DecodeDetailed)->Arg(SCROLL)->Arg(NOISE)->ArgName("content")->Unit(benchmark::kMillisecond);

void BM_OpenDetailed(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Video(NOISE);
  uint32_t values = 0, memory = 0;
  for (auto _ : state) {
    Vexo* v = VexoOpenMemory(bytes.data(), uint32_t(bytes.size()), 0, -1);
    if (!v) {
      state.SkipWithError("cannot open the encoded video");
      break;
    }
    values = FullTreeValues(v);
    memory = v->memoryUsed;
    VexoClose(v);
  }
  state.counters["full values"] = values;
  state.counters["memory"] = memory;
}
BENCHMARK(BM_OpenDetailed)->Unit(benchmark::kMillisecond);

}  // namespace
