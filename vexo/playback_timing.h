#pragma once
#include "vexo/vexo.h"

// Closes the open timing intervals of the current frame (decode, drawing, video decoding)
// and keeps the two slowest frames.
void CloseTimingIntervals(Vexo* vexo);
