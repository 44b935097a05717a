#pragma once
// Timing of playback: the intervals of each frame and the statistics built from them.
#include "vexo/vexo.h"

// Closes the open timing intervals of the current frame (decode, drawing, video decoding)
// and keeps the two slowest frames.
void CloseTimingIntervals(Vexo* vexo);
