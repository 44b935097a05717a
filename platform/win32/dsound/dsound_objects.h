#pragma once
// The DirectSound object and its buffers. A secondary buffer is a stream of the sound
// device: the device reads its own copy of the buffer's bytes, and Lock hands out a second
// copy whose locked regions are copied over at Unlock, so that the caller's writes never
// meet the device's reads.
#include <atomic>
#include <mutex>

#include "platform/win32/com/com_object.h"
#include "platform/win32/sound/sound_stream.h"
#include "platform/win32/win32_dsound.h"

class DirectSoundObject;

class SoundBufferObject final : public ComObject<IDirectSoundBuffer>, public SoundStream {
 public:
  // A primary buffer when desc has DSBCAPS_PRIMARYBUFFER; answers DS_OK or the error.
  static HRESULT Create(DirectSoundObject* owner, const DSBUFFERDESC& desc, SoundBufferObject** buffer);

  // The primary buffer's last reference goes under the owner's PrimaryMutex.
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD play, LPDWORD write) override;
  HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) override;
  HRESULT STDMETHODCALLTYPE GetVolume(LONG* volume) override;
  HRESULT STDMETHODCALLTYPE GetPan(LONG* pan) override;
  HRESULT STDMETHODCALLTYPE Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2, LPDWORD bytes2,
                                 DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) override;
  HRESULT STDMETHODCALLTYPE Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD position) override;
  HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX format) override;
  HRESULT STDMETHODCALLTYPE SetVolume(LONG volume) override;
  HRESULT STDMETHODCALLTYPE SetPan(LONG pan) override;
  HRESULT STDMETHODCALLTYPE Stop() override;

  void Render(float* left, float* right, uint32_t frames) override;

 private:
  SoundBufferObject() = default;
  ~SoundBufferObject() override;
  DWORD WriteCursor() const;  // with the device lock held
  void UpdateGains();         // with the device lock held

  DirectSoundObject* owner_ = nullptr;  // referenced
  bool primary_ = false;
  bool attached_ = false;
  DWORD flags_ = 0;
  WAVEFORMATEX format_ = {};
  DWORD bytes_ = 0;          // buffer size
  DWORD playableBytes_ = 0;  // whole frames of it
  uint8_t* deviceCopy_ = nullptr;
  uint8_t* lockCopy_ = nullptr;
  // Guarded by the device lock.
  DWORD playPosition_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  LONG volume_ = 0;
  LONG pan_ = 0;
  float gainLeft_ = 1.0f;
  float gainRight_ = 1.0f;
};

class DirectSoundObject final : public ComObject<IDirectSound> {
 public:
  DirectSoundObject() = default;

  HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                              LPUNKNOWN outer) override;
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hwnd, DWORD level) override;

  DWORD CooperativeLevel() const { return level_.load(); }
  // Guards the primary buffer's reference count and the object's pointer to it.
  std::mutex& PrimaryMutex() { return primaryMutex_; }
  // With PrimaryMutex held, when the primary buffer ends.
  void ForgetPrimary() { primary_ = nullptr; }

 private:
  ~DirectSoundObject() override = default;

  std::atomic<DWORD> level_{0};
  std::mutex primaryMutex_;
  SoundBufferObject* primary_ = nullptr;  // not referenced: forgotten when it ends
};

// dsound_buffer.cpp: a PCM format a buffer can hold: 8 or 16 bits, 1 or 2 channels, a
// supported rate.
bool ValidBufferFormat(const WAVEFORMATEX& format);
