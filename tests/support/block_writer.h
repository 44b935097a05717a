#pragma once
// A Vexo record with built trees and an output buffer, frames written with the test's
// tree writer, and a reference model of what a frame draws.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/bit_writer.h"
#include "tests/support/tree_writer.h"
#include "tests/support/built_trees.h"
#include "decode/blocks.h"
#include "decode/frame_decode.h"
#include "vexo/output.h"
#include "vexo/vexo.h"

constexpr uint8_t kUntouched = 0xEE;

// One run of a frame: its type value and the values of its blocks, in coding order.
struct BlockRun {
  BlockRun() = default;
  BlockRun(uint16_t t, uint32_t n, uint32_t m = 0) : type(t), blocks(n), mode(m) {}
  uint16_t type = 0;
  uint32_t blocks = 0;  // blocks drawn (after clipping at the picture's end)
  uint32_t mode = 0;
  std::vector<std::array<uint16_t, 8>> values;  // mono: colours, mask; full: per mode
};

struct BlockFixture {
  VideoTrees trees;
  BuiltTrees built;
  Vexo vexo{};
  std::vector<uint8_t> buffer;
  int32_t pitch = 0, bufferHeight = 0;
  const char* reason = nullptr;

  // Trees with the given block-type values and a few masks, colours and full values.
  void Build(std::vector<uint16_t> types) {
    trees.tree[3] = CodeTree::Balanced(types);
    trees.tree[0] = CodeTree::Balanced({0x0000, 0xFFFF, 0x8421, 0x1234, 0x00F0, 0xC3A5});
    trees.tree[1] = CodeTree::Balanced({0x0102, 0x0304, 0x0506});
    trees.tree[2] = CodeTree::Balanced({0x1112, 0x1314, 0x2122, 0x2324, 0x3132, 0x3334, 0x4142});
    built = BuildTreesFrom(trees);
  }

  // width, height as the record has them (doubled height for interlaced or doubled).
  void Open(uint32_t width, uint32_t height, uint32_t flags = 0, const char* signature = "VXO2") {
    std::memcpy(vexo.signature, signature, 4);
    vexo.width = width;
    vexo.height = height;
    vexo.flags = flags;
    vexo.trees = built.storage();
  }

  int Output(int32_t x, int32_t y, int32_t pitchBytes, int32_t rows, uint32_t format = 0) {
    pitch = pitchBytes;
    bufferHeight = rows;
    buffer.assign(size_t(pitch) * rows, kUntouched);
    return VexoSetOutputBuffer(&vexo, x, y, pitch, rows, buffer.data(), format);
  }

  int Decode(const std::vector<uint8_t>& data) {
    reason = nullptr;
    return DecodeVideoFrame(data.data(), data.size(), built.storage(), vexo.output, &reason);
  }

  uint8_t* Map() { return OutputMap(vexo.output); }
  uint8_t At(int32_t column, int32_t row) const { return buffer[size_t(row) * pitch + column]; }
  uint16_t At16(int32_t column, int32_t row) const {
    uint16_t v;
    std::memcpy(&v, &buffer[size_t(row) * pitch + 2 * column], 2);
    return v;
  }

  ~BlockFixture() { VexoSetOutputBuffer(&vexo, 0, 0, 0, 0, nullptr, 0); }

  // Writes a frame of runs; the values per block follow the type.
  std::vector<uint8_t> Write(const std::vector<BlockRun>& runs, bool version4) const {
    BitWriter w;
    for (const BlockRun& run : runs) {
      trees.Code(w, 3, run.type);
      uint32_t type = run.type & 3;
      if (type == 1 && version4) {
        if (run.mode == 1)
          w.Bit(1);
        else
          w.Put(run.mode == 2 ? 0b10 : 0b00, 2);
      }
      for (const auto& v : run.values) {
        if (type == 0) {
          trees.Code(w, 1, v[0]);
          trees.Code(w, 0, v[1]);
        } else if (type == 1) {
          uint32_t n = run.mode == 0 ? 8 : run.mode == 1 ? 2 : 4;
          for (uint32_t i = 0; i < n; ++i) trees.Code(w, 2, v[i]);
        }
      }
    }
    return w.Finish();
  }
};

// The picture a list of runs draws over `before` (blocksPerRow x blockRows blocks).
inline std::vector<uint8_t> ReferencePicture(const std::vector<BlockRun>& runs, uint32_t blocksPerRow,
                                             uint32_t blockRows, std::vector<uint8_t> picture) {
  const uint32_t width = 4 * blocksPerRow;
  uint32_t block = 0;
  auto put = [&](uint32_t n, int x, int y, uint8_t v) {
    picture[(4 * (n / blocksPerRow) + y) * width + 4 * (n % blocksPerRow) + x] = v;
  };
  auto row = [&](uint32_t n, int y, uint32_t pixels) {
    for (int x = 0; x < 4; ++x) put(n, x, y, uint8_t(pixels >> (8 * x)));
  };
  for (const BlockRun& run : runs) {
    for (uint32_t i = 0; i < run.blocks && block < blocksPerRow * blockRows; ++i, ++block) {
      const uint32_t type = run.type & 3;
      if (type == 0) {
        const auto& v = run.values[i];
        for (int p = 0; p < 16; ++p) put(block, p % 4, p / 4, uint8_t((v[1] >> p) & 1 ? v[0] >> 8 : v[0]));
      } else if (type == 1) {
        const auto& v = run.values[i];
        if (run.mode == 0) {
          for (int y = 0; y < 4; ++y) row(block, y, v[2 * y + 1] | uint32_t(v[2 * y]) << 16);
        } else if (run.mode == 1) {
          for (int y = 0; y < 4; ++y) {
            uint16_t a = v[y / 2];
            row(block, y, (a & 0xFF) * 0x0101u | ((a >> 8) * 0x0101u) << 16);
          }
        } else {
          for (int y = 0; y < 4; ++y) row(block, y, v[y < 2 ? 1 : 3] | uint32_t(v[y < 2 ? 0 : 2]) << 16);
        }
      } else if (type == 3) {
        for (int p = 0; p < 16; ++p) put(block, p % 4, p / 4, uint8_t(run.type >> 8));
      }
    }
  }
  return picture;
}

// A random frame of every block type over the fixture's trees.
inline std::vector<BlockRun> RandomRuns(const BlockFixture& f, uint32_t totalBlocks, bool version4, std::mt19937& rng) {
  const std::vector<uint16_t> types = f.trees.tree[3]->LeafValues();
  const std::vector<uint16_t> masks = f.trees.tree[0]->LeafValues();
  const std::vector<uint16_t> colours = f.trees.tree[1]->LeafValues();
  const std::vector<uint16_t> fulls = f.trees.tree[2]->LeafValues();
  std::vector<BlockRun> runs;
  uint32_t done = 0;
  while (done < totalBlocks) {
    BlockRun run;
    run.type = types[rng() % types.size()];
    run.blocks = std::min(RunIndexBlocks((run.type >> 2) & 63), totalBlocks - done);
    run.mode = (run.type & 3) == 1 && version4 ? rng() % 3 : 0;
    if ((run.type & 3) < 2) {
      for (uint32_t i = 0; i < run.blocks; ++i) {
        std::array<uint16_t, 8> v{};
        if ((run.type & 3) == 0) {
          v[0] = colours[rng() % colours.size()];
          v[1] = masks[rng() % masks.size()];
        } else {
          for (auto& x : v) x = fulls[rng() % fulls.size()];
        }
        run.values.push_back(v);
      }
    }
    done += run.blocks;
    runs.push_back(run);
  }
  return runs;
}
