#pragma once
// The display: the 8-bit frame buffer behind the player window, its video mode, palettes and
// the platform objects that bring it to the screen.
#include <cstdint>

#include "display/pixel_converter.h"
#include "platform/win32/win32_ddraw.h"
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_types.h"
#include "platform/win32/win32_user.h"

// Mode request word of OpenDisplay: the mode number 0-5 in the low bits, plus these.
constexpr uint32_t DISPLAY_NO_DIRECTDRAW = 128;
constexpr uint32_t DISPLAY_SMOOTHING = 256;
constexpr uint32_t DISPLAY_INTERLACED = 512;

// queueState values.
constexpr int32_t QUEUE_DRAW = 0;
constexpr int32_t QUEUE_REPLAY = 1;
constexpr int32_t QUEUE_RECORD = 2;

// BlitDisplay's answer when the whole frame was drawn.
constexpr int32_t BLIT_WHOLE_FRAME = 256;

// One queued rectangle: where the frame's top-left lies in the client area, and the
// rectangle in frame pixels.
struct QueuedRect {
  int32_t x, y, srcX, srcY, w, h;
};
static_assert(sizeof(QueuedRect) == 24);

struct DisplayBuffer {
  uint32_t bottomUp;
  uint32_t rectPolicy;
  uint32_t mode;
  uint32_t fullScreen;
  uint32_t width;
  uint32_t rows;
  uint32_t pitch;
  uint32_t stretched;
  uint32_t outWidth;
  uint32_t outHeight;
  uint32_t screenColours;
  uint32_t paletteSize;
  uint32_t usableCount;
  uint32_t firstUsable;
  uint32_t usableEnd;
  RGBQUAD colourTable[256];
  uint32_t tableLayout;
  uint32_t repaintAll;
  uint32_t shown;
  uint8_t* pixels;
  uint8_t* savedScreen;
  HBITMAP bitmap;
  HGDIOBJ oldBitmap;
  HPALETTE gdiPalette;
  HDC memoryDc;
  uint32_t fullScreenActive;
  HWND window;
  WNDPROC windowOldProc;
  WNDPROC fullScreenOldProc;
  HWND fullScreenWindow;
  IDirectDraw* directDraw;
  IDirectDrawSurface* primarySurface;
  uint32_t converterFormat;
  PixelConverter* converter;
  uint32_t softwareCursor;
  uint32_t acceleratedUsed;
  uint32_t lastWasAccelerated;
  RECT workArea;
  int32_t queueState;
  QueuedRect* queue;
  QueuedRect* queueCursor;
  uint32_t queueLimit;
  uint32_t queueCount;
  HDC queueDc;
};

// A display for a frame of width x height shown at outWidth x outHeight (0: the frame size)
// in window, in the mode the request word asks for; null when that mode cannot be had.
DisplayBuffer* OpenDisplay(HWND window, uint32_t request, uint32_t width, uint32_t height, uint32_t outWidth,
                           uint32_t outHeight);
// Installs a video palette (layout: PaletteLayout bits) keeping the screen's reserved colours.
void SetDisplayPalette(DisplayBuffer* display, const void* palette, uint32_t layout);
// Creates gdiPalette from colourTable when a palette must be realised before any SetDisplayPalette.
void BuildDisplayPalette(DisplayBuffer* display);
void CloseDisplay(DisplayBuffer* display);
// 0 restores the stored screen mode; 1-4 choose 640x400, 640x480, 800x600, 1024x768.
// 1 on success, else 0.
int SetScreenResolution(uint32_t choice);
// Brings the rectangle (srcX, srcY, w, h) of the frame, whose top-left lies at (x, y) of the
// client area, to the screen; dc may be null. 0, or BLIT_WHOLE_FRAME.
int32_t BlitDisplay(DisplayBuffer* display, HDC dc, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                    int32_t h);

// Zeroes every row of the frame buffer over its width and draws it whole.
void ClearDisplay(DisplayBuffer* display);

// Run-wide display state the player reads at shutdown.
// True when the GDI probe found DIB sections (mode 5 uses them rather than WinG).
bool DisplayHasDibSections();
// Frees the WinG and DirectDraw libraries the display loaded and marks them not tried.
void ReleaseDisplayLibraries();
