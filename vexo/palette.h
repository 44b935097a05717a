#pragma once
#include <cstddef>
#include <cstdint>

#include "vexo/trees.h"

struct Vexo;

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

// Remap table T (video colour -> target index) for a target palette of count entries
// laid out as `layout` says (PaletteLayout bits); reservedIndex is never chosen.
void BuildRemapTable(uint8_t* table, const uint8_t* palette, const uint8_t* target,
                     uint32_t count, uint32_t layout, uint32_t reservedIndex);

// Marks in used (256 bytes, not cleared) the colours that trees 1, 2 and 3 can produce.
void MarkUsedColours(const TreeStorage* trees, uint8_t* used);

// Rewrites the colours the trees produce through table (from the colours the file coded).
void RewriteTreeColours(TreeStorage* trees, const uint8_t* table);

// Makes the video's trees produce indices of the target palette (see above).
void VexoRemapColours(Vexo* vexo, const uint8_t* target, uint32_t count, uint32_t layout,
                      uint32_t reservedIndex);
