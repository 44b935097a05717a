// OpenDisplay: the mode ladder, the frame buffer of each mode, and the full-screen window.
#include <cstring>

#include "display/display_accelerated.h"
#include "display/display_state.h"
#include "display/fullscreen_procs.h"
#include "platform/aligned_alloc.h"
#include "platform/win32/win32_dispdib.h"
#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_process.h"

namespace {

// Turns a request word and two sizes into a ready display record. OpenDisplay unpacks the request,
// settles on a stage whose needs are met, allocates and zeroes the record, and lets SetUpMode fill
// the fields and frame memory of that mode. Starting colours are read next, and modes 1-3 open
// their full-screen window last. The steps share the run-wide DisplayState, so ReadScreenFacts
// must run before its colour counts are used, and ProbeGdi before HaveDibSections is asked.
struct Request {
  uint32_t mode;
  bool noDirectDraw, smoothing, interlaced;
  uint32_t width, height, outWidth, outHeight;
  bool stretched, quarterStep;
};

// Loaded afresh at every attempt: the module answers 32 or more and its class exists.
bool DispDibAvailable() {
  const UINT oldMode = SetErrorMode(kNoErrorBoxes);
  char noCommandLine[1] = {0};  // counted: no characters
  // LoadModule takes the show command as two words: the constant 2, then the SW_ value.
  WORD showCommand[2] = {2, SW_HIDE};
  LOADPARMS32 parameters{nullptr, noCommandLine, reinterpret_cast<LPSTR>(showCommand), 0};
  const bool loaded = LoadModule("DISPDIB.DLL", &parameters) >= 32;
  WNDCLASSA wc;
  const bool available = loaded && GetClassInfoA(GetModuleHandleA("DISPDIB.DLL"), DISPDIB_CLASS, &wc);
  SetErrorMode(oldMode);
  return available;
}

// DirectDraw serves screens of 8 to 16 bits, at the frame's own size or exactly doubled both ways.
// A 320x240 frame qualifies at 640x480, but not at 640x240 or 480x360.
bool AccelerationWanted(const Request& r) {
  const uint32_t colours = TheDisplayState().screenColours;
  const bool plain = r.outWidth == r.width && r.outHeight == r.height;
  const bool doubled = r.outWidth == 2 * r.width && r.outHeight == 2 * r.height;
  return colours >= 256 && colours <= 65536 && (plain || doubled) && !r.noDirectDraw;
}

// Whether a stage of the ladder can be had; stage 5 also loads what it needs.
bool StageAvailable(uint32_t stage, const Request& r) {
  switch (stage) {
    case 1: return r.width <= 320 && r.height <= 240 && !r.stretched && DispDibAvailable();
    case 2:
    case 3: return r.width <= 320 && r.height <= 200 && !r.stretched && DispDibAvailable();
    case 4: ProbeGdi(); return true;
    case 5: {
      ProbeGdi();
      if (HaveDibSections()) {
        // The answer is not needed here: without DirectDraw the DIB section still serves, and
        // MakeBitmap asks again and gets the remembered result.
        if (AccelerationWanted(r)) LoadDirectDraw();
        return true;
      }
      return LoadWinG();
    }
    default: return false;
  }
}

// Mode 3's pixels come from DisplayDibDirectMemory, not from AllocAligned, so they are not freed
// here. In mode 5 pixels is still null on this path, because MakeBitmap sets it after its last
// failure exit.
void FreeDisplay(DisplayBuffer* d) {
  if (d->mode != 3) FreeAligned(d->pixels);
  FreeAligned(d->savedScreen);
  FreeAligned(d);
}

// The same number of entries is held back at each end. With 256 entries and 10 reserved, the video
// may use 10 up to, but not including, 246.
void SetWindowedColours(DisplayBuffer* d, uint32_t reserved) {
  d->paletteSize = TheDisplayState().paletteSize;
  d->firstUsable = reserved;
  d->usableEnd = d->paletteSize > reserved ? d->paletteSize - reserved : 0;
}

void SetFullScreenColours(DisplayBuffer* d) {
  d->paletteSize = 256;
  d->firstUsable = 0;
  d->usableEnd = 256;
  d->fullScreen = 1;
}

bool AllocateFrame(DisplayBuffer* d) {
  d->pixels = static_cast<uint8_t*>(AllocAligned(d->pitch * d->rows));
  return d->pixels != nullptr;
}

// Mode 5's bitmap: a DIB section, or a WinG bitmap, selected into its own context.
bool MakeBitmap(DisplayBuffer* d, const Request& r) {
  DisplayState& s = TheDisplayState();
  const bool dib = HaveDibSections();
  d->rectPolicy = r.quarterStep ? 1 : 0;
  if (dib) {
    SetSharedHeader(1, -1);
  } else {
    s.wingFunctions.recommendDibFormat(SharedInfo());
  }
  // The sign of the height gives the row order and has to be read before the real size replaces
  // it. The DIB path put -1 there, hence top-down; on the WinG path the recommended format
  // decides.
  d->bottomUp = s.shared.header.biHeight >= 0 ? 1 : 0;
  // The bitmap is as wide as the pitch, so its rows lie exactly pitch bytes apart.
  s.shared.header.biWidth = static_cast<LONG>(d->pitch);
  s.shared.header.biHeight = d->bottomUp ? static_cast<LONG>(d->rows) : -static_cast<LONG>(d->rows);
  void* bits = nullptr;
  if (dib) {
    HDC screen = GetDC(nullptr);
    d->memoryDc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!d->memoryDc) return false;
    // DIB_PAL_COLORS makes GDI read the slots as 16-bit palette indices, which is why they must
    // hold 0-255 at this point.
    d->bitmap = s.createDibSection(d->memoryDc, SharedInfo(), DIB_PAL_COLORS, &bits, nullptr, 0);
  } else {
    d->memoryDc = s.wingFunctions.createDc();
    if (!d->memoryDc) return false;
    d->bitmap = s.wingFunctions.createBitmap(d->memoryDc, SharedInfo(), &bits);
  }
  if (!d->bitmap || !bits) {
    // FreeDisplay releases no GDI objects, so the bitmap and its context have to go here.
    if (d->bitmap) DeleteObject(d->bitmap);
    d->bitmap = nullptr;
    DeleteDC(d->memoryDc);
    d->memoryDc = nullptr;
    return false;
  }
  d->pixels = static_cast<uint8_t*>(bits);
  d->oldBitmap = SelectObject(d->memoryDc, d->bitmap);
  if (dib && AccelerationWanted(r)) {
    if (DirectDrawCreateFn create = LoadDirectDraw()) SetUpAcceleration(d, create, r.smoothing, r.interlaced);
  }
  return true;
}

