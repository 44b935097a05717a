#pragma once
// The state of one BlitDisplay call, shared by its drawing stages.
#include "display/display_buffer.h"

struct BlitCall {
  DisplayBuffer* display;
  HDC dc;
  HPALETTE oldPalette;
  bool ownDc;
  bool first;   // the current rectangle is the first one drawn in this call
  bool useGdi;  // this call fell back from direct drawing
  bool locked;  // the primary surface is locked
  bool stop;    // nothing more is drawn in this call (invisible window)
  int32_t hiddenCount;
  int32_t result;
  POINT origin;  // the client area's top-left on the screen
  DDSURFACEDESC surface;
  QueuedRect rect;  // the current rectangle
};

// display_blit.cpp
// Replaces the caller's context by the window's own one, palette selected and realised.
void TakeOwnDc(BlitCall* call);
// The current rectangle becomes the whole frame, drawn once instead of the queue.
void DrawWholeFrame(BlitCall* call);

// blit_bitmap.cpp: mode 5, the current rectangle through the bitmap, directly or by the
// window system.
void DrawBitmapRect(BlitCall* call);
