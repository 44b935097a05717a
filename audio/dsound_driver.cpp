// The sound driver over DirectSound: a looping secondary buffer per track, refilled by a periodic timer.
#include "audio/dsound_driver.h"

#include <cstring>

#include "audio/dsound_volume.h"
#include "vexo/sound_busy.h"
#include "vexo/sound_driver.h"
#include "vexo/sound_ring.h"
#include "vexo/debug_log.h"
#include "vexo/sound_track.h"
#include "vexo/track_wave_format.h"
#include "platform/timer.h"
#include "platform/win32/win32.h"

namespace {

using DirectSoundCreateFn = HRESULT(WINAPI*)(const GUID*, IDirectSound**, IUnknown*);

constexpr DWORD kPriorityLevel = DSSCL_PRIORITY;
constexpr DWORD kGlobalFocus = DSBCAPS_GLOBALFOCUS;
constexpr UINT kServicePeriodMs = 75;
constexpr UINT kServiceResolutionMs = 25;
// Least time between two service passes, since DsPlayedBytes calls DsService as well as the timer.
constexpr uint32_t kServiceGateMs = 10;

struct DirectSoundState {
  HMODULE library;
  DirectSoundCreateFn create;
  IDirectSound* object;
  // True only for an object made by ObjectOnDemand; one handed to SelectDirectSound is not
  // released here.
  bool ownsObject;
  bool primaryFormatPending;
  // Secondary buffers alive over all tracks; at zero an owned object may be released.
  int bufferCount;
  SoundTrack* tracks;
  uint32_t nextServiceTime;
  UINT timerId;
  HWND window;
};
DirectSoundState ds;

void DsService();

void LogWindow() { VexoLogNumber("DirectSound using HWND: ", reinterpret_cast<intptr_t>(ds.window)); }

void SetPriorityLevel() {
  HRESULT r = ds.object->SetCooperativeLevel(ds.window, kPriorityLevel);
  if (r != DS_OK) VexoLogNumber("Unable to set cooperative level - Error #: ", r);
  LogWindow();
}

// The top-level window of this program to give DirectSound, as the player has not named one.
HWND FindSoundWindow() {
  HMODULE module = GetModuleHandleA(nullptr);
  DWORD process = GetCurrentProcessId();
  HWND own = nullptr, first = nullptr;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != process) continue;
    if (!first) first = w;
    LONG_PTR instance = GetWindowLongA(w, GWL_HINSTANCE);
    bool child = (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) != 0;
    // The walk goes on after a match, so the lowest matching window in Z order wins, while first
    // keeps the topmost window of the process as the fallback.
    if (instance == reinterpret_cast<LONG_PTR>(module) && !child) own = w;
  }
  if (own) return own;
  if (first) return first;
  return GetActiveWindow();
}

bool ObjectOnDemand() {
  if (ds.object) return true;
  HRESULT r = ds.create(nullptr, &ds.object, nullptr);
  if (r != DS_OK || !ds.object) {
    ds.object = nullptr;
    VexoLogNumber("Unable to create DirectSound object - error #: ", r);
    return false;
  }
  if (!ds.window) ds.window = FindSoundWindow();
  ds.ownsObject = true;
  SetPriorityLevel();
  ds.primaryFormatPending = true;
  return true;
}

// Keeps ds.window, so an object created later goes to the same window without a new search.
void ReleaseOwnedObject() {
  if (ds.ownsObject && ds.object) {
    ds.object->Release();
    ds.object = nullptr;
    ds.ownsObject = false;
  }
}

