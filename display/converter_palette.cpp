// Taking a new palette: read it in its layout, compare, and rebuild the tables when it changed.
#include <cstring>
#include <utility>

#include "display/pixel_converter.h"

namespace {

struct EntryShape {
  uint32_t size;
  uint32_t red, green, blue;  // byte offsets inside an entry
};

EntryShape ShapeOf(uint32_t layout) {
  EntryShape shape{3, 0, 1, 2};
  if (layout & PALETTE_FOUR_BYTE) {
    shape.size = 4;
    if (layout & PALETTE_SKIP_FIRST) shape = {4, 1, 2, 3};
  }
  if (layout & PALETTE_SWAPPED) std::swap(shape.red, shape.blue);
  if (layout & PALETTE_SPACED) shape = {2 * shape.size, 2 * shape.red, 2 * shape.green, 2 * shape.blue};
  return shape;
}

}  // namespace

void SetConverterPalette(PixelConverter* converter, const void* palette, uint32_t layout) {
  if (!converter->palette) return;
  const EntryShape shape = ShapeOf(layout);
  const uint8_t* entry = static_cast<const uint8_t*>(palette);
  uint8_t triples[768];
  for (int i = 0; i < 256; ++i, entry += shape.size) {
    triples[3 * i] = entry[shape.red];
    triples[3 * i + 1] = entry[shape.green];
    triples[3 * i + 2] = entry[shape.blue];
  }
  if (!converter->forceNextPalette && std::memcmp(triples, converter->palette, 768) == 0) return;
  ++converter->paletteVersion;
  std::memcpy(converter->palette, triples, 768);
  RebuildConverterTables(converter);
  converter->forceNextPalette = 0;
}
