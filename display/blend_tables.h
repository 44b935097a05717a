#pragma once
// 256 x 256 tables of colour averages of a 768-byte (r, g, b) palette, entry (a, b) at a * 256 + b.
#include <cstdint>

// blend_table_8bit.cpp: palette index nearest to each average (8-bit output).
void BuildBlendTable8(uint8_t* table, const uint8_t* palette);

// blend_16bit.cpp: finished 16-bit pixel of each average, packed for FORMAT_555 or FORMAT_565.
void BuildBlendTable16(uint16_t* table, const uint8_t* palette, uint32_t format);
