#pragma once
// The sound tracks of an open video, as the video library calls them. Until the tracks are
// built no track opens: clockTrack stays -1 and the video is paced by the millisecond clock.
#include <cstdint>

struct Vexo;
struct SoundTrack;

// Open tracks over all videos; the driver's service runs only while this is not 0.
extern uint32_t openTrackCount;
// The shared DPCM tree area: allocated by the first DPCM track, freed with the last track.
extern uint8_t* DpcmScratch;

// A SoundTrack record counts as this many bytes in a video's memory statistics.
constexpr uint32_t SOUND_TRACK_RECORD_SIZE = 152;
// Bytes to allocate for one SoundTrack record.
uint32_t SoundTrackAllocSize();

// Opens track t into the zeroed record s, or drops it (s released, its memory taken off
// vexo->memoryUsed, the slot left empty).
void SetUpTrack(Vexo* vexo, int t, SoundTrack* s);
// Feeds the current frame's chunk of every open track into its ring.
void FeedAudio(Vexo* vexo);
// The clock tests: the frame is due (sound pacing) / the frame is late (skip its picture).
bool SoundFrameDue(Vexo* vexo);
bool SoundFrameLate(Vexo* vexo);
// Reading restarts at frame 0: rewinds the tracks when the clock track has delivered sound.
void RewindSoundTracks(Vexo* vexo);
void SoundOff(Vexo* vexo);
bool SoundOn(Vexo* vexo, int32_t k);
// Closes every open track of the video (clockTrack becomes -1).
void CloseSoundTracks(Vexo* vexo);
// Releases the shared DPCM tree area when no track is open anywhere.
void ReleaseIdleSoundState();
// The clock track's silence top-ups (the summary's sound skips), 0 without sound.
uint32_t ClockTrackTopUps(const Vexo* vexo);
// The installed driver's service operation, when any track is open.
void ServiceSoundDriver();
