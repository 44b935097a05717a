#pragma once
// The state of one DISPDIB display (a "DisplayDibWindow" window) and how it is drawn.
#include <atomic>

#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_user.h"

constexpr uint32_t kDirectBytes = 320 * 200;

struct DisplayDib {
  HWND window = nullptr;
  bool begun = false;
  int32_t lines = 0;  // 240 or 200
  int32_t width = 0;  // frame row pitch (bytes)
  int32_t rows = 0;   // frame rows
  bool bottomUp = false;
  bool haveFrame = false;      // a frame arrived since the begin
  uint8_t* frame = nullptr;    // width * rows bytes
  int32_t* columns = nullptr;  // source column of each screen column
  int32_t columnCount = 0;
  uint32_t pixelOf[256] = {};  // screen pixel of each palette index
  uint32_t black = 0;
  bool savedPalette = false;  // 8-bit screens: the system colours before the begin
  PALETTEENTRY systemColours[256] = {};
  UINT refreshTimer = 0;
  uint8_t* directShown = nullptr;  // 200-line displays: the direct-mode memory as last drawn
  std::atomic<bool> refreshPending{false};
};

// Draws the frame (or, before the first frame, the direct-mode memory) over the window's
// area of the screen, scaled to it, and marks that area changed.
void DrawDisplayDib(DisplayDib* display);
// True when the direct-mode memory differs from what was last drawn of it.
bool DisplayDibDirectChanged(const DisplayDib* display);
// Screen pixels for 256 colours (blue, green, red, 0); on 8-bit screens they become the
// whole system palette, static entries included.
void SetDisplayDibColours(DisplayDib* display, const RGBQUAD* colours);
