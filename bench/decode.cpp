// Block decoder throughput on 640 x 480 frames: mixed content, full blocks only, fill
// only, skip only; 8-bit and 16-bit output; plain (level 1) and wide (level 2) bit reader.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/cpu_features.h"
#include "tests/support/block_writer.h"

namespace {

// 160 * 120 = 19200 blocks of 4 x 4 pixels.
constexpr uint32_t kWidth = 640, kHeight = 480, kBlocks = (kWidth / 4) * (kHeight / 4);

// The order is that of the first benchmark argument, which DecodeFrames casts to this type.
enum Content { MIXED, FULL, FILL, SKIP };

struct Scene {
  BlockFixture f;
  std::vector<uint8_t> data;
  double skipped = 0;
};

std::vector<uint16_t> Range(uint32_t n, uint16_t (*make)(uint32_t)) {
  std::vector<uint16_t> v;
  for (uint32_t i = 0; i < n; ++i) v.push_back(make(i));
  return v;
}

// Builds the four code trees, opens the fixture on them, then draws runs until the frame is
// covered and writes them as one frame's data.
void BuildScene(Scene* s, Content content, bool sixteen) {
  std::vector<uint16_t> types;
  for (uint32_t run = 0; run < 8; ++run) {
    // In a type value the low two bits are the type (0 mono, 1 full, 2 skip, 3 fill) and the next
    // six the run index. A fill also carries its colour there.
    types.push_back(BlockType(0, run));
    types.push_back(BlockType(1, run / 2));
    types.push_back(BlockType(2, run));
    types.push_back(BlockType(3, run, 16 * run));
  }
  // Run index 63 serves the fill-only and skip-only scenes; the mixed scene rejects it below.
  types.push_back(BlockType(3, 63, 1));
  types.push_back(BlockType(2, 63));
  BlockFixture& f = s->f;
  f.trees.tree[3] = CodeTree::Balanced(types);
  f.trees.tree[0] = CodeTree::Balanced(Range(256, [](uint32_t i) { return uint16_t(i * 0x0101 ^ 0x5A3C); }));
  f.trees.tree[1] = CodeTree::Balanced(Range(64, [](uint32_t i) { return uint16_t(i * 0x0403); }));
  f.trees.tree[2] = CodeTree::Balanced(Range(1024, [](uint32_t i) { return uint16_t(i * 61); }));
  f.built = BuildTreesFrom(f.trees);
  f.Open(kWidth, kHeight, 0, "VXO4");
  // 16-bit output needs two bytes per pixel, so the pitch doubles to 1280.
  f.Output(0, 0, int32_t(kWidth * (sixteen ? 2 : 1)), kHeight, sixteen ? 0xC0000000u : 0);

  std::mt19937 rng(1);
  // Values come from the trees' own leaves, because a value without a leaf would have no code to
  // be written with.
  auto pick = [&](const CodeTree& t) {
    const auto& leaves = t.LeafValues();
    return leaves[rng() % leaves.size()];
  };
  const auto masks = f.trees.tree[0]->LeafValues(), colours = f.trees.tree[1]->LeafValues(),
             fulls = f.trees.tree[2]->LeafValues();
  std::vector<BlockRun> runs;
  uint32_t done = 0, skipped = 0;
  while (done < kBlocks) {
    uint32_t type;
    uint16_t value;
    if (content == FILL) {
      value = BlockType(3, 63, 1);
    } else if (content == SKIP) {
      value = BlockType(2, 63);
    } else if (content == FULL) {
      value = BlockType(1, 3);
    } else {
      // Block shares about 30 % mono, 15 % full, 20 % fill, 35 % skip: a type is chosen
      // by share / mean run length, then one of its run lengths.
      const double weight[4] = {30 / 4.5, 15 / 2.5, 35 / 4.5, 20 / 4.5};
      // Dividing by run length turns block shares into run shares. The weights are about 6.7, 6,
      // 7.8 and 4.4 in type order: x = 10 exceeds 6.7, leaves 3.3, which is below 6, and so picks
      // type 1, full.
      double x = std::uniform_real_distribution<double>(0, weight[0] + weight[1] + weight[2] + weight[3])(rng);
      type = 0;
      while (type < 3 && x >= weight[type]) x -= weight[type++];
      // Draws again until the leaf has the chosen type and is not one of the long runs.
      do value = pick(*f.trees.tree[3]);
      while ((value & 3) != type || ((value >> 2) & 63) == 63);
    }
    type = value & 3;
    // The last run is cut to the blocks that remain, so the total is exactly kBlocks. The
    // full-only scene keeps the third argument at 0, while the mixed one varies it from 0 to 2 for
    // full blocks.
    BlockRun run(value,
                 std::min(RunIndexBlocks((value >> 2) & 63), kBlocks - done),
                 type == 1 ? (content == FULL ? 0 : rng() % 3) : 0);
    // Just mono and full runs carry values per block: a mono block takes a colour pair and a mask,
    // a full block eight values. Skip and fill need nothing beyond the type value.
    for (uint32_t i = 0; type < 2 && i < run.blocks; ++i) {
      std::array<uint16_t, 8> v{};
      if (type == 0) {
        v[0] = colours[rng() % colours.size()];
        v[1] = masks[rng() % masks.size()];
      } else {
        for (auto& x : v) x = fulls[rng() % fulls.size()];
      }
      run.values.push_back(v);
    }
    if (type == 2) skipped += run.blocks;
    done += run.blocks;
    runs.push_back(run);
  }
  s->data = f.Write(runs, true);
  // The share of the frame's blocks that are skipped, reported beside the speed.
  s->skipped = double(skipped) / kBlocks;
}

void DecodeFrames(benchmark::State& state) {
  Scene s;
  BuildScene(&s, Content(state.range(0)), state.range(1) == 16);
  // MmxLevel is global, so it is put back after the loop for the benchmarks that follow. The scene
  // is built before it changes.
  const int saved = MmxLevel;
  MmxLevel = int(state.range(2));
  for (auto _ : state) {
    // The same frame is decoded over the same output each time, so the work per iteration is
    // constant.
    int ok = s.f.Decode(s.data);
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  MmxLevel = saved;
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["skipped"] = s.skipped;
  state.counters["bytes"] = double(s.data.size());
}

// Arguments: content (0 mixed, 1 full, 2 fill, 3 skip), bits per pixel, MmxLevel.
BENCHMARK(DecodeFrames)->ArgsProduct({{MIXED, FULL, FILL, SKIP}, {8, 16}, {1, 2}})->ArgNames({"content", "bpp", "mmx"});

}  // namespace
