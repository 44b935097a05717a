// DirectSound secondary buffers: locking, play and write cursors, volume and pan.
#include <cmath>
#include <cstring>

#include "platform/aligned_alloc.h"
#include "platform/win32/dsound/dsound_objects.h"
#include "platform/win32/sound/sound_device.h"
#include "platform/win32/sound/sound_faults.h"
#include "platform/win32/sound/sound_pcm.h"
#include "platform/win32/sound/sound_resampler.h"

namespace {

// Hundredths of a decibel to a gain; the minimum is silence.
float Attenuation(LONG hundredths) {
  // Makes the minimum true silence; the formula alone would leave a gain of 0.00001.
  if (hundredths <= DSBVOLUME_MIN) return 0.0f;
  // Dividing by 100 gives decibels and by 20 more the exponent of an amplitude: -600 is -6 dB, a
  // gain of about 0.5.
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

}  // namespace

// The block size must agree with the other fields, because cursor and decoding arithmetic depend
// on it: 16-bit stereo needs 2 * 16 / 8 = 4.
bool ValidBufferFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
         f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// The buffer holds a reference on its owner until the destructor. Later failures go through
// Release, whose destructor frees what was allocated and skips the detach while attached_ is
// false.
HRESULT SoundBufferObject::Create(DirectSoundObject* owner, const DSBUFFERDESC& desc, SoundBufferObject** out) {
  auto* buffer = new SoundBufferObject;
  buffer->owner_ = owner;
  owner->AddRef();
  buffer->flags_ = desc.dwFlags;
  // A primary buffer gets no sample memory and no stream, so methods that need either turn it away
  // or answer for it early.
  if (desc.dwFlags & DSBCAPS_PRIMARYBUFFER) {
    buffer->primary_ = true;
    *out = buffer;
    return DS_OK;
  }
  buffer->format_ = *desc.lpwfxFormat;
  buffer->format_.cbSize = 0;
  buffer->bytes_ = desc.dwBufferBytes;
  // Playback stops at the last whole block: 1003 bytes in blocks of 4 give 1000. Lock still covers
  // all 1003.
  buffer->playableBytes_ = desc.dwBufferBytes - desc.dwBufferBytes % buffer->format_.nBlockAlign;
  buffer->rate = buffer->format_.nSamplesPerSec;
  buffer->deviceCopy_ = static_cast<uint8_t*>(AllocAligned(buffer->bytes_));
  buffer->lockCopy_ = static_cast<uint8_t*>(AllocAligned(buffer->bytes_));
  if (!buffer->deviceCopy_ || !buffer->lockCopy_) {
    buffer->Release();
    return DSERR_OUTOFMEMORY;
  }
  // 8-bit PCM is unsigned with its middle at 0x80; 16-bit PCM is signed around 0.
  int silence = buffer->format_.wBitsPerSample == 8 ? 0x80 : 0;
  std::memset(buffer->deviceCopy_, silence, buffer->bytes_);
  std::memset(buffer->lockCopy_, silence, buffer->bytes_);
  // Attached last, when memory, format and rate are ready, since the device may ask for sound from
  // here on.
  if (!AttachSoundStream(buffer)) {
    buffer->Release();
    return DSERR_OUTOFMEMORY;
  }
  buffer->attached_ = true;
  *out = buffer;
  return DS_OK;
}

SoundBufferObject::~SoundBufferObject() {
  // Detached before the memory is freed, so the device does not read from a freed copy.
  if (attached_) DetachSoundStream(this);
  FreeAligned(deviceCopy_);
  FreeAligned(lockCopy_);
  owner_->Release();
}

ULONG SoundBufferObject::Release() {
  if (!primary_) return ComObject::Release();
  ULONG left;
  {
    // Dropping the last reference and clearing the owner's pointer form one step, so
    // CreateSoundBuffer cannot hand out a buffer that is about to be deleted.
    std::lock_guard<std::mutex> lock(owner_->PrimaryMutex());
    left = DropReference();
    if (!left) owner_->ForgetPrimary();
  }
  // Deleted outside the lock, because the destructor releases the owner, and with it possibly the
  // mutex.
  if (!left) delete this;
  return left;
}

// Call with the device lock held. While playing, the cursor runs one device period ahead, rounded
// up: 441 frames at 44100 Hz are 220.5 at 22050 Hz, so 221, or 442 bytes of 16-bit mono.
DWORD SoundBufferObject::WriteCursor() const {
  if (!playing_) return playPosition_;
  SoundDeviceInfo device = CurrentSoundDeviceLocked();
  uint64_t leadFrames =
      device.rate ? (static_cast<uint64_t>(device.periodFrames) * rate + device.rate - 1) / device.rate : 0;
  uint64_t lead = leadFrames * format_.nBlockAlign;
  // Stays a block short of a full turn, as a whole turn would land on the play cursor and look
  // like no lead.
  if (lead >= playableBytes_) lead = playableBytes_ - format_.nBlockAlign;
  return static_cast<DWORD>((playPosition_ + lead) % playableBytes_);
}

// Pan weakens the far side and leaves the near one: pan 600 brings the left to about half and
// keeps the right. Callers hold the device lock.
void SoundBufferObject::UpdateGains() {
  float gain = Attenuation(volume_);
  gainLeft_ = gain * (pan_ > 0 ? Attenuation(-pan_) : 1.0f);
  gainRight_ = gain * (pan_ < 0 ? Attenuation(pan_) : 1.0f);
}

HRESULT SoundBufferObject::GetCurrentPosition(LPDWORD play, LPDWORD write) {
  if (primary_) {
    if (play) *play = 0;
    if (write) *write = 0;
    return DS_OK;
  }
  // One lock for both reads, so the two cursors belong to the same moment.
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  if (play) *play = playPosition_;
  if (write) *write = WriteCursor();
  return DS_OK;
}

HRESULT SoundBufferObject::GetStatus(LPDWORD status) {
  if (!status) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  *status = (playing_ ? DSBSTATUS_PLAYING : 0) | (playing_ && looping_ ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

HRESULT SoundBufferObject::GetVolume(LONG* volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  *volume = volume_;
  return DS_OK;
}

HRESULT SoundBufferObject::GetPan(LONG* pan) {
  if (!pan) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  *pan = pan_;
  return DS_OK;
}

// Hands out lockCopy_, not the memory being played, so half-written sound is not heard before
// Unlock. With 1000 bytes, offset 900 and 300 asked for, the first part is 100 bytes at 900 and
// the second 200 at the start.
HRESULT SoundBufferObject::Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2, LPDWORD bytes2,
                                DWORD flags) {
  if (primary_) return DSERR_PRIOLEVELNEEDED;
  if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
  if (HRESULT fault = CurrentSoundFaults().lockError) return fault;
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  // Both flags replace the caller's values before the range check, which then applies to the final
  // ones.
  if (flags & DSBLOCK_FROMWRITECURSOR) offset = WriteCursor();
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = bytes_;
  if (offset >= bytes_ || bytes == 0 || bytes > bytes_) return DSERR_INVALIDPARAM;
  DWORD first = bytes < bytes_ - offset ? bytes : bytes_ - offset;
  // A caller without ptr2 gets the part up to the end of the buffer, and bytes1 tells how much
  // that is.
  DWORD second = ptr2 ? bytes - first : 0;
  // Loaded with the current sound, so bytes the caller leaves alone go back unchanged.
  std::memcpy(lockCopy_ + offset, deviceCopy_ + offset, first);
  std::memcpy(lockCopy_, deviceCopy_, second);
  *ptr1 = lockCopy_ + offset;
  *bytes1 = first;
  if (ptr2) *ptr2 = second ? lockCopy_ : nullptr;
  if (bytes2) *bytes2 = second;
  return DS_OK;
}

// Copies the byte counts given here, which may be smaller than those locked, from lockCopy_ to the
// played memory.
HRESULT SoundBufferObject::Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) {
  if (primary_) return DSERR_INVALIDCALL;
  auto* p1 = static_cast<uint8_t*>(ptr1);
  // The pointer is placed inside the buffer first, so the subtraction that limits bytes1 cannot go
  // negative.
  if (!p1 || p1 < lockCopy_ || p1 >= lockCopy_ + bytes_ || bytes1 > static_cast<DWORD>(lockCopy_ + bytes_ - p1)) {
    return DSERR_INVALIDPARAM;
  }
  // A wrapped part begins at the start of the buffer; with bytes2 at 0, ptr2 is not looked at.
  if (bytes2 && (ptr2 != lockCopy_ || bytes2 > bytes_)) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  DWORD offset = static_cast<DWORD>(p1 - lockCopy_);
  std::memcpy(deviceCopy_ + offset, p1, bytes1);
  std::memcpy(deviceCopy_, lockCopy_, bytes2);
  return DS_OK;
}

// Goes on from the present position without rewinding; on a buffer already playing it just changes
// the looping. A primary buffer must loop.
HRESULT SoundBufferObject::Play(DWORD reserved, DWORD, DWORD flags) {
  if (reserved) return DSERR_INVALIDPARAM;
  if (primary_ && !(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  playing_ = true;
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

// The position stays, so Play resumes here. The resampler is reset so the next start does not
// carry on from earlier input.
HRESULT SoundBufferObject::Stop() {
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  playing_ = false;
  if (resampler) ResetResampler(resampler);
  return DS_OK;
}

HRESULT SoundBufferObject::SetCurrentPosition(DWORD position) {
  if (primary_) return DSERR_INVALIDCALL;
  if (position >= bytes_) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  // Rounded down to a block, so 1003 becomes 1000 with blocks of 4. A position in the unplayable
  // tail goes to the start, keeping playPosition_ below playableBytes_ as Render needs.
  playPosition_ = position - position % format_.nBlockAlign;
  if (playPosition_ >= playableBytes_) playPosition_ = 0;
  if (resampler) ResetResampler(resampler);
  return DS_OK;
}

// For the primary buffer alone, and only once the owner has at least priority level. The format is
// stored and nothing else here changes.
HRESULT SoundBufferObject::SetFormat(LPCWAVEFORMATEX format) {
  if (!primary_) return DSERR_INVALIDCALL;
  if (!format) return DSERR_INVALIDPARAM;
  if (!ValidBufferFormat(*format)) return DSERR_BADFORMAT;
  if (owner_->CooperativeLevel() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  format_ = *format;
  format_.cbSize = 0;
  return DS_OK;
}

HRESULT SoundBufferObject::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  volume_ = volume;
  // Gains are worked out here and not in Render, which would otherwise compute powers for each
  // block.
  UpdateGains();
  return DS_OK;
}

HRESULT SoundBufferObject::SetPan(LONG pan) {
  if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(SoundDeviceLock());
  pan_ = pan;
  UpdateGains();
  return DS_OK;
}

// Fills exactly the frames asked for in both channels. With 100 frames left in a looping buffer
// and 256 wanted, it decodes 100, wraps and decodes 156 from the start.
void SoundBufferObject::Render(float* left, float* right, uint32_t frames) {
  uint32_t filled = 0;
  while (playing_ && filled < frames) {
    // The position is block-aligned and below playableBytes_, so at least one frame is available
    // and the loop moves on.
    uint32_t available = (playableBytes_ - playPosition_) / format_.nBlockAlign;
    uint32_t n = frames - filled < available ? frames - filled : available;
    DecodePcm(deviceCopy_ + playPosition_,
              n,
              format_.wBitsPerSample,
              format_.nChannels,
              gainLeft_,
              gainRight_,
              left + filled,
              right + filled);
    filled += n;
    playPosition_ += n * format_.nBlockAlign;
    if (playPosition_ >= playableBytes_) {
      playPosition_ = 0;
      if (!looping_) playing_ = false;  // a buffer played once ends rewound
    }
  }
  // Covers what playing left open: everything for a stopped buffer, the rest after a sound that
  // ended, nothing when all frames were filled.
  std::memset(left + filled, 0, (frames - filled) * sizeof(float));
  std::memset(right + filled, 0, (frames - filled) * sizeof(float));
}
