// The desktop and its screen mode, chosen from the settings at first use.
#include "platform/win32/desktop/desktop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/aligned_alloc.h"
#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/desktop/system_palette.h"

namespace {

// Builds the one desktop from environment variables at first use and keeps its screen mode, pixel
// memory and list of changed areas. Building chooses a presenter first, then the size, depth,
// cursor and colour settings, and finally applies the mode; later mode changes go through the same
// ApplyMode step. Code that writes screen memory reports the area, which is clipped and added to
// the list. The desktop's lock guards that list and its flag here, not the mode or the pixels.
bool ParseScreen(const char* text, int32_t* width, int32_t* height, int32_t* depth) {
  int w = 0, h = 0, d = 32;
  char tail = 0;
  // The final %c detects text after the depth: 800x600x16 gives 3, 800x600x16a gives 4 and is
  // refused, and 800x600 gives 2 and keeps depth 32.
  const int n = std::sscanf(text, "%dx%dx%d%c", &w, &h, &d, &tail);
  if (n != 2 && n != 3) return false;
  if (w < 160 || h < 100 || w > 8192 || h > 8192) return false;
  if (d != 8 && d != 15 && d != 16 && d != 24 && d != 32) return false;
  *width = w;
  *height = h;
  *depth = d;
  return true;
}

int32_t StaticColourSetting() {
  const char* text = std::getenv("VEXO_STATIC_COLOURS");
  if (!text || !*text) return 20;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  // Half of the static colours lie at each end of the palette, so an odd count cannot be split and
  // is refused.
  if (*end || n < 2 || n > 20 || (n & 1)) {
    std::fprintf(stderr, "vexo: VEXO_STATIC_COLOURS=%s ignored (an even number from 2 to 20)\n", text);
    return 20;
  }
  return static_cast<int32_t>(n);
}

void ChooseDesktop(Desktop& d) {
  const char* kind = std::getenv("VEXO_DESKTOP");
  const bool wantHeadless = kind && !std::strcmp(kind, "headless");
  const bool wantSdl = kind && !std::strcmp(kind, "sdl");
  if (kind && *kind && !wantHeadless && !wantSdl)
    std::fprintf(stderr, "vexo: VEXO_DESKTOP=%s ignored (sdl or headless)\n", kind);
  // An unrecognised setting still tries SDL after its notice; only headless skips the attempt.
  d.presenter = wantHeadless ? nullptr : OpenSdlPresenter();
  if (!d.presenter) {
    if (!wantHeadless) std::fprintf(stderr, "vexo: no display for the sdl desktop; running headless\n");
    d.presenter = HeadlessPresenter();
  }
  d.headless = d.presenter == HeadlessPresenter();
}

void SetUpScreenFormat(VirtualScreen& s, int32_t width, int32_t height, int32_t depth) {
  s.width = width;
  s.height = height;
  s.depth = depth;
  s.bytesPerPixel = depth == 8 ? 1 : depth <= 16 ? 2 : depth == 24 ? 3 : 4;
  // Rows are rounded up to a multiple of 32 bytes: 801 pixels of 3 bytes take 2403 bytes and get a
  // pitch of 2432.
  s.pitch = (width * s.bytesPerPixel + 31) & ~31;
  s.redMask = depth == 15 ? 0x7C00u : depth == 16 ? 0xF800u : depth == 8 ? 0u : 0xFF0000u;
  s.greenMask = depth == 15 ? 0x03E0u : depth == 16 ? 0x07E0u : depth == 8 ? 0u : 0x00FF00u;
  s.blueMask = depth == 15 ? 0x001Fu : depth == 16 ? 0x001Fu : depth == 8 ? 0u : 0x0000FFu;
}

bool ApplyMode(Desktop& d, int32_t width, int32_t height, int32_t depth) {
  VirtualScreen& s = d.screen;
  // The new mode is prepared in a copy, and the old pixels are freed only once the new block
  // exists, so a failed allocation leaves the screen as it was. The copy also carries over the
  // static colour count, the palette and its serial.
  VirtualScreen next = s;
  SetUpScreenFormat(next, width, height, depth);
  const size_t bytes = static_cast<size_t>(next.pitch) * static_cast<size_t>(next.height);
  uint8_t* pixels = static_cast<uint8_t*>(AllocAligned(static_cast<uint32_t>(bytes)));
  if (!pixels) return false;
  std::memset(pixels, 0, bytes);
  if (s.pixels) FreeAligned(s.pixels);
  next.pixels = pixels;
  s = next;
  if (depth == 8) ResetSystemPalette(&s);
  ++s.paletteSerial;
  std::lock_guard<std::mutex> hold(d.lock);
  // Rectangles queued for the old mode may not fit the new one, so a single entry for the whole
  // screen replaces them.
  RectListClear(&d.changed);
  RectListAdd(&d.changed, RECT{0, 0, s.width, s.height});
  d.anyChanged = true;
  return true;
}

Desktop* Build() {
  static Desktop desktop;
  Desktop& d = desktop;
  ChooseDesktop(d);
  int32_t width = 1024, height = 768, depth = 32;
  if (!d.headless) PresenterDefaultScreen(&width, &height);
  const char* screen = std::getenv("VEXO_SCREEN");
  if (screen && *screen && !ParseScreen(screen, &width, &height, &depth))
    std::fprintf(stderr, "vexo: VEXO_SCREEN=%s ignored (WIDTHxHEIGHTxDEPTH, depth 8, 15, 16, 24 or 32)\n", screen);
  const char* cursor = std::getenv("VEXO_CURSOR");
  d.softwareCursor = cursor && !std::strcmp(cursor, "software");
  d.screen.staticColours = StaticColourSetting();
  d.initialWidth = width;
  d.initialHeight = height;
  d.initialDepth = depth;
  d.appActive = true;
  d.nextSerial = 1;
  // At this point there is no earlier mode to keep, so failure ends the program and callers of
  // TheDesktop can count on pixel memory.
  if (!ApplyMode(d, width, height, depth)) {
    std::fprintf(stderr, "vexo: cannot allocate a %dx%dx%d screen\n", width, height, depth);
    std::abort();
  }
  return &d;
}

}  // namespace

Desktop& TheDesktop() {
  // The local static runs Build once, even when threads arrive together. Code reached from Build
  // must not call TheDesktop, since re-entering the initialisation is undefined.
  static Desktop* desktop = Build();
  return *desktop;
}

bool DesktopSetMode(int32_t width, int32_t height, int32_t depth) {
  return ApplyMode(TheDesktop(), width, height, depth);
}

VirtualScreen* DesktopScreen() { return &TheDesktop().screen; }

bool DesktopIsHeadless() { return TheDesktop().headless; }

void DesktopMarkChanged(const RECT* area) {
  Desktop& d = TheDesktop();
  const RECT all{0, 0, d.screen.width, d.screen.height};
  const RECT r = area ? RectIntersect(*area, all) : all;
  if (RectIsEmpty(r)) return;
  std::lock_guard<std::mutex> hold(d.lock);
  RectListAdd(&d.changed, r);
  d.anyChanged = true;
}

bool DesktopIsFullScreenWindow(HWND window) {
  const Window* w = FindWindowRecord(window);
  if (!w || !IsShown(w)) return false;
  const VirtualScreen& s = TheDesktop().screen;
  // Containment is enough, not equality: on a 1024x768 screen a window from -4, -4 to 1028, 772
  // also counts.
  return w->rect.left <= 0 && w->rect.top <= 0 && w->rect.right >= s.width && w->rect.bottom >= s.height;
}
