// Waiting between frames: messages, keys, clicks, focus changes, and sleeping on the frame credit.
#include <string>

#include "app/playback.h"
#include "app/player_controls.h"
#include "app/player_state.h"
#include "app/player_window.h"
#include "app/version.h"
#include "platform/timer.h"
#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_user.h"
#include "vexo/seek.h"

namespace {

constexpr int32_t kMaxSleepMs = 10;
constexpr int32_t kMaxSleepDebtMs = -100;
constexpr int32_t kIdlePenaltyMs = 5;
// Idle time given at a time to making pictures for seeking ahead of playing.
constexpr uint32_t kSeekScanSliceMs = 2;

constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyDot = 46;
constexpr int kKeyClose = 241;  // Alt+F4 or the close button

constexpr uint32_t kPauseDisabled = 1;
constexpr uint32_t kSkipDisabled = 2;
constexpr uint32_t kQuitDisabled = 4;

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

// The web site the closing animation opens when clicked: the profile's [Vexo] Site=, else
// the project's home page.
std::string SiteAddress() {
  char site[256];
  GetProfileStringA("Vexo", "Site", VEXO_HOME_PAGE, site, sizeof site);
  return site;
}

// Opens the site with the player's query in the user's browser.
void OpenSite() {
  const std::string address = SiteAddress() + "?from=vexoplw&ver=" + kPlayerVersion;
  ShellExecuteA(playerWindow, "open", address.c_str(), nullptr, nullptr, SW_SHOW);
}

// The keys the driver acts on between frames (codes of the player window's key queue).
void ActOnKey(Vexo* vexo, int code) {
  const uint32_t disabled = playerSettings.disabledControls;
  switch (code) {
    case kKeyEnter:
      if (playback.paused) playback.stepRequested = true;
      break;
    case kKeyEscape:
    case kKeyClose:
      if (!(disabled & kQuitDisabled)) QuitPlayback();
      break;
    case kKeySpace:
      if (!(disabled & kPauseDisabled)) {
        VexoSetSoundActive(vexo, playback.paused);
        playback.paused = static_cast<uint8_t>(~playback.paused);
      }
      break;
    case kKeyDot:
      if (!(disabled & kSkipDisabled)) playback.fileEnding = true;
      break;
    default: ActOnControlKey(vexo, code); break;
  }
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
    // After a first jump, idle time makes the pictures that spare later jumps a long
    // decode (a file that is only played pays nothing for them); it stands for the sleep.
    const bool scanned = notDue && playback.jumped && VexoPrepareSeeking(vexo, kSeekScanSliceMs);
    if (notDue && !scanned && playback.frameSleepBudget != 0) {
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

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      playerWindow = nullptr;
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void QuitPlayback() {
  playback.fileList.clear();
  playback.combinedLine.clear();
  playback.fileEnding = true;
}
