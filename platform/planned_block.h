#pragma once
#include <cstdint>

// Grouped allocation: register sub-blocks, then place them all in one AllocAligned block.
uint32_t PlanSubBlock(void** slot, uint32_t size);
void* AllocPlannedBlock(uint32_t leadSize);
