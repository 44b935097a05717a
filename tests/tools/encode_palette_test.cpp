// The encoder's palette chunks and quantiser: fewest bytes, rounding, palettes that follow the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tools/vexotool/encode/palette_chunk.h"
#include "tools/vexotool/encode/quantiser.h"
#include "decode/palette.h"

namespace {

// Checks the encoder's palette work against the decoder's own code. Pseudo-random 6-bit palettes
// become chunks, which are applied to the expanded old palette and compared at 8 bits, so a chunk
// is judged by its result and, where a case gives one, by its size. Further tests round single
// components, take pictures through histogram, palette and mapper in that order, and reorder a
// palette to match its predecessor. Fixed seeds give the same colours on each run.
void Random6(uint8_t* p, uint32_t seed) {
  for (int i = 0; i < 768; ++i) {
    seed = seed * 1103515245u + 12345u;
    p[i] = (seed >> 16) & 63;
  }
}

// Applies a chunk with the decoder's palette code to the 8-bit form of `previous`.
std::vector<uint8_t> Apply(const uint8_t* previous6, const std::vector<uint8_t>& chunk) {
  std::vector<uint8_t> palette(768);
  // The chunk is applied in place, so entries it keeps must already hold the expanded old colours.
  ExpandPalette(previous6, palette.data());
  EXPECT_EQ(ApplyPaletteChunk(palette.data(), chunk.data(), chunk.size()), 1);
  return palette;
}

TEST(EncodePalette, ChunksRebuildTheNewPaletteWithTheFewestBytes) {
  uint8_t base[768];
  Random6(base, 7);
  struct Case {
    const char* name;
    void (*change)(const uint8_t* base, uint8_t* next);
    size_t bytes;  // expected chunk size, 0: only checked for correctness
  };
  const Case cases[] = {
      {"unchanged", [](const uint8_t* b, uint8_t* n) { std::memcpy(n, b, 768); }, 4},  // 2 keeps
      {"one colour",
       [](const uint8_t* b, uint8_t* n) {
         std::memcpy(n, b, 768);
         n[3 * 100] ^= 1;
       },
       8},  // keep 100, new, keep 127, keep 28
      {"shifted by 16",
       [](const uint8_t* b, uint8_t* n) {
         // The last 16 entries wrap round to old entries 0 to 15, which by then have new colours,
         // so the 16-colour copy works only if it reads the palette as it was before the chunk.
         for (int i = 0; i < 256; ++i) std::memcpy(n + 3 * i, b + 3 * ((i + 16) % 256), 3);
       },
       12},  // copies of 64 colours: 4 x 2 bytes and a 16-colour copy
      {"all new", [](const uint8_t*, uint8_t* n) { Random6(n, 99); }, 772},
      {"reversed",
       [](const uint8_t* b, uint8_t* n) {
         for (int i = 0; i < 256; ++i) std::memcpy(n + 3 * i, b + 3 * (255 - i), 3);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t next[768];
    c.change(base, next);
    std::vector<uint8_t> chunk = CodePaletteChunk(base, next);
    EXPECT_EQ(chunk.size() % 4, 0u);
    // The first byte gives the length in units of four bytes: "all new" is 1 + 768 = 769 bytes,
    // padded to 772 and stored as 193.
    EXPECT_EQ(size_t(chunk[0]) * 4, chunk.size());
    if (c.bytes) {
      EXPECT_EQ(chunk.size(), c.bytes);
    }
    std::vector<uint8_t> want(768);
    ExpandPalette(next, want.data());
    EXPECT_EQ(Apply(base, chunk), want);
  }
}

TEST(EncodePalette, SixBitComponentsRoundToTheNearestExpansion) {
  for (int v = 0; v < 64; ++v) EXPECT_EQ(NearestSixBit(ExpandSixBit(v)), v);
  EXPECT_EQ(ExpandSixBit(63), 255);
  EXPECT_EQ(ExpandSixBit(16), 65);
  EXPECT_EQ(NearestSixBit(254), 63);
  // 2 lies midway between 0 and 4, the expansions of 0 and 1; the tie goes down.
  EXPECT_EQ(NearestSixBit(2), 0);
}

TEST(EncodeQuantiser, PalettesFollowThePicturesColours) {
  // A smooth two-axis gradient with far more than 256 colours.
  const int w = 128, h = 96;
  std::vector<uint8_t> rgb(3 * w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[3 * (y * w + x)];
      p[0] = uint8_t(x * 2);
      p[1] = uint8_t(y * 255 / (h - 1));
      p[2] = uint8_t((x + y) & 255);
    }
  ColourHistogram hist;
  AddToHistogram(&hist, rgb.data(), w * h);
  uint8_t palette[768];
  EXPECT_EQ(MakePalette(hist, palette), 256);
  ColourMapper mapper;
  SetMapperPalette(&mapper, palette);
  std::vector<uint8_t> indices(w * h);
  MapPicture(&mapper, rgb.data(), w, h, false, indices.data());
  double error = 0;
  for (int i = 0; i < w * h; ++i)
    for (int c = 0; c < 3; ++c) {
      double d = double(rgb[3 * i + c]) - mapper.palette8[3 * indices[i] + c];
      error += d * d;
    }
  const double rms = std::sqrt(error / (3.0 * w * h));
  EXPECT_LT(rms, 6.0);
  // Error diffusion changes the mapping.
  std::vector<uint8_t> dithered(w * h);
  MapPicture(&mapper, rgb.data(), w, h, true, dithered.data());
  EXPECT_NE(dithered, indices);

  // Few colours are kept exactly (at 6-bit precision).
  ColourHistogram few;
  // 65, 130 and 195 are the expansions of 16, 32 and 48, so a 6-bit palette holds these colours
  // without loss and the comparison below can be exact.
  const uint8_t colours[3][3] = {{0, 0, 0}, {255, 0, 0}, {65, 130, 195}};
  for (const auto& c : colours) AddToHistogram(&few, c, 1);
  uint8_t small[768];
  EXPECT_EQ(MakePalette(few, small), 3);
  SetMapperPalette(&mapper, small);
  for (const auto& c : colours) {
    uint8_t index;
    MapPicture(&mapper, c, 1, 1, false, &index);
    EXPECT_EQ(0, std::memcmp(mapper.palette8 + 3 * index, c, 3));
  }
}

TEST(EncodeQuantiser, AlignedPalettesKeepSharedColoursInPlace) {
  uint8_t previous[768], next[768];
  Random6(previous, 3);
  Random6(next, 4);
  std::memcpy(next + 3 * 10, previous + 3 * 200, 3);  // colour 200 reappears as entry 10
  std::memcpy(next + 3 * 11, previous + 3 * 5, 3);
  // Reorders `next` in place: the shared colours start in entries 10 and 11 and must end in 200
  // and 5, where a chunk can simply keep them.
  AlignPalette(previous, next);
  EXPECT_EQ(0, std::memcmp(next + 3 * 200, previous + 3 * 200, 3));
  EXPECT_EQ(0, std::memcmp(next + 3 * 5, previous + 3 * 5, 3));
}

}  // namespace
