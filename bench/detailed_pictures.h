#pragma once
// The benchmarks' detailed 640 x 480 pictures: 4 x 4 tiles of fill, two-colour and
// detailed blocks (16 distinct colours per block), still or scrolling.
#include <algorithm>
#include <random>
#include <vector>

#include "tools/vexotool/encode/encoder.h"

namespace detailed {

constexpr int kWidth = 640, kHeight = 480, kColours = 245;

// 16 distinct colours for the pixels of one block.
inline void DetailedBlock(std::mt19937& rng, uint8_t* out) {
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

}  // namespace detailed

// "scroll": a still top third over a scrolling texture of fill, two-colour and detailed
// tiles; frame k scrolls it by 3k tile columns.
inline InputImage DetailedScrollPicture(int k) {
  using namespace detailed;
  static const Texture still(kWidth / 4, kHeight / 12, true, 5);
  static const Texture scrolling(3 * kWidth / 4, kHeight / 6, false, 6);
  InputImage f;
  f.width = kWidth;
  f.height = kHeight;
  f.indexed = true;
  f.pixels.resize(size_t(kWidth) * kHeight);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) f.palette[3 * i + c] = uint8_t((i * (c + 3) * 29) & 255);
  still.Draw(f.pixels, 0, 0);
  scrolling.Draw(f.pixels, kHeight / 3, 3 * k);
  return f;
}

// "noise": every block detailed, new in every frame.
inline InputImage DetailedNoisePicture(int k) {
  using namespace detailed;
  InputImage f = DetailedScrollPicture(0);
  Texture(kWidth / 4, kHeight / 4, true, 100 + k).Draw(f.pixels, 0, 0);
  return f;
}
