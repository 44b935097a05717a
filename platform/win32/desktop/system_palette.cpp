// The 8-bit screen's system palette: static colours, nearest entries, and colours to pixels.
#include "platform/win32/desktop/system_palette.h"

#include <cstring>

#include "platform/win32/desktop/desktop_state.h"

// The order matters, as both ends are used: with 20 static colours entries 0 to 9 take the first
// ten and 246 to 255 the last ten; with 2, entry 0 is black and 255 white.
const PALETTEENTRY kStaticColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

namespace {
uint32_t gOwners[256];
}

uint32_t* SystemEntryOwners() { return gOwners; }

// With 20 static colours half is 10, so 0 to 9 and 246 to 255 are static.
bool IsStaticEntry(const VirtualScreen* screen, uint32_t index) {
  const uint32_t half = static_cast<uint32_t>(screen->staticColours) / 2;
  return index < half || index >= 256 - half;
}

// Neither raises paletteSerial nor marks the screen changed, unlike the two setters below.
void ResetSystemPalette(VirtualScreen* screen) {
  const uint32_t half = static_cast<uint32_t>(screen->staticColours) / 2;
  uint32_t next = 0;
  for (uint32_t i = half; i < 256 - half; ++i) {
    // A 6x6x6 colour cube, then a grey ramp.
    PALETTEENTRY& e = screen->systemPalette[i];
    // The six levels per channel are multiples of 51, so 5 reaches 255. For next = 100 the digits
    // are 2, 4, 4, giving (102, 204, 204).
    if (next < 216) {
      e = PALETTEENTRY{
          static_cast<BYTE>(next / 36 * 51), static_cast<BYTE>(next / 6 % 6 * 51), static_cast<BYTE>(next % 6 * 51), 0};
    } else {
      // With 20 static colours 20 entries remain after the cube, and the greys run from 8 to 19 *
      // 12 + 8 = 236.
      const BYTE grey = static_cast<BYTE>((next - 216) * 12 + 8);
      e = PALETTEENTRY{grey, grey, grey, 0};
    }
    ++next;
  }
  // Filled from both ends inwards: i = 0 sets entry 0 from colour 0 and entry 255 from colour 19.
  for (uint32_t i = 0; i < half; ++i) {
    screen->systemPalette[i] = kStaticColours[i];
    screen->systemPalette[255 - i] = kStaticColours[19 - i];
  }
  std::memset(gOwners, 0, sizeof gOwners);
}

// Compares squared differences, with green weighing most and blue least. The strict comparison
// lets the lowest index win a tie, and a count of 0 returns 0.
uint32_t NearestEntry(const PALETTEENTRY* entries, uint32_t count, BYTE r, BYTE g, BYTE b) {
  uint32_t best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (uint32_t i = 0; i < count; ++i) {
    const int dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
    const int distance = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
      if (distance == 0) break;
    }
  }
  return best;
}

void DesktopSetSystemColours(uint32_t first, uint32_t count, const PALETTEENTRY* colours) {
  VirtualScreen& s = TheDesktop().screen;
  if (s.depth != 8) return;
  bool changed = false;
  for (uint32_t i = 0; i < count && first + i < 256; ++i) {
    // A static entry still uses up its element of colours, so later colours keep their places.
    if (IsStaticEntry(&s, first + i)) continue;
    PALETTEENTRY c = colours[i];
    // Flags are cleared before the comparison, so a difference in flags alone is no change.
    c.peFlags = 0;
    if (std::memcmp(&s.systemPalette[first + i], &c, sizeof c)) changed = true;
    s.systemPalette[first + i] = c;
  }
  // Setting the same colours again costs no new serial and no redraw.
  if (!changed) return;
  ++s.paletteSerial;
  DesktopMarkChanged(nullptr);
}

// Replaces all 256 entries, static ones too, and expects 256 colours. Other depths ignore the
// call.
void DesktopSetHardwarePalette(const PALETTEENTRY* colours) {
  VirtualScreen& s = TheDesktop().screen;
  if (s.depth != 8) return;
  PALETTEENTRY entries[256];
  for (uint32_t i = 0; i < 256; ++i)
    entries[i] = PALETTEENTRY{colours[i].peRed, colours[i].peGreen, colours[i].peBlue, 0};
  if (!std::memcmp(s.systemPalette, entries, sizeof entries)) return;
  std::memcpy(s.systemPalette, entries, sizeof entries);
  ++s.paletteSerial;
  DesktopMarkChanged(nullptr);
}

// Packs a colour in the screen's own format by dropping low bits. At depth 16 RGB(255, 128, 0)
// gives 0xF800 | 0x0400 = 0xFC00.
uint32_t DesktopPixelFromColour(COLORREF colour) {
  const VirtualScreen& s = TheDesktop().screen;
  const uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  switch (s.depth) {
    case 8: return NearestEntry(s.systemPalette, 256, static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    case 15: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case 16: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    default: return (r << 16) | (g << 8) | b;
  }
}

// Widens each channel by repeating its top bits, so a round trip can shift a value slightly: red
// 128 is stored as 16 in five bits and comes back as 132.
COLORREF DesktopColourFromPixel(uint32_t pixel) {
  const VirtualScreen& s = TheDesktop().screen;
  switch (s.depth) {
    case 8: {
      const PALETTEENTRY& e = s.systemPalette[pixel & 255];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    case 15: {
      const uint32_t r = (pixel >> 10) & 31, g = (pixel >> 5) & 31, b = pixel & 31;
      return RGB((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
    }
    case 16: {
      const uint32_t r = (pixel >> 11) & 31, g = (pixel >> 5) & 63, b = pixel & 31;
      return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
    }
    default: return RGB((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255);
  }
}
