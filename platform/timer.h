#pragma once
#include <cstdint>

// Process-wide millisecond clock: 0 at the first call, counter corrected by the tick count.
uint32_t ReadMillisecondTimer();
