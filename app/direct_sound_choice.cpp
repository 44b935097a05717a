/*
 * Tests for DirectSound by loading its DLL and looking up one entry, then gives the module
 * reference back.
 */
#include "app/direct_sound_choice.h"

#include "platform/win32/win32_kernel.h"

bool ChooseDirectSound() {
  // The error mode is process-wide, so the previous one is restored straight after the load.
  const UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA("DSOUND.DLL");
  SetErrorMode(previous);
  if (!module) return false;
  const bool found = GetProcAddress(module, "DirectSoundCreate") != nullptr;
  FreeLibrary(module);
  return found;
}
