#pragma once
// DISPDIB (DISPDIB.DLL) for the Windows build: the window class and data words of its
// full-screen display. The module exists for 16-bit Windows only, so here it is always
// absent and its direct-mode memory is never there.
#include <windows.h>

#define DISPDIB_CLASS "DisplayDibWindow"
#define DISPDIB_BEGIN_240 0x8AD50400u
#define DISPDIB_BEGIN_200 0x8AD10400u
#define DISPDIB_PALETTE_240 0x8AC50400u
#define DISPDIB_PALETTE_200 0x8AC10400u
#define DISPDIB_FRAME 0x0A500401u
#define DISPDIB_END 0x0402u

inline BYTE* DisplayDibDirectMemory() { return nullptr; }
