#pragma once
// The wave format both sound drivers give the device for a track.
#include "platform/win32/win32.h"

struct SoundTrack;

// The wave format either driver gives the device: PCM, the track's channels and sample
// size, at its playback rate.
WAVEFORMATEX TrackWaveFormat(const SoundTrack* s);
