#pragma once
// The in-process desktop behind USER and GDI: one virtual screen with its system palette,
// the top-level windows on it, the mouse cursor, and the presenter that shows it
// (VEXO_DESKTOP, VEXO_SCREEN, VEXO_STATIC_COLOURS, VEXO_CURSOR, VEXO_INPUT,
// VEXO_CAPTURE_SCREEN). Everything but DesktopMarkChanged and PostMessageA belongs to the
// thread that runs the windows.
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_types.h"
#include "platform/win32/win32_user.h"

// The screen memory: rows top-down, `pitch` bytes apart. Pixels: 8-bit indices into
// systemPalette; 15-bit 0RRRRRGGGGGBBBBB and 16-bit RRRRRGGGGGGBBBBB in 16-bit words;
// 24-bit B, G, R bytes; 32-bit 0x00RRGGBB words. This is also DirectDraw's primary surface.
struct VirtualScreen {
  int32_t width;
  int32_t height;
  int32_t depth;                          // 8, 15, 16, 24 or 32
  int32_t bytesPerPixel;                  // 1, 2, 2, 3, 4
  int32_t pitch;                          // bytes per row, a multiple of 32
  uint8_t* pixels;                        // AllocAligned block of pitch * height bytes
  uint32_t redMask, greenMask, blueMask;  // 0 for 8-bit
  int32_t staticColours;                  // 8-bit: fixed colours, half at each end of systemPalette
  PALETTEENTRY systemPalette[256];        // 8-bit: the hardware palette (peFlags unused)
  uint32_t paletteSerial;                 // incremented whenever systemPalette changes
};

// Each section below is defined by the file that heads it (paths from platform/win32/).

// desktop/desktop.cpp: the desktop, its screen and the presenter it chose.
// The desktop, set up from the environment at the first call (never null). The screen
// keeps its address until ChangeDisplaySettingsA changes the mode, which reallocates
// `pixels` (read it again after WM_DISPLAYCHANGE).
VirtualScreen* DesktopScreen();
// Marks an area of the screen (screen coordinates, clipped to it) as changed, so that the
// next present shows it; null marks the whole screen. Call it after writing screen memory.
void DesktopMarkChanged(const RECT* area);

// True for VEXO_DESKTOP=headless, or when SDL found no display (one notice on stderr).
bool DesktopIsHeadless();

// A window covers the whole screen when it is visible, not minimised and its window
// rectangle contains the screen rectangle; the sdl presenter shows such a window as a
// full-screen SDL window. A full-screen window is a WS_POPUP window placed with
// SetWindowPos(window, HWND_TOPMOST, 0, 0, screen width, screen height, SWP_SHOWWINDOW).
bool DesktopIsFullScreenWindow(HWND window);

// desktop/system_palette.cpp: the system palette and the screen's pixel values.
// Sets non-static system palette entries directly (the device's hardware palette), as
// palette animation or a full-screen library would; marks the screen changed.
void DesktopSetSystemColours(uint32_t first, uint32_t count, const PALETTEENTRY* colours);
// Sets all 256 entries, the static ones included, as a full-screen display that owns the
// hardware palette does (and gives back afterwards); marks the screen changed.
void DesktopSetHardwarePalette(const PALETTEENTRY* colours);

// The screen's pixel value for a colour (8-bit: nearest system palette entry) and back.
uint32_t DesktopPixelFromColour(COLORREF colour);
COLORREF DesktopColourFromPixel(uint32_t pixel);

// user/cursor.cpp: the executable's icon and cursor resources.
// Executable resources behind LoadIconA/LoadCursorA with the own instance. A cursor is
// 32 x 32 with 1-bit AND and XOR masks (128 bytes each, rows top-down, most significant
// bit first); the data must stay valid. Without a registered cursor 101, LoadCursorA
// answers a cursor whose masks leave every pixel transparent; without a registered icon,
// LoadIconA answers null.
void SetCursorResource(UINT id, const uint8_t* andMask, const uint8_t* xorMask, int hotX, int hotY);
void SetIconResource(UINT id, const uint8_t* data, uint32_t size);
