#pragma once
// The process-wide millisecond timer and the clock sources behind it.
#include <cstdint>

// Process-wide millisecond clock: 0 at the first call, counter corrected by the tick count.
uint32_t ReadMillisecondTimer();

// The clock sources the timer reads. queryFrequency answers 0 when there is no
// high-resolution counter (the timer then returns fallbackMs for the rest of the run).
struct TimerSources {
  int (*queryFrequency)(uint64_t* frequency);
  uint64_t (*queryCounter)();
  uint32_t (*tickCount)();
  uint32_t (*fallbackMs)();
};

// The default sources, all from the monotonic clock.
const TimerSources& MonotonicTimerSources();

// Replaces the sources and restarts the timer as before its first call (tests script readings).
void SetTimerSources(const TimerSources& sources);
