#pragma once
// Remapping a video's colours onto a target palette through its trees.
#include <cstdint>

#include "decode/trees.h"

// Remap table T (video colour -> target index) for a target palette of count entries
// laid out as `layout` says (PaletteLayout bits); reservedIndex is never chosen.
void BuildRemapTable(uint8_t* table, const uint8_t* palette, const uint8_t* target, uint32_t count, uint32_t layout,
                     uint32_t reservedIndex);

// Marks in used (256 bytes, not cleared) the colours that trees 1, 2 and 3 can produce.
void MarkUsedColours(const TreeStorage* trees, uint8_t* used);

// Rewrites the colours the trees produce through table (from the colours the file coded).
void RewriteTreeColours(TreeStorage* trees, const uint8_t* table);
