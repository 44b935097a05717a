// DirectSoundCreate and the DirectSound object: cooperative level and creating buffers.
#include "platform/win32/dsound/dsound_objects.h"
#include "platform/win32/sound/sound_device.h"
#include "platform/win32/sound/sound_faults.h"

// Once the two pointers are checked, the result is cleared first, so each later failure leaves the
// caller a null buffer.
HRESULT DirectSoundObject::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) {
  if (!desc || !buffer) return DSERR_INVALIDPARAM;
  *buffer = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  // Programs built for the older, shorter structure pass its size; fields beyond it must not be
  // read for them.
  if (desc->dwSize != DSBUFFERDESC_SIZE_V1 && desc->dwSize != sizeof(DSBUFFERDESC)) {
    return DSERR_INVALIDPARAM;
  }
  SoundBufferObject* created = nullptr;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    // The primary buffer takes no size or format here; its format is set later through SetFormat.
    if (desc->dwBufferBytes || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    // Each object has one primary buffer, and further requests add a reference to it. The lock
    // keeps this apart from Release, which drops the last reference under the owner's primary
    // mutex.
    std::lock_guard<std::mutex> lock(primaryMutex_);
    if (primary_) {
      primary_->AddRef();
    } else if (HRESULT result = SoundBufferObject::Create(this, *desc, &primary_)) {
      return result;
    }
    *buffer = primary_;
    return DS_OK;
  }
  // Read after the primary branch has returned, so these faults touch secondary buffers alone.
  SoundFaults faults = CurrentSoundFaults();
  if (faults.createBufferError) return faults.createBufferError;
  if (faults.refuseGlobalFocus && (desc->dwFlags & DSBCAPS_GLOBALFOCUS)) return DSERR_INVALIDPARAM;
  if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
  if (!ValidBufferFormat(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
  // A buffer must hold at least one block, or playableBytes_ would be 0 and WriteCursor would
  // divide by it.
  if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
      desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign) {
    return DSERR_INVALIDPARAM;
  }
  if (HRESULT result = SoundBufferObject::Create(this, *desc, &created)) return result;
  *buffer = created;
  return DS_OK;
}

// The window is checked for null but not kept. The level matters later, when SetFormat asks for at
// least DSSCL_PRIORITY.
HRESULT DirectSoundObject::SetCooperativeLevel(HWND hwnd, DWORD level) {
  if (HRESULT fault = CurrentSoundFaults().cooperativeLevelError) return fault;
  if (!hwnd || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  level_ = level;
  return DS_OK;
}

HRESULT WINAPI DirectSoundCreate(LPCGUID pcGuidDevice, LPDIRECTSOUND* ppDS, LPUNKNOWN pUnkOuter) {
  if (!ppDS) return DSERR_INVALIDPARAM;
  *ppDS = nullptr;
  if (pUnkOuter) return DSERR_NOAGGREGATION;
  // A GUID names a particular device, and just the default one, a null GUID, is offered.
  if (pcGuidDevice) return DSERR_NODRIVER;
  if (HRESULT fault = CurrentSoundFaults().directSoundCreateError) return fault;
  if (!SoundDeviceEnabled()) return DSERR_NODRIVER;
  *ppDS = new DirectSoundObject;
  return DS_OK;
}
