// 8-bit DIB sections: bitmaps whose bits the program writes directly.
#include <cstring>

#include "platform/aligned_alloc.h"
#include "platform/win32/gdi/gdi_objects.h"

namespace {

// Creates 8-bit bitmaps whose pixel memory the program writes directly, and reads or replaces
// their colour tables through a memory DC. CreateDIBSection checks the header, takes a slot from
// the GDI object table and gives it zeroed pixels and a colour table. The colour table calls find
// their bitmap through the DC, so it must be selected there first.
RGBQUAD QuadOf(const PALETTEENTRY& e) { return RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0}; }

// Leaves out the stock bitmap: every new memory DC starts with that same one, so a change to its
// colours would show in all of them.
GdiBitmap* SelectedBitmap(HDC dc) {
  const DeviceContext* c = FindDc(dc);
  if (!c || c->kind != kDcMemory) return nullptr;
  GdiObject* o = FindGdiObject(reinterpret_cast<HGDIOBJ>(c->bitmap), kGdiBitmap);
  return o && !o->stock ? &o->bitmap : nullptr;
}

}  // namespace

HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  if (bits) *bits = nullptr;
  const DeviceContext* c = FindDc(dc);
  if (!c || !info || !bits || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < 40 || h.biBitCount != 8 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biWidth > 16384 || h.biHeight > 16384 || h.biHeight < -16384)
    return nullptr;
  const int32_t width = h.biWidth;
  const int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) & ~3 = 8.
  const int32_t pitch = (width + 3) & ~3;
  const uint64_t size = static_cast<uint64_t>(pitch) * static_cast<uint64_t>(height);
  HGDIOBJ handle = nullptr;
  GdiObject* o = NewGdiObject(kGdiBitmap, &handle);
  if (!o) return nullptr;
  GdiBitmap& b = o->bitmap;
  b.bits = static_cast<uint8_t*>(AllocAligned(static_cast<uint32_t>(size)));
  if (!b.bits) {
    DeleteObject(handle);
    return nullptr;
  }
  std::memset(b.bits, 0, size);
  b.width = width;
  b.height = height;
  b.bottomUp = h.biHeight > 0;
  b.pitch = pitch;
  // A count of 0, or of 256 and above, means a full table. Entries past a shorter one stay zero,
  // because NewGdiObject cleared the object.
  const uint32_t used = h.biClrUsed && h.biClrUsed < 256 ? h.biClrUsed : 256;
  const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  if (usage == DIB_RGB_COLORS) {
    std::memcpy(b.colours, table, used * sizeof(RGBQUAD));
  } else {
    // Palette-relative: the colours of the DC's palette at the given indices, now.
    const GdiPalette* p = FindPalette(c->palette) ? FindPalette(c->palette) : FindPalette(DefaultPalette());
    for (uint32_t i = 0; i < used; ++i) {
      WORD index;
      std::memcpy(&index, table + 2 * i, 2);
      b.colours[i] = QuadOf(p->entries[index < p->count ? index : 0]);
    }
  }
  *bits = b.bits;
  return reinterpret_cast<HBITMAP>(handle);
}

UINT WINAPI SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
  GdiBitmap* b = SelectedBitmap(dc);
  if (!b || !colours || start >= 256) return 0;
  // Cut to the entries left in the table: start 250 with count 10 copies 6 and answers 6.
  if (count > 256 - start) count = 256 - start;
  std::memcpy(b->colours + start, colours, count * sizeof(RGBQUAD));
  ++b->colourSerial;
  return count;
}

UINT WINAPI GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours) {
  const GdiBitmap* b = SelectedBitmap(dc);
  if (!b || !colours || start >= 256) return 0;
  if (count > 256 - start) count = 256 - start;
  std::memcpy(colours, b->colours + start, count * sizeof(RGBQUAD));
  return count;
}
