#pragma once
// Nanoseconds of the monotonic clock.
#include <cstdint>

// Nanoseconds of the monotonic clock: the source of the millisecond timer and of every
// clock of the services layer.
uint64_t MonotonicNanoseconds();
