// waveOut over the sound device: each open device is a stream that plays its queued headers
// in order and marks each one done once the device has consumed its last frame.
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/monotonic_clock.h"
#include "platform/win32/sound/sound_device.h"
#include "platform/win32/sound/sound_faults.h"
#include "platform/win32/sound/sound_pcm.h"
#include "platform/win32/sound/sound_resampler.h"
#include "platform/win32/sound/sound_stream.h"
#include "platform/win32/win32_mmsystem.h"

namespace {

// The bits of fdwOpen that choose the kind of callback; waveOutOpen accepts only CALLBACK_NULL in
// them, so a program learns of finished headers from their flags.
constexpr UINT kCallbackTypeMask = 0x00070000;
constexpr DWORD kMinRate = 100;
constexpr DWORD kMaxRate = 1000000;  // rates follow a forced frame rate

// The program may read dwFlags while the queue changes it, hence the atomic operations. Clearing
// WHDR_DONE first keeps the two states from showing together, and the other bits, WHDR_PREPARED
// among them, stay as they were.
void MarkQueued(WAVEHDR* header) {
  std::atomic_ref<DWORD> flags(header->dwFlags);
  flags.fetch_and(~static_cast<DWORD>(WHDR_DONE));
  flags.fetch_or(WHDR_INQUEUE, std::memory_order_release);
}

// The release order lets a thread that sees WHDR_DONE through an acquire load also see what was
// written before it, such as the cleared lpNext.
void MarkDone(WAVEHDR* header) {
  std::atomic_ref<DWORD> flags(header->dwFlags);
  flags.fetch_and(~static_cast<DWORD>(WHDR_INQUEUE));
  flags.fetch_or(WHDR_DONE, std::memory_order_release);
}

DWORD LoadFlags(WAVEHDR* header) { return std::atomic_ref<DWORD>(header->dwFlags).load(std::memory_order_acquire); }

struct WaveOutDevice;

// Guarded by the device lock.
std::vector<WaveOutDevice*>& OpenDevices() {
  // Allocated once and not destroyed at exit, so the list does not depend on the order in which
  // statics are torn down.
  static auto* devices = new std::vector<WaveOutDevice*>;
  return *devices;
}
// Left volume in the low word, right in the high word, both full at the start. It outlives the
// individual handles and is read and written under the device lock.
DWORD deviceVolume = 0xFFFFFFFF;

// The object's address is the HWAVEOUT the program holds. The queue links the program's own
// headers without copying them, so a header and its data must stay valid until it is marked done.
// head and tail are either both null or both set.
struct WaveOutDevice final : SoundStream {
  WAVEFORMATEX format = {};
  DWORD_PTR instance = 0;
  WAVEHDR* head = nullptr;  // queue through lpNext
  WAVEHDR* tail = nullptr;
  DWORD headOffset = 0;     // bytes of head already played
  uint64_t stallUntil = 0;  // monotonic nanoseconds before which nothing plays

  // Counts whole frames only: with nBlockAlign 4, a buffer of 1002 bytes plays 1000. Measured
  // against the full length, Render would stay at offset 1000 with no frame available and loop
  // without end.
  DWORD PlayableBytes(const WAVEHDR* header) const {
    return header->dwBufferLength - header->dwBufferLength % format.nBlockAlign;
  }

  // Needs a non-empty queue. The header is unlinked before MarkDone, because the program may reuse
  // or free it as soon as WHDR_DONE shows.
  void PopHead() {
    WAVEHDR* done = head;
    head = head->lpNext;
    if (!head) tail = nullptr;
    headOffset = 0;
    done->lpNext = nullptr;
    MarkDone(done);
  }

