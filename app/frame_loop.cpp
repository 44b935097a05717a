// One frame of playback: a new palette applied, the frame decoded and drawn, the pass ended.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/playback.h"
#include "app/player_state.h"
#include "app/player_window.h"
#include "decode/palette.h"
#include "platform/aligned_alloc.h"
#include "vexo/rects.h"
#include "vexo/remap_colours.h"

namespace {

// No index of the display's palette is kept back from remapping.
constexpr uint32_t kNoReservedIndex = 1000;
// The progress strip of /O: played frames in this colour index.
constexpr uint8_t kStripColour = 9;

void ApplyNewPalette(Vexo* vexo, DisplayBuffer* display) {
  if (playerSettings.remapMode == 1) {
    PALETTEENTRY entries[256] = {};
    HDC screen = GetDC(nullptr);
    GetSystemPaletteEntries(screen, 0, 256, entries);
    ReleaseDC(nullptr, screen);
    uint8_t rgb[768];
    for (int i = 0; i < 256; ++i) {
      rgb[3 * i] = entries[i].peRed;
      rgb[3 * i + 1] = entries[i].peGreen;
      rgb[3 * i + 2] = entries[i].peBlue;
    }
    SetDisplayPalette(display, rgb, 0);
  } else {
    SetDisplayPalette(display, vexo->palette, 0);
  }
  if (display->usableCount < 256 && playerSettings.remapMode != 2)
    VexoRemapColours(vexo,
                     reinterpret_cast<const uint8_t*>(display->colourTable),
                     display->paletteSize,
                     display->tableLayout,
                     kNoReservedIndex);
}

void DrawProgressStrip(const Vexo* vexo, DisplayBuffer* display) {
  const uint32_t width = display->width;
  uint32_t n = static_cast<uint32_t>(uint64_t(vexo->currentFrame) * width / (vexo->frameCount ? vexo->frameCount : 1));
  n = (n + 1) & 0xFF;
  if (n > width) n = width;
  std::memset(display->pixels, kStripColour, n);
  std::memset(display->pixels + n, 0, width - n);
  BlitDisplay(display, nullptr, 0, 0, 0, 0, static_cast<int32_t>(width), static_cast<int32_t>(display->rows));
}

void DrawChangedRects(Vexo* vexo, DisplayBuffer* display) {
  HDC dc = GetDC(playerWindow);
  if (!display->queue && display->queueLimit)
    display->queue = static_cast<QueuedRect*>(AllocAligned(display->queueLimit * sizeof(QueuedRect)));
  if (display->queue) {
    display->queueState = QUEUE_RECORD;
    display->queueCursor = display->queue;
    display->queueCount = 0;
  }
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

// Brings the decoded frame to the window: the changed rectangles through the display's
// queue, or, with /O, the progress strip.
void DrawFrame(Vexo* vexo, DisplayBuffer* display) {
  if (playerSettings.soundOnly)
    DrawProgressStrip(vexo, display);
  else if (playerWindow)
    DrawChangedRects(vexo, display);
}

// One stderr line naming the file, the frame and why decoding stopped.
void ReportDecodeStop(const std::string& name, const Vexo* vexo) {
  const char* what = vexo->readFailed == VEXO_SHORT_READ ? "truncated at frame" : "malformed frame";
  const char* why = vexo->frameError ? vexo->frameError : "unreadable";
  std::fprintf(stderr,
               "vexoplay: %s: %s %u (%s)\n",
               name.empty() ? "closing animation" : ShownName(name).c_str(),
               what,
               vexo->currentFrame,
               why);
}

// True, after one line on stderr, when the library stopped decoding (a malformed or
// missing frame).
bool DecodingStopped(const Vexo* vexo) {
  if (!vexo->readFailed) return false;
  ReportDecodeStop(playback.currentName, vexo);
  return true;
}

void EndPass(Vexo* vexo) {
  // The ring frame after it (frameCount) is not the last frame: playing goes on with frame 1.
  const bool last = vexo->currentFrame + 1 == vexo->frameCount;
  if (last && playback.moreThanOneFile) {
    playback.lastFrameReached = true;
  } else if (last && --playerSettings.loopCount == 0) {
    playback.lastFrameReached = true;
  } else {
    VexoAdvanceFrame(vexo);
    // The frame shown stays the last one: the wait loop still presents it.
    if (DecodingStopped(vexo)) playback.lastFrameReached = true;
  }
}

}  // namespace

void PlayFrame(Vexo* vexo) {
  DisplayBuffer* display = playerDisplay;
  if (vexo->paletteChanged && !playerSettings.soundOnly) ApplyNewPalette(vexo, display);
  if (playerSettings.differencesOnly) ClearDisplay(display);
  VexoDecodeFrame(vexo);
  playback.frameSleepBudget = playback.frameMs;
  if (DecodingStopped(vexo)) {
    playback.fileEnding = true;
    return;
  }
  DrawFrame(vexo, display);
  if (playerSettings.frameInCaption) {
    const std::string caption = "VexoPlay - Frame: " + std::to_string(vexo->currentFrame + 1);
    SetWindowTextA(playerWindow, caption.c_str());
  }
  EndPass(vexo);
  playback.stepRequested = false;
}
