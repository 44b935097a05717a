#pragma once
// The busy counter that keeps the sound service and the playing thread apart.
#include <atomic>
#include <cstdint>

// The process-wide busy counter shared by the playing thread and the sound service thread.
// A service pass works only when its own increment made the counter 1; the playing thread
// holds the counter around its own sound calls and waits for a running pass to finish.
extern std::atomic<int32_t> SoundBusyCounter;

class SoundBusyHold {
 public:
  SoundBusyHold();
  ~SoundBusyHold();
  SoundBusyHold(const SoundBusyHold&) = delete;
  SoundBusyHold& operator=(const SoundBusyHold&) = delete;
};
