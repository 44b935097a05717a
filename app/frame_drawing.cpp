// Drawing a decoded frame: changed rectangles, the progress strip, or the whole frame.
#include "app/frame_drawing.h"

#include <cstring>

#include "app/app_state.h"
#include "app/player_settings.h"
#include "platform/aligned_alloc.h"
#include "vexo/rects.h"

namespace {

constexpr uint8_t kStripColour = 9;

void DrawProgressStrip(const Vexo* vexo, DisplayBuffer* display) {
  const uint32_t width = display->width;
  // The product is formed in 64 bits so that it cannot overflow, and a frame count of zero divides
  // by 1.
  uint32_t n = static_cast<uint32_t>(uint64_t(vexo->currentFrame) * width / (vexo->frameCount ? vexo->frameCount : 1));
  n = (n + 1) & 0xFF;
  // Keeps the unsigned width - n below from wrapping round to a huge length.
  if (n > width) n = width;
  std::memset(display->pixels, kStripColour, n);
  std::memset(display->pixels + n, 0, width - n);
  BlitDisplay(display, nullptr, 0, 0, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(display->rows));
}

void DrawChangedRects(Vexo* vexo, DisplayBuffer* display) {
  HDC dc = GetDC(playerWindow);
  // Allocated on first use and kept in the display for later frames; with a queueLimit of 0 there
  // is no queue and the recording and replay steps are left out.
  if (!display->queue && display->queueLimit)
    display->queue = static_cast<QueuedRect*>(AllocAligned(display->queueLimit * sizeof(QueuedRect)));
  if (display->queue) {
    display->queueState = QUEUE_RECORD;
    display->queueCursor = display->queue;
    display->queueCount = 0;
  }
  // A nonzero answer from BlitDisplay ends the loop before the remaining rectangles are fetched.
  while (VexoNextRect(vexo, static_cast<int>(display->rectPolicy)))
    if (BlitDisplay(display, dc, 0, 0, vexo->rectX, vexo->rectY, vexo->rectWidth, vexo->rectHeight)) break;
  if (display->queue) {
    display->queueState = QUEUE_REPLAY;
    display->queueCursor = display->queue;
    BlitDisplay(display, display->queueDc, display->queue[0].x, display->queue[0].y, 0, 0, 0, 0);
    display->queueState = QUEUE_DRAW;
  }
  ReleaseDC(playerWindow, dc);
}

}  // namespace

// The window check matters because GetDC with a null window would answer the whole screen's DC.
void DrawFrame(Vexo* vexo, DisplayBuffer* display) {
  if (playerSettings.soundOnly)
    DrawProgressStrip(vexo, display);
  else if (playerWindow)
    DrawChangedRects(vexo, display);
}
