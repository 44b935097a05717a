// CloseDisplay: the full-screen window ended, the bitmap, the accelerated path and the
// buffers released.
#include "display/display_buffer.h"
#include "display/fullscreen_procs.h"
#include "platform/aligned_alloc.h"
#include "platform/win32/win32_dispdib.h"

void CloseDisplay(DisplayBuffer* d) {
  if (!d) return;
  if (d->fullScreen) {
    if (d->mode == 3)
      FreeAligned(d->savedScreen);
    else
      FreeAligned(d->pixels);
    ForgetFullScreenDisplay(d);
    if (d->fullScreenWindow) {
      ShowWindow(d->fullScreenWindow, SW_HIDE);
      SendMessageA(d->fullScreenWindow, DISPDIB_END, 0, 0);
      // The window goes with the display, so that reopening never piles windows up.
      SetWindowLongA(d->fullScreenWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(d->fullScreenOldProc));
      DestroyWindow(d->fullScreenWindow);
    }
  } else if (d->mode == 4) {
    FreeAligned(d->pixels);
  } else if (d->bitmap) {
    SelectObject(d->memoryDc, d->oldBitmap);
    DeleteObject(d->bitmap);
    DeleteDC(d->memoryDc);
    if (d->primarySurface) d->primarySurface->Release();
    if (d->directDraw) d->directDraw->Release();
    FreeConverter(d->converter);
  }
  FreeAligned(d->queue);
  if (d->gdiPalette) DeleteObject(d->gdiPalette);
  FreeAligned(d);
}
