// Mode 5 drawing: window-system blits from the bitmap, or the accelerated path straight
// into the primary surface (foreground test, work area, clipping, cursor check, lock).
#include "display/blit_call.h"
#include "display/cursor_test.h"
#include "display/display_state.h"

namespace {

// Output pixels per frame pixel of direct drawing: 2 while the converter doubles (it stops
// doubling for the closing animation, which the stretched flag does not follow).
LONG OutputScale(const DisplayBuffer* d) {
  const uint32_t format = d->converter ? d->converter->format : d->converterFormat;
  return (format & (FORMAT_2X | FORMAT_SMOOTH | FORMAT_INTERLACE)) ? 2 : 1;
}

void DrawByWindowSystem(BlitCall* call) {
  const DisplayBuffer* d = call->display;
  const QueuedRect& r = call->rect;
  const WinGFunctions& wing = TheDisplayState().wingFunctions;
  const bool dib = HaveDibSections();
  if (!d->stretched) {
    if (dib)
      BitBlt(call->dc, r.x + r.srcX, r.y + r.srcY, r.w, r.h, d->memoryDc, r.srcX, r.srcY, SRCCOPY);
    else
      wing.bitBlt(call->dc, r.x + r.srcX, r.y + r.srcY, r.w, r.h, d->memoryDc, r.srcX, r.srcY);
    return;
  }
  const int destX = static_cast<int>(static_cast<uint32_t>(r.srcX) * d->outWidth / d->width);
  const int destY = static_cast<int>(static_cast<uint32_t>(r.srcY) * d->outHeight / d->rows);
  const int destW = static_cast<int>(static_cast<uint32_t>(r.w) * d->outWidth / d->width);
  const int destH = static_cast<int>(static_cast<uint32_t>(r.h) * d->outHeight / d->rows);
  if (dib)
    StretchBlt(call->dc, r.x + destX, r.y + destY, destW, destH, d->memoryDc, r.srcX, r.srcY, r.w, r.h, SRCCOPY);
  else
    wing.stretchBlt(call->dc, r.x + destX, r.y + destY, destW, destH, d->memoryDc, r.srcX, r.srcY, r.w, r.h);
}

// The desktop's work area, or the whole screen when the window or one of its parents
// covers the screen.
void FindWorkArea(DisplayBuffer* d) {
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &d->workArea, 0);
  const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  for (HWND w = d->window; w; w = GetParent(w)) {
    RECT r;
    if (GetWindowRect(w, &r) && r.right - r.left >= width && r.bottom - r.top >= height) {
      d->workArea = RECT{0, 0, width, height};
      return;
    }
  }
}

// The screen rectangle a frame rectangle covers.
RECT ScreenRect(const DisplayBuffer* d, POINT origin, const QueuedRect& r) {
  const LONG scale = OutputScale(d);
  const LONG left = origin.x + r.x + scale * r.srcX, top = origin.y + r.y + scale * r.srcY;
  return RECT{left, top, left + scale * r.w, top + scale * r.h};
}

bool Overlaps(const RECT& r, POINT cursor, int32_t width, int32_t height) {
  return cursor.x + width > r.left && cursor.x < r.right && cursor.y + height > r.top && cursor.y < r.bottom;
}

// A software cursor over any rectangle of this call is hidden until the finish.
void CheckCursor(BlitCall* call) {
  DisplayState& s = TheDisplayState();
  if (!s.cursorWidth) {
    s.cursorWidth = GetSystemMetrics(SM_CXCURSOR);
    s.cursorHeight = GetSystemMetrics(SM_CYCURSOR);
  }
  const DisplayBuffer* d = call->display;
  POINT cursor{};
  GetCursorPos(&cursor);
  bool over = Overlaps(ScreenRect(d, call->origin, call->rect), cursor, s.cursorWidth, s.cursorHeight);
  if (d->queueState == QUEUE_REPLAY)
    for (uint32_t i = 1; i < d->queueCount && !over; ++i)
      over = Overlaps(ScreenRect(d, call->origin, d->queueCursor[i - 1]), cursor, s.cursorWidth, s.cursorHeight);
  if (!over) return;
  do ++call->hiddenCount;
  while (ShowCursor(FALSE) >= 0);
}

