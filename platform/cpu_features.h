#pragma once
// Whether the vector kernels may run: detection, and a switch for tests and settings.
#include <cstdint>

// Bit 1: vector unit present, bit 2: detection done, bit 4: disabled.
extern uint32_t CpuFeatureBits;
// 0 = not yet detected, 1 = plain kernels, 2 = vector ("MMX") kernels.
extern int MmxLevel;

// Tests the processor once (the probe), then answers MmxLevel: 2 only when the vector
// unit is present and not disabled, else 1.
int DetectMmx();
// Mode 0 disables, 1 enables, anything else only asks; 1 when the vector kernels will run.
int SetMmxUse(int mode);

// Answers whether the processor has the vector unit the kernels use (SSE2 through CPUID
// on x86-64; never elsewhere). Replaceable so tests can play a processor without it.
using CpuProbeFn = bool (*)();
extern CpuProbeFn CpuFeatureProbe;
bool ProbeCpuVectorUnit();
