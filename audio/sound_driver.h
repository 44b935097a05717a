#pragma once
#include <cstdint>

struct SoundTrack;

// The process-wide sound output: eight operations, installed once.
struct SoundDriver {
  void (*service)();
  bool (*open_track)(SoundTrack* s, uint32_t flags);
  void (*close_track)(SoundTrack* s);
  uint32_t (*played_bytes)(SoundTrack* s);
  void (*flush_track)(SoundTrack* s);
  void (*release_device)(SoundTrack* s);
  bool (*acquire_device)(SoundTrack* s);
  void (*set_volume_pan)(SoundTrack* s, uint32_t volume, uint32_t pan);
};

// Empty (all null) until a driver is installed.
extern SoundDriver InstalledSoundDriver;
inline bool SoundDriverInstalled() { return InstalledSoundDriver.service != nullptr; }

// Installs the waveOut driver unless a driver is installed already.
bool UseWaveOut();
// Installs the DirectSound driver (object: one to use, or null to create on demand).
struct IDirectSound;
bool SelectDirectSound(IDirectSound* object);
bool DirectSoundDriverInstalled();
// The window DirectSound's cooperative level is set for.
struct HWND__;
void SetSoundWindow(HWND__* window);

// Copies count bytes out of a ring, wrapping at ringEnd; answers the position after them.
uint8_t* CopyFromRing(uint8_t* destination, uint8_t* position, uint8_t* ringStart, uint8_t* ringEnd,
                      uint32_t count);
