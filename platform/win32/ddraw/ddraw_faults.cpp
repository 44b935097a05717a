// The DirectDraw faults tests set, and the count of surface losses.
#include "platform/win32/ddraw/ddraw_faults.h"

#include "platform/win32/ddraw/ddraw_objects.h"

namespace {

// DirectDraw belongs to the thread that runs the windows: no locking.
DirectDrawFaults faults;
uint32_t lossCount = 0;

}  // namespace

void SetDirectDrawFaults(const DirectDrawFaults& newFaults) { faults = newFaults; }

DirectDrawFaults CurrentDirectDrawFaults() { return faults; }

void LoseDirectDrawSurfaces() { ++lossCount; }

uint32_t DirectDrawLossCount() { return lossCount; }
