// Ending a file: statistics kept for the summary, video and source closed.
#include "app/end_file.h"

#include "app/app_state.h"
#include "app/playback_state.h"
#include "app/playback_summary.h"
#include "app/player_window.h"
#include "platform/win32/win32_kernel.h"

void EndFile() {
  Vexo* vexo = playback.currentVexo;
  if (vexo) {
    if (!playback.closingMode) {
      VexoGetPlaybackStats(vexo, &summary);
      peakDataRate = vexo->peakSecondBytes;
      peakDataRateFrame = vexo->peakSecondFrame;
    }
    VexoClose(vexo);
    playback.currentVexo = nullptr;
  }
  if (playback.sourceHandle != INVALID_HANDLE_VALUE) {
    CloseHandle(playback.sourceHandle);
    playback.sourceHandle = INVALID_HANDLE_VALUE;
  }
  // A window destroyed from outside takes its display with it; the next file opens both anew.
  if (!playerWindow && playerDisplay) {
    CloseDisplay(playerDisplay);
    playerDisplay = nullptr;
  }
  playback.fileEnding = false;
}
