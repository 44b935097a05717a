// The playback driver: each source of the list played, then the closing animation.
#include "app/run_playback.h"

#include "app/closing_animation.h"
#include "app/end_file.h"
#include "app/frame_loop.h"
#include "app/key_actions.h"
#include "app/list_pass.h"
#include "app/open_source.h"
#include "app/playback_errors.h"
#include "app/playback_shutdown.h"
#include "app/playback_start.h"
#include "app/playback_state.h"
#include "app/player_controls.h"
#include "app/player_settings.h"
#include "vexo/seek.h"
#include "app/prepare_display.h"
#include "app/wait_loop.h"

namespace {

// Opens the current name and plays it to its end; a failure ends the list.
void PlayCurrentSource() {
  Vexo* vexo = OpenSource();
  if (!vexo) {
    ReportOpenError(playback.currentName);
    QuitPlayback();
    playback.fileEnding = false;
    return;
  }
  playback.currentVexo = vexo;
  NoteFileStarted(playback.currentName);
  // Only the differences are shown: the pictures in the buffer are not the decoder's alone.
  if (playerSettings.differencesOnly) VexoKeepSeekPictures(vexo, 0);
  if (!PrepareDisplay(vexo)) {
    ReportGraphicsError();
    QuitPlayback();
  }
  while (!playback.fileEnding) {
    PlayFrame(vexo);
    if (playback.fileEnding) break;
    WaitForNextFrame(vexo);
    if (playback.lastFrameReached) break;
  }
  EndFile();
}

}  // namespace

void RunPlayback(const char* line) {
  if (!StartPlayback(line)) return;
  do {
    do {
      PlayCurrentSource();
      TakeNextName();
    } while (!playback.currentName.empty());
  } while (StartClosingAnimation());
  ShutDownPlayback();
}
