// BlitDisplay: the rectangle queue, the full-screen modes, standard DIBs (mode 4) and the
// finish of a call; mode 5 draws in blit_bitmap.cpp.
#include <cstring>

#include "display/blit_call.h"
#include "display/display_state.h"
#include "display/fullscreen_procs.h"

namespace {

// Values from -32768 to 32767 pass unchanged; 40000 would wrap to -25536.
int16_t Short(int64_t v) { return static_cast<int16_t>(v); }

// Mode 4: the frame buffer as a DIB of palette-relative colours, scaled to the output.
void DrawStandardDib(BlitCall* call) {
  DisplayBuffer* d = call->display;
  const QueuedRect& r = call->rect;
  if (call->first) {
    // The DIB's width is the pitch, so its rows match the buffer's rows in memory. A negative
    // height marks a top-down DIB.
    SetSharedHeader(static_cast<LONG>(d->pitch),
                    d->bottomUp ? static_cast<LONG>(d->rows) : -static_cast<LONG>(d->rows));
    // Surplus rows and columns are dropped when shrinking, not combined.
    SetStretchBltMode(call->dc, COLORONCOLOR);
  }
  // Scaling multiplies before dividing and truncates: srcX 5 with width 320 and outWidth 480 gives
  // 2400 / 320 = 7.
  const uint32_t destX = static_cast<uint32_t>(r.srcX) * d->outWidth / d->width;
  const uint32_t destY = static_cast<uint32_t>(r.srcY) * d->outHeight / d->rows;
  const uint32_t destW = static_cast<uint32_t>(r.w) * d->outWidth / d->width;
  const uint32_t destH = static_cast<uint32_t>(r.h) * d->outHeight / d->rows;
  // The source row is counted from the bottom: 200 rows, srcY 10 and h 20 give 170. DIB_PAL_COLORS
  // takes colours from the palette selected into the context, so BlitDisplay must have selected
  // gdiPalette first.
  StretchDIBits(call->dc,
                Short(r.x + static_cast<int64_t>(destX)),
                Short(r.y + static_cast<int64_t>(destY)),
                Short(destW),
                Short(destH),
                Short(r.srcX),
                Short(static_cast<int64_t>(d->rows) - r.srcY - r.h),
                Short(r.w),
                Short(r.h),
                d->pixels,
                SharedInfo(),
                DIB_PAL_COLORS,
                SRCCOPY);
}

// Undoes what the call acquired. The surface is unlocked before the cursor returns, ShowCursor is
// balanced call for call, and the old palette goes back before the context is released.
void Finish(BlitCall* call) {
  DisplayBuffer* d = call->display;
  if (call->locked) d->primarySurface->Unlock(call->surface.lpSurface);
  for (; call->hiddenCount > 0; --call->hiddenCount) ShowCursor(TRUE);
  if (call->oldPalette) SelectPalette(call->dc, call->oldPalette, FALSE);
  if (call->ownDc) ReleaseDC(d->window, call->dc);
}

}  // namespace

void TakeOwnDc(BlitCall* call) {
  if (call->ownDc) return;
  DisplayBuffer* d = call->display;
  // The caller's context gets its palette back here, since Finish will only see the new one.
  if (call->oldPalette) SelectPalette(call->dc, call->oldPalette, FALSE);
  call->dc = GetDC(d->window);
  call->ownDc = true;
  call->oldPalette = SelectPalette(call->dc, d->gdiPalette, FALSE);
  RealizePalette(call->dc);
}

void DrawWholeFrame(BlitCall* call) {
  DisplayBuffer* d = call->display;
  call->result = BLIT_WHOLE_FRAME;
  call->rect.srcX = call->rect.srcY = 0;
  call->rect.w = static_cast<int32_t>(d->width);
  call->rect.h = static_cast<int32_t>(d->rows);
  // Leaving QUEUE_REPLAY ends the loop in BlitDisplay after this rectangle, so the remaining queue
  // is not drawn over the full frame. The rectangle's x and y are kept.
  d->queueState = QUEUE_DRAW;
}

int32_t BlitDisplay(DisplayBuffer* d, HDC dc, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w, int32_t h) {
  if (!d) return 0;
  // While recording, the rectangle is only stored. Once the queue is full, further ones fall
  // through and are drawn at once.
  if (d->queueState == QUEUE_RECORD && d->queue && d->queueCount < d->queueLimit) {
    *d->queueCursor++ = QueuedRect{x, y, srcX, srcY, w, h};
    ++d->queueCount;
    d->queueDc = dc;
    return 0;
  }
  d->shown = 1;
  if (d->mode == 3) return 0;
  if (d->fullScreen) {
    SendFullScreenFrame(d);
    return BLIT_WHOLE_FRAME;
  }

  BlitCall call{};
  call.display = d;
  call.dc = dc;
  call.first = true;
  call.rect = QueuedRect{x, y, srcX, srcY, w, h};
  if (!call.dc) {
    call.dc = GetDC(d->window);
    call.ownDc = true;
  }
  if (!d->gdiPalette) BuildDisplayPalette(d);
  call.oldPalette = SelectPalette(call.dc, d->gdiPalette, FALSE);
  RealizePalette(call.dc);
  // Must come before the replay test, because DrawWholeFrame changes queueState and so bypasses
  // the queue.
  if (d->repaintAll) {
    TakeOwnDc(&call);
    DrawWholeFrame(&call);
    d->repaintAll = 0;
  }
  if (d->queueState == QUEUE_REPLAY) {
    if (!d->queue || d->queueCount == 0) {
      Finish(&call);
      return call.result;
    }
    // In a replay the queued rectangles replace the one passed in; queueCursor must stand at the
    // first of them.
    call.rect = *d->queueCursor++;
  }
  for (;;) {
    if (call.rect.w > 0 && call.rect.h > 0) {
      if (d->mode == 4)
        DrawStandardDib(&call);
      else
        DrawBitmapRect(&call);
      // Cleared only after a non-empty rectangle, so empty ones at the front do not use up the
      // setup done for the first one drawn.
      call.first = false;
      if (call.stop) break;
    }
    // queueCount includes the current rectangle: with 3 queued it falls to 2, 1 and 0, and the
    // loop ends after the third.
    if (d->queueState != QUEUE_REPLAY || --d->queueCount == 0) break;
    call.rect = *d->queueCursor++;
  }
  Finish(&call);
  return call.result;
}
