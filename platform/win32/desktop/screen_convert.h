#pragma once
// Screen pixels as 0x00RRGGBB words, for presenting and capturing.
#include "platform/win32/desktop/desktop.h"

// Converts n pixels of row y from column x; 8-bit screens go through the system palette.
void ScreenRowToXrgb(const VirtualScreen& screen, int32_t x, int32_t y, int32_t n, uint32_t* out);
