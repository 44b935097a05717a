#pragma once
// The sound tracks at a seek: where each track's sound stands at every frame, and the
// tracks restarted at a frame's time from the chunks that carry it.
#include <cstdint>

#include "vexo/seek_state.h"

// Allocates the sound positions of the open tracks (false when that fails).
bool MakeSoundIndex(Vexo* vexo, VexoSeekState* state);
// The chunks of frame k - 1 are parsed: records where the sound stands at frame k.
void NoteFrameSound(Vexo* vexo, VexoSeekState* state, uint32_t k);
// Makes the sound positions known up to frame k, reading what is missing; false when a
// frame cannot be read.
bool KnowSoundUpTo(Vexo* vexo, VexoSeekState* state, uint32_t k);

// Where each track starts again for frame k: the first frame whose chunk holds sound of
// frame k's time, and the bytes of that chunk before it.
struct SoundRestart {
  uint32_t firstFrame[7];
  uint32_t skipBytes[7];
  uint32_t prerollFrame[7];  // a transform track's chunk before firstFrame; ~0 for none
  uint32_t from;             // the earliest frame the restart reads
};

// Plans the restart for frame k (the sound positions must be known up to k).
void PlanSoundRestart(Vexo* vexo, VexoSeekState* state, uint32_t k, SoundRestart* plan);
// Stops the tracks and empties their rings, their counts starting again (as a rewind).
void StopTracksForRestart(Vexo* vexo);
// Frame f of the restart is parsed: its chunks go into the rings as the plan says.
void FeedRestartFrame(Vexo* vexo, const SoundRestart* plan, uint32_t f);
// The rings are primed (their first samples faded in): lets the device start.
void StartRestartedTracks(Vexo* vexo);
