// The sound faults tests set.
#include "platform/win32/sound/sound_faults.h"

#include <mutex>

namespace {

// One mutex covers both copying in and copying out, so a reader gets a whole set of faults.
std::mutex faultsMutex;
SoundFaults faults;

}  // namespace

void SetSoundFaults(const SoundFaults& newFaults) {
  std::lock_guard<std::mutex> lock(faultsMutex);
  faults = newFaults;
}

SoundFaults CurrentSoundFaults() {
  std::lock_guard<std::mutex> lock(faultsMutex);
  return faults;
}