// The per-mode part of the record and its frame buffer; false frees nothing.
bool SetUpMode(DisplayBuffer* d, const Request& r, uint32_t reserved) {
  switch (d->mode) {
    case 1:
    case 2:
      SetFullScreenColours(d);
      d->rectPolicy = 1;
      d->bottomUp = 1;
      // Raised before the allocation, so the extra rows belong to the buffer, are zeroed with it
      // and are sent with each frame. A 200-row frame becomes 204 rows; one of 240 stays as it is.
      if (d->mode == 1 && d->rows <= 200) d->rows = 204;
      return AllocateFrame(d);
    case 3:
      SetFullScreenColours(d);
      d->rectPolicy = 2;
      d->bottomUp = 0;
      // The size is fixed whatever was asked for: 320 x 200 is the 64000 bytes that savedScreen
      // holds and FullScreenProc copies.
      d->width = d->pitch = 320;
      d->rows = 200;
      d->pixels = DisplayDibDirectMemory();
      d->savedScreen = static_cast<uint8_t*>(AllocAligned(kSavedScreenBytes));
      if (!d->pixels || !d->savedScreen) return false;
      // Activation copies savedScreen over the screen memory, so it needs defined contents before
      // anything has been saved.
      std::memset(d->savedScreen, 0, kSavedScreenBytes);
      return true;
    case 4:
      SetWindowedColours(d, reserved);
      d->rectPolicy = 1;
      d->bottomUp = TheDisplayState().createDibSection ? 0 : 1;
      return AllocateFrame(d);
    default: SetWindowedColours(d, reserved); return MakeBitmap(d, r);
  }
}

// Modes 1-3: the "DisplayDibWindow" window over the screen, begun with the shared
// description; the player window is minimised.
bool OpenFullScreen(DisplayBuffer* d) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongA(d->window, GWL_HINSTANCE));
  d->fullScreenWindow =
      CreateWindowExA(0, DISPDIB_CLASS, "", WS_POPUP, 0, 0, 32, 32, d->window, nullptr, instance, nullptr);
  if (!d->fullScreenWindow) return false;
  // In place before the window is shown, so that the activation this brings already reaches
  // FullScreenProc.
  InstallFullScreenProcs(d);
  SetSharedHeader(static_cast<LONG>(d->pitch), static_cast<LONG>(d->rows));
  COPYDATASTRUCT begin{
      d->mode == 1 ? DISPDIB_BEGIN_240 : DISPDIB_BEGIN_200, sizeof(SharedBitmap), &TheDisplayState().shared};
  SendMessageA(d->fullScreenWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&begin));
  ShowWindow(d->window, SW_MINIMIZE);
  SetWindowPos(d->fullScreenWindow,
               HWND_TOPMOST,
               0,
               0,
               GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN),
               SWP_SHOWWINDOW);
  return true;
}

