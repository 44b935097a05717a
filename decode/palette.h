#pragma once
// The video's palette: chunks applied, components expanded, 16-bit lookups.
#include <cstddef>
#include <cstdint>

// 6-bit palette component to 8 bits: top two bits copied into the low two.
inline uint8_t ExpandComponent(uint32_t v) { return uint8_t((v << 2) | (v >> 4)); }

// Applies a palette chunk (its first byte is the length / 4; size bytes are readable at
// chunk) to palette (256 x RGB). Runs stop at colour 255, copies never read past colour
// 255 of the previous palette, components are taken as 6 bits, colours that the chunk
// does not reach keep their previous value. Returns 1 for a well-formed chunk, 0 when
// something had to be clipped (the palette is still updated as described).
int ApplyPaletteChunk(uint8_t* palette, const uint8_t* chunk, size_t size);

void PaletteTo555(uint16_t* destination, const uint8_t* palette);
void PaletteTo565(uint16_t* destination, const uint8_t* palette);
