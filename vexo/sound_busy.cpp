// The sound busy counter and the hold the playing thread takes around its sound calls.
#include "vexo/sound_busy.h"

#include <thread>

std::atomic<int32_t> SoundBusyCounter{0};

namespace {
thread_local int holdDepth;
}

SoundBusyHold::SoundBusyHold() {
  if (holdDepth++ > 0) return;
  // A pass of the service thread may be running; wait until only this hold remains.
  if (SoundBusyCounter.fetch_add(1) + 1 != 1)
    while (SoundBusyCounter.load() > 1) std::this_thread::yield();
}

SoundBusyHold::~SoundBusyHold() {
  if (--holdDepth > 0) return;
  SoundBusyCounter.fetch_sub(1);
}
