// Decoder fuzz target: any input is taken as picture geometry, output variant, tree sizes,
// a trees block and two frames of video data. The trees are built (or refused), their
// table decoding checked against the walk from the root, and the frames decoded into a
// buffer with a border that must stay untouched; the palette code and the changed
// rectangles run over the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/cpu_features.h"
#include "decode/frame_decode.h"
#include "vexo/output.h"
#include "decode/palette.h"
#include "vexo/remap_colours.h"
#include "vexo/rects.h"
#include "decode/trees.h"
#include "vexo/vexo.h"

namespace {

constexpr uint8_t kBorder = 0xA7;

struct Input {
  const uint8_t* p;
  size_t left;
  uint32_t Byte() { return left ? (--left, *p++) : 0; }
  uint32_t Word() { return Byte() | Byte() << 8; }
};

// The lookups and second-level tables decode what the walk from the root decodes, value
// for value and bit for bit, over the start of the video data.
void CheckTreeDecoding(TreeStorage* trees, const uint8_t* data, size_t size) {
  for (int k = 0; k < 4; ++k) {
    if (!TreePresent(trees, k)) continue;
    uint32_t* slot[3];
    for (int j = 0; j < 3; ++j) slot[j] = TreeWord(trees, trees->tree[k].slot[j]);
    uint32_t expected[64];
    ResetRecentValues(trees);
    BitReader walk;
    BitReaderStart(&walk, data, size);
    for (uint32_t& v : expected) {
      const uint32_t* node = TreeNodes(trees, k);
      while ((*node & 0xFFFF) == trees->marker) node = ReadBit(&walk) ? node + 2 * (*node >> 16) : node + 1;
      const uint32_t w = *node;
      if (w != *slot[0]) {
        *slot[2] = *slot[1];
        *slot[1] = *slot[0];
        *slot[0] = w;
      }
      v = w >> 16;
    }
    ResetRecentValues(trees);
    const WordTreeCursor cursor = TreeCursor(trees, k);
    BitReaderMmx r;
    BitReaderStart(&r, data, size);
    for (uint32_t v : expected) {
      if (DecodeTreeValue(&r, cursor, k) != v) __builtin_trap();
    }
    if (BitReaderPosition(&r) != BitReaderPosition(&walk)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const uint32_t blocksPerRow = 1 + in.Byte() % 48, blockRows = 1 + in.Byte() % 24;
  const uint32_t variant = in.Byte();
  uint32_t sizes[4];
  for (uint32_t& s : sizes) s = in.Word() * (variant & 0x80 ? 1 : 4);
  uint32_t treesSize = in.Word();
  if (treesSize > in.left) treesSize = uint32_t(in.left);

  std::vector<uint8_t> work(TreeWorkSize + treesSize);
  std::memcpy(work.data() + TreeWorkSize, in.p, treesSize);
  in.p += treesSize;
  in.left -= treesSize;
  const uint32_t storageBytes = TreeStorageBytes(sizes[0], sizes[1], sizes[2], sizes[3]);
  if (storageBytes == 0) return 0;
  std::vector<uint32_t> storage((storageBytes + 3) / 4);
  TreeStorage* trees = reinterpret_cast<TreeStorage*>(storage.data());
  const char* reason = nullptr;
  if (!BuildTrees(work.data(), trees, sizes[0], sizes[1], sizes[2], sizes[3], treesSize, &reason)) {
    if (!reason) __builtin_trap();
    return 0;
  }

  Vexo v{};
  std::memcpy(v.signature, variant & 1 ? "VXO4" : "VXO2", 4);
  const uint32_t heightMode = (variant >> 1) & 3;  // 1 interlaced, 2 doubled
  v.flags = heightMode == 1 ? VEXO_INTERLACED : heightMode == 2 ? VEXO_DOUBLED : 0;
  v.width = 4 * blocksPerRow + (variant >> 5 & 3);
  v.height = 4 * blockRows * (v.flags ? 2 : 1);
  v.trees = trees;
  const uint32_t format =
      (variant & 8 ? OUTPUT_BOTTOM_UP : 0) | (variant & 16 ? 0x80000000u : 0) | (variant & 64 ? 0x40000000u : 0);
  const int32_t bpp = format & 0x80000000u ? 2 : 1;
  const int32_t x = 1 + int32_t(variant & 3), y = 2;
  const int32_t pitch = (x + int32_t(v.width) + 2) * bpp;
  const int32_t rows = y + int32_t(v.height) + 1;
  std::vector<uint8_t> buffer(size_t(pitch) * rows, kBorder);
  if (!VexoSetOutputBuffer(&v, x, y, pitch, rows, buffer.data(), format)) __builtin_trap();

  uint16_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = uint16_t(i * 0x0101);
  SetDecoderColours(colours);
  MmxLevel = variant & 4 ? 2 : 1;
  CheckTreeDecoding(trees, in.p, in.left);
  const size_t half = in.left / 2;
  const uint8_t* frames[2] = {in.p, in.p + half};
  const size_t lengths[2] = {half, in.left - half};
  for (int f = 0; f < 2; ++f) {
    DecodeVideoFrame(frames[f], lengths[f], trees, v.output, &reason);
    v.rectState = 1;
    v.paletteChanged = f;
    while (VexoNextRect(&v, f)) {
      if (v.rectX < 0 || v.rectY < 0 || v.rectX + v.rectWidth > pitch / bpp || v.rectY + v.rectHeight > rows)
        __builtin_trap();
    }
    ApplyPaletteChunk(v.palette, frames[f], lengths[f]);
  }
  // Only the picture's blocks may have been written.
  const int32_t lines = int32_t(4 * blockRows * (v.flags ? 2 : 1));
  for (int32_t row = 0; row < rows; ++row) {
    const int32_t line = format & OUTPUT_BOTTOM_UP ? rows - 1 - row : row;
    const bool picture = line >= y && line < y + lines && !(heightMode == 1 && (line - y) % 2);
    for (int32_t b = 0; b < pitch; ++b) {
      const int32_t column = b / bpp;
      if (picture && column >= x && column < x + int32_t(4 * blocksPerRow)) continue;
      if (buffer[size_t(row) * pitch + b] != kBorder) __builtin_trap();
    }
  }
  // Target palettes of up to 256 entries of up to 8 bytes.
  uint8_t target[2048];
  for (size_t i = 0; i < sizeof target; ++i) target[i] = uint8_t(v.palette[i % 768] + i / 768);
  VexoRemapColours(&v, target, 1 + variant, variant >> 4, variant & 1 ? 3 : 1000);
  VexoRemapColours(&v, v.palette, 256, 0, 1000);
  VexoSetOutputBuffer(&v, 0, 0, 0, 0, nullptr, 0);
  return 0;
}
