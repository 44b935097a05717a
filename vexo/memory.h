#pragma once
// Allocations counted in a video's memory statistics (memoryUsed, memoryPeak).
#include <cstdint>

struct Vexo;

// Counts size, then allocates it with AllocAligned; a failed allocation is taken off again.
void* VexoAlloc(Vexo* vexo, uint32_t size);
// Releases a block of the given counted size (null does nothing).
void VexoFree(Vexo* vexo, void* block, uint32_t size);
// Adds or takes off a count without allocating.
void CountVexoMemory(Vexo* vexo, uint32_t size);
void UncountVexoMemory(Vexo* vexo, uint32_t size);
