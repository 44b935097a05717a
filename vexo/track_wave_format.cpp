// The PCM wave format of a track at its playback rate.
#include "vexo/track_wave_format.h"

#include "vexo/sound_track.h"

WAVEFORMATEX TrackWaveFormat(const SoundTrack* s) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = static_cast<WORD>(s->isStereo + 1);
  f.nSamplesPerSec = s->playbackRate;
  f.wBitsPerSample = s->is16Bit ? 16 : 8;
  f.nBlockAlign = static_cast<WORD>((s->is16Bit ? 2 : 1) * f.nChannels);
  f.nAvgBytesPerSec = f.nBlockAlign * s->playbackRate;
  return f;
}