  // Writes exactly frames samples to each channel, crossing header boundaries as needed. For 512
  // frames with 200 left in the head, it decodes 200, pops that header, takes 312 from the next
  // and leaves headOffset at 312 * nBlockAlign. A header without a whole frame is popped at once.
  void Render(float* left, float* right, uint32_t frames) override {
    uint32_t filled = 0;
    // During a stall the queue is left untouched and the output is silence; 0 means no stall.
    if (!stallUntil || MonotonicNanoseconds() >= stallUntil) {
      while (head && filled < frames) {
        DWORD available = (PlayableBytes(head) - headOffset) / format.nBlockAlign;
        uint32_t n = frames - filled < available ? frames - filled : available;
        DecodePcm(reinterpret_cast<const uint8_t*>(head->lpData) + headOffset,
                  n,
                  format.wBitsPerSample,
                  format.nChannels,
                  1.0f,
                  1.0f,
                  left + filled,
                  right + filled);
        headOffset += n * format.nBlockAlign;
        filled += n;
        if (headOffset >= PlayableBytes(head)) PopHead();
      }
    }
    // Whatever the queue could not fill becomes silence, so no stale samples remain in the
    // caller's buffers.
    std::memset(left + filled, 0, (frames - filled) * sizeof(float));
    std::memset(right + filled, 0, (frames - filled) * sizeof(float));
  }

  void Reset() {
    while (head) PopHead();
    if (resampler) ResetResampler(resampler);
  }
};

// With the device lock held.
WaveOutDevice* FindDevice(HWAVEOUT hwo) {
  // The handle is compared with the open devices and not dereferenced, so a closed or made-up one
  // is simply not found.
  for (WaveOutDevice* device : OpenDevices()) {
    if (reinterpret_cast<HWAVEOUT>(device) == hwo) return device;
  }
  return nullptr;
}

bool ValidFormat(const WAVEFORMATEX& f) {
  // The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4. This also
  // keeps nBlockAlign from being 0, which PlayableBytes and Render divide by.
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
         f.nSamplesPerSec >= kMinRate && f.nSamplesPerSec <= kMaxRate;
}

// A device ID passed where a handle is expected (waveOutSetVolume, waveOutGetVolume).
bool IsDeviceId(HWAVEOUT hwo) {
  uintptr_t value = reinterpret_cast<uintptr_t>(hwo);
  return value < 16 || value == WAVE_MAPPER;
}

// The volume belongs to the one device: a handle of it or its ID (0, or the mapper).
MMRESULT CheckVolumeTarget(HWAVEOUT hwo) {
  // Values 1 to 15 count as IDs of devices that do not exist and give MMSYSERR_BADDEVICEID, not
  // MMSYSERR_INVALHANDLE. The caller holds the device lock for FindDevice.
  if (!IsDeviceId(hwo)) return FindDevice(hwo) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
  const uintptr_t id = reinterpret_cast<uintptr_t>(hwo);
  return id == 0 || id == WAVE_MAPPER ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
}

}  // namespace

