// After the list: the closing animation set up, then playback torn down (window and display
// closed, screen mode restored, the summary shown).
#include <cstring>

#include "app/playback.h"
#include "app/playback_summary.h"
#include "app/player_state.h"
#include "app/player_window.h"
#include "display/display_buffer.h"
#include "platform/timer.h"
#include "platform/win32/win32_kernel.h"

namespace {

// The WM_QUIT that WM_DESTROY posts is normally waiting at once; this only bounds a lost one.
constexpr uint32_t kQuitWaitMs = 1000;

// The bit of disabledControls that disables the quit keys.
constexpr uint32_t kQuitDisabled = 4;

void DestroyPlayerWindow() {
  if (!playerWindow) return;
  if (!DestroyWindow(playerWindow)) {
    playerWindow = nullptr;
    return;
  }
  const uint32_t start = ReadMillisecondTimer();
  while (playerWindow) {
    PumpMessages();
    if (!playerWindow) break;
    if (ReadMillisecondTimer() - start > kQuitWaitMs) {
      playerWindow = nullptr;
      break;
    }
    Sleep(1);
  }
}

}  // namespace

bool StartClosingAnimation() {
  if (playback.closingMode || !playback.anyOpened) return false;
  PlayerSettings& s = playerSettings;
  playback.closingMode = true;
  s.loopCount = 1;
  s.disabledControls &= ~kQuitDisabled;
  playback.currentName.clear();
  playback.fileList.clear();
  playback.paused = 0;
  s.stretchWidth = s.stretchHeight = 0;
  s.frameInCaption = false;
  if (DisplayBuffer* d = playerDisplay) {
    ClearDisplay(d);
    if (d->converter) {
      d->converterFormat = (d->converterFormat & ~(FORMAT_2X | FORMAT_SMOOTH | FORMAT_INTERLACE)) | FORMAT_1X;
      SetConverterFormat(d->converter, d->converterFormat);
    }
    d->outWidth = d->width;
    d->outHeight = d->rows;
  }
  s.windowFlags |= WINDOW_KEEP_PICTURE;
  s.openFlags = (s.openFlags & ~VEXO_FORCE_FRAME_RATE) | VEXO_HEIGHT_MODE_BITS;
  return true;
}

void ShutDownPlayback() {
  DestroyPlayerWindow();
  DestroyWindowIcon();
  if (DisplayBuffer* d = playerDisplay) {
    const std::string name = BlitterName(d);
    std::strncpy(blitterName, name.c_str(), sizeof blitterName - 1);
    blitterName[sizeof blitterName - 1] = '\0';
    screenColours = d->screenColours;
    CloseDisplay(d);
    playerDisplay = nullptr;
  }
  UnregisterPlayerClass();
  ReleaseDisplayLibraries();
  if (playerSettings.displayResolution != 0) SetScreenResolution(0);
  if (playerSettings.showSummary) ShowSummary();
}
