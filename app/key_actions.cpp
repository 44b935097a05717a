// What the driver does for each key between frames: step, quit, pause, skip.
#include "app/key_actions.h"

#include "app/playback_state.h"
#include "app/player_controls.h"
#include "app/player_settings.h"

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyDot = 46;
constexpr int kKeyClose = 241;  // Alt+F4 or the close button

constexpr uint32_t kPauseDisabled = 1;
constexpr uint32_t kSkipDisabled = 2;
constexpr uint32_t kQuitDisabled = 4;

}  // namespace

// Closes nothing itself: it only sets state, and EndFile resets fileEnding once the video and its
// source are closed.
void QuitPlayback() {
  playback.fileList.clear();
  playback.combinedLine.clear();
  playback.fileEnding = true;
}

void ActOnKey(Vexo* vexo, int code) {
  const uint32_t disabled = playerSettings.disabledControls;
  switch (code) {
    case kKeyEnter:
      // PlayFrame clears the request after a frame, so one press while paused shows one frame.
      if (playback.paused) playback.stepRequested = true;
      break;
    case kKeyEscape:
    case kKeyClose:
      if (!(disabled & kQuitDisabled)) QuitPlayback();
      break;
    case kKeySpace:
      if (!(disabled & kPauseDisabled)) {
        // Runs before the flip because it needs the old value: 0 when pausing turns the sound off,
        // 255 when resuming turns it on.
        VexoSetSoundActive(vexo, playback.paused);
        // The complement switches between 0 and 255; a pause stored as 1 would become 254 and
        // still count as paused.
        playback.paused = static_cast<uint8_t>(~playback.paused);
      }
      break;
    case kKeyDot:
      if (!(disabled & kSkipDisabled)) playback.fileEnding = true;
      break;
    default: ActOnControlKey(vexo, code); break;
  }
}
