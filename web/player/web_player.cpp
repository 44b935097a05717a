// The page's frame cycle over the library: the player's decode, step and wait, a step a call.
#include "web/player/web_player.h"

#include <algorithm>
#include <cstring>

#include "platform/aligned_alloc.h"
#include "platform/timer.h"
#include "platform/win32/win32_kernel.h"
#include "vexo/header.h"
#include "vexo/rects.h"
#include "vexo/seek.h"
#include "vexo/sound_driver.h"
#include "vexo/sound_track.h"
#include "vexo/vexo.h"

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeySpace = 32;
// While paused nothing comes due until a key: the page looks again this much later.
constexpr uint32_t kPausedWaitMs = 50;
// Of a wait, the part given at most to making pictures for seeking, and what it leaves.
constexpr uint32_t kSeekScanSliceMs = 6;
constexpr uint32_t kSeekScanMarginMs = 2;

// The flag of the lowest track the file describes as usable, or 0.
uint32_t ClockTrackFlag(const std::string& name) {
  HANDLE f = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  VexoHeader header{};
  DWORD got = 0;
  const bool read = ReadFile(f, &header, sizeof header, &got, nullptr) && got == sizeof header;
  CloseHandle(f);
  if (!read) return 0;
  for (int t = 0; t < 7; ++t)
    if (TrackUsable(header.trackInfo[t])) return VEXO_TRACK_0 << t;
  return 0;
}

// The part of the picture the frame changed, from its changed rectangles (whole after a
// palette change).
VexoRun ChangedPart(WebPlayer* p) {
  Vexo* v = p->source.vexo;
  const int32_t width = int32_t(p->picture.width), height = int32_t(p->picture.height);
  if (p->wholePicture || std::memcmp(p->shownPalette, v->palette, sizeof p->shownPalette) != 0) {
    while (VexoNextRect(v, RECT_MERGED)) {
    }
    return VexoRun{0, 0, width, height};
  }
  int32_t left = width, top = height, right = 0, bottom = 0;
  while (VexoNextRect(v, RECT_MERGED)) {
    left = std::min(left, std::max(v->rectX, 0));
    top = std::min(top, std::max(v->rectY, 0));
    right = std::max(right, std::min(v->rectX + v->rectWidth, width));
    bottom = std::max(bottom, std::min(v->rectY + v->rectHeight, height));
  }
  return right > left && bottom > top ? VexoRun{left, top, right - left, bottom - top} : VexoRun{0, 0, 0, 0};
}

void ConvertPicture(WebPlayer* p) {
  const Vexo* v = p->source.vexo;
  p->changed = ChangedPart(p);
  std::memcpy(p->shownPalette, v->palette, sizeof p->shownPalette);
  p->wholePicture = false;
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = v->palette + 3 * i;
    colours[i] = 0xFF000000u | uint32_t{c[2]} << 16 | uint32_t{c[1]} << 8 | c[0];
  }
  const VexoRun& r = p->changed;
  for (int32_t y = r.y; y < r.y + r.height; ++y) {
    const size_t row = size_t(y) * p->picture.width;
    for (int32_t x = r.x; x < r.x + r.width; ++x) p->rgba[row + x] = colours[p->picture.pixels[row + x]];
  }
  p->shownFrame = v->currentFrame;
}

void Stop(WebPlayer* p) { p->error = DecodeStopReason(p->source.vexo); }

// The player's frame: decode (or skip when late), draw, then step unless it was the last.
int PlayFrame(WebPlayer* p) {
  Vexo* v = p->source.vexo;
  const uint32_t skipped = v->framesSkipped;
  VexoDecodeFrame(v);
  p->framePending = false;
  p->stepRequested = false;
  if (v->readFailed) {
    Stop(p);
    return kStepStopped;
  }
  int result = 0;
  if (v->framesSkipped == skipped) {
    ConvertPicture(p);
    result |= kStepDrew;
  }
  if (v->currentFrame + 1 == v->frameCount) {
    // Paused (a step or a jump), the last picture stays until the video goes on.
    if (p->paused) {
      p->atLastFrame = true;
      return result;
    }
    p->ended = true;
    return result | kStepEnded;
  }
  VexoAdvanceFrame(v);
  if (v->readFailed) {
    Stop(p);
    result |= kStepStopped;
  }
  return result;
}

}  // namespace

