#pragma once
// The accelerated path of mode 5: DirectDraw's primary surface and a pixel converter.
#include "display/display_buffer.h"

// Sets up directDraw, primarySurface, converterFormat, softwareCursor and converter; any
// failure leaves all of them clear (plain mode 5).
void SetUpAcceleration(DisplayBuffer* display, decltype(&DirectDrawCreate) create, bool smoothing, bool interlaced);