bool CreateSecondaryBuffer(SoundTrack* s) {
  WAVEFORMATEX format = TrackWaveFormat(s);
  DSBUFFERDESC desc{};
  desc.dwSize = DSBUFFERDESC_SIZE_V1;
  desc.dwFlags = s->dsBufferFlags;
  desc.dwBufferBytes = s->deviceBlockBytes;
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer* buffer = nullptr;
  HRESULT r = ds.object->CreateSoundBuffer(&desc, &buffer, nullptr);
  if (r != DS_OK) {
    // Second try without global focus, for a device that refuses it. The track's own dsBufferFlags
    // stay as they were, so the next creation asks for it again.
    desc.dwFlags &= ~kGlobalFocus;
    r = ds.object->CreateSoundBuffer(&desc, &buffer, nullptr);
  }
  if (r != DS_OK || !buffer) {
    VexoLogNumber("Unable to create sound buffer - Error #: ", r);
    return false;
  }
  VexoLogNumber("Created sound buffer #:", reinterpret_cast<intptr_t>(buffer));
  s->dsBuffer = buffer;
  ds.bufferCount += 1;
  // Nothing plays yet: the stopped mark makes the next service pass fill from offset 0 and start
  // the buffer.
  s->dsStopped = 1;
  s->dsSilenceStart = -1;
  s->dsLastPosition = 0;
  s->dsMaxPosition = 0;
  return true;
}

void DestroyBuffer(SoundTrack* s) {
  s->dsBuffer->Stop();
  s->dsBuffer->Release();
  s->dsBuffer = nullptr;
  ds.bufferCount -= 1;
}