// First rectangle of a call with a converter: visibility, foreground, whole-frame redraws.
void StartDirectCall(BlitCall* call) {
  DisplayBuffer* d = call->display;
  call->origin = POINT{0, 0};
  ClientToScreen(d->window, &call->origin);
  if (!IsWindowVisible(d->window)) {
    call->stop = true;
    return;
  }
  const HWND foreground = GetForegroundWindow();
  if (foreground != d->window && !IsChild(foreground, d->window)) {
    if (d->lastWasAccelerated) {
      d->lastWasAccelerated = 0;
      TakeOwnDc(call);
      DrawWholeFrame(call);
    }
    call->useGdi = true;
    return;
  }
  if (!d->acceleratedUsed) FindWorkArea(d);
  d->acceleratedUsed = 1;
  if (!d->lastWasAccelerated) {
    d->lastWasAccelerated = 1;
    DrawWholeFrame(call);
    if (d->converterFormat & FORMAT_INTERLACE) {
      TakeOwnDc(call);
      PatBlt(call->dc, 0, 0, static_cast<int>(d->outWidth), static_cast<int>(d->outHeight), BLACKNESS);
    }
  }
  if (d->softwareCursor) CheckCursor(call);
}

// Locks the primary surface for the rest of the call; false sends the call to the window system.
bool Lock(BlitCall* call) {
  if (call->locked) return true;
  call->surface = DDSURFACEDESC{};
  call->surface.dwSize = kSurfaceDescSize;
  call->surface.dwFlags = DDSD_CAPS;
  call->surface.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  if (LockWholeSurface(call->display->primarySurface, &call->surface) != DD_OK) return false;
  call->locked = true;
  return true;
}

// Clips the rectangle to the work area; false when nothing of it is left.
bool ClipToWorkArea(const DisplayBuffer* d, POINT screen, QueuedRect* r) {
  const RECT& area = d->workArea;
  const LONG scale = OutputScale(d);
  const LONG left = screen.x + scale * r->srcX, top = screen.y + scale * r->srcY;
  const LONG right = left + scale * r->w, bottom = top + scale * r->h;
  if (left >= area.right || right <= area.left || bottom <= area.top || top >= area.bottom) return false;
  if (left < area.left) {
    const LONG cut = (area.left - left) / scale;
    r->srcX += cut;
    r->w -= cut;
  }
  if (top < area.top) {
    const LONG cut = (area.top - top) / scale;
    r->srcY += cut;
    r->h -= cut;
  }
  if (right > area.right) r->w -= (right - area.right) / scale;
  if (bottom > area.bottom) r->h -= (bottom - area.bottom) / scale;
  return r->w > 0 && r->h > 0;
}

// An odd overhang leaves one output column or row outside the work area; where that
// would lie outside the surface, the rectangle loses that source pixel as well.
bool ClipToSurface(const DisplayBuffer* d, const DDSURFACEDESC& surface, POINT screen, QueuedRect* r) {
  const LONG scale = OutputScale(d);
  const LONG width = static_cast<LONG>(surface.dwWidth), height = static_cast<LONG>(surface.dwHeight);
  const LONG left = screen.x + scale * r->srcX, top = screen.y + scale * r->srcY;
  if (left < 0) {
    const LONG cut = (-left + scale - 1) / scale;
    r->srcX += cut;
    r->w -= cut;
  }
  if (top < 0) {
    const LONG cut = (-top + scale - 1) / scale;
    r->srcY += cut;
    r->h -= cut;
  }
  const LONG right = screen.x + scale * (r->srcX + r->w), bottom = screen.y + scale * (r->srcY + r->h);
  if (right > width) r->w -= (right - width + scale - 1) / scale;
  if (bottom > height) r->h -= (bottom - height + scale - 1) / scale;
  return r->w > 0 && r->h > 0;
}

void DrawDirect(BlitCall* call, POINT screen) {
  DisplayBuffer* d = call->display;
  QueuedRect r = call->rect;
  if (!ClipToWorkArea(d, screen, &r)) return;
  if (!Lock(call)) {
    call->useGdi = true;
    DrawByWindowSystem(call);
    return;
  }
  if (!ClipToSurface(d, call->surface, screen, &r)) return;
  const LONG bytesX = (d->converterFormat & FORMAT_DEPTH_BITS) ? 2 * screen.x : screen.x;
  uint8_t* corner =
      static_cast<uint8_t*>(call->surface.lpSurface) + static_cast<ptrdiff_t>(screen.y) * call->surface.lPitch + bytesX;
  ConvertRect(d->converter,
              corner,
              call->surface.lPitch,
              r.srcX,
              r.srcY,
              d->pixels,
              static_cast<int32_t>(d->pitch),
              r.srcX,
              r.srcY,
              r.w,
              r.h);
}

}  // namespace

void DrawBitmapRect(BlitCall* call) {
  DisplayBuffer* d = call->display;
  if (!d->converter) return DrawByWindowSystem(call);
  if (call->first) {
    StartDirectCall(call);
    if (call->stop) return;
  }
  if (call->useGdi) return DrawByWindowSystem(call);
  DrawDirect(call, POINT{call->origin.x + call->rect.x, call->origin.y + call->rect.y});
}
