// The sound driver over waveOut: a track's ring played through queued wave headers.
#include "audio/waveout_driver.h"

#include <atomic>
#include <cstring>

#include "vexo/sound_driver.h"
#include "vexo/sound_ring.h"
#include "vexo/sound_track.h"
#include "vexo/track_wave_format.h"
#include "vexo/debug_log.h"
#include "platform/aligned_alloc.h"
#include "platform/timer.h"
#include "platform/win32/win32.h"

namespace {

// Each header slot is followed by its block's data; the slot is wide enough for the
// platform's wave header on this host.
constexpr uint32_t kHeaderSlot = 64;
// BlockData starts kHeaderSlot bytes after the header, so a larger WAVEHDR would overlap its own
// samples.
static_assert(sizeof(WAVEHDR) <= kHeaderSlot);
constexpr uint32_t kProbeLimitMs = 1000;
constexpr uint32_t kResetWaitMs = 2000;

// Head of the list linked through nextTrack; WaveService walks it.
SoundTrack* waveTracks;

uint8_t* BlockData(WAVEHDR* h) { return reinterpret_cast<uint8_t*>(h) + kHeaderSlot; }

// The device sets WHDR_DONE at a time of its own, so the flags are read and changed atomically; a
// block may be refilled once the bit shows.
bool IsDone(WAVEHDR* h) { return std::atomic_ref<DWORD>(h->dwFlags).load(std::memory_order_acquire) & WHDR_DONE; }
void SetDone(WAVEHDR* h) { std::atomic_ref<DWORD>(h->dwFlags).fetch_or(WHDR_DONE, std::memory_order_acq_rel); }
void ClearDone(WAVEHDR* h) {
  std::atomic_ref<DWORD>(h->dwFlags).fetch_and(~static_cast<DWORD>(WHDR_DONE), std::memory_order_acq_rel);
}

// Gives up after kResetWaitMs, so a stuck device cannot hang the caller. The unsigned difference
// stays right when the millisecond timer wraps.
void WaitBothDone(SoundTrack* s) {
  uint32_t start = ReadMillisecondTimer();
  while (!(IsDone(s->waveHeaderA) && IsDone(s->waveHeaderB))) {
    if (ReadMillisecondTimer() - start > kResetWaitMs) break;
    Sleep(1);
  }
}

// Resets, drains, unprepares and closes the track's device.
void CloseDevice(SoundTrack* s) {
  // The reset comes first because it hands queued blocks back as done; waveOut refuses to
  // unprepare or close while a block is still queued.
  waveOutReset(s->waveHandle);
  WaitBothDone(s);
  waveOutUnprepareHeader(s->waveHandle, s->waveHeaderA, sizeof(WAVEHDR));
  waveOutUnprepareHeader(s->waveHandle, s->waveHeaderB, sizeof(WAVEHDR));
  waveOutClose(s->waveHandle);
  // A track without its device stays in the list, and the null handle makes WaveService pass over
  // it.
  s->waveHandle = nullptr;
}

// Opens the device and prepares both headers, then proves that it really plays: it must finish
// four bytes of silence within kProbeLimitMs, or it is closed again and the open fails.
bool OpenDevice(SoundTrack* s) {
  VexoLog("Using standard waveOut");
  WAVEFORMATEX format = TrackWaveFormat(s);
  MMRESULT r = waveOutOpen(&s->waveHandle, WAVE_MAPPER, &format, 0, s->waveOpenFlags, CALLBACK_NULL);
  if (r != MMSYSERR_NOERROR) {
    s->waveHandle = nullptr;
    VexoLogNumber("WaveOut open failed - error #: ", static_cast<int32_t>(r));
    return false;
  }
  for (WAVEHDR* h : {s->waveHeaderA, s->waveHeaderB}) {
    std::memset(h, 0, sizeof(WAVEHDR));
    h->lpData = reinterpret_cast<LPSTR>(BlockData(h));
    // Prepared at the full block size; later writes lower the length or return to it, but never
    // exceed it.
    h->dwBufferLength = s->deviceBlockBytes;
    waveOutPrepareHeader(s->waveHandle, h, sizeof(WAVEHDR));
  }
  // B has not been queued, so nothing would ever mark it done: WaitBothDone would run into its
  // time limit and WaveService would not pick the block.
  SetDone(s->waveHeaderB);

  WAVEHDR* a = s->waveHeaderA;
  a->dwBufferLength = 4;
  std::memset(BlockData(a), SilenceByte(s), 4);
  waveOutWrite(s->waveHandle, a, sizeof(WAVEHDR));
  uint32_t start = ReadMillisecondTimer();
  while (ReadMillisecondTimer() - start <= kProbeLimitMs) {
    if (IsDone(a)) return true;
    Sleep(1);
  }
  // Marked by hand so that CloseDevice does not wait for a block the device has failed to finish.
  SetDone(a);
  CloseDevice(s);
  return false;
}

// Hands at most one free block per track to the device in each pass, then extends the clock
// estimate that WavePlayedBytes reads.
void WaveService() {
  for (SoundTrack* s = waveTracks; s; s = s->nextTrack) {
    if (!s->waveHandle) continue;
    // With both blocks done the device has run dry, so more data is requested even if some is
    // still queued.
    if (IsDone(s->waveHeaderA) && IsDone(s->waveHeaderB)) s->topUpRequest = 1;
    uint32_t queued = s->queuedBytes.load();
    if (queued <= 3) continue;
    WAVEHDR* h = IsDone(s->waveHeaderA) ? s->waveHeaderA : IsDone(s->waveHeaderB) ? s->waveHeaderB : nullptr;
    if (!h) continue;
    // Whole sample frames: the device plays nothing of a partial one, and the rest of it
    // stays queued for the next block.
    uint32_t len = queued < s->deviceBlockBytes ? queued : s->deviceBlockBytes;
    len -= len % SampleFrameBytes(s);
    uint8_t* data = BlockData(h);
    s->readPos = CopyFromRing(data, s->readPos, s->ringStart, s->ringEnd, len);
    s->queuedBytes.fetch_sub(len);
    // Cleared before the write: a stale bit would make the block look free while it plays, and
    // clearing afterwards could erase the device's own completion mark.
    ClearDone(h);
    h->dwBufferLength = len;
    std::memset(data + len, SilenceByte(s), s->deviceBlockBytes - len);
    waveOutWrite(s->waveHandle, h, sizeof(WAVEHDR));

    uint32_t now = ReadMillisecondTimer();
    // A run is a stretch of blocks played back to back, with a start of 0 meaning none. A block
    // queued after the run's time is up banks the old bytes in wavePlayedBase and starts a new
    // run; an earlier one lengthens the current run. The signed difference copes with timer wrap.
    if (s->waveRunStart == 0) {
      s->waveRunStart = now;
      s->waveRunBytes = len;
    } else if (static_cast<int32_t>(now - s->waveRunMs - s->waveRunStart) > 0) {
      s->wavePlayedBase += s->waveRunBytes;
      s->waveRunStart = now;
      s->waveRunBytes = len;
    } else {
      s->waveRunBytes += len;
    }
    s->waveRunMs = static_cast<uint32_t>(uint64_t{s->waveRunBytes} * 1000 / s->bytesPerSecond);
  }
}

bool WaveOpenTrack(SoundTrack* s, uint32_t flags) {
  // A quarter of a second rounded up to 4096 bytes: 88200 bytes per second gives 22050, which
  // becomes 24576.
  s->deviceBlockBytes = (s->bytesPerSecond / 4 + 4095) & ~4095u;
  // One allocation holds header A, its data, header B and its data, so freeing waveHeaderA
  // releases everything.
  auto* block = static_cast<uint8_t*>(AllocAligned(2 * s->deviceBlockBytes + 2 * kHeaderSlot));
  if (!block) return false;
  s->waveHeaderA = reinterpret_cast<WAVEHDR*>(block);
  s->waveHeaderB = reinterpret_cast<WAVEHDR*>(block + s->deviceBlockBytes + kHeaderSlot);
  s->waveOpenFlags = flags;
  if (!OpenDevice(s)) {
    FreeAligned(block);
    s->waveHeaderA = s->waveHeaderB = nullptr;
    return false;
  }
  // Linked after the open has succeeded, so a failed track never enters the list.
  s->nextTrack = waveTracks;
  waveTracks = s;
  return true;
}

// Estimates the position from the timer instead of asking the device. With 24576 bytes banked and
// a run of 24576 bytes lasting 278 ms, 139 ms into it the answer is 24576 + 12288 = 36864. Past
// the run's end the count stands still.
uint32_t WavePlayedBytes(SoundTrack* s) {
  WaveService();
  if (s->waveRunStart == 0) return 0;
  uint32_t elapsed = ReadMillisecondTimer() - s->waveRunStart;
  if (elapsed < s->waveRunMs)
    return s->wavePlayedBase + static_cast<uint32_t>(uint64_t{s->waveRunBytes} * elapsed / s->waveRunMs);
  return s->wavePlayedBase + s->waveRunBytes;
}

void WaveFlushTrack(SoundTrack* s) {
  if (s->waveHandle) waveOutReset(s->waveHandle);
  s->waveRunBytes = s->waveRunMs = s->waveRunStart = s->wavePlayedBase = 0;
}

void WaveCloseTrack(SoundTrack* s) {
  if (!waveTracks) return;
  // The device must let go of the headers before their memory is freed.
  if (s->waveHandle) CloseDevice(s);
  FreeAligned(s->waveHeaderA);
  s->waveHeaderA = s->waveHeaderB = nullptr;
  for (SoundTrack** link = &waveTracks; *link; link = &(*link)->nextTrack) {
    if (*link == s) {
      *link = s->nextTrack;
      break;
    }
  }
  s->nextTrack = nullptr;
}

// Keeps the buffers, the list entry and the ring position, so WaveAcquireDevice can reopen the
// device on the same blocks.
void WaveReleaseDevice(SoundTrack* s) {
  if (s->waveHandle) CloseDevice(s);
}

bool WaveAcquireDevice(SoundTrack* s) { return OpenDevice(s); }

// Pan runs from 0 to 65536 with 32768 as the centre, and just the side panned away from is
// lowered. Volume 32768 at pan 16384 gives left 32768 and right 16384; the right level goes in the
// high word.
void WaveSetVolumePan(SoundTrack* s, uint32_t volume, uint32_t pan) {
  uint32_t v = volume < 0xFFFF ? volume : 0xFFFF;
  uint32_t right = pan < 32768 ? v * pan / 32768 : v;
  uint32_t left = pan > 32768 ? v * (65536 - pan) / 32768 : v;
  UINT id = 0;
  waveOutGetID(s->waveHandle, &id);
  waveOutSetVolume(reinterpret_cast<HWAVEOUT>(static_cast<uintptr_t>(id)), right * 65536 + left);
}

}  // namespace

bool UseWaveOut() {
  if (SoundDriverInstalled()) return false;
  // The order must match the fields of SoundDriver, since the initialisers are positional.
  InstalledSoundDriver = SoundDriver{WaveService,
                                     WaveOpenTrack,
                                     WaveCloseTrack,
                                     WavePlayedBytes,
                                     WaveFlushTrack,
                                     WaveReleaseDevice,
                                     WaveAcquireDevice,
                                     WaveSetVolumePan};
  return true;
}
