// The web sound driver: each track's ring played in two blocks through a page device.
#include "web/sound/web_sound_driver.h"

#include <cstring>

#include "vexo/sound_driver.h"
#include "vexo/sound_ring.h"
#include "vexo/sound_track.h"
#include "platform/aligned_alloc.h"
#include "platform/timer.h"
#include "web/sound/web_audio_device.h"

namespace {

// What a track's waveHandle points at: the page device and its two blocks.
struct WebDevice {
  int32_t id;           // 0 while the track has no device
  uint32_t generation;  // counts resets; a played report from before one is stale
  uint8_t* data[2];
  bool done[2];
};

// Head of the list of open tracks, linked through nextTrack: WebOpenTrack pushes, WebCloseTrack
// unlinks.
SoundTrack* webTracks;

WebDevice* DeviceOf(SoundTrack* s) { return reinterpret_cast<WebDevice*>(s->waveHandle); }

// Both blocks count as played at once, as after a device reset.
void ResetDevice(WebDevice* d) {
  if (d->id) WebAudioReset(d->id);
  // Without a new generation, a late report for a dropped block would mark a refilled one as
  // played.
  d->generation += 1;
  d->done[0] = d->done[1] = true;
}

void CloseDevice(WebDevice* d) {
  if (!d->id) return;
  // The reset must come while id is still set, or it would not reach the page.
  ResetDevice(d);
  WebAudioClose(d->id);
  d->id = 0;
}

bool OpenDevice(SoundTrack* s) {
  WebDevice* d = DeviceOf(s);
  d->id = WebAudioOpen(s->playbackRate, s->isStereo ? 2 : 1, s->is16Bit ? 16 : 8);
  d->done[0] = d->done[1] = true;
  return d->id != 0;
}

// Counts len bytes sent: a new run when the previous one has played out by the clock.
void CountRun(SoundTrack* s, uint32_t len) {
  const uint32_t now = ReadMillisecondTimer();
  // A start of 0 means nothing has been sent since the last flush.
  if (s->waveRunStart == 0) {
    s->waveRunStart = now;
    s->waveRunBytes = len;
  } else if (static_cast<int32_t>(now - s->waveRunMs - s->waveRunStart) > 0) {
    // The finished run moves into the base, so the played count carries on from there while the
    // new run is timed from now.
    s->wavePlayedBase += s->waveRunBytes;
    s->waveRunStart = now;
    s->waveRunBytes = len;
  } else {
    s->waveRunBytes += len;
  }
  // The product is 64-bit because it passes 32 bits at about 4.3 MB. At 176400 bytes a second,
  // 45056 bytes last 255 ms.
  s->waveRunMs = static_cast<uint32_t>(uint64_t{s->waveRunBytes} * 1000 / s->bytesPerSecond);
}

void WebService() {
  for (SoundTrack* s = webTracks; s; s = s->nextTrack) {
    WebDevice* d = DeviceOf(s);
    if (!d->id) continue;
    if (d->done[0] && d->done[1]) s->topUpRequest = 1;
    const uint32_t queued = s->queuedBytes.load();
    // A sample frame is at most 4 bytes (16-bit stereo), so with more than 3 queued the rounding
    // below leaves at least one.
    if (queued <= 3) continue;
    const int block = d->done[0] ? 0 : d->done[1] ? 1 : -1;
    if (block < 0) continue;
    // Whole sample frames; the rest of a partial one stays queued for the next block.
    uint32_t len = queued < s->deviceBlockBytes ? queued : s->deviceBlockBytes;
    len -= len % SampleFrameBytes(s);
    s->readPos = CopyFromRing(d->data[block], s->readPos, s->ringStart, s->ringEnd, len);
    s->queuedBytes.fetch_sub(len);
    // Cleared before the write, so that a report arriving during it is not overwritten.
    d->done[block] = false;
    WebAudioWrite(d->id, block, d->generation, d->data[block], len);
    CountRun(s, len);
  }
}

bool WebOpenTrack(SoundTrack* s, uint32_t flags) {
  // A quarter second, rounded up to a multiple of 4096: 176400 bytes a second give 44100, then
  // 45056.
  s->deviceBlockBytes = (s->bytesPerSecond / 4 + 4095) & ~4095u;
  auto* d = static_cast<WebDevice*>(AllocAligned(sizeof(WebDevice)));
  auto* blocks = static_cast<uint8_t*>(AllocAligned(2 * s->deviceBlockBytes));
  if (!d || !blocks) {
    FreeAligned(d);
    FreeAligned(blocks);
    return false;
  }
  *d = WebDevice{0, 0, {blocks, blocks + s->deviceBlockBytes}, {true, true}};
  // Set before OpenDevice, which finds the WebDevice through it.
  s->waveHandle = reinterpret_cast<HWAVEOUT>(d);
  s->waveOpenFlags = flags;
  if (!OpenDevice(s)) {
    FreeAligned(blocks);
    FreeAligned(d);
    s->waveHandle = nullptr;
    return false;
  }
  s->nextTrack = webTracks;
  webTracks = s;
  return true;
}

uint32_t WebPlayedBytes(SoundTrack* s) {
  // Reading the clock also refills the blocks, so the estimate includes what was just sent.
  WebService();
  if (s->waveRunStart == 0) return 0;
  const uint32_t elapsed = ReadMillisecondTimer() - s->waveRunStart;
  // Inside the run the count grows with time: 100 ms into 45056 bytes lasting 255 ms gives 17669.
  // Past its end it stays at the bytes sent. The test also keeps the divisor above 0.
  if (elapsed < s->waveRunMs)
    return s->wavePlayedBase + static_cast<uint32_t>(uint64_t{s->waveRunBytes} * elapsed / s->waveRunMs);
  return s->wavePlayedBase + s->waveRunBytes;
}

void WebFlushTrack(SoundTrack* s) {
  ResetDevice(DeviceOf(s));
  s->waveRunBytes = s->waveRunMs = s->waveRunStart = s->wavePlayedBase = 0;
}

void WebCloseTrack(SoundTrack* s) {
  WebDevice* d = DeviceOf(s);
  if (!d) return;
  CloseDevice(d);
  // Both blocks are one allocation starting at data[0], so this frees the two.
  FreeAligned(d->data[0]);
  FreeAligned(d);
  s->waveHandle = nullptr;
  // Walking the links themselves lets the head be removed like any other track.
  for (SoundTrack** link = &webTracks; *link; link = &(*link)->nextTrack) {
    if (*link == s) {
      *link = s->nextTrack;
      break;
    }
  }
  s->nextTrack = nullptr;
}

// The blocks and the list entry stay; WebService passes over the track while its id is 0.
void WebReleaseDevice(SoundTrack* s) { CloseDevice(DeviceOf(s)); }

bool WebAcquireDevice(SoundTrack* s) { return OpenDevice(s); }

void WebSetVolumePan(SoundTrack* s, uint32_t volume, uint32_t pan) {
  const uint32_t v = volume < 0xFFFF ? volume : 0xFFFF;
  // At pan 32768 both sides get the full volume. Pan 16384 halves the right and leaves the left
  // alone; 49152 does the reverse.
  const uint32_t right = pan < 32768 ? v * pan / 32768 : v;
  const uint32_t left = pan > 32768 ? v * (65536 - pan) / 32768 : v;
  const WebDevice* d = DeviceOf(s);
  if (d->id) WebAudioVolume(d->id, left, right);
}

bool UseWebSound() {
  if (SoundDriverInstalled()) return false;
  InstalledSoundDriver = SoundDriver{WebService,
                                     WebOpenTrack,
                                     WebCloseTrack,
                                     WebPlayedBytes,
                                     WebFlushTrack,
                                     WebReleaseDevice,
                                     WebAcquireDevice,
                                     WebSetVolumePan};
  return true;
}

}  // namespace

void RegisterWebSoundDriver() { InstallDefaultSoundDriver = UseWebSound; }

void WebSoundBlockDone(int32_t id, int32_t block, uint32_t generation) {
  if (block < 0 || block > 1) return;
  for (SoundTrack* s = webTracks; s; s = s->nextTrack) {
    WebDevice* d = DeviceOf(s);
    // A block written in generation 3 and reported after a flush made it 4 is ignored.
    if (d->id == id && d->generation == generation) d->done[block] = true;
  }
}
