// DirectDrawCreate and the DirectDraw object: capabilities, cooperative level, the primary surface.
#include <cstring>

#include "platform/win32/ddraw/ddraw_faults.h"
#include "platform/win32/ddraw/ddraw_objects.h"
#include "platform/win32/desktop/desktop.h"

// Creates the DirectDraw object and lets it hand out one primary surface at a time.
// SetCooperativeLevel must have succeeded before CreateSurface works. The surface references its
// owner, while the owner keeps only a plain pointer that blocks a second surface until the first
// one ends and clears it. Output pointers are nulled before the later checks, so a refusal after
// that point leaves null behind. Test faults can make creation fail or the capabilities report
// bank switching.
HRESULT DirectDrawObject::CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer) {
  if (!desc || !surface) return DDERR_INVALIDPARAMS;
  *surface = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!ValidSurfaceDescSize(desc->dwSize)) return DDERR_INVALIDPARAMS;
  if (!level_) return DDERR_NOCOOPERATIVELEVELSET;
  if (!(desc->dwFlags & DDSD_CAPS) || !(desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE)) {
    return DDERR_UNSUPPORTED;  // only the primary surface is offered
  }
  if (primary_) return DDERR_PRIMARYSURFACEALREADYEXISTS;
  primary_ = new PrimarySurface(this);
  *surface = primary_;
  return DD_OK;
}

HRESULT DirectDrawObject::GetCaps(LPDDCAPS driver, LPDDCAPS emulation) {
  if ((!driver && !emulation) || (driver && driver->dwSize != sizeof(DDCAPS)) ||
      (emulation && emulation->dwSize != sizeof(DDCAPS))) {
    return DDERR_INVALIDPARAMS;
  }
  for (LPDDCAPS caps : {driver, emulation}) {
    if (!caps) continue;
    std::memset(caps, 0, sizeof *caps);
    caps->dwSize = sizeof *caps;
  }
  // Only the driver's structure can report bank switching; the emulation structure stays zero
  // apart from its size.
  if (driver && CurrentDirectDrawFaults().bankSwitched) driver->dwCaps = DDCAPS_BANKSWITCHED;
  return DD_OK;
}

HRESULT DirectDrawObject::SetCooperativeLevel(HWND window, DWORD flags) {
  bool normal = (flags & DDSCL_NORMAL) && !(flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
  // DDSCL_EXCLUSIVE without DDSCL_FULLSCREEN, or without a window, meets neither test and is
  // refused, leaving the earlier level in force.
  bool exclusive = (flags & DDSCL_EXCLUSIVE) && (flags & DDSCL_FULLSCREEN) && window;
  if (!normal && !exclusive) return DDERR_INVALIDPARAMS;
  level_ = flags;
  return DD_OK;
}

HRESULT WINAPI DirectDrawCreate(GUID* lpGUID, LPDIRECTDRAW* lplpDD, IUnknown* pUnkOuter) {
  if (!lplpDD) return DDERR_INVALIDPARAMS;
  *lplpDD = nullptr;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  if (lpGUID) return DDERR_INVALIDPARAMS;
  if (HRESULT fault = CurrentDirectDrawFaults().createError) return fault;
  *lplpDD = new DirectDrawObject;
  return DD_OK;
}
