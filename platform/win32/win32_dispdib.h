#pragma once
// DISPDIB (DISPDIB.DLL): the full-screen display library. Loading the module registers the
// window class "DisplayDibWindow"; a window of that class, placed over the whole screen,
// shows a 320x240 or 320x200 8-bit display at the screen's size and takes WM_COPYDATA
// (wParam 0) with these data words:
//   begin:   the 40-byte bitmap header (width = row pitch, height = rows, positive for
//            bottom-up rows) followed by 256 colour slots, 1064 bytes; 240 or 200 lines
//   palette: the same record with the 256 colours (blue, green, red, 0) in the slots
//   frame:   the rows of the frame, as the header describes them
// and ends the display on DISPDIB_END. Until the first frame arrives after a begin with 200
// lines, the window shows the direct-mode memory instead, refreshed about 60 times a second.
#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_user.h"

#define DISPDIB_CLASS "DisplayDibWindow"
#define DISPDIB_BEGIN_240 0x8AD50400u
#define DISPDIB_BEGIN_200 0x8AD10400u
#define DISPDIB_PALETTE_240 0x8AC50400u
#define DISPDIB_PALETTE_200 0x8AC10400u
#define DISPDIB_FRAME 0x0A500401u
#define DISPDIB_END 0x0402u

// The module's entry routine ("DllMain" of DISPDIB.DLL in the module table): on attach it
// registers the window class (once).
BOOL WINAPI DispDibDllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

// The 320x200 screen memory of the direct mode (rows of 320 bytes, top-down, indices into
// the display's palette): a fixed block for the life of the process.
BYTE* DisplayDibDirectMemory();
