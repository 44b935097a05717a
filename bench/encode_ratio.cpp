// Compression of vexotool encode against gzip -9 of the same frames' raw indices, for
// 320x240 animations of moving objects: flat shapes, textured shapes and smooth
// 32-shade radial shading (also with palette cycling). Each case reports the file, video
// and palette bytes, the gzip -9 bytes and the file size as a percentage of gzip's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/vexotool/encode/encoder.h"

namespace {

// Generates an animation for the chosen content, encodes it once under the timer, and then,
// untimed, gzips the same pixels for comparison. MakePalette and MakeAnimation share one index
// layout: a block of 32 background shades followed by 32 for each object. Only pixel indices go to
// gzip, whereas the encoded file also carries the palettes.
constexpr int kWidth = 320, kHeight = 240, kFrames = 100;

enum Content { kFlat, kTextured, kRadial, kRadialCycling };

// Rounds 0..1 to six bits, clamps, and widens to eight by repeating the top two bits, so 63
// becomes 255 and not 252. For 0.5, s is 32 and the result 128 + 2 = 130.
uint8_t Six(double v) {
  int s = int(v * 63 + 0.5);
  s = s < 0 ? 0 : s > 63 ? 63 : s;
  return uint8_t(s << 2 | s >> 4);
}

// 0-31 background shades, 32 + 32 s + i shade i of object s (0 to 6).
void MakePalette(int k, bool cycling, uint8_t* palette) {
  for (int g = 0; g < 8; ++g)
    for (int i = 0; i < 32; ++i) {
      double t = i / 31.0;
      // Only the background block cycles: in frame 10 entry i has the colour entry i + 3 had in
      // frame 0. The pixels match the plain radial case, so gzip's figure doesn't change.
      if (cycling && g == 0) t = 0.5 + 0.5 * std::sin(2 * M_PI * (i + 0.3 * k) / 32);
      uint8_t* c = palette + 3 * (32 * g + i);
      c[0] = Six(t * (0.3 + 0.1 * g));
      c[1] = Six(t * (0.9 - 0.1 * g));
      c[2] = Six(0.2 + 0.6 * t * ((g & 1) ? 1 : 0.5));
    }
}

std::vector<InputImage> MakeAnimation(Content content) {
  std::vector<InputImage> frames(kFrames);
  for (int k = 0; k < kFrames; ++k) {
    InputImage& f = frames[k];
    f.width = kWidth;
    f.height = kHeight;
    f.indexed = true;
    f.pixels.resize(kWidth * kHeight);
    MakePalette(k, content == kRadialCycling, f.palette);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const double bx = x - 160.0, by = y - 300.0;
        // Flat gives four bands, 4 to 7. The others get rings 12 pixels wide around a point below
        // the picture: x = 160, y = 0 is 300 away, shade 25.
        int v = content == kFlat ? 4 + y / 60 : int(std::sqrt(bx * bx + by * by) / 12) % 32;
        for (int s = 0; s < 7; ++s) {
          const int r = 18 + 4 * s;
          // The centre runs from -r to kWidth + r - 1, so an object slides out on the right and
          // comes back on the left. Object 2 (r = 26) is at 344 in frame 80 and at -25 in frame
          // 81.
          const int cx = int(40 + s * 45 + k * (s % 3 + 1)) % (kWidth + 2 * r) - r;
          const int cy = int(120 + 80 * std::sin(0.05 * k * (1 + s % 2) + s));
          const int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
          // Being strictly inside the circle keeps the radial term at 31 or less, so v stays
          // within the object's own 32 shades. Later objects overwrite earlier ones.
          if (d2 >= r * r) continue;
          if (content == kFlat)
            v = 32 + 32 * s;
          else if (content == kTextured)
            v = 32 + 32 * s + ((x * 7 + y * 3 + (x ^ y)) & 15);
          else
            v = 32 + 32 * s + 31 - int(31.99 * std::sqrt(double(d2)) / r);
        }
        f.pixels[y * kWidth + x] = uint8_t(v);
      }
  }
  return frames;
}

size_t GzipBytes(const std::vector<InputImage>& frames) {
  const std::string path = "/tmp/bench_encode_ratio_" + std::to_string(getpid()) + ".raw";
  FILE* f = std::fopen(path.c_str(), "wb");
  // A result of 0 means there is no gzip size; the caller then reports 0 percent and doesn't
  // divide.
  if (!f) return 0;
  for (const InputImage& image : frames) std::fwrite(image.pixels.data(), 1, image.pixels.size(), f);
  std::fclose(f);
  FILE* p = popen(("gzip -9 -c < " + path + " | wc -c").c_str(), "r");
  size_t bytes = 0;
  if (p) {
    if (std::fscanf(p, "%zu", &bytes) != 1) bytes = 0;
    pclose(p);
  }
  std::remove(path.c_str());
  return bytes;
}

void BM_EncodeRatio(benchmark::State& state) {
  const std::vector<InputImage> frames = MakeAnimation(Content(state.range(0)));
  FrameSource source;
  source.count = frames.size();
  source.load = [&frames](size_t k, InputImage* image, std::string*) {
    *image = frames[k];
    return true;
  };
  const std::string path = "/tmp/bench_encode_ratio_" + std::to_string(getpid()) + ".vxo";
  EncodeSummary summary;
  for (auto _ : state) {
    std::string error;
    if (!EncodeVexo(EncodeOptions(), source, path, &summary, &error)) state.SkipWithError(error.c_str());
  }
  std::remove(path.c_str());
  // Runs after the timed loop, so gzip's time isn't in the encoding speed.
  const double gzip = double(GzipBytes(frames));
  state.counters["file"] = double(summary.fileBytes);
  state.counters["video"] = double(summary.videoBytes);
  state.counters["palette"] = double(summary.paletteBytes);
  state.counters["gzip9"] = gzip;
  state.counters["file_pct_of_gzip"] = gzip > 0 ? 100.0 * summary.fileBytes / gzip : 0;
  state.counters["frames_per_second"] =
      benchmark::Counter(double(kFrames) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeRatio)
    ->ArgName("content")  // 0 flat, 1 textured, 2 radial, 3 radial with palette cycling
    ->DenseRange(kFlat, kRadialCycling)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
