// The block decoder's tables: mono row masks, the 16-bit output colours and the run lengths.
#include "decode/blocks.h"

#include <array>

namespace {

// For byte 0x21, bit 0 gives row8[0] = 0x000000FF and bit 5, pixel 1 of the second row, gives
// row8[1] = 0x0000FF00 and row16[1] = 0xFFFF0000.
constexpr MonoRowMasks MonoEntry(uint32_t byte) {
  MonoRowMasks m{};
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 4; ++i) {
      if ((byte >> (4 * row + i)) & 1) {
        m.row8[row] |= 0xFFu << (8 * i);
        m.row16[row] |= 0xFFFFull << (16 * i);
      }
    }
  }
  return m;
}

constexpr std::array<MonoRowMasks, 256> MonoTable() {
  std::array<MonoRowMasks, 256> t{};
  for (uint32_t b = 0; b < 256; ++b) t[b] = MonoEntry(b);
  return t;
}

}  // namespace

// Computed at compile time, so it is ready before any dynamic initializer runs.
constinit const std::array<MonoRowMasks, 256> MonoRoutines = MonoTable();

uint16_t DecoderColours[256];

// Indexes 0 to 58 give index + 1; from 59 on the length is 128 << (index - 59), up to 2048.
const uint32_t RunLength[64] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,   16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,  29,  30,  31,   32,
                                33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,  45,  46,  47,   48,
                                49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048};
