// Waiting between frames: messages, clicks, focus changes, and sleeping on the frame credit.
#include "app/wait_loop.h"

#include "app/app_state.h"
#include "app/key_actions.h"
#include "app/message_pump.h"
#include "app/playback_state.h"
#include "app/player_controls.h"
#include "app/player_settings.h"
#include "app/player_window.h"
#include "app/site_address.h"
#include "platform/timer.h"
#include "platform/win32/win32_kernel.h"

namespace {

constexpr int32_t kMaxSleepMs = 10;
constexpr int32_t kMaxSleepDebtMs = -100;
constexpr int32_t kIdlePenaltyMs = 5;

bool PlayerActive() {
  if (playerSettings.keepPlayingUnfocused) return true;
  const DisplayBuffer* d = playerDisplay;
  if (!d) return false;
  if (d->fullScreen) return d->fullScreenActive != 0;
  return GetFocus() == d->window;
}

void FollowFocus(Vexo* vexo) {
  const bool active = PlayerActive();
  if (!active && playback.soundActive) {
    playback.soundActive = false;
    VexoSetSoundActive(vexo, 0);
  } else if (active && !playback.soundActive) {
    // While paused the sound stays stopped; the pause key restarts it.
    playback.soundActive = playback.paused || VexoSetSoundActive(vexo, 1) != 0;
  }
}

void SleepOnCredit() {
  if (playback.sleepCredit <= 0) return;
  const uint32_t start = ReadMillisecondTimer();
  if (playback.sleepCredit > kMaxSleepMs) playback.sleepCredit = kMaxSleepMs;
  Sleep(static_cast<DWORD>(playback.sleepCredit));
  playback.sleepCredit -= static_cast<int32_t>(ReadMillisecondTimer() - start);
  if (playback.sleepCredit < kMaxSleepDebtMs) playback.sleepCredit = kMaxSleepDebtMs;
}

}  // namespace

void WaitForNextFrame(Vexo* vexo) {
  for (;;) {
    if (clickCount != playback.clicksSeen) {
      playback.clicksSeen = clickCount;
      if (playback.closingMode) {
        OpenSite();
        playback.fileEnding = true;
        return;
      }
    }
    PumpMessages();
    if (keyQueueCount) {
      PumpMessages();
      ActOnKey(vexo, TakeKey());
    }
    // The window gone (destroyed from outside) or a quit, skip or fault ends the file.
    if (!playerWindow || playback.fileEnding) {
      playback.fileEnding = true;
      return;
    }
    FollowFocus(vexo);
    ExpireControlCaption(vexo);
    const int notDue = VexoPollFrame(vexo);
    if (notDue && playback.frameSleepBudget != 0) {
      playback.sleepCredit += 1;
      playback.frameSleepBudget -= 1;
    }
    if (!PlayerActive() || playback.paused) {
      playback.sleepCredit += kIdlePenaltyMs;
      playback.frameSleepBudget -= kIdlePenaltyMs;
    }
    SleepOnCredit();
    if (playback.closingMode && static_cast<int32_t>(ReadMillisecondTimer() - playback.closingDeadline) > 0) {
      playback.fileEnding = true;
      return;
    }
    if (!notDue && playback.soundActive && !(playback.paused && !playback.stepRequested)) return;
  }
}
