#pragma once
// Remapping a video's colours onto a target palette through its trees.
#include <cstdint>

struct Vexo;

// Makes the video's trees produce indices of the target palette (see decode/remap.h).
void VexoRemapColours(Vexo* vexo, const uint8_t* target, uint32_t count, uint32_t layout, uint32_t reservedIndex);