WebPlayer* OpenPlayer(const std::string& name, bool withSound, std::string* problem) {
  VexoSetReadSpeed(0);
  VexoSetFrameRate(0);
  auto* p = new WebPlayer;
  VideoArguments args;
  args.path = name;
  // vexotool's own checks; a refusal is its line on stderr.
  if (!OpenVideoSource("info", args, withSound ? ClockTrackFlag(name) : 0, &p->source)) {
    ClosePlayer(p);
    return nullptr;
  }
  if (AttachPictureBuffer(p->source.vexo, &p->picture, problem)) {
    p->rgba = static_cast<uint32_t*>(AllocAligned(p->picture.width * p->picture.height * 4));
    if (!p->rgba) *problem = "out of memory";
  }
  if (!problem->empty()) {
    ClosePlayer(p);
    return nullptr;
  }
  return p;
}

void ClosePlayer(WebPlayer* p) {
  if (!p) return;
  if (p->picture.pixels) DetachPictureBuffer(p->source.vexo, &p->picture);
  FreeAligned(p->rgba);
  CloseVideoSource(&p->source);
  delete p;
}

int PlayerStep(WebPlayer* p) {
  if (p->ended) return kStepEnded;
  if (!p->error.empty()) return kStepStopped;
  Vexo* v = p->source.vexo;
  if (p->atLastFrame) {
    if (p->paused && !p->stepRequested) return 0;
    p->ended = true;
    return kStepEnded;
  }
  int result = 0;
  if (p->framePending) {
    result = PlayFrame(p);
    if (result & (kStepEnded | kStepStopped)) return result;
  }
  const int notDue = VexoPollFrame(v);
  if (!notDue && !(p->paused && !p->stepRequested)) {
    p->framePending = true;
    result |= kStepDue;
  }
  // After a first jump, part of each wait makes the pictures that spare later jumps a
  // long decode (a file that is only played pays nothing for them).
  if (notDue && p->jumped) {
    const uint32_t wait = PlayerWaitMs(p);
    if (wait > kSeekScanMarginMs) VexoPrepareSeeking(v, std::min(wait - kSeekScanMarginMs, kSeekScanSliceMs));
  }
  return result;
}

uint32_t PlayerWaitMs(WebPlayer* p) {
  const Vexo* v = p->source.vexo;
  if (p->framePending || p->ended || !p->error.empty() || v->readFailed) return 0;
  if (p->atLastFrame && !p->paused) return 0;
  if (p->paused && !p->stepRequested) return kPausedWaitMs;
  if (v->clockTrack >= 0) {
    SoundTrack* c = v->tracks[v->clockTrack];
    if (!v->clockPending || v->soundOff || !c->bytesPerSecond) return 0;
    // The due test's own numbers: the frame is due when played + 8 reaches E.
    const uint32_t expected = c->expectedBytes + c->expectedFraction / 1024;
    const uint32_t played = InstalledSoundDriver.played_bytes(c);
    if (played + 8 >= expected) return 0;
    return static_cast<uint32_t>(uint64_t{expected - 8 - played} * 1000 / c->bytesPerSecond);
  }
  if (v->frameDue || v->nextFrameTime == VEXO_NO_TIME) return 0;
  const int32_t ahead = static_cast<int32_t>(v->nextFrameTime - ReadMillisecondTimer() * 100);
  return ahead > 0 ? static_cast<uint32_t>(ahead) / 100 : 0;
}

void PlayerKey(WebPlayer* p, int code) {
  if (code == kKeyEnter && p->paused) p->stepRequested = true;
  if (code == kKeySpace) {
    VexoSetSoundActive(p->source.vexo, p->paused);
    p->paused = static_cast<uint8_t>(~p->paused);
  }
}

bool PlayerSeek(WebPlayer* p, uint32_t k) {
  if (!p->error.empty()) return false;
  Vexo* v = p->source.vexo;
  if (p->ended && !p->paused) {
    VexoSetSoundActive(v, 0);
    p->paused = 0xFF;
  }
  p->ended = false;
  p->atLastFrame = false;
  if (!VexoSeekFrame(v, k)) {
    Stop(p);
    return false;
  }
  p->framePending = true;
  p->wholePicture = true;
  p->jumped = true;
  return true;
}
