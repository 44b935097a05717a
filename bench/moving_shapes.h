/*
 * Computes a picture from its frame number alone, so frames can be made in any order; the palette
 * is the same for every frame.
 */
#pragma once
// The benchmarks' animation: six shapes moving over bands, an 8-bit picture per frame.
#include "tools/vexotool/encode/encoder.h"

inline InputImage MovingShapesPicture(int k, int width, int height) {
  InputImage f;
  f.width = width;
  f.height = height;
  f.indexed = true;
  f.pixels.resize(size_t(width) * height);
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) f.palette[3 * i + c] = uint8_t(((i * (c + 1) * 37) & 63) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t v = uint8_t(8 + y / 16);
      for (int s = 0; s < 6; ++s) {
        int cx = (40 + s * 50 + k * (s + 1)) % width, cy = (30 + s * 35 + k * (3 - s % 3)) % height;
        int dx = x - cx, dy = y - cy;
        // Odd shapes are discs of radius 20, even ones rectangles of 29 x 19; where they overlap,
        // the later shape wins.
        if (s % 2 ? (dx * dx + dy * dy < 400) : (dx > -15 && dx < 15 && dy > -10 && dy < 10))
          v = uint8_t(60 + s * 20 + ((x + y) & 3));
      }
      f.pixels[size_t(y) * width + x] = v;
    }
  return f;
}
