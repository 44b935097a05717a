// The controls beyond the original's keys: jumps in the current file, the previous and
// next file, the desktop full screen, mute and volume, and the caption that tells them.
#include "app/player_controls.h"

#include <cstdio>
#include <vector>

#include "app/player_state.h"
#include "app/player_window.h"
#include "platform/timer.h"
#include "platform/win32/win32_mmsystem.h"
#include "platform/win32/win32_user.h"
#include "vexo/seek.h"

namespace {

constexpr uint32_t kPauseDisabled = 1;  // also mute and volume
constexpr uint32_t kSkipDisabled = 2;   // also jumps and the previous and next file
constexpr uint32_t kMessageMs = 2000;
constexpr int kVolumeStep = 10;

struct Controls {
  std::vector<std::string> played;  // names of the files started, the current one last
  int volume = 100;                 // percent
  bool muted = false;
  bool messageShown = false;
  uint32_t messageUntil = 0;
};
Controls controls;

void ShowMessage(const std::string& text) {
  if (playerWindow) SetWindowTextA(playerWindow, ("VexoPlay - " + text).c_str());
  controls.messageShown = true;
  controls.messageUntil = ReadMillisecondTimer() + kMessageMs;
}

// Frames per second of the video, for turning seconds into frames (15 when unpaced).
double FramesPerSecond(const Vexo* v) { return v->frameTime ? 100000.0 / v->frameTime : 15.0; }

std::string Clock(double seconds) {
  const long s = long(seconds);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

// The frame on the screen: the one before the current frame, or the current one when
// the pass stopped on it (its last frame); after a loop's wrap, the last.
uint32_t ShownFrame(const Vexo* v) {
  if (playback.lastFrameReached) return v->currentFrame;
  if (v->currentFrame == 0 || v->currentFrame >= v->frameCount) return v->frameCount ? v->frameCount - 1 : 0;
  return v->currentFrame - 1;
}

void JumpTo(Vexo* v, int64_t target) {
  if (v->frameCount == 0) return;
  if (target < 0) target = 0;
  // Past the end: the last frame, after which the file ends (or loops) as it does there.
  if (target >= int64_t(v->frameCount)) target = v->frameCount - 1;
  if (playback.lastFrameReached) {
    // The pass that ended on the last frame goes on: its count is given back.
    playback.lastFrameReached = false;
    if (!playback.moreThanOneFile) ++playerSettings.loopCount;
  }
  if (!VexoSeekFrame(v, uint32_t(target))) {
    // Decoding stopped on the way: the next pass of the frame loop says so and ends the file.
    playback.stepRequested = true;
    return;
  }
  playback.jumped = true;
  // Paused, the target is shown as a step shows a frame, and the video stays paused.
  if (playback.paused) playback.stepRequested = true;
  const double fps = FramesPerSecond(v);
  ShowMessage(Clock(double(target) / fps) + " / " + Clock(double(v->frameCount) / fps));
}

void JumpBy(Vexo* v, double seconds) {
  JumpTo(v, int64_t(ShownFrame(v)) + int64_t(seconds * FramesPerSecond(v) + (seconds < 0 ? -0.5 : 0.5)));
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// The previous file of the list, or the start of the first one.
void PreviousFile(Vexo* v) {
  if (controls.played.size() < 2) return JumpTo(v, 0);
  const std::string current = controls.played.back();
  controls.played.pop_back();
  const std::string previous = controls.played.back();
  controls.played.pop_back();
  playback.fileList = Quoted(previous) + " " + Quoted(current) + " " + playback.fileList;
  playback.fileEnding = true;
}

void ApplyVolume() {
  const DWORD level = controls.muted ? 0 : DWORD(0xFFFF * controls.volume / 100);
  waveOutSetVolume(reinterpret_cast<HWAVEOUT>(uintptr_t{0}), level | level << 16);
  ShowMessage(controls.muted ? "Sound off" : "Volume: " + std::to_string(controls.volume) + "%");
}

void ChangeVolume(int step) {
  controls.volume += step;
  if (controls.volume < 0) controls.volume = 0;
  if (controls.volume > 100) controls.volume = 100;
  controls.muted = false;
  ApplyVolume();
}

// The player window over the whole desktop and back, in the windowed modes.
void ToggleFullScreen() {
  const DisplayBuffer* d = playerDisplay;
  if (!playerWindow || !d || d->fullScreen) return;
  ShowWindow(playerWindow, IsZoomed(playerWindow) ? SW_RESTORE : SW_SHOWMAXIMIZED);
}

}  // namespace

bool ActOnControlKey(Vexo* v, int code) {
  const uint32_t disabled = playerSettings.disabledControls;
  const bool jumps = !playback.closingMode && !(disabled & kSkipDisabled);
  const bool sound = !(disabled & kPauseDisabled);
  switch (code) {
    case kCodeRight: return jumps ? JumpBy(v, 5), true : true;
    case kCodeLeft: return jumps ? JumpBy(v, -5), true : true;
    case kCodeUp: return jumps ? JumpBy(v, 60), true : true;
    case kCodeDown: return jumps ? JumpBy(v, -60), true : true;
    case kCodeHome: return jumps ? JumpTo(v, 0), true : true;
    case kCodeEnd: return jumps ? JumpTo(v, int64_t(v->frameCount) - 1), true : true;
    case kCodePageDown:
      if (jumps) playback.fileEnding = true;
      return true;
    case kCodePageUp: return jumps ? PreviousFile(v), true : true;
    case 'f':
    case 'F': ToggleFullScreen(); return true;
    case 'm':
    case 'M':
      if (sound) {
        controls.muted = !controls.muted;
        ApplyVolume();
      }
      return true;
    case '9':
      if (sound) ChangeVolume(-kVolumeStep);
      return true;
    case '0':
      if (sound) ChangeVolume(kVolumeStep);
      return true;
    default: return false;
  }
}

void NoteFileStarted(const std::string& name) {
  if (!playback.closingMode) controls.played.push_back(name);
}

bool ControlCaptionShown() { return controls.messageShown; }

void ExpireControlCaption(const Vexo* v) {
  if (!controls.messageShown || int32_t(ReadMillisecondTimer() - controls.messageUntil) < 0) return;
  controls.messageShown = false;
  if (!playerWindow) return;
  if (playerSettings.frameInCaption && v)
    SetWindowTextA(playerWindow, ("VexoPlay - Frame: " + std::to_string(ShownFrame(v) + 1)).c_str());
  else
    SetWindowTextA(playerWindow, captionText.c_str());
}