void CALLBACK ServiceTick(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { DsService(); }

// Copies up to count queued bytes into a locked region; answers the bytes copied.
uint32_t FillRegion(SoundTrack* s, void* region, DWORD size, uint32_t count) {
  // Lock gives a null second region when the range does not wrap.
  if (!region) return 0;
  uint32_t n = size < count ? size : count;
  s->readPos = CopyFromRing(static_cast<uint8_t*>(region), s->readPos, s->ringStart, s->ringEnd, n);
  // Taken off only after the copy, so the bytes still count as queued while they are being read.
  s->queuedBytes.fetch_sub(n);
  return n;
}

// The silent range excludes its end and may wrap: with start 900 and end 100, positions 950 and 50
// are inside and 500 is not.
bool InSilence(const SoundTrack* s, uint32_t play) {
  uint32_t start = static_cast<uint32_t>(s->dsSilenceStart);
  if (start > s->dsSilenceEnd) return play >= start || play < s->dsSilenceEnd;
  return play >= start && play < s->dsSilenceEnd;
}

// Rewinds the device buffer and reports all of it as free, so that ServiceTrack can refill and
// restart it in the same pass.
void StopTrack(SoundTrack* s, uint32_t& offset, uint32_t& freeBytes) {
  s->topUpRequest = 1;
  s->dsBuffer->Stop();
  s->dsBuffer->SetCurrentPosition(0);
  s->dsStopped = 1;
  offset = 0;
  s->dsSilenceStart = -1;
  freeBytes = s->deviceBlockBytes;
}

void ReadCursors(SoundTrack* s, DWORD& play) {
  for (;;) {
    DWORD play0 = 0, write0 = 0, p = 0, w = 0;
    s->dsBuffer->GetCurrentPosition(&play0, &write0);
    s->dsBuffer->GetCurrentPosition(&p, &w);
    s->dsBuffer->GetCurrentPosition(&p, &w);
    // The differences are unsigned, so a cursor that went backwards or wrapped between the
    // readings gives a huge value and is read again. Only a small forward move is accepted.
    if (p - play0 < 1024 && w - write0 < 1024) {
      play = p;
      return;
    }
  }
}

// One pass for a track: measure the free space from the play cursor, refill it from the ring or
// append silence when the ring has run dry, then start the buffer if it is stopped. dsFreeBytes
// carries the space from pass to pass.
void ServiceTrack(SoundTrack* s) {
  const uint32_t size = s->deviceBlockBytes;
  uint32_t freeBytes = 0, offset = 0;
  if (s->dsStopped) {
    freeBytes = size;
    offset = 0;
    s->dsSilenceStart = -1;
  } else {
    DWORD play = 0;
    ReadCursors(s, play);
    // Once the cursor is in the silence, all real sound has been heard and the buffer can stop.
    if (s->dsSilenceStart != -1 && InSilence(s, play)) {
      StopTrack(s, offset, freeBytes);
    } else {
      int64_t played = int64_t{play} - s->dsLastPlayCursor;
      // The cursor wrapped: with size 8192, last cursor 8000 and play 100, the difference of -7900
      // becomes 292 bytes played.
      if (played < 0) played += size;
      freeBytes = s->dsFreeBytes + static_cast<uint32_t>(played);
      s->dsLastPlayCursor = play;
      // Everything written has been played and the cursor may have passed the write offset, so
      // start over from 0.
      if (freeBytes >= size)
        StopTrack(s, offset, freeBytes);
      else
        offset = s->dsWriteOffset;
    }
  }
  s->dsFreeBytes = freeBytes;

  // Small gaps are left to grow past a quarter of the buffer. After a silent tail nothing more is
  // written until StopTrack clears dsSilenceStart, or new sound would follow the gap.
  if (freeBytes > size / 4 && s->dsSilenceStart == -1) {
    uint32_t queued = s->queuedBytes.load();
    if (queued > 3) {
      // Rounded down to a multiple of 4 to keep sample frames whole, up to 16-bit stereo: 1003
      // queued bytes give 1000, and 3 stay in the ring.
      uint32_t len = (freeBytes < queued ? freeBytes : queued) & ~3u;
      void *p1 = nullptr, *p2 = nullptr;
      DWORD n1 = 0, n2 = 0;
      if (s->dsBuffer->Lock(offset, len, &p1, &n1, &p2, &n2, 0) == DS_OK) {
        FillRegion(s, p1, n1, len);
        FillRegion(s, p2, n2, len - (n1 < len ? n1 : len));
        s->dsBuffer->Unlock(p1, n1, p2, n2);
        s->dsWriteOffset = (offset + len) % size;
        s->dsWrittenTotal += len;
        s->dsFreeBytes -= len;
      }
    } else if (s->dsStopped) {
      return;
    } else if (freeBytes > 4 * size / 5) {
      // Less than a fifth is left to play, so the last 0 to 3 queued bytes and a quarter buffer of
      // silence follow, or the looping buffer would repeat old sound. With size 8192 this happens
      // above 6553 free bytes and adds 2048 silent ones.
      uint32_t len = ((size / 4) & ~3u) + queued;
      void *p1 = nullptr, *p2 = nullptr;
      DWORD n1 = 0, n2 = 0;
      if (s->dsBuffer->Lock(offset, len, &p1, &n1, &p2, &n2, 0) == DS_OK) {
        uint32_t copied = FillRegion(s, p1, n1, queued);
        if (p1) std::memset(static_cast<uint8_t*>(p1) + copied, SilenceByte(s), n1 - copied);
        uint32_t second = FillRegion(s, p2, n2, queued - copied);
        if (p2) std::memset(static_cast<uint8_t*>(p2) + second, SilenceByte(s), n2 - second);
        copied += second;
        s->dsSilenceStart = static_cast<int32_t>((offset + copied) % size);
        s->dsSilenceEnd = s->dsWriteOffset = (offset + len) % size;
        // Only real sound is counted here and in dsWrittenTotal; the silence stays free space, so
        // DsPlayedBytes does not report it as played.
        s->dsFreeBytes -= copied;
        s->dsWrittenTotal += copied;
        s->dsBuffer->Unlock(p1, n1, p2, n2);
        s->topUpRequest = 1;
      }
    }
  }

  if (s->dsStopped) {
    // Done once after ObjectOnDemand creates an object: the first track to start sets the primary
    // buffer's format.
    if (ds.primaryFormatPending) {
      ds.primaryFormatPending = false;
      DSBUFFERDESC desc{};
      desc.dwSize = DSBUFFERDESC_SIZE_V1;
      desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
      IDirectSoundBuffer* primary = nullptr;
      if (ds.object->CreateSoundBuffer(&desc, &primary, nullptr) == DS_OK && primary) {
        WAVEFORMATEX format = TrackWaveFormat(s);
        primary->SetFormat(&format);
        primary->Play(0, 0, DSBPLAY_LOOPING);
        primary->Release();
      }
    }
    s->dsStopped = 0;
    // Starting comes after the refill, so that playback begins on the new data at offset 0, which
    // is also why the last cursor is reset to 0.
    s->dsBuffer->Play(0, 0, DSBPLAY_LOOPING);
    s->dsLastPlayCursor = 0;
  }
}

void DsService() {
  // The counter works as a lock that is tried but not waited for: a pass runs only when it raises
  // the count from 0 to 1, and is otherwise skipped until a later call.
  if (SoundBusyCounter.fetch_add(1) + 1 == 1) {
    uint32_t now = ReadMillisecondTimer();
    if (!(ds.nextServiceTime && now < ds.nextServiceTime)) {
      ds.nextServiceTime = now + kServiceGateMs;
      for (SoundTrack* s = ds.tracks; s; s = s->nextTrack)
        if (s->dsBuffer) ServiceTrack(s);
    }
  }
  SoundBusyCounter.fetch_sub(1);
}

bool DsOpenTrack(SoundTrack* s, uint32_t flags) {
  // Half a second of sound rounded up to 4096 bytes: 176400 bytes per second give 88200, then
  // 90112.
  s->deviceBlockBytes = (s->bytesPerSecond / 2 + 4095) & ~4095u;
  VexoLog("Using DirectSound\n");
  SoundBusyHold hold;
  if (!ObjectOnDemand()) return false;
  VexoLogNumber("Using lpDS: ", reinterpret_cast<intptr_t>(ds.object));
  // The two caller bits move up one place and join 0x18000, so flags 0x60 give 0x180C0. Kept in
  // the track because DsAcquireDevice builds the buffer again from it.
  s->dsBufferFlags = ((flags & 0x60) | 0xC000) * 2;
  s->dsWrittenTotal = 0;
  if (!CreateSecondaryBuffer(s)) {
    if (ds.bufferCount == 0) ReleaseOwnedObject();
    return false;
  }
  // The timer lives as long as the track list is not empty: the first track starts it, and
  // DsCloseTrack kills it after the last.
  if (!ds.tracks) ds.timerId = timeSetEvent(kServicePeriodMs, kServiceResolutionMs, ServiceTick, 0, TIME_PERIODIC);
  s->nextTrack = ds.tracks;
  ds.tracks = s;
  return true;
}

void DsCloseTrack(SoundTrack* s) {
  SoundBusyHold hold;
  for (SoundTrack** link = &ds.tracks; *link; link = &(*link)->nextTrack) {
    if (*link == s) {
      *link = s->nextTrack;
      break;
    }
  }
  s->nextTrack = nullptr;
  // A running tick never waits for the counter, so the kill cannot deadlock on the hold.
  if (!ds.tracks && ds.timerId) {
    timeKillEvent(ds.timerId);
    ds.timerId = 0;
  }
  if (s->dsBuffer) DestroyBuffer(s);
  if (!ds.tracks) {
    ReleaseOwnedObject();
    ds.primaryFormatPending = false;
  }
}

// Service comes before the hold, as a pass is skipped while the counter is raised.
uint32_t DsPlayedBytes(SoundTrack* s) {
  DsService();
  SoundBusyHold hold;
  int64_t pos = s->dsWrittenTotal;
  // Played is written minus what still waits in the buffer: 100000 written, size 90112 and 20112
  // free leave 70000 waiting, so 30000 played.
  if (s->dsBuffer) pos -= int64_t{s->deviceBlockBytes} - s->dsFreeBytes;
  if (pos < 0) pos = 0;
  uint32_t now = ReadMillisecondTimer();
  if (pos == s->dsLastPosition && s->dsLastPosition != 0) {
    // The computed position moves only when a pass reads the cursor. In between it is carried on
    // by the clock, 20 ms at 176400 bytes per second adding 3528, but not beyond what was written.
    uint64_t extra = uint64_t{now - s->dsLastPositionTime} * s->bytesPerSecond / 1000;
    pos = s->dsLastPosition + static_cast<int64_t>(extra);
    if (pos > s->dsWrittenTotal) pos = s->dsWrittenTotal;
  } else {
    s->dsLastPosition = static_cast<uint32_t>(pos);
    s->dsLastPositionTime = now;
  }
  // The answer never steps back, even when the clock ran ahead of the device; a flush or a new
  // buffer resets the maximum.
  if (pos >= s->dsMaxPosition) s->dsMaxPosition = static_cast<uint32_t>(pos);
  return s->dsMaxPosition;
}

// Leaves the ring's queued bytes alone. dsFreeBytes needs no reset, because ServiceTrack takes the
// whole buffer as free for a stopped track.
void DsFlushTrack(SoundTrack* s) {
  SoundBusyHold hold;
  if (s->dsBuffer) {
    s->dsBuffer->Stop();
    s->dsBuffer->SetCurrentPosition(0);
  }
  s->dsStopped = 1;
  s->dsSilenceStart = -1;
  s->dsLastPosition = 0;
  s->dsMaxPosition = 0;
  s->dsWrittenTotal = 0;
}

// The track stays in the list and service passes skip it while it has no buffer. dsWrittenTotal is
// kept, so the position carries on after DsAcquireDevice.
void DsReleaseDevice(SoundTrack* s) {
  SoundBusyHold hold;
  if (!s->dsBuffer) return;
  DestroyBuffer(s);
  if (ds.bufferCount == 0) ReleaseOwnedObject();
}

bool DsAcquireDevice(SoundTrack* s) {
  SoundBusyHold hold;
  if (s->dsBuffer) return true;
  if (ds.bufferCount == 0 && !ObjectOnDemand()) return false;
  if (CreateSecondaryBuffer(s)) return true;
  if (ds.bufferCount == 0) ReleaseOwnedObject();
  return false;
}

void DsSetVolumePan(SoundTrack* s, uint32_t volume, uint32_t pan) {
  SoundBusyHold hold;
  if (!s->dsBuffer) return;
  uint32_t v = volume < 0x8000 ? volume : 0x8000;
  // Pan 0 to 65535 becomes 0 to 127. Below 64 the table index is twice the value, above it the
  // mirrored index with the sign turned: 16384 gives 31 and index 62, 49152 gives 95 and index 64
  // negated.
  uint32_t p = pan > 0xFFFF ? 127 : pan * 127 / 65535;
  LONG panValue = p < 64    ? DirectSoundVolumeTable(static_cast<int>(2 * p))
                  : p == 64 ? 0
                            : -DirectSoundVolumeTable(static_cast<int>(2 * (127 - p)));
  s->dsBuffer->SetPan(panValue);
  s->dsBuffer->SetVolume(DirectSoundVolumeTable(static_cast<int>(v * 127 / 32768)));
}

}  // namespace

