// The run-wide display state: screen facts, GDI and module probes, and the shared bitmap description.
#include "display/display_state.h"

#include <cstring>

#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_user.h"

namespace {

// A logical palette of 256 black entries, realised in the background on the screen and
// dropped again: every changeable system entry is free afterwards.
void FlushSystemPalette(HDC screen) {
  struct {
    WORD version, count;
    PALETTEENTRY entries[256];
  } black{};
  black.version = 0x300;
  black.count = 256;
  // Without this flag the equal black entries would all map onto one system entry and push nothing
  // out.
  for (PALETTEENTRY& e : black.entries) e.peFlags = PC_NOCOLLAPSE;
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&black));
  if (!palette) return;
  HPALETTE old = SelectPalette(screen, palette, TRUE);
  RealizePalette(screen);
  // The palette must be out of the context before it is deleted.
  if (old) SelectPalette(screen, old, TRUE);
  DeleteObject(palette);
}

// A missing name leaves null in the pointer, so the pointer itself can serve as the test for the
// function.
template <typename Fn>
bool Find(HMODULE module, const char* name, Fn* out) {
  *out = reinterpret_cast<Fn>(GetProcAddress(module, name));
  return *out != nullptr;
}

}  // namespace

// The static starts zeroed, which means nothing read, nothing probed and each library kNotTried.
DisplayState& TheDisplayState() {
  static DisplayState state{};
  return state;
}

void WriteSharedIndices() {
  uint8_t* slots = reinterpret_cast<uint8_t*>(TheDisplayState().shared.slots);
  std::memset(slots, 0, sizeof TheDisplayState().shared.slots);
  // The indices are packed two bytes apart, not one per four-byte slot: index 3 sits at bytes 6
  // and 7. They fill the first 512 bytes, and the rest stays zero.
  for (uint16_t i = 0; i < 256; ++i) std::memcpy(slots + 2 * i, &i, 2);
}

void SetSharedHeader(LONG width, LONG height) {
  BITMAPINFOHEADER& h = TheDisplayState().shared.header;
  // The colour count stays zero, which for an 8-bit bitmap means the full 256.
  std::memset(&h, 0, sizeof h);
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biCompression = BI_RGB;
}

void ReadScreenFacts() {
  DisplayState& s = TheDisplayState();
  if (s.screenRead) return;
  s.screenRead = true;
  HDC screen = GetDC(nullptr);
  int depth = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
  // The cap keeps the shift below in range: a 32-bit screen counts as 24 bits, or 16777216
  // colours, and an 8-bit one gives 256.
  depth = depth < 0 ? 0 : depth > 24 ? 24 : depth;
  s.screenColours = 1u << depth;
  s.paletteSize = s.screenColours < 256 ? s.screenColours : 256;
  const int fixed = GetDeviceCaps(screen, NUMCOLORS);
  // Half of the fixed colours sit at each end of the palette, so 20 gives 10. Deeper screens can
  // report -1 here and reserve nothing.
  s.staticHalf = s.screenColours == 256 && fixed > 0 ? static_cast<uint32_t>(fixed) / 2 : 0;
  std::memset(&s.shared, 0, sizeof s.shared);
  WriteSharedIndices();
  FlushSystemPalette(screen);
  ReleaseDC(nullptr, screen);
}

void ProbeGdi() {
  DisplayState& s = TheDisplayState();
  if (s.gdiProbed) return;
  s.gdiProbed = true;
  const DWORD version = GetVersion();
  // The low byte is the major version, and the top bit is clear on NT. Returning here leaves both
  // pointers null, which sends mode 5 to WinG; NT 3.x goes on to the lookup.
  if ((version & 0xFF) == 3 && (version & 0x80000000u)) return;  // 32-bit extension of a 16-bit system
  HMODULE gdi = GetModuleHandleA("GDI32");
  if (!gdi) return;
  Find(gdi, "SetDIBColorTable", &s.setDibColorTable);
  Find(gdi, "CreateDIBSection", &s.createDibSection);
}

bool HaveDibSections() {
  const DisplayState& s = TheDisplayState();
  return s.setDibColorTable && s.createDibSection;
}

bool DisplayHasDibSections() {
  ProbeGdi();
  return HaveDibSections();
}

bool LoadWinG() {
  DisplayState& s = TheDisplayState();
  if (s.wing == kNotTried) {
    const UINT oldMode = SetErrorMode(kNoErrorBoxes);
    s.wingModule = LoadLibraryA("WING32.DLL");
    WinGFunctions& f = s.wingFunctions;
    // The chain stops at the first missing name and leaves the later pointers null, so callers
    // must test for kLoaded before using the table. The module handle is kept even then, for
    // ReleaseDisplayLibraries to free.
    const bool all = s.wingModule && Find(s.wingModule, "WinGCreateDC", &f.createDc) &&
                     Find(s.wingModule, "WinGCreateBitmap", &f.createBitmap) &&
                     Find(s.wingModule, "WinGBitBlt", &f.bitBlt) &&
                     Find(s.wingModule, "WinGStretchBlt", &f.stretchBlt) &&
                     Find(s.wingModule, "WinGRecommendDIBFormat", &f.recommendDibFormat) &&
                     Find(s.wingModule, "WinGSetDIBColorTable", &f.setDibColorTable);
    SetErrorMode(oldMode);
    s.wing = all ? kLoaded : kFailed;
  }
  return s.wing == kLoaded;
}

DirectDrawCreateFn LoadDirectDraw() {
  DisplayState& s = TheDisplayState();
  if (s.ddraw == kNotTried) {
    const UINT oldMode = SetErrorMode(kNoErrorBoxes);
    s.ddrawModule = LoadLibraryA("DDRAW.DLL");
    s.ddraw = s.ddrawModule && Find(s.ddrawModule, "DirectDrawCreate", &s.directDrawCreate) ? kLoaded : kFailed;
    SetErrorMode(oldMode);
  }
  return s.ddraw == kLoaded ? s.directDrawCreate : nullptr;
}

// Function pointers are cleared along with the modules they point into. A display holding
// DirectDraw objects has to be closed first, since their code lives in that library.
void ReleaseDisplayLibraries() {
  DisplayState& s = TheDisplayState();
  if (s.wingModule) FreeLibrary(s.wingModule);
  if (s.ddrawModule) FreeLibrary(s.ddrawModule);
  s.wingModule = s.ddrawModule = nullptr;
  s.wingFunctions = WinGFunctions{};
  s.directDrawCreate = nullptr;
  s.wing = s.ddraw = kNotTried;
}

void ForgetDisplayState() {
  // Libraries go first, because the assignment below wipes the handles needed to free them.
  ReleaseDisplayLibraries();
  TheDisplayState() = DisplayState{};
}
