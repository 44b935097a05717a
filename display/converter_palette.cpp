// Taking a new palette: read it in its layout, compare, and rebuild the tables when it changed.
#include <cstring>

#include "display/palette_layout.h"
#include "display/pixel_converter.h"

void SetConverterPalette(PixelConverter* converter, const void* palette, uint32_t layout) {
  if (!converter->palette) return;
  const PaletteEntryShape shape = ShapeOfLayout(layout);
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
