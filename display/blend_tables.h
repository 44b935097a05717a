#pragma once
#include <cstdint>

// 256 x 256 tables of colour averages of a 768-byte (r, g, b) palette, entry (a, b) at a * 256 + b.

// Palette index nearest to each average (8-bit output).
void BuildBlendTable8(uint8_t* table, const uint8_t* palette);
// Finished 16-bit pixel of each average, packed for FORMAT_555 or FORMAT_565.
void BuildBlendTable16(uint16_t* table, const uint8_t* palette, uint32_t format);
