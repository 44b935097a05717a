#pragma once
// Seeking an open video to any regular frame.
#include <cstdint>

#include "vexo/vexo.h"

// Makes frame k (clamped to the regular frames) the current frame, read and parsed, as if
// every frame before it had been played: the output (when set) holds frame k - 1's picture
// and the palette is frame k's, announced again; the next VexoDecodeFrame draws frame k
// and reports the whole picture changed. The sound tracks start again at frame k's time
// (at once, or when the sound is turned on again if it is off), the clock pacing starts
// afresh, and nothing counts as played or skipped. Returns 1, or 0 when a frame on the way
// cannot be read or decoded (decoding has then stopped, as it would have in playing).
int VexoSeekFrame(Vexo* vexo, uint32_t k);

// Spends about `milliseconds` of the caller's idle time (at least one frame's decoding)
// making pictures for seeking ahead of playing: the frames are decoded once more into a
// picture of the seek's own, so later jumps anywhere start near their target. Returns 1
// while there is more to do, 0 when every picture is made or none can be (no output,
// a simulated slow device, a frame that cannot be read). The output, the palette, the
// tracks and the statistics are left as they are.
int VexoPrepareSeeking(Vexo* vexo, uint32_t milliseconds);

// Whether pictures are kept for seeking while the video plays (on by default). A caller
// that draws into the output between frames turns it off: the pictures there are not the
// decoder's alone.
void VexoKeepSeekPictures(Vexo* vexo, int on);

// The sound was turned on again after a seek made while it was off: restarts the tracks
// at the current frame's time. Returns 0 when that is not needed or failed.
int RestartSoundAfterSeek(Vexo* vexo);
