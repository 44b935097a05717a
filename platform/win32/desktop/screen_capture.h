#pragma once
// VEXO_CAPTURE_SCREEN: after each present that changed the player's area, a PNG of it,
// present_00000.png, present_00001.png, ..., each listed in presents.tsv. The area is the
// whole screen while a window covers it (full-screen modes), else the client area of the
// oldest shown window. A PNG or a line that cannot be written stops the capture for the
// rest of the run with one line on stderr; what stays on disk is the PNGs listed.
#include "platform/win32/desktop/rect_list.h"

// Counts the present when it changed the player's area, and captures it when asked to.
void CaptureAfterPresent(const RectList* changed);
// The presents so far that changed the player's area (captured or not).
uint32_t PlayerAreaPresents();
// The area a capture takes now (empty when no window is shown).
RECT CaptureArea();
// Writes an area of the screen as an 8-bit RGB PNG; false on failure, with errno set and
// no file left.
bool WriteScreenPng(const char* path, const RECT& area);
