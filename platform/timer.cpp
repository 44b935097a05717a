// The millisecond timer: a high-resolution counter corrected by the tick count.
#include "platform/timer.h"

#include <mutex>

#include "platform/monotonic_clock.h"
#include "platform/mul_div.h"

namespace {

// Answers milliseconds from a high-resolution counter and shifts them when they stray more than
// 200 ms from the tick count. The first read picks the path: a usable frequency sets the base and
// answers 0, otherwise reads come from the fallback until the sources are replaced. Sources and
// state share one mutex, which the public functions take before touching them, so ReadCounterPath
// relies on it being held.
int MonotonicFrequency(uint64_t* frequency) {
  *frequency = 1000000000u;
  return 1;
}

uint32_t MonotonicMilliseconds() { return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000u); }

const TimerSources kMonotonic = {
    MonotonicFrequency, MonotonicNanoseconds, MonotonicMilliseconds, MonotonicMilliseconds};

struct TimerState {
  int firstCall = 1;
  uint64_t frequency = 0;
  uint64_t baseCount = 0;
  uint32_t lastTick = 0;
  uint32_t lastMs = 0;
  int32_t correction = 0;
};

// The timer is read from the playing thread and from the sound service's timer thread.
std::mutex gLock;
TimerSources gSources = kMonotonic;
TimerState gState;

uint32_t ReadCounterPath() {
  const uint64_t counter = gSources.queryCounter();
  const uint32_t tick = gSources.tickCount();
  // No overflow however long the counter has run.
  const uint32_t ms = static_cast<uint32_t>(MulDivFloor(counter - gState.baseCount, 1000u, gState.frequency));
  uint32_t candidate = ms + static_cast<uint32_t>(gState.correction);
  // Both differences are unsigned, so a wrapped 32-bit clock still gives the right step. If the
  // tick advanced by 500 and the candidate by 100, drift is 400, and both correction and candidate
  // move up by 400.
  const int32_t drift = static_cast<int32_t>((tick - gState.lastTick) - (candidate - gState.lastMs));
  if (drift > 200 || drift < -200) {
    gState.correction = static_cast<int32_t>(static_cast<uint32_t>(gState.correction) + static_cast<uint32_t>(drift));
    candidate += static_cast<uint32_t>(drift);
  }
  // An unsigned step above 0xC0000000 is really a step back of less than 2^30 ms. The last value
  // is repeated so that time does not run backwards, and both references stay put for the next
  // comparison.
  if (candidate - gState.lastMs > 0xC0000000u) return gState.lastMs;
  gState.lastTick = tick;
  gState.lastMs = candidate;
  return candidate;
}

}  // namespace

const TimerSources& MonotonicTimerSources() { return kMonotonic; }

void SetTimerSources(const TimerSources& sources) {
  std::lock_guard<std::mutex> hold(gLock);
  gSources = sources;
  gState = TimerState{};
}

uint32_t ReadMillisecondTimer() {
  std::lock_guard<std::mutex> hold(gLock);
  if (gState.firstCall) {
    gState.firstCall = 0;
    uint64_t frequency = 0;
    if (gSources.queryFrequency(&frequency) && frequency != 0) {
      gState.frequency = frequency;
      gState.baseCount = gSources.queryCounter();
      gState.lastMs = 0;
      gState.lastTick = gSources.tickCount();
      return 0;
    }
    gState.frequency = 0;
    return gSources.fallbackMs();
  }
  if (gState.frequency == 0) return gSources.fallbackMs();
  return ReadCounterPath();
}
