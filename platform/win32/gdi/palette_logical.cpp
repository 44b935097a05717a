// Logical palettes: creation, entries and selection into device contexts.
#include <cstring>

#include "platform/win32/gdi/gdi_objects.h"

// Creates logical palettes, copies their entries in and out, and selects them into DCs. Handles
// are looked up before use, so a stale one yields 0 or null. Changing entries raises the content
// serial, which makes cached bitmap tables rebuild, but leaves the mapping to system entries as it
// was until the palette is realised again. Selecting records only the handle and the background
// flag.
HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 || palette->palNumEntries > 256)
    return nullptr;
  HGDIOBJ handle = nullptr;
  GdiObject* o = NewGdiObject(kGdiPalette, &handle);
  if (!o) return nullptr;
  o->palette.count = palette->palNumEntries;
  std::memcpy(o->palette.entries, palette->palPalEntry, sizeof(PALETTEENTRY) * palette->palNumEntries);
  return reinterpret_cast<HPALETTE>(handle);
}

UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  const GdiPalette* p = FindPalette(palette);
  if (!p) return 0;
  // Without a buffer the call asks for the size of the palette.
  if (!entries) return p->count;
  if (start >= p->count) return 0;
  // Subtracting from the palette's count cannot wrap after the test above, while start + count
  // could. With 256 entries, start 250 and count 10 leave 6.
  if (count > p->count - start) count = p->count - start;
  std::memcpy(entries, p->entries + start, sizeof(PALETTEENTRY) * count);
  return count;
}

UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  GdiObject* o = FindGdiObject(reinterpret_cast<HGDIOBJ>(palette), kGdiPalette);
  if (!o || o->stock || !entries) return 0;
  GdiPalette& p = o->palette;
  if (start >= p.count) return 0;
  if (count > p.count - start) count = p.count - start;
  std::memcpy(p.entries + start, entries, sizeof(PALETTEENTRY) * count);
  ++p.contentSerial;
  return count;
}

HPALETTE WINAPI SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) {
  DeviceContext* c = FindDc(dc);
  if (!c || !FindPalette(palette)) return nullptr;
  // If the earlier palette is gone, the default is returned, so the caller gets a handle it can
  // select back.
  const HPALETTE old = FindPalette(c->palette) ? c->palette : DefaultPalette();
  c->palette = palette;
  c->paletteBackground = forceBackground != FALSE;
  return old;
}