// A screen of more than 256 colours has no system palette: its table starts with the
// default palette's colours at both ends, as an 8-bit screen reserves them, so that an
// index drawn before any video palette (the sound-only strip's colour 9) is visible.
void ReadDefaultColours(DisplayBuffer* d) {
  PALETTEENTRY entries[20] = {};
  const UINT count = GetPaletteEntries(reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, entries);
  for (UINT i = 0; i < count; ++i) {
    // The first half keeps its index and the second half moves to the top: with 20 entries, 9
    // stays at 9, 10 goes to 246 and 19 to 255.
    const uint32_t index = i < count / 2 ? i : 256 - count + i;
    d->colourTable[index] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  }
}

void ReadSystemColours(DisplayBuffer* d) {
  if (d->screenColours > 256) return ReadDefaultColours(d);
  PALETTEENTRY entries[256] = {};
  HDC screen = GetDC(nullptr);
  GetSystemPaletteEntries(screen, 0, d->paletteSize, entries);
  ReleaseDC(nullptr, screen);
  for (uint32_t i = 0; i < d->paletteSize && i < 256; ++i)
    d->colourTable[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
}

}  // namespace

DisplayBuffer* OpenDisplay(HWND window, uint32_t request, uint32_t width, uint32_t height, uint32_t outWidth,
                           uint32_t outHeight) {
  Request r{};
  // Unknown bits stay in the mode number, so the range check below refuses them: 261 is mode 5
  // with smoothing, while 1024 is rejected.
  r.mode = request & ~(DISPLAY_NO_DIRECTDRAW | DISPLAY_SMOOTHING | DISPLAY_INTERLACED);
  r.noDirectDraw = request & DISPLAY_NO_DIRECTDRAW;
  r.smoothing = request & DISPLAY_SMOOTHING;
  r.interlaced = request & DISPLAY_INTERLACED;
  if (r.mode > 5 || width == 0 || height == 0 || width > 0x8000 || height > 0x8000) return nullptr;
  ReadScreenFacts();
  const DisplayState& s = TheDisplayState();
  HDC screen = GetDC(nullptr);
  // With SYSPAL_NOSTATIC the system keeps just black and white, one entry at each end.
  const uint32_t reserved = GetSystemPaletteUse(screen) == SYSPAL_NOSTATIC ? 1 : s.staticHalf;
  ReleaseDC(nullptr, screen);

  r.width = width;
  r.height = height;
  r.outWidth = outWidth ? outWidth : width;
  r.outHeight = outHeight ? outHeight : height;
  r.stretched = r.outWidth != width || r.outHeight != height;
  // Set when a side does not scale by a whole number of quarters. A width of 320 shown at 400
  // gives 1600 % 320 = 0; shown at 500 it gives 2000 % 320 = 80.
  r.quarterStep = (4 * r.outWidth) % width != 0 || (4 * r.outHeight) % height != 0;

  uint32_t stage = r.mode == 0 ? 5 : r.mode;
  // A mode asked for by number gets one attempt. Mode 0 starts at 5 and can fall to 4, which is
  // available without conditions, so it never reaches the full-screen stages.
  while (!StageAvailable(stage, r)) {
    if (r.mode != 0 || stage <= 4) return nullptr;
    --stage;
  }

  auto* d = static_cast<DisplayBuffer*>(AllocAligned(sizeof(DisplayBuffer)));
  if (!d) return nullptr;
  std::memset(d, 0, sizeof *d);
  d->width = width;
  d->rows = height;
  // Rounded up to a multiple of 8: 317 becomes 320 and 321 becomes 328.
  d->pitch = (width + 7) & ~7u;
  d->mode = stage;
  d->stretched = r.stretched;
  d->outWidth = r.outWidth;
  d->outHeight = r.outHeight;
  d->screenColours = s.screenColours;
  d->tableLayout = PALETTE_SWAPPED | PALETTE_FOUR_BYTE;
  // A 320x240 frame gives 5 * 60 / 2 = 150 rectangles; a 64x64 one gives 8 and is raised to 16.
  const uint32_t limit = (width / 64) * (height / 4) / 2;
  d->queueLimit = limit < 16 ? 16 : limit;
  d->window = window;
  if (!SetUpMode(d, r, reserved)) {
    FreeDisplay(d);
    return nullptr;
  }

  d->usableCount = d->usableEnd - d->firstUsable;
  if (d->rectPolicy != 2)
    for (uint32_t y = 0; y < d->rows; ++y) std::memset(d->pixels + static_cast<size_t>(y) * d->pitch, 0, d->width);
  ReadSystemColours(d);
  if (!d->fullScreen) return d;
  // This fails only when the window cannot be created, before any procedure is replaced, so
  // freeing the record is enough.
  if (!OpenFullScreen(d)) {
    FreeDisplay(d);
    return nullptr;
  }
  return d;
}