MMRESULT WINAPI waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                            DWORD_PTR dwInstance, DWORD fdwOpen) {
  (void)dwCallback;
  // A query may pass a null phwo: it goes through the same checks as a real open and returns
  // before anything is created.
  bool query = (fdwOpen & WAVE_FORMAT_QUERY) != 0;
  if ((!phwo && !query) || !pwfx) return MMSYSERR_INVALPARAM;
  if (uDeviceID != WAVE_MAPPER && uDeviceID != 0) return MMSYSERR_BADDEVICEID;
  if ((fdwOpen & kCallbackTypeMask) != CALLBACK_NULL) return MMSYSERR_NOTSUPPORTED;
  if (!ValidFormat(*pwfx)) return WAVERR_BADFORMAT;
  SoundFaults faults = CurrentSoundFaults();
  if (faults.waveOutOpenError) return faults.waveOutOpenError;
  if (!SoundDeviceEnabled()) return MMSYSERR_NODRIVER;
  if (query) return MMSYSERR_NOERROR;

  auto* device = new WaveOutDevice;
  device->format = *pwfx;
  device->format.cbSize = 0;
  device->instance = dwInstance;
  device->rate = pwfx->nSamplesPerSec;
  // A stall of ~0u lasts for good; 250 ms ends 250,000,000 ns from now. The ull factor makes the
  // product 64 bits wide.
  if (faults.waveOutStallMs) {
    device->stallUntil =
        faults.waveOutStallMs == ~0u ? ~0ull : MonotonicNanoseconds() + faults.waveOutStallMs * 1000000ull;
  }
  // The device joins the list only after it is attached, so a failed open leaves no handle behind.
  if (!AttachSoundStream(device)) {
    delete device;
    return MMSYSERR_NOMEM;
  }
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  OpenDevices().push_back(device);
  *phwo = reinterpret_cast<HWAVEOUT>(device);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutClose(HWAVEOUT hwo) {
  WaveOutDevice* device;
  {
    std::lock_guard<std::mutex> lock(SoundDeviceLock());
    device = FindDevice(hwo);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (device->head) return WAVERR_STILLPLAYING;
    // Once off the list, the handle is unknown to other calls, so detaching and deleting can
    // follow outside the lock. Detaching comes first, while the stream still exists.
    std::erase(OpenDevices(), device);
  }
  DetachSoundStream(device);
  delete device;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  if (!FindDevice(hwo)) return MMSYSERR_INVALHANDLE;
  // A null lpData is accepted only with a length of 0.
  if (!pwh || cbwh != sizeof(WAVEHDR) || (!pwh->lpData && pwh->dwBufferLength)) {
    return MMSYSERR_INVALPARAM;
  }
  std::atomic_ref<DWORD>(pwh->dwFlags).fetch_or(WHDR_PREPARED);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  if (!FindDevice(hwo)) return MMSYSERR_INVALHANDLE;
  if (!pwh || cbwh != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (LoadFlags(pwh) & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  std::atomic_ref<DWORD>(pwh->dwFlags).fetch_and(~static_cast<DWORD>(WHDR_PREPARED));
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh) {
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  WaveOutDevice* device = FindDevice(hwo);
  if (!device) return MMSYSERR_INVALHANDLE;
  if (!pwh || cbwh != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  DWORD flags = LoadFlags(pwh);
  if (!(flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  // Queuing a header twice would overwrite its lpNext and break the list.
  if (flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  MarkQueued(pwh);
  pwh->lpNext = nullptr;
  if (device->tail) {
    device->tail->lpNext = pwh;
  } else {
    device->head = pwh;
    device->headOffset = 0;
  }
  device->tail = pwh;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutReset(HWAVEOUT hwo) {
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  WaveOutDevice* device = FindDevice(hwo);
  if (!device) return MMSYSERR_INVALHANDLE;
  device->Reset();
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutGetID(HWAVEOUT hwo, UINT* puDeviceID) {
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  if (!FindDevice(hwo)) return MMSYSERR_INVALHANDLE;
  if (!puDeviceID) return MMSYSERR_INVALPARAM;
  *puDeviceID = 0;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume) {
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  if (MMRESULT r = CheckVolumeTarget(hwo)) return r;
  // For 0x8000FFFF the left gain is 65535 / 65535 = 1.0 and the right 32768 / 65535, about 0.5.
  deviceVolume = dwVolume;
  // The one device's volume: it scales everything the device plays, DirectSound too.
  SetSoundDeviceGainLocked(static_cast<float>(dwVolume & 0xFFFF) / 65535.0f,
                           static_cast<float>(dwVolume >> 16) / 65535.0f);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutGetVolume(HWAVEOUT hwo, LPDWORD pdwVolume) {
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  if (MMRESULT r = CheckVolumeTarget(hwo)) return r;
  if (!pdwVolume) return MMSYSERR_INVALPARAM;
  *pdwVolume = deviceVolume;
  return MMSYSERR_NOERROR;
}
