// Frame timing and the per-file statistics.
#include "vexo/sound_feed.h"
#include "platform/timer.h"
#include "vexo/playback_stats.h"

// Measures how long frames take and turns the video's counters into a statistics record. A start
// time of 0 means that no interval is open, so closing twice adds nothing. VexoGetPlaybackStats
// closes the intervals first so that its totals include the work still being timed.
void CloseTimingIntervals(Vexo* v) {
  const uint32_t now = ReadMillisecondTimer();
  if (v->decodeStartTime) {
    const uint32_t e = now - v->decodeStartTime;
    v->decodeStartTime = 0;
    if (e > v->slowestTime) {
      // A new slowest frame pushes the old one to second place: 40 ms after 30 ms leaves 30 as
      // second. The same frame only raises its own time.
      if (v->slowestFrame != v->currentFrame) {
        v->secondSlowestTime = v->slowestTime;
        v->secondSlowestFrame = v->slowestFrame;
        v->slowestFrame = v->currentFrame;
      }
      v->slowestTime = e;
    } else if (e > v->secondSlowestTime && v->slowestFrame != v->currentFrame) {
      v->secondSlowestTime = e;
      v->secondSlowestFrame = v->currentFrame;
    }
  }
  if (v->blitStartTime) {
    v->blitTime += now - v->blitStartTime;
    v->blitStartTime = 0;
  }
  if (v->videoStartTime) {
    v->videoTime += now - v->videoStartTime;
    v->videoStartTime = 0;
  }
}

uint32_t VexoGetPlaybackStats(Vexo* v, PlaybackStats* s) {
  if (!v || !s) return 0;
  CloseTimingIntervals(v);
  const uint32_t now = ReadMillisecondTimer();
  s->playTime = v->playStartTime ? now - v->playStartTime : 0;
  s->framePeriod = v->frameTime;
  s->openDuration = v->openTime;
  s->playedFrames = v->framesPlayed;
  s->skippedFrames = v->framesSkipped;
  s->soundSkips = ClockTrackTopUps(v);
  s->blitMs = v->blitTime;
  s->readMs = v->readTime - v->openReadTime;
  s->videoMs = v->videoTime;
  s->audioMs = v->audioTime;
  s->backgroundMs = v->backgroundTime;
  const uint64_t time = uint64_t(v->backgroundTime) + v->readTime;
  const uint64_t bytes = uint64_t(v->backgroundBytes) + v->bytesRead;
  // Bytes per second: 500000 bytes in 250 ms give 2000000. The 64-bit product avoids overflow.
  s->deviceSpeed = time ? uint32_t(bytes * 1000 / time) : 0;
  // 1000 is reported while nothing above 0 ms has been measured.
  s->slowestMs = v->slowestTime ? v->slowestTime : 1000;
  s->secondSlowestMs = v->secondSlowestTime ? v->secondSlowestTime : 1000;
  s->slowestNumber = v->slowestFrame + 1;
  s->secondSlowestNumber = v->secondSlowestFrame + 1;
  s->averageFrameBytes = v->averageFrameSize;
  s->memoryBytes = v->memoryPeak;
  s->bufferBytes = v->ringSize;
  s->bufferPeakBytes = v->ringPeak;
  return s->soundSkips;
}
