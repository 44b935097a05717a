#pragma once
#include <cstdint>

// Nanoseconds of the monotonic clock (the source of every clock of the layer).
uint64_t MonotonicNanoseconds();
