#pragma once
// The DirectDraw object and its primary surface (the desktop's screen memory). A surface
// is lost when the screen mode changes or when tests say so (LoseDirectDrawSurfaces).
#include "platform/win32/com/com_object.h"
#include "platform/win32/win32_ddraw.h"

class DirectDrawObject;

class PrimarySurface final : public ComObject<IDirectDrawSurface> {
 public:
  explicit PrimarySurface(DirectDrawObject* owner);

  HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT format) override;
  HRESULT STDMETHODCALLTYPE IsLost() override;
  HRESULT STDMETHODCALLTYPE Lock(RECT* rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override;
  HRESULT STDMETHODCALLTYPE Unlock(LPVOID data) override;
  HRESULT STDMETHODCALLTYPE Restore() override;

 private:
  ~PrimarySurface() override;
  void TakeScreen();  // records the screen mode and the loss count it belongs to

  DirectDrawObject* owner_;  // referenced
  uint32_t lossCount_ = 0;
  int32_t width_ = 0, height_ = 0, depth_ = 0;
  uint8_t* pixels_ = nullptr;
  bool locked_ = false;
  RECT lockedRect_ = {};
};

class DirectDrawObject final : public ComObject<IDirectDraw> {
 public:
  DirectDrawObject() = default;

  HRESULT STDMETHODCALLTYPE CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer) override;
  HRESULT STDMETHODCALLTYPE GetCaps(LPDDCAPS driver, LPDDCAPS emulation) override;
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override;

  void ForgetPrimary() { primary_ = nullptr; }

 private:
  ~DirectDrawObject() override = default;

  DWORD level_ = 0;
  PrimarySurface* primary_ = nullptr;  // not referenced: forgotten when it ends
};

// True for the sizes a surface description may carry.
inline bool ValidSurfaceDescSize(DWORD size) { return size == DDSURFACEDESC_SIZE_32 || size == sizeof(DDSURFACEDESC); }
