#pragma once
#include <cstdint>

// Bit 1: MMX present, bit 2: detection done, bit 4: disabled.
extern uint32_t CpuFeatureBits;
// 0 = not yet detected, 1 = plain kernels, 2 = vector ("MMX") kernels.
extern int MmxLevel;

int DetectMmx();
int SetMmxUse(int mode);
