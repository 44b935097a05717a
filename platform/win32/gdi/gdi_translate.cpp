// Lookup tables from a DC's palette or colour table to screen pixels.
#include "platform/win32/gdi/gdi_translate.h"

#include "platform/win32/desktop/system_palette.h"

namespace {

// Builds 256-entry tables that turn the byte values of a picture into screen pixels. The palette
// comes from the DC, or is the default one when the DC's handle no longer finds a palette. On an
// 8-bit screen a palette entry becomes its realised system index, or the nearest system colour
// before realisation; at other depths its RGB value is converted directly. BitmapLut keeps the
// finished table inside the bitmap and rebuilds it when the colours, the palette or the screen
// state differ from the stored key.
const GdiPalette* PaletteOf(const DeviceContext* dc, HPALETTE* handle) {
  *handle = FindPalette(dc->palette) ? dc->palette : DefaultPalette();
  return FindPalette(*handle);
}

// Screen pixel of entry i of a palette.
uint32_t EntryPixel(const GdiPalette* p, const VirtualScreen& s, uint32_t i) {
  // An index past the end draws as entry 0: with 16 entries, index 200 gives the pixel of entry 0.
  if (i >= p->count) i = 0;
  const PALETTEENTRY& e = p->entries[i];
  if (s.depth != 8) return DesktopPixelFromColour(RGB(e.peRed, e.peGreen, e.peBlue));
  if (p->realised) return p->systemIndex[i];
  return NearestEntry(s.systemPalette, 256, e.peRed, e.peGreen, e.peBlue);
}

}  // namespace

bool LutIsIdentity(const uint32_t lut[256]) {
  for (uint32_t i = 0; i < 256; ++i)
    if (lut[i] != i) return false;
  return true;
}

void LutFromPaletteIndices(const DeviceContext* dc, const WORD* indices, uint32_t lut[256]) {
  const VirtualScreen& s = TheDesktop().screen;
  HPALETTE handle;
  const GdiPalette* p = PaletteOf(dc, &handle);
  for (uint32_t v = 0; v < 256; ++v) lut[v] = EntryPixel(p, s, indices[v]);
}

void LutFromColours(const DeviceContext* dc, const RGBQUAD* colours, uint32_t lut[256]) {
  const VirtualScreen& s = TheDesktop().screen;
  if (s.depth != 8) {
    for (uint32_t v = 0; v < 256; ++v)
      lut[v] = DesktopPixelFromColour(RGB(colours[v].rgbRed, colours[v].rgbGreen, colours[v].rgbBlue));
    return;
  }
  HPALETTE handle;
  const GdiPalette* p = PaletteOf(dc, &handle);
  for (uint32_t v = 0; v < 256; ++v) {
    const RGBQUAD& c = colours[v];
    // Most pictures carry the palette's own colours at the same index.
    uint32_t entry = v;
    // The range test must come first, since entries from count on are not part of the palette. The
    // search over the palette runs only when the same index fails to match.
    if (v >= p->count || p->entries[v].peRed != c.rgbRed || p->entries[v].peGreen != c.rgbGreen ||
        p->entries[v].peBlue != c.rgbBlue)
      entry = NearestEntry(p->entries, p->count, c.rgbRed, c.rgbGreen, c.rgbBlue);
    lut[v] = EntryPixel(p, s, entry);
  }
}

const uint32_t* BitmapLut(GdiBitmap* bitmap, const DeviceContext* dc, bool* identity) {
  const VirtualScreen& s = TheDesktop().screen;
  HPALETTE handle;
  const GdiPalette* p = PaletteOf(dc, &handle);
  // The depth sits in the top byte of the last word, so a depth change misses even with an equal
  // serial: serial 5 at depth 8 gives 0x08000005.
  const uint32_t key[4] = {bitmap->colourSerial,
                           static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)),
                           p->contentSerial,
                           s.paletteSerial ^ (static_cast<uint32_t>(s.depth) << 24)};
  // A zero handle word means that no table has been built yet, as in a freshly cleared bitmap.
  bool same = bitmap->lutKey[1] != 0;
  for (int i = 0; i < 4 && same; ++i) same = bitmap->lutKey[i] == key[i];
  if (!same) {
    LutFromColours(dc, bitmap->colours, bitmap->lut);
    for (int i = 0; i < 4; ++i) bitmap->lutKey[i] = key[i];
  }
  *identity = s.depth == 8 && LutIsIdentity(bitmap->lut);
  return bitmap->lut;
}
