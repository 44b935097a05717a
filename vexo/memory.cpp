// Allocations counted in a video's memory statistics.
#include "vexo/memory.h"

#include "platform/aligned_alloc.h"
#include "vexo/vexo.h"

// Keeps a video's running total and its high-water mark around aligned allocations; VexoFree must
// be given the same size that was counted.
void CountVexoMemory(Vexo* vexo, uint32_t size) {
  vexo->memoryUsed += size;
  if (vexo->memoryUsed > vexo->memoryPeak) vexo->memoryPeak = vexo->memoryUsed;
}

void UncountVexoMemory(Vexo* vexo, uint32_t size) { vexo->memoryUsed -= size; }

void* VexoAlloc(Vexo* vexo, uint32_t size) {
  // Counting comes first, so even a failed request can raise memoryPeak.
  CountVexoMemory(vexo, size);
  void* block = AllocAligned(size);
  if (!block) UncountVexoMemory(vexo, size);
  return block;
}

void VexoFree(Vexo* vexo, void* block, uint32_t size) {
  if (!block) return;
  FreeAligned(block);
  UncountVexoMemory(vexo, size);
}
