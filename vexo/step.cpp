// Frame stepping: decode, advance, poll (clock pacing) and the sound switches.
#include "vexo/sound_feed.h"
#include "platform/timer.h"
#include "decode/frame_decode.h"
#include "vexo/output.h"
#include "decode/palette.h"
#include "vexo/parse_frame.h"
#include "vexo/playback_stats.h"
#include "vexo/read_ahead.h"

// Answers 1 when the frame was late, even if VEXO_NEVER_SKIP had it drawn all the same; 0 also
// stands for a null or stopped video. Without an output only the sound and the timing run.
int VexoDecodeFrame(Vexo* v) {
  if (!v || v->readFailed) return 0;
  const uint32_t t = ReadMillisecondTimer();
  v->decodeStartTime = v->videoStartTime = t;
  if (!v->playStartTime) v->playStartTime = t;
  if (v->paletteChanged) v->paletteFrame = int32_t(v->currentFrame);
  v->framesPlayed += 1;
  FeedAudio(v);
  const uint32_t t2 = ReadMillisecondTimer();
  // Set again after the feed, so that the feed's milliseconds count in audioTime alone.
  v->videoStartTime = t2;
  v->audioTime += t2 - t;

  const bool late = v->frameTime != 0 && SoundFrameLate(v);
  const bool skip = late && !(v->flags & VEXO_NEVER_SKIP);
  if (v->output) {
    // A late frame is decoded but not drawn: its changes stay in the map (and its palette
    // change pending) until the next frame that is drawn.
    if (skip) {
      v->framesSkipped += 1;
      if (v->paletteChanged) v->paletteHeld = 1;
    } else {
      v->rectState = 1;
    }
    if (v->palette16) {
      if (v->paletteReceived) {
        const uint32_t format = v->output->mode >> 6;
        if (format == 2) PaletteTo555(v->palette16, v->palette);
        if (format == 3) PaletteTo565(v->palette16, v->palette);
      }
      SetDecoderColours(v->palette16);
    }
    const char* reason = nullptr;
    if (!DecodeVideoFrame(v->videoData, size_t(v->frameEnd - v->videoData), v->trees, v->output, &reason))
      StopDecoding(v, VEXO_MALFORMED_FRAME, reason ? reason : "its video data is malformed");
    v->output->mapHeld = skip ? 1 : 0;
  }
  ServiceSoundDriver();
  return late ? 1 : 0;
}

void VexoAdvanceFrame(Vexo* v) {
  if (!v) return;
  if (v->readFailed) {
    v->currentFrame += 1;
    return;
  }
  ServiceSoundDriver();
  CloseTimingIntervals(v);
  // Taken before currentFrame moves on: without a ring the frames lie end to end in memory, and
  // the step is the length of the frame being left.
  const uint32_t length = FrameLength(v, v->currentFrame);
  v->currentFrame += 1;
  if (!v->ringStart) {
    v->frameData += length;
  } else if (v->currentFrame < v->frameCount) {
    v->frameData = v->frameBuffer;
    v->currentFrameSize = FrameLength(v, v->currentFrame);
    ReadFrameBytes(v, v->frameBuffer, v->currentFrameSize);
  }
  ParseFrame(v);
  ServiceSoundDriver();
}

// 0 means go on now, 1 means wait; the waiting time is spent reading ahead.
int VexoPollFrame(Vexo* v) {
  if (!v || v->readFailed) return 0;
  ServiceSoundDriver();
  if (v->clockTrack != -1) {
    if (SoundFrameDue(v)) return 0;
    VexoReadAhead(v);
    return 1;
  }
  // Clock pacing, in 10-microsecond units.
  if (v->frameDue || v->frameTime == 0) return 0;
  const uint32_t now = ReadMillisecondTimer() * 100;
  // The signed difference keeps the order right when the 32-bit time wraps.
  if (v->nextFrameTime == VEXO_NO_TIME || int32_t(now - v->nextFrameTime) < 0) {
    if (v->nextFrameTime == VEXO_NO_TIME) v->nextFrameTime = now + v->frameTime;
    VexoReadAhead(v);
    return 1;
  }
  // Steps from the due time, not from now, so small delays don't add up. With frameTime 6667 and a
  // frame due at 100000, a poll at 103000 sets 106667; a poll at 120000 is 13333 past that, more
  // than one frame, so the schedule restarts at 126667.
  v->nextFrameTime += v->frameTime;
  if (int32_t(now - v->nextFrameTime) > int32_t(v->frameTime)) v->nextFrameTime = now + v->frameTime;
  v->frameDue = 1;
  return 0;
}

void VexoServiceSound() { ServiceSoundDriver(); }

// Answers 0 only for a null video or when SoundOn fails; a video without sound answers 1.
int VexoSetSoundActive(Vexo* v, int32_t on) {
  if (!v) return 0;
  if (v->clockTrack == -1) return 1;
  if (on == 0) {
    SoundOff(v);
    return 1;
  }
  if (v->soundOff) return SoundOn(v, on) ? 1 : 0;
  ServiceSoundDriver();
  return 1;
}
