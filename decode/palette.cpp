// Applying palette chunks, and palettes as 5-5-5 and 5-6-5 pixels.
#include "decode/palette.h"

#include <cstring>

// Updates an RGB palette in place from a chunk of commands, and packs palettes into 16-bit pixels
// by dropping low component bits. ApplyPaletteChunk moves a colour index and a chunk offset
// forward together, each command keeping a run of colours, copying a run or setting one colour. An
// oversized component or source range only turns the result to 0 and decoding goes on, while a
// chunk that ends early returns at once.
int ApplyPaletteChunk(uint8_t* palette, const uint8_t* chunk, size_t size) {
  if (size == 0) return 0;
  int wellFormed = 1;
  size_t length = size_t(4) * chunk[0];
  if (length > size) {
    length = size;
    wellFormed = 0;
  }
  uint8_t previous[768];
  // Copies read this snapshot, because their source may lie among colours the loop has already
  // replaced.
  std::memcpy(previous, palette, sizeof previous);
  size_t at = 1;
  uint32_t n = 0;
  while (n < 256) {
    if (at >= length) return 0;  // the chunk ends early: the rest keeps its colours
    const uint8_t command = chunk[at];
    if (command & 0x80) {
      n += (command & 0x7F) + 1u;  // kept colours are already in place
      at += 1;
    } else if (command & 0x40) {
      if (at + 1 >= length) return 0;
      uint32_t source = chunk[at + 1];
      uint32_t count = (command & 0x3F) + 1u;
      if (count > 256 - n) count = 256 - n;
      if (source + count > 256) {
        wellFormed = 0;  // past colour 255 of the previous palette: those colours are kept
        count = 256 - source;
      }
      std::memcpy(palette + 3 * n, previous + 3 * source, 3 * count);
      // Advances by the coded count even when fewer colours were copied: source 250 with count 10
      // copies 6, yet n moves by 10.
      n += (command & 0x3F) + 1u;
      at += 2;
    } else {
      if (at + 2 >= length) return 0;
      uint8_t green = chunk[at + 1], blue = chunk[at + 2];
      if (green > 63 || blue > 63) wellFormed = 0;
      palette[3 * n] = ExpandComponent(command & 63);
      palette[3 * n + 1] = ExpandComponent(green & 63);
      palette[3 * n + 2] = ExpandComponent(blue & 63);
      n += 1;
      at += 3;
    }
  }
  return wellFormed;
}

void PaletteTo555(uint16_t* destination, const uint8_t* palette) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = palette + 3 * i;
    destination[i] = uint16_t(((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3));
  }
}

void PaletteTo565(uint16_t* destination, const uint8_t* palette) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = palette + 3 * i;
    destination[i] = uint16_t(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3));
  }
}
