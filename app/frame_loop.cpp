// One frame of playback: a new palette applied, the frame decoded and drawn, the pass ended.
#include "app/frame_loop.h"

#include <string>

#include "app/app_state.h"
#include "app/frame_drawing.h"
#include "app/playback_errors.h"
#include "app/playback_state.h"
#include "app/player_settings.h"
#include "app/player_window.h"
#include "decode/palette.h"
#include "vexo/remap_colours.h"

namespace {

// No index of the display's palette is kept back from remapping.
constexpr uint32_t kNoReservedIndex = 1000;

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
