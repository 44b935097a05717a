/*
 * Answers the player's sound calls without playing anything: set-up frees the track's record and
 * empties its slot, while the frame checks answer due and not late whatever state the sound is in.
 */
#include "audio/sound_tracks.h"

#include "platform/aligned_alloc.h"
#include "vexo/memory.h"
#include "vexo/vexo.h"

// No sound driver exists yet: every track is dropped and nothing is ever open.

uint32_t openTrackCount = 0;

uint32_t SoundTrackAllocSize() { return SOUND_TRACK_RECORD_SIZE; }

void SetUpTrack(Vexo* vexo, int t, SoundTrack* s) {
  FreeAligned(s);
  UncountVexoMemory(vexo, SOUND_TRACK_RECORD_SIZE);
  vexo->tracks[t] = nullptr;
}

void FeedAudio(Vexo*) {}
bool SoundFrameDue(Vexo*) { return true; }
bool SoundFrameLate(Vexo*) { return false; }
void RewindSoundTracks(Vexo*) {}
void SoundOff(Vexo*) {}
bool SoundOn(Vexo*, int32_t) { return true; }
// An index of -1 matches no slot in tracks.
void CloseSoundTracks(Vexo* vexo) { vexo->clockTrack = -1; }
void ReleaseIdleSoundState() {}
uint32_t ClockTrackTopUps(const Vexo*) { return 0; }
void ServiceSoundDriver() {}
