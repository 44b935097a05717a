// Drawing a DisplayDib picture stretched over its window, and taking in its colours.
#include <cstring>

#include "platform/aligned_alloc.h"
#include "platform/win32/desktop/desktop.h"
#include "platform/win32/dispdib/dispdib_display.h"
#include "platform/win32/desktop/screen_pixels.h"
#include "platform/win32/win32_dispdib.h"

namespace {

constexpr int32_t kDisplayWidth = 320;

}  // namespace

// On 8-bit screens the palette must be set before the lookups below, which search the new system
// palette. Two equal colours then share the lower index, with the same look on screen.
void SetDisplayDibColours(DisplayDib* d, const RGBQUAD* colours) {
  VirtualScreen* screen = DesktopScreen();
  if (screen->depth == 8) {
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
      entries[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
    }
    DesktopSetHardwarePalette(entries);  // the full-screen display owns every entry
  }
  for (int i = 0; i < 256; ++i) {
    d->pixelOf[i] = DesktopPixelFromColour(RGB(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue));
  }
  // Looked up again because a new palette may hold black, or its nearest colour, at another entry.
  d->black = DesktopPixelFromColour(RGB(0, 0, 0));
}

void DrawDisplayDib(DisplayDib* d) {
  if (!d->begun || !IsWindowVisible(d->window) || IsIconic(d->window)) return;
  VirtualScreen* screen = DesktopScreen();
  RECT area;
  GetWindowRect(d->window, &area);
  const int32_t outWidth = area.right - area.left, outHeight = area.bottom - area.top;
  if (outWidth <= 0 || outHeight <= 0) return;
  // Limits writing to the screen memory. Scaling still uses the full window area, so a window
  // partly off screen shows the matching part of the picture.
  RECT clip = {area.left < 0 ? 0 : area.left,
               area.top < 0 ? 0 : area.top,
               area.right > screen->width ? screen->width : area.right,
               area.bottom > screen->height ? screen->height : area.bottom};
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  if (d->columnCount < outWidth) {
    FreeAligned(d->columns);
    d->columns = static_cast<int32_t*>(AllocAligned(static_cast<uint32_t>(outWidth) * sizeof(int32_t)));
    // A failed allocation leaves the count at 0, so the next draw tries again.
    d->columnCount = d->columns ? outWidth : 0;
    if (!d->columns) return;
  }
  // The source: the last frame, or the direct-mode memory (320 x 200, top-down).
  const uint8_t* source = d->haveFrame ? d->frame : DisplayDibDirectMemory();
  if (!source) return;
  const int32_t width = d->haveFrame ? d->width : kDisplayWidth;
  const int32_t rows = d->haveFrame ? d->rows : 200;
  const bool bottomUp = d->haveFrame && d->bottomUp;
  for (int32_t x = 0; x < outWidth; ++x) {
    // On a 640-wide window column 639 reads source column 319. The picture is taken as 320 wide
    // whatever the frame's width, so columns beyond a narrower frame become -1 and are drawn
    // black.
    int32_t sx = static_cast<int32_t>(static_cast<int64_t>(x) * kDisplayWidth / outWidth);
    d->columns[x] = sx < width ? sx : -1;
  }
  const int32_t bpp = screen->bytesPerPixel;
  for (int32_t y = clip.top; y < clip.bottom; ++y) {
    // A 200-line display on 480 screen rows maps row 479 to 479 * 200 / 480 = 199. When lines
    // exceeds rows, as with 240 lines and 200 rows, the bottom is black.
    int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y - area.top) * d->lines / outHeight);
    const uint8_t* row = sy < rows ? source + static_cast<size_t>(bottomUp ? rows - 1 - sy : sy) * width : nullptr;
    uint8_t* out = ScreenAddress(*screen, clip.left, y);
    for (int32_t x = clip.left; x < clip.right; ++x, out += bpp) {
      int32_t sx = d->columns[x - area.left];
      WritePixelAt(out, bpp, row && sx >= 0 ? d->pixelOf[row[sx]] : d->black);
    }
  }
  // Reached after a real draw; the early returns above leave the copy old, so a skipped change is
  // still seen at the next refresh.
  if (!d->haveFrame && d->directShown) std::memcpy(d->directShown, source, kDirectBytes);
  DesktopMarkChanged(&clip);
}

// Without the memory there is nothing to draw, hence false; without a copy of what was shown, it
// counts as changed.
bool DisplayDibDirectChanged(const DisplayDib* d) {
  const BYTE* memory = DisplayDibDirectMemory();
  return memory && (!d->directShown || std::memcmp(d->directShown, memory, kDirectBytes) != 0);
}
