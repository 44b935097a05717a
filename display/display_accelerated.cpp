// Setting up mode 5's accelerated path: DirectDraw, the primary surface's format, a converter for it.
#include "display/display_accelerated.h"

#include "display/cursor_test.h"
#include "display/display_state.h"

namespace {

// Works from any stage of the setup, since pointers not yet filled are skipped. The surface is
// released before the DirectDraw object that created it. With no converter set, DrawBitmapRect
// draws through the window system.
void GiveUp(DisplayBuffer* d) {
  if (d->primarySurface) d->primarySurface->Release();
  if (d->directDraw) d->directDraw->Release();
  d->primarySurface = nullptr;
  d->directDraw = nullptr;
  d->converterFormat = 0;
  d->softwareCursor = 0;
}

// The converter's depth bits for the surface's format; false for a format it cannot write.
bool DepthBits(IDirectDrawSurface* surface, uint32_t* bits) {
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  format.dwFlags = DDPF_RGB;
  if (surface->GetPixelFormat(&format) != DD_OK) return false;
  if (format.dwRGBBitCount == 8) {
    *bits = 0;
    return true;
  }
  // 16-bit surfaces are recognised by their exact channel masks, because the bit count alone
  // cannot tell 5-6-5 from 5-5-5. Other layouts, such as 32-bit ones, end in false and so in plain
  // mode 5.
  if (format.dwRBitMask == 0xF800 && format.dwGBitMask == 0x7E0 && format.dwBBitMask == 0x1F) {
    *bits = FORMAT_565;
    return true;
  }
  if (format.dwRBitMask == 0x7C00 && format.dwGBitMask == 0x3E0 && format.dwBBitMask == 0x1F) {
    *bits = FORMAT_555;
    return true;
  }
  return false;
}

}  // namespace

// directDraw and primarySurface must be null on entry, as GiveUp releases whatever non-null
// pointer it finds.
void SetUpAcceleration(DisplayBuffer* d, decltype(&DirectDrawCreate) create, bool smoothing, bool interlaced) {
  if (create(nullptr, &d->directDraw, nullptr) != DD_OK || !d->directDraw) return GiveUp(d);
  if (d->directDraw->SetCooperativeLevel(d->window, DDSCL_NORMAL) != DD_OK) return GiveUp(d);
  DDCAPS driver{}, emulation{};
  driver.dwSize = emulation.dwSize = sizeof(DDCAPS);
  if (d->directDraw->GetCaps(&driver, &emulation) != DD_OK || (driver.dwCaps & DDCAPS_BANKSWITCHED)) return GiveUp(d);
  DDSURFACEDESC desc{};
  desc.dwSize = kSurfaceDescSize;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (d->directDraw->CreateSurface(&desc, &d->primarySurface, nullptr) != DD_OK || !d->primarySurface) return GiveUp(d);
  // An unstretched display ignores both options; otherwise smoothing wins over interlacing, the
  // same precedence as in ConverterKind.
  uint32_t format = !d->stretched ? FORMAT_1X : smoothing ? FORMAT_SMOOTH : interlaced ? FORMAT_INTERLACE : FORMAT_2X;
  uint32_t depthBits = 0;
  if (!DepthBits(d->primarySurface, &depthBits)) return GiveUp(d);
  d->converterFormat = format | depthBits;
  DDSURFACEDESC probe{};
  probe.dwSize = kSurfaceDescSize;
  const HRESULT locked = d->primarySurface->Lock(nullptr, &probe, DDLOCK_WAIT, nullptr);
  // Only a surface that can never be locked ends the setup here. Other failures, such as a lost
  // surface, may pass: LockWholeSurface restores the surface later, and DrawDirect falls back to
  // the window system when a lock fails.
  if (locked == DDERR_CANTLOCKSURFACE) return GiveUp(d);
  // Must be unlocked before CursorTest, which locks the surface itself.
  if (locked == DD_OK) d->primarySurface->Unlock(probe.lpSurface);
  HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongA(d->window, GCL_HCURSOR));
  // A window class without a cursor is tested with the standard arrow.
  if (!cursor) cursor = LoadCursorA(nullptr, IDC_ARROW);
  // An answer of 1 makes StartDirectCall hide the cursor while it overlaps a rectangle being
  // drawn.
  d->softwareCursor = CursorTest(d->primarySurface, cursor);
  d->converter = CreateConverter(d->converterFormat);
  if (!d->converter) GiveUp(d);
}