bool SelectDirectSound(IDirectSound* object) {
  ds.object = object;
  ds.ownsObject = false;
  // With a driver already installed only the object is recorded, and the answer tells whether that
  // driver is this one.
  if (SoundDriverInstalled()) return DirectSoundDriverInstalled();
  // The error mode holds for the whole process, so it is put back right after the load.
  UINT previous = SetErrorMode(0x8000);
  ds.library = LoadLibraryA("DSOUND.DLL");
  SetErrorMode(previous);
  ds.create =
      ds.library ? reinterpret_cast<DirectSoundCreateFn>(GetProcAddress(ds.library, "DirectSoundCreate")) : nullptr;
  if (!ds.create) {
    ds.object = nullptr;
    return false;
  }
  InstalledSoundDriver = SoundDriver{DsService,
                                     DsOpenTrack,
                                     DsCloseTrack,
                                     DsPlayedBytes,
                                     DsFlushTrack,
                                     DsReleaseDevice,
                                     DsAcquireDevice,
                                     DsSetVolumePan};
  return true;
}

// DsService is private to this file, so its address identifies the driver.
bool DirectSoundDriverInstalled() { return InstalledSoundDriver.service == DsService; }

// Without an object the window is only remembered for ObjectOnDemand, which then skips its search;
// an existing object gets it at once.
void SetSoundWindow(HWND window) {
  ds.window = window;
  if (ds.object) {
    SoundBusyHold hold;
    SetPriorityLevel();
  }
}
