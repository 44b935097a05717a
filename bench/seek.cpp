// Jumps in 640 x 480 videos at 15 frames a second with a sound track, read through the
// ring as the player reads it: "shapes", 10 minutes of the moving shapes, and "detailed",
// 2 minutes of the detailed scrolling texture. 100 random targets after the video was
// played once (snapshots kept), after the idle-time scan and in a fresh open, jumps 5 s ahead of the playing
// position, and what keeping snapshots costs while playing. Each jump is timed up to its
// target's picture (seek and the target's decode); the counters give the median and the
// slowest. With VEXO_BENCH_VIDEOS=DIR the videos are kept in DIR (seek_shapes.vxo,
// seek_detailed.vxo) and reused.
#include <benchmark/benchmark.h>

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/detailed_pictures.h"
#include "bench/moving_shapes.h"
#include "tools/vexotool/encode/encoder.h"
#include "vexo/output.h"
#include "vexo/seek.h"
#include "vexo/seek_state.h"
#include "vexo/vexo.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

enum Kind { SHAPES, DETAILED };
constexpr const char* kNames[] = {"shapes", "detailed"};
constexpr uint32_t kSeconds[] = {600, 120};

uint32_t Frames(Kind kind) { return 15 * kSeconds[kind]; }

bool WriteSound(const std::string& path, uint32_t seconds) {
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<short> samples(size_t(info.samplerate) * seconds);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = short(6000 * std::sin(double(i) * 0.05 + i % 7));
  sf_write_short(f, samples.data(), sf_count_t(samples.size()));
  sf_close(f);
  return true;
}

// The video's path, made on first use.
const std::string& Video(Kind kind) {
  static std::string paths[2];
  std::string& path = paths[kind];
  if (!path.empty()) return path;
  const char* keep = std::getenv("VEXO_BENCH_VIDEOS");
  const std::string name = std::string("seek_") + kNames[kind];
  path =
      keep ? std::string(keep) + "/" + name + ".vxo" : "/tmp/bench_" + name + "_" + std::to_string(getpid()) + ".vxo";
  if (keep && access(path.c_str(), R_OK) == 0) return path;
  EncodeOptions options;
  TrackRequest track;
  track.path = path + ".wav";
  options.tracks.push_back(track);
  FrameSource source;
  source.count = Frames(kind);
  source.load = [kind](size_t k, InputImage* image, std::string*) {
    *image = kind == SHAPES ? MovingShapesPicture(int(k), kWidth, kHeight) : DetailedScrollPicture(int(k));
    return true;
  };
  EncodeSummary summary;
  std::string error;
  if (!WriteSound(track.path, kSeconds[kind]) || !EncodeVexo(options, source, path, &summary, &error)) {
    std::fprintf(stderr, "cannot make the video: %s\n", error.c_str());
    path = "/nonexistent";
  }
  std::remove(track.path.c_str());
  if (!keep)
    std::atexit([] {
      for (const std::string& p : paths) std::remove(p.c_str());
    });
  return path;
}

struct Player {
  Vexo* v = nullptr;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(size_t(kWidth) * kHeight);

  explicit Player(Kind kind, bool snapshots = true) {
    v = VexoOpen(Video(kind).c_str(), 0, -1);
    if (!v) return;
    VexoKeepSeekPictures(v, snapshots ? 1 : 0);
    VexoSetOutputBuffer(v, 0, 0, kWidth, kHeight, buffer.data(), 0);
  }
  ~Player() { VexoClose(v); }
  void Play(uint32_t frames) {
    for (uint32_t k = 0; k < frames && v->currentFrame + 1 < v->frameCount; ++k) {
      VexoDecodeFrame(v);
      VexoAdvanceFrame(v);
    }
  }
  // Milliseconds from the jump to the target's picture.
  double Jump(uint32_t target) {
    const auto t0 = std::chrono::steady_clock::now();
    VexoSeekFrame(v, target);
    VexoDecodeFrame(v);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
};

void Report(benchmark::State& state, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["slowest_ms"] = ms.back();
}

std::vector<uint32_t> Targets(uint32_t seed, uint32_t frames) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> t(100);
  for (uint32_t& k : t) k = rng() % frames;
  return t;
}

