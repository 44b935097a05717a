#pragma once
// Where the components of a palette entry lie for a PaletteLayout word.
#include <cstdint>
#include <utility>

#include "display/pixel_converter.h"

struct PaletteEntryShape {
  uint32_t size;
  uint32_t red, green, blue;  // byte offsets inside an entry
};

inline PaletteEntryShape ShapeOfLayout(uint32_t layout) {
  PaletteEntryShape shape{3, 0, 1, 2};
  if (layout & PALETTE_FOUR_BYTE) {
    shape.size = 4;
    if (layout & PALETTE_SKIP_FIRST) shape = {4, 1, 2, 3};
  }
  if (layout & PALETTE_SWAPPED) std::swap(shape.red, shape.blue);
  if (layout & PALETTE_SPACED) shape = {2 * shape.size, 2 * shape.red, 2 * shape.green, 2 * shape.blue};
  return shape;
}
