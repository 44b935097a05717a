#pragma once
// Faults the sound devices can be told to show, so that tests reach the callers' failure
// paths. All clear by default; each applies from the next call that checks it.
#include <cstdint>

#include "platform/win32/win32_types.h"

struct SoundFaults {
  UINT waveOutOpenError = 0;    // waveOutOpen answers this (an MMRESULT)
  uint32_t waveOutStallMs = 0;  // a device opened now plays nothing this long (~0u: never)
  HRESULT directSoundCreateError = 0;
  HRESULT cooperativeLevelError = 0;
  HRESULT createBufferError = 0;   // every secondary buffer creation answers this
  bool refuseGlobalFocus = false;  // creations asking for DSBCAPS_GLOBALFOCUS fail
  HRESULT lockError = 0;           // buffer Lock answers this
};

void SetSoundFaults(const SoundFaults& faults);
SoundFaults CurrentSoundFaults();
