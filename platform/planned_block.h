#pragma once
// Grouped allocation of sub-blocks in one aligned block.
#include <cstdint>

// Grouped allocation: register sub-blocks, then place them all in one AllocAligned block.
// PlanSubBlock answers the registration's index, or -1 when the list cannot grow or the
// sizes overflow; the next AllocPlannedBlock then fails.
int32_t PlanSubBlock(void** slot, uint32_t size);
// The lead area (leadSize rounded up to 32) comes first, then every sub-block in order,
// each at a multiple of 32. Null on failure, with no slot written; the plan is emptied
// either way.
void* AllocPlannedBlock(uint32_t leadSize);
// Current capacity of the registration list (32 at start, doubling as it grows).
uint32_t PlannedBlockCapacity();
