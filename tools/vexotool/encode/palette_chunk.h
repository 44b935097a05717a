#pragma once
// The encoder's 6-bit palettes and the palette chunks that turn one into the next.

#include <cstdint>
#include <vector>

// Palettes inside the encoder are 256 entries of red, green, blue as 6-bit components
// (0-63), the precision of palette chunks.
constexpr int kPaletteBytes = 768;

// The 8-bit value that a 6-bit component stands for: v shifted left by 2 with its top
// two bits copied into the low two.
inline uint8_t ExpandSixBit(uint8_t v) { return static_cast<uint8_t>(v * 4 + v / 16); }
// The 6-bit component whose expansion is nearest to an 8-bit value.
uint8_t NearestSixBit(uint8_t value);
void ExpandPalette(const uint8_t* palette6, uint8_t* palette8);

// The shortest palette chunk (length byte, keep/copy/new-colour commands, padding to a
// multiple of 4) that turns `previous` into `next`.
std::vector<uint8_t> CodePaletteChunk(const uint8_t* previous, const uint8_t* next);
