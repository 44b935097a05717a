#pragma once
// Preparing the display for the opened video: the window and its buffer, and the video
// decoding straight into that buffer, centred. False when the window cannot be opened.
#include "vexo/vexo.h"

bool PrepareDisplay(Vexo* vexo);
