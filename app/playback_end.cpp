// Tearing down playback: window and display closed, screen mode restored, the summary shown.
#include "app/playback_shutdown.h"

#include <cstring>

#include "app/app_state.h"
#include "app/blitter_name.h"
#include "app/message_pump.h"
#include "app/playback_summary.h"
#include "app/player_settings.h"
#include "app/player_window.h"
#include "platform/timer.h"
#include "platform/win32/win32_kernel.h"

namespace {

// The WM_QUIT that WM_DESTROY posts is normally waiting at once; this only bounds a lost one.
constexpr uint32_t kQuitWaitMs = 1000;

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
