#pragma once
// Bringing the decoded frame to the window: the changed rectangles through the display's
// queue, or, with /O, the progress strip.
#include "display/display_buffer.h"
#include "vexo/vexo.h"

void DrawFrame(Vexo* vexo, DisplayBuffer* display);
