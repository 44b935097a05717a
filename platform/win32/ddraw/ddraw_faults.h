#pragma once
// What tests can make DirectDraw do, so that the callers' fallbacks are reached.
#include "platform/win32/win32_types.h"

struct DirectDrawFaults {
  HRESULT createError = 0;    // DirectDrawCreate answers this
  bool bankSwitched = false;  // GetCaps reports bank-switched display memory
  bool cannotLock = false;    // Lock answers DDERR_CANTLOCKSURFACE
};

void SetDirectDrawFaults(const DirectDrawFaults& faults);
DirectDrawFaults CurrentDirectDrawFaults();
// Every primary surface in existence is lost (as when another program takes the screen):
// Lock answers DDERR_SURFACELOST until Restore.
void LoseDirectDrawSurfaces();
// Count of LoseDirectDrawSurfaces calls.
uint32_t DirectDrawLossCount();
