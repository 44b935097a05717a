#pragma once
// The sound driver interface: the operations each output (DirectSound, waveOut) provides.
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

// Installs the host's default driver; opening a track calls it when no driver is
// installed. Null until the host's driver library fills it (the player's: waveOut).
extern bool (*InstallDefaultSoundDriver)();
