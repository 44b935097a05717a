#pragma once
// Run-wide display state shared by every display of the run: the screen facts read at the
// first open, the shared bitmap description, and the optional libraries looked up once.
#include <cstdint>

#include "display/display_buffer.h"
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_wing.h"

// A 40-byte header and 256 colour slots. Outside palette messages to the full-screen window
// the slots hold the 16-bit indices 0-255 (palette-relative colours).
struct SharedBitmap {
  BITMAPINFOHEADER header;
  RGBQUAD slots[256];
};
static_assert(sizeof(SharedBitmap) == 1064);

// The size of a surface description: the 32-bit platform's, which the layer takes on every
// target, or the real one's on Windows.
#ifdef _WIN32
constexpr DWORD kSurfaceDescSize = sizeof(DDSURFACEDESC);
#else
constexpr DWORD kSurfaceDescSize = 108;
#endif
// SetErrorMode while optional modules load: no error boxes.
constexpr UINT kNoErrorBoxes = 0x8000;
// Mode 3's screen memory, kept while the full-screen window is inactive.
constexpr uint32_t kSavedScreenBytes = 64000;

enum LibraryState : uint8_t { kNotTried = 0, kFailed, kLoaded };

using CreateDIBSectionFn = decltype(&CreateDIBSection);
using SetDIBColorTableFn = decltype(&SetDIBColorTable);
using DirectDrawCreateFn = decltype(&DirectDrawCreate);
using ChangeDisplaySettingsFn = decltype(&ChangeDisplaySettingsA);

struct WinGFunctions {
  decltype(&WinGCreateDC) createDc;
  decltype(&WinGCreateBitmap) createBitmap;
  decltype(&WinGBitBlt) bitBlt;
  decltype(&WinGStretchBlt) stretchBlt;
  decltype(&WinGRecommendDIBFormat) recommendDibFormat;
  decltype(&WinGSetDIBColorTable) setDibColorTable;
};

struct DisplayState {
  bool screenRead;
  uint32_t screenColours;
  uint32_t paletteSize;
  uint32_t staticHalf;

  bool gdiProbed;
  CreateDIBSectionFn createDibSection;  // null when missing
  SetDIBColorTableFn setDibColorTable;

  LibraryState wing;
  HMODULE wingModule;
  WinGFunctions wingFunctions;

  LibraryState ddraw;
  HMODULE ddrawModule;
  DirectDrawCreateFn directDrawCreate;

  LibraryState changeDisplay;
  ChangeDisplaySettingsFn changeDisplaySettings;

  SharedBitmap shared;

  DisplayBuffer* fullScreenDisplay;  // served by the full-screen window procedures

  bool cursorTested;  // the cursor test's last inputs and answer
  HCURSOR cursorTestCursor;
  void* cursorTestSurface;
  uint32_t cursorTestBits;
  uint32_t cursorTestAnswer;

  int32_t cursorWidth, cursorHeight;  // 0 until first needed
};

DisplayState& TheDisplayState();

// First open of the run: the screen facts, the shared description and the palette flush.
void ReadScreenFacts();
// GDI32's DIB-section entry points, looked up once.
void ProbeGdi();
bool HaveDibSections();
// WING32.DLL with its six functions, tried once; true when loaded.
bool LoadWinG();
// DDRAW.DLL's DirectDrawCreate, looked up once; null when missing.
DirectDrawCreateFn LoadDirectDraw();
// Writes the indices 0-255 into the shared description's colour slots.
void WriteSharedIndices();
// Fills the shared header for an 8-bit picture of width x height (negative: top-down).
void SetSharedHeader(LONG width, LONG height);
inline BITMAPINFO* SharedInfo() { return reinterpret_cast<BITMAPINFO*>(&TheDisplayState().shared); }
// Forgets everything above, as at the start of a run (for tests that change the screen or
// the modules between displays).
void ForgetDisplayState();
