#pragma once
// The system palette of an 8-bit screen: the static colours, half at each end, and the
// entries that logical palettes are realised into.
#include "platform/win32/desktop/desktop.h"

// The 20 fixed colours of the platform; an 8-bit screen with N static colours uses the
// first N/2 at its start and the last N/2 at its end.
extern const PALETTEENTRY kStaticColours[20];

// Static colours in place, a colour cube in the free entries, every free entry unowned.
void ResetSystemPalette(VirtualScreen* screen);
bool IsStaticEntry(const VirtualScreen* screen, uint32_t index);
// Index of the nearest colour among the given entries (exact matches first).
uint32_t NearestEntry(const PALETTEENTRY* entries, uint32_t count, BYTE r, BYTE g, BYTE b);
// Which logical palette holds each system entry (0: free); kept by palette realisation.
uint32_t* SystemEntryOwners();
