#pragma once
// One video played in the page: the player's frame cycle (decode, draw, step, wait for the
// sound clock or the millisecond clock) run a step at a time from the page's timer.
#include <cstdint>
#include <string>

#include "tools/vexotool/video/picture_buffer.h"
#include "tools/vexotool/video/video_source.h"

struct WebPlayer {
  VideoSource source;
  PictureBuffer picture;
  uint32_t* rgba = nullptr;        // the picture through its palette, for the canvas
  uint32_t shownFrame = 0;         // the frame whose picture rgba holds
  uint8_t shownPalette[768] = {};  // the palette rgba was converted through
  bool wholePicture = true;        // convert the next picture whole (the first one)
  VexoRun changed{};               // the part of rgba the last picture changed
  uint8_t paused = 0;              // 0 or 0xFF, as the player keeps it
  bool stepRequested = false;      // Enter while paused: play one frame
  bool framePending = true;        // the current frame is due and not yet played
  bool atLastFrame = false;        // the last frame was played while paused: it ends on going on
  bool ended = false;
  bool jumped = false;  // a jump was made: idle time makes pictures for the next ones
  std::string error;    // the one-line reason decoding stopped, or empty
};

// What a step did (bits of PlayerStep's answer).
constexpr int kStepDrew = 1;     // a new picture is in rgba
constexpr int kStepEnded = 2;    // the last frame was played
constexpr int kStepStopped = 4;  // decoding stopped; error says why
constexpr int kStepDue = 8;      // the next frame is due: step again at once

// Opens the in-memory file called name; with sound, its lowest usable track is the clock.
// Null on failure: vexotool's checks refuse it with their line on stderr ("vexotool info:
// NAME: reason"), anything else with the reason in *problem.
WebPlayer* OpenPlayer(const std::string& name, bool withSound, std::string* problem);
void ClosePlayer(WebPlayer* p);

// Plays the current frame when it is due, then polls the next one once.
int PlayerStep(WebPlayer* p);
// Milliseconds until the current frame is due by the clock that paces it; 0 when it is due
// (or nothing tells); while paused, how long to wait before looking again.
uint32_t PlayerWaitMs(WebPlayer* p);
// Space (pause and go on) and Enter (one frame while paused), by their key codes.
void PlayerKey(WebPlayer* p, int code);
// Jumps to frame k (clamped to the last frame): the next step plays it at once, paused or
// not, and the sound goes on from its time. After the end the target shows paused, as a
// <video> stays paused at its end. False when decoding stopped on the way (error says why).
bool PlayerSeek(WebPlayer* p, uint32_t k);
