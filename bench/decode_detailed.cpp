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

#include "tools/vexotool/encode/encoder.h"
#include "vexo/output.h"
#include "decode/trees.h"
#include "vexo/vexo.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 12, kColours = 245;

enum Content { SCROLL, NOISE };

// 16 distinct colours for the pixels of one block.
void DetailedBlock(std::mt19937& rng, uint8_t* out) {
  uint8_t pool[kColours];
  for (int i = 0; i < kColours; ++i) pool[i] = uint8_t(i);
  for (int i = 0; i < 16; ++i) {
    std::swap(pool[i], pool[i + rng() % (kColours - i)]);
    out[i] = pool[i];
  }
}

// A picture of 4 x 4 tiles, tile (tx, ty) from a seed: fill, two-colour or detailed.
struct Texture {
  int tilesWide = 0, tilesHigh = 0;
  std::vector<uint8_t> tiles;  // 16 pixels per tile

  Texture(int wide, int high, bool detailedOnly, uint32_t seed) : tilesWide(wide), tilesHigh(high) {
    std::mt19937 rng(seed);
    tiles.resize(size_t(wide) * high * 16);
    for (size_t t = 0; t < size_t(wide) * high; ++t) {
      uint8_t* p = &tiles[16 * t];
      const uint32_t kind = detailedOnly ? 2 : rng() % 3;
      if (kind == 2) {
        DetailedBlock(rng, p);
      } else if (kind == 1) {
        const uint8_t a = uint8_t(rng() % kColours), b = uint8_t((a + 1 + rng() % (kColours - 1)) % kColours);
        const uint32_t mask = rng();
        for (int i = 0; i < 16; ++i) p[i] = (mask >> i) & 1 ? a : b;
      } else {
        std::fill(p, p + 16, uint8_t(rng() % kColours));
      }
    }
  }

  // Tile columns shifted left by `shift`, wrapping.
  void Draw(std::vector<uint8_t>& pixels, int firstRow, int shift) const {
    for (int ty = 0; ty < tilesHigh; ++ty)
      for (int tx = 0; tx < kWidth / 4; ++tx) {
        const uint8_t* tile = &tiles[16 * (size_t(ty) * tilesWide + (tx + shift) % tilesWide)];
        for (int y = 0; y < 4; ++y)
          std::copy(tile + 4 * y, tile + 4 * y + 4, &pixels[size_t(firstRow + 4 * ty + y) * kWidth + 4 * tx]);
      }
  }
};

std::vector<InputImage> MakeFrames(Content content) {
  std::vector<InputImage> frames(kFrames);
  const Texture still(kWidth / 4, kHeight / 12, true, 5);
  const Texture scrolling(3 * kWidth / 4, kHeight / 6, false, 6);
  for (int k = 0; k < kFrames; ++k) {
    InputImage& f = frames[k];
    f.width = kWidth;
    f.height = kHeight;
    f.indexed = true;
    f.pixels.resize(size_t(kWidth) * kHeight);
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) f.palette[3 * i + c] = uint8_t((i * (c + 3) * 29) & 255);
    if (content == NOISE) {
      Texture(kWidth / 4, kHeight / 4, true, 100 + k).Draw(f.pixels, 0, 0);
    } else {
      still.Draw(f.pixels, 0, 0);
      scrolling.Draw(f.pixels, kHeight / 3, 3 * k);
    }
  }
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
