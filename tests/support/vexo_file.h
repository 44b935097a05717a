#pragma once
// Builds whole Vexo files for tests: header, frame tables, trees block and frames.
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/bit_writer.h"
#include "tests/support/tree_writer.h"
#include "tests/support/temp_dir.h"

struct TestFrame {
  std::vector<uint8_t> palette;                              // a whole palette chunk (see PaletteChunk), or empty
  std::array<std::optional<std::vector<uint8_t>>, 7> sound;  // chunk payloads
  std::vector<uint8_t> video;                                // video data; the frame is padded to a multiple of 4
  uint32_t sizeFlags = 0;                                    // the two low bits of the frame size entry
};

// A palette chunk from its commands: length byte, commands, padding to a multiple of 4.
inline std::vector<uint8_t> PaletteChunk(const std::vector<uint8_t>& commands) {
  std::vector<uint8_t> chunk(1 + commands.size());
  std::memcpy(chunk.data() + 1, commands.data(), commands.size());
  while (chunk.size() % 4) chunk.push_back(0);
  chunk[0] = uint8_t(chunk.size() / 4);
  return chunk;
}

// New colours 0..n-1 with the given 6-bit components.
inline std::vector<uint8_t> PaletteChunkOfColours(const std::vector<std::array<uint8_t, 3>>& colours) {
  std::vector<uint8_t> commands;
  for (const auto& c : colours) commands.insert(commands.end(), {c[0], c[1], c[2]});
  if (colours.size() < 256) {
    // Keep the rest.
    for (size_t n = colours.size(); n < 256;) {
      size_t k = std::min<size_t>(128, 256 - n);
      commands.push_back(uint8_t(0x80 | (k - 1)));
      n += k;
    }
  }
  return PaletteChunk(commands);
}

struct TestVideo {
  char signature[4] = {'V', 'X', 'O', '4'};
  uint32_t width = 64;
  uint32_t height = 64;
  int32_t frameRate = 100;
  uint32_t videoFlags = 0;
  std::array<uint32_t, 7> trackInfo{};
  VideoTrees trees;
  std::vector<TestFrame> frames;  // the ring frame last when videoFlags bit 0 is set
  // Overrides of header fields for malformed files.
  std::optional<uint32_t> frameCountField;
  std::optional<uint32_t> treesSizeField;
  std::optional<std::array<uint32_t, 4>> treeSizeFields;

  uint32_t RegularFrames() const { return uint32_t(frames.size()) - (videoFlags & 1); }

  static std::vector<uint8_t> FrameBytes(const TestFrame& f) {
    std::vector<uint8_t> out = f.palette;
    for (const auto& s : f.sound) {
      if (!s) continue;
      uint32_t length = uint32_t(4 + s->size());
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(length >> (8 * i)));
      out.insert(out.end(), s->begin(), s->end());
    }
    out.insert(out.end(), f.video.begin(), f.video.end());
    while (out.size() % 4) out.push_back(0);
    return out;
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> treesBlock = trees.Block();
    std::vector<uint8_t> out(104, 0);
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    std::memcpy(out.data(), signature, 4);
    put32(4, width);
    put32(8, height);
    put32(12, frameCountField ? *frameCountField : RegularFrames());
    put32(16, uint32_t(frameRate));
    put32(20, videoFlags);
    put32(52, treesSizeField ? *treesSizeField : uint32_t(treesBlock.size()));
    for (int k = 0; k < 4; ++k) put32(56 + 4 * k, treeSizeFields ? (*treeSizeFields)[k] : trees.Size(k));
    for (int t = 0; t < 7; ++t) put32(72 + 4 * t, trackInfo[t]);
    std::vector<std::vector<uint8_t>> bodies;
    for (const auto& f : frames) bodies.push_back(FrameBytes(f));
    for (size_t k = 0; k < frames.size(); ++k) {
      const uint32_t entry = uint32_t(bodies[k].size()) | (frames[k].sizeFlags & 3);
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(entry >> (8 * i)));
    }
    for (const auto& f : frames) {
      uint8_t type = f.palette.empty() ? 0 : 1;
      for (int t = 0; t < 7; ++t)
        if (f.sound[t]) type |= uint8_t(2 << t);
      out.push_back(type);
    }
    out.insert(out.end(), treesBlock.begin(), treesBlock.end());
    for (const auto& b : bodies) out.insert(out.end(), b.begin(), b.end());
    return out;
  }

  // Offset of stored frame k from the header.
  size_t FrameOffset(size_t k) const {
    size_t at = 104 + 5 * frames.size() + trees.Block().size();
    for (size_t i = 0; i < k; ++i) at += FrameBytes(frames[i]).size();
    return at;
  }
};

// A block-type tree whose leaves are fill runs of 2048 blocks in the given colours plus a
// skip run of 2048 blocks: every picture of up to 2048 blocks is one code.
inline CodeTree FillTree(const std::vector<uint8_t>& colours) {
  std::vector<uint16_t> leaves;
  for (uint8_t c : colours) leaves.push_back(BlockType(3, 63, c));
  leaves.push_back(BlockType(2, 63));
  return CodeTree::Balanced(leaves);
}

// Video data of one whole-picture fill (or skip, colour < 0) run.
inline std::vector<uint8_t> FillVideo(const VideoTrees& trees, int colour) {
  BitWriter w;
  trees.Code(w, 3, colour < 0 ? BlockType(2, 63) : BlockType(3, 63, uint32_t(colour)));
  return w.Finish(4);
}

// A small video of fill frames: frame k fills with colours[k] (-1 skips), frame 0 carries
// a palette of the colours 0..3.
inline TestVideo FillVideoOf(const std::vector<int>& colours, uint32_t width = 64, uint32_t height = 64) {
  TestVideo v;
  v.width = width;
  v.height = height;
  v.trees.tree[3] = FillTree({0, 1, 2, 3});
  for (size_t k = 0; k < colours.size(); ++k) {
    TestFrame f;
    if (k == 0) f.palette = PaletteChunkOfColours({{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}});
    f.video = FillVideo(v.trees, colours[k]);
    v.frames.push_back(f);
  }
  return v;
}

// A file in a fresh temporary directory holding bytes; removed with the object.
struct TempFile {
  TempDir dir;
  std::string path;
  explicit TempFile(const std::vector<uint8_t>& bytes, const char* name = "video.vxo") : path(dir.File(name)) {
    Write(bytes);
  }
  void Write(const std::vector<uint8_t>& bytes) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};