// Played through once, then 100 jumps to random frames.
void BM_JumpAnywhereAfterPlaying(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  std::vector<double> ms;
  uint32_t held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Player p(kind);
    if (!p.v) {
      state.SkipWithError("cannot open the video");
      break;
    }
    p.Play(Frames(kind));
    state.ResumeTiming();
    for (uint32_t k : Targets(1, Frames(kind))) ms.push_back(p.Jump(k));
    held = p.v->seek->memory;
  }
  Report(state, ms);
  state.counters["held_MB"] = held / 1048576.0;
}
BENCHMARK(BM_JumpAnywhereAfterPlaying)
    ->Arg(SHAPES)
    ->Arg(DETAILED)
    ->ArgName("detailed")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Opened, the pictures ahead made as the player makes them in its idle time (2 ms at a
// time; scan_ms: all of it), then 100 jumps to random frames.
void BM_JumpAnywhereAfterIdleScan(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  std::vector<double> ms;
  double scanMs = 0;
  uint32_t held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Player p(kind);
    if (!p.v) {
      state.SkipWithError("cannot open the video");
      break;
    }
    p.Play(1);
    const auto t0 = std::chrono::steady_clock::now();
    while (VexoPrepareSeeking(p.v, 2)) {
    }
    scanMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.ResumeTiming();
    for (uint32_t k : Targets(4, Frames(kind))) ms.push_back(p.Jump(k));
    held = p.v->seek->memory;
  }
  Report(state, ms);
  state.counters["scan_ms"] = scanMs;
  state.counters["held_MB"] = held / 1048576.0;
}
BENCHMARK(BM_JumpAnywhereAfterIdleScan)
    ->Arg(SHAPES)
    ->Arg(DETAILED)
    ->ArgName("detailed")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 100 jumps to random frames, each in a video just opened (nothing kept yet).
void BM_JumpAnywhereFresh(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  std::vector<double> ms;
  for (auto _ : state) {
    for (uint32_t k : Targets(2, Frames(kind))) {
      Player p(kind);
      if (!p.v) {
        state.SkipWithError("cannot open the video");
        return;
      }
      p.Play(1);
      ms.push_back(p.Jump(k));
    }
  }
  Report(state, ms);
}
BENCHMARK(BM_JumpAnywhereFresh)
    ->Arg(SHAPES)
    ->Arg(DETAILED)
    ->ArgName("detailed")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 100 times: played up to a random frame, then 5 s (75 frames) ahead.
void BM_JumpFiveSecondsAhead(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  std::vector<double> ms;
  for (auto _ : state) {
    Player p(kind);
    if (!p.v) {
      state.SkipWithError("cannot open the video");
      break;
    }
    std::vector<uint32_t> at = Targets(3, Frames(kind));
    std::sort(at.begin(), at.end());
    for (uint32_t k : at) {
      if (k + 75 >= Frames(kind)) break;
      if (k > p.v->currentFrame) p.Play(k - p.v->currentFrame);
      ms.push_back(p.Jump(p.v->currentFrame + 75));
      VexoAdvanceFrame(p.v);
    }
  }
  Report(state, ms);
}
BENCHMARK(BM_JumpFiveSecondsAhead)
    ->Arg(SHAPES)
    ->Arg(DETAILED)
    ->ArgName("detailed")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Playing the first minute (decode and step, no waiting) with snapshots kept or not.
void BM_PlayFirstMinute(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Player p(kind, state.range(1) != 0);
    state.ResumeTiming();
    p.Play(900);
  }
  state.counters["frames/s"] = benchmark::Counter(900.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayFirstMinute)
    ->ArgsProduct({{SHAPES, DETAILED}, {0, 1}})
    ->ArgNames({"detailed", "snapshots"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
