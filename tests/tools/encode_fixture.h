#pragma once
// Shared helpers of the encoder tests: pictures made in code, encoding them in memory
// and reading the resulting file back with the video library's decoders.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_path.h"
#include "tools/vexotool/encode/encoder.h"
#include "vexo/header.h"
#include "vexo/output.h"
#include "vexo/vexo.h"

struct TestPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> indices;
  uint8_t palette[768] = {};
};

// A palette of 6-bit-exact colours (what palette chunks can carry), varied by seed.
inline void TestPalette(uint8_t* palette, int seed) {
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) {
      uint32_t v = ((i * (c + 3) + seed * 7 + c * 11) * 2654435761u >> 7) & 63;
      palette[3 * i + c] = uint8_t(v << 2 | v >> 4);
    }
}

// Moving rectangles and a diagonal stripe on a gradient background.
inline TestPicture ShapesPicture(int width, int height, int frame, int seed = 0) {
  TestPicture p;
  p.width = width;
  p.height = height;
  p.indices.resize(size_t(width) * height);
  TestPalette(p.palette, seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t v = uint8_t(16 + (y * 8 / height) * 4);
      int bx = (frame * 3 + 20) % width, by = (frame * 2 + 10) % height;
      if (x >= bx && x < bx + 30 && y >= by && y < by + 20) v = 200;
      if (((x + y + frame * 2) / 6) % 11 == 0 && x < width / 2) v = uint8_t(100 + (x & 1));
      int cx = width - 40 - frame % (width / 2), cy = height / 2;
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 150) v = uint8_t(150 + ((x ^ y) & 7));
      p.indices[size_t(y) * width + x] = v;
    }
  return p;
}

inline FrameSource SourceOf(const std::vector<TestPicture>& pictures) {
  FrameSource s;
  s.count = pictures.size();
  s.load = [&pictures](size_t k, InputImage* image, std::string*) {
    const TestPicture& p = pictures[k];
    image->width = p.width;
    image->height = p.height;
    image->indexed = true;
    image->pixels = p.indices;
    std::memcpy(image->palette, p.palette, 768);
    return true;
  };
  return s;
}

// A path for a temporary file or directory of this test process, removed at its exit.
inline std::string TempPath(const std::string& name) { return ProcessTempPath("encode_test", name); }

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> data;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  return data;
}

inline uint32_t Word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// A file read back: the output picture (width by reported height, cleared to 0 before
// frame 0) and the palette after each stored frame, and each frame's sound chunks.
struct DecodedFile {
  VexoHeader header = {};
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<std::vector<uint8_t>> palettes;
  std::vector<std::vector<std::vector<uint8_t>>> chunks;  // [frame][track], empty: none
  std::vector<uint32_t> sizeEntries;
  std::string error;
};

// Opens the file with VexoOpen and steps through every stored frame (the ring frame
// too) with VexoDecodeFrame and VexoAdvanceFrame.
inline DecodedFile DecodeFile(const std::string& path) {
  DecodedFile out;
  Vexo* vexo = VexoOpen(path.c_str(), 0, -1);
  if (!vexo) {
    out.error = std::string("open: ") + VexoLastOpenError();
    return out;
  }
  std::vector<uint8_t> file = ReadFile(path);
  std::memcpy(&out.header, file.data(), VEXO_HEADER_SIZE);
  const size_t stored = out.header.frameCount + (out.header.videoFlags & 1);
  for (size_t k = 0; k < stored; ++k) out.sizeEntries.push_back(Word(file.data() + VEXO_HEADER_SIZE + 4 * k));
  std::vector<uint8_t> picture(size_t(vexo->width) * vexo->height, 0);
  VexoSetOutputBuffer(vexo, 0, 0, int32_t(vexo->width), int32_t(vexo->height), picture.data(), 0);
  for (size_t k = 0; k < stored; ++k) {
    out.chunks.emplace_back(7);
    for (int t = 0; t < 7; ++t)
      if (vexo->soundChunks[t]) {
        uint32_t n = Word(vexo->soundChunks[t]);
        out.chunks.back()[t].assign(vexo->soundChunks[t], vexo->soundChunks[t] + n);
      }
    VexoDecodeFrame(vexo);
    if (vexo->readFailed) {
      out.error =
          std::string("frame ") + std::to_string(k) + ": " + (vexo->frameError ? vexo->frameError : "read failed");
      break;
    }
    out.pictures.push_back(picture);
    out.palettes.emplace_back(vexo->palette, vexo->palette + 768);
    VexoAdvanceFrame(vexo);
  }
  VexoClose(vexo);
  return out;
}
