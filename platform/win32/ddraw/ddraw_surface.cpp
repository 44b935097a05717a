// The primary surface: the screen's pixel format, locking, loss and restoring.
#include <cstring>

#include "platform/win32/ddraw/ddraw_faults.h"
#include "platform/win32/ddraw/ddraw_objects.h"
#include "platform/win32/desktop/desktop.h"

// Presents the desktop's screen memory as a surface that callers lock, write and unlock. Lock
// gives out a pointer into the live pixels and remembers the rectangle, which Unlock reports to
// the desktop as changed. TakeScreen records the mode, the pixel address and the global loss
// count; IsLost compares that record with the current values. Restore renews the record, but only
// while size and depth still match. The owner stays referenced from construction to destruction.
PrimarySurface::PrimarySurface(DirectDrawObject* owner) : owner_(owner) {
  owner_->AddRef();
  TakeScreen();
}

PrimarySurface::~PrimarySurface() {
  // The owner must forget the surface before Release, which may drop the last reference and delete
  // the owner.
  owner_->ForgetPrimary();
  owner_->Release();
}

void PrimarySurface::TakeScreen() {
  const VirtualScreen* screen = DesktopScreen();
  lossCount_ = DirectDrawLossCount();
  width_ = screen->width;
  height_ = screen->height;
  depth_ = screen->depth;
  pixels_ = screen->pixels;
}

HRESULT PrimarySurface::GetPixelFormat(LPDDPIXELFORMAT format) {
  if (!format || format->dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
  const VirtualScreen* screen = DesktopScreen();
  std::memset(format, 0, sizeof *format);
  format->dwSize = sizeof *format;
  format->dwFlags = DDPF_RGB | (screen->depth == 8 ? DDPF_PALETTEINDEXED8 : 0);
  format->dwRGBBitCount = static_cast<DWORD>(screen->bytesPerPixel * 8);
  format->dwRBitMask = screen->redMask;
  format->dwGBitMask = screen->greenMask;
  format->dwBBitMask = screen->blueMask;
  return DD_OK;
}

HRESULT PrimarySurface::IsLost() {
  const VirtualScreen* screen = DesktopScreen();
  // The pixel address reveals a mode set again with the same size and depth, because
  // DesktopSetMode then allocates a new block before freeing the old one. Restore can cure that
  // loss, but a changed size or depth answers DDERR_WRONGMODE there.
  bool lost = lossCount_ != DirectDrawLossCount() || width_ != screen->width || height_ != screen->height ||
              depth_ != screen->depth || pixels_ != screen->pixels;
  return lost ? DDERR_SURFACELOST : DD_OK;
}

HRESULT PrimarySurface::Lock(RECT* rect, LPDDSURFACEDESC desc, DWORD, HANDLE) {
  if (!desc || !ValidSurfaceDescSize(desc->dwSize)) return DDERR_INVALIDPARAMS;
  if (CurrentDirectDrawFaults().cannotLock) return DDERR_CANTLOCKSURFACE;
  if (HRESULT lost = IsLost()) return lost;
  if (locked_) return DDERR_SURFACEBUSY;
  const VirtualScreen* screen = DesktopScreen();
  RECT area = {0, 0, screen->width, screen->height};
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->right > screen->width || rect->bottom > screen->height ||
        rect->left >= rect->right || rect->top >= rect->bottom) {
      return DDERR_INVALIDPARAMS;
    }
    area = *rect;
  }
  DWORD size = desc->dwSize;
  std::memset(desc, 0, sizeof *desc);
  desc->dwSize = size;
  desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<DWORD>(screen->width);
  desc->dwHeight = static_cast<DWORD>(screen->height);
  desc->lPitch = screen->pitch;
  // The pointer addresses the rectangle's top left pixel, although width and height describe the
  // whole screen. With pitch 4096 and 4 bytes per pixel, top 2 and left 10 give an offset of 8192
  // + 40 = 8232 bytes.
  desc->lpSurface = screen->pixels + area.top * screen->pitch + area.left * screen->bytesPerPixel;
  desc->ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  GetPixelFormat(&desc->ddpfPixelFormat);
  desc->ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  locked_ = true;
  lockedRect_ = area;
  return DD_OK;
}

HRESULT PrimarySurface::Unlock(LPVOID) {
  if (!locked_) return DDERR_NOTLOCKED;
  locked_ = false;
  // The mode may have changed since Lock; DesktopMarkChanged clips the remembered rectangle to the
  // current screen.
  DesktopMarkChanged(&lockedRect_);
  return DD_OK;
}

HRESULT PrimarySurface::Restore() {
  const VirtualScreen* screen = DesktopScreen();
  if (width_ != screen->width || height_ != screen->height || depth_ != screen->depth) {
    return DDERR_WRONGMODE;
  }
  TakeScreen();
  return DD_OK;
}
