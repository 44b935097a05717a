// StretchDIBits, BitBlt, StretchBlt, PatBlt, GetPixel and SetPixel.
#include <cstring>

#include "platform/win32/gdi/gdi_blit.h"
#include "platform/win32/gdi/gdi_translate.h"
#include "platform/win32/desktop/screen_pixels.h"
#include "platform/win32/desktop/system_palette.h"

namespace {

// StretchDIBits with RGB colours translates the same table again and again.
struct DibColourCache {
  RGBQUAD colours[256];
  // What the table depends on besides the colours: the DC's palette handle, that palette's content
  // serial, and the screen's palette serial mixed with its depth.
  uint32_t key[3];
  bool valid;
  uint32_t lut[256];
};
// Static storage starts zeroed, so valid is false until StretchDIBits first fills the cache.
DibColourCache gDibCache;

// The image points at the bitmap's own pixels, not a copy. The bitmap is handed out as well,
// because Blit needs it to build the translation table.
bool BitmapOfDc(HDC dc, IndexedImage* image, GdiBitmap** bitmap) {
  const DeviceContext* c = FindDc(dc);
  if (!c || c->kind != kDcMemory) return false;
  GdiBitmap* b = FindBitmap(c->bitmap);
  if (!b || !b->bits) return false;
  *image = IndexedImage{b->bits, b->width, b->height, b->pitch, b->bottomUp};
  *bitmap = b;
  return true;
}

BOOL Blit(HDC dc, int xDest, int yDest, int wDest, int hDest, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
          DWORD rop) {
  // Any other operation goes on without the source DC, and PatBlt refuses those it does not know.
  if (rop != SRCCOPY) return PatBlt(dc, xDest, yDest, wDest, hDest, rop);
  DcTarget target;
  IndexedImage image;
  GdiBitmap* bitmap = nullptr;
  if (!ResolveDcTarget(dc, &target) || !BitmapOfDc(src, &image, &bitmap)) return FALSE;
  bool identity = false;
  // A bitmap target stores indices, so it needs no table, and DrawIndexed does not read lut for
  // it.
  const uint32_t* lut = target.bitmap ? nullptr : BitmapLut(bitmap, target.dc, &identity);
  DrawIndexed(&target, xDest, yDest, wDest, hDest, image, xSrc, ySrc, wSrc, hSrc, lut, identity);
  return TRUE;
}

// Finds the memory of one pixel, or fails if the point lies outside the bitmap or the visible
// region. Callers must stop on failure, as address and bpp are then not set.
bool PointOnTarget(HDC dc, int x, int y, DcTarget* target, uint8_t** address, int* bpp) {
  if (!ResolveDcTarget(dc, target)) return false;
  if (target->bitmap) {
    const GdiBitmap* b = target->bitmap;
    if (x < 0 || y < 0 || x >= b->width || y >= b->height) return false;
    const int row = b->bottomUp ? b->height - 1 - y : y;
    *address = b->bits + static_cast<size_t>(row) * static_cast<size_t>(b->pitch) + static_cast<size_t>(x);
    *bpp = 1;
    return true;
  }
  // The region is in screen coordinates, so the point is moved by the origin before the test. A
  // point in a covered part of a window lies in none of the rectangles and fails.
  const LONG sx = target->originX + x, sy = target->originY + y;
  bool inside = false;
  for (int i = 0; i < target->region.count && !inside; ++i) inside = RectContainsPoint(target->region.rects[i], sx, sy);
  if (!inside) return false;
  const VirtualScreen& s = TheDesktop().screen;
  *address = ScreenAddress(s, sx, sy);
  *bpp = s.bytesPerPixel;
  return true;
}

}  // namespace

int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                         const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (!bits || !info || rop != SRCCOPY) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < 40 || h.biBitCount != 8 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0) return 0;
  DcTarget target;
  if (!ResolveDcTarget(dc, &target)) return 0;
  const int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const IndexedImage image{static_cast<const uint8_t*>(bits), h.biWidth, height, (h.biWidth + 3) & ~3, h.biHeight > 0};
  const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  // Only this many entries are read from the caller, whose table may be shorter than 256; the
  // arrays they are copied into start zeroed.
  const uint32_t used = h.biClrUsed && h.biClrUsed < 256 ? h.biClrUsed : 256;
  uint32_t lut[256];
  bool identity = false;
  // The colour table matters only for the screen: a memory DC receives the indices unchanged, and
  // lut stays unfilled.
  if (!target.bitmap) {
    if (usage == DIB_PAL_COLORS) {
      WORD indices[256] = {};
      std::memcpy(indices, table, used * sizeof(WORD));
      LutFromPaletteIndices(target.dc, indices, lut);
    } else {
      const GdiPalette* p =
          FindPalette(target.dc->palette) ? FindPalette(target.dc->palette) : FindPalette(DefaultPalette());
      const VirtualScreen& s = TheDesktop().screen;
      // The depth sits in the top byte, so a change of screen mode alters the key even if the
      // palette serial stays the same.
      const uint32_t key[3] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target.dc->palette)),
                               p->contentSerial,
                               s.paletteSerial ^ (static_cast<uint32_t>(s.depth) << 24)};
      RGBQUAD colours[256] = {};
      std::memcpy(colours, table, used * sizeof(RGBQUAD));
      // All 256 entries are compared. This works for short tables too, since the unused tail is
      // zero in both arrays.
      if (!gDibCache.valid || std::memcmp(gDibCache.colours, colours, sizeof colours) ||
          std::memcmp(gDibCache.key, key, sizeof key)) {
        std::memcpy(gDibCache.colours, colours, sizeof colours);
        std::memcpy(gDibCache.key, key, sizeof key);
        LutFromColours(target.dc, gDibCache.colours, gDibCache.lut);
        gDibCache.valid = true;
      }
      std::memcpy(lut, gDibCache.lut, sizeof lut);
    }
    // Indices can go to the screen untranslated only if it is 8 bits deep and the table maps each
    // index to itself.
    identity = TheDesktop().screen.depth == 8 && LutIsIdentity(lut);
  }
  // The source rectangle's y counts from the last row of the picture.
  const int top = height - ySrc - hSrc;
  // DrawIndexed wants y from the top: for a picture of 100 rows, ySrc 0 and hSrc 40 give top 60,
  // the lowest 40 rows.
  DrawIndexed(&target, xDest, yDest, wDest, hDest, image, xSrc, top, wSrc, hSrc, lut, identity);
  // The answer is the requested source height, even if clipping left fewer rows drawn or none.
  return hSrc;
}

BOOL WINAPI BitBlt(HDC dc, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, DWORD rop) {
  return Blit(dc, x, y, w, h, src, xSrc, ySrc, w, h, rop);
}

BOOL WINAPI StretchBlt(HDC dc, int xDest, int yDest, int wDest, int hDest, HDC src, int xSrc, int ySrc, int wSrc,
                       int hSrc, DWORD rop) {
  return Blit(dc, xDest, yDest, wDest, hDest, src, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  DcTarget target;
  if (!ResolveDcTarget(dc, &target)) return FALSE;
  // A negative size extends to the left or upwards: x 10 with w -4 becomes x 6 with w 4, which
  // covers columns 6 to 9. FillTarget draws nothing for negative sizes, so this must come first.
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  if (rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT) return FALSE;
  const COLORREF colour = rop == WHITENESS ? RGB(255, 255, 255) : RGB(0, 0, 0);
  uint32_t value;
  // In a bitmap, black and white mean the nearest entries of its own colour table, wherever they
  // stand; the screen palette has no say.
  if (target.bitmap) {
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
      entries[i] = PALETTEENTRY{
          target.bitmap->colours[i].rgbRed, target.bitmap->colours[i].rgbGreen, target.bitmap->colours[i].rgbBlue, 0};
    value = NearestEntry(entries, 256, GetRValue(colour), GetGValue(colour), GetBValue(colour));
  } else {
    value = DesktopPixelFromColour(colour);
  }
  // For DSTINVERT the value worked out above is that of black, and FillTarget ignores it.
  FillTarget(&target, x, y, w, h, value, rop == DSTINVERT);
  return TRUE;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
  DcTarget target;
  uint8_t* p = nullptr;
  int bpp = 0;
  if (!PointOnTarget(dc, x, y, &target, &p, &bpp)) return CLR_INVALID;
  if (target.bitmap) {
    // The stored byte is an index, so the colour comes from the bitmap's own table.
    const RGBQUAD& q = target.bitmap->colours[*p];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  const RECT spot{target.originX + x, target.originY + y, target.originX + x + 1, target.originY + y + 1};
  bool hidden = false;
  // A read needs the cursor out of the way as much as a write does, or its image could be taken
  // for the picture's colour.
  CursorHideForWrite(spot, &hidden);
  const COLORREF colour = DesktopColourFromPixel(ReadPixelAt(p, bpp));
  CursorRestoreAfterWrite(hidden);
  return colour;
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour) {
  DcTarget target;
  uint8_t* p = nullptr;
  int bpp = 0;
  if (!PointOnTarget(dc, x, y, &target, &p, &bpp)) return CLR_INVALID;
  if (target.bitmap) {
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
      entries[i] = PALETTEENTRY{
          target.bitmap->colours[i].rgbRed, target.bitmap->colours[i].rgbGreen, target.bitmap->colours[i].rgbBlue, 0};
    *p = static_cast<uint8_t>(NearestEntry(entries, 256, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    // Answers the colour really stored, which differs from the one asked for if the table has no
    // exact match.
    const RGBQUAD& q = target.bitmap->colours[*p];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  // Right and bottom are exclusive, so this rectangle covers exactly one pixel.
  const RECT spot{target.originX + x, target.originY + y, target.originX + x + 1, target.originY + y + 1};
  bool hidden = false;
  CursorHideForWrite(spot, &hidden);
  const uint32_t value = DesktopPixelFromColour(colour);
  WritePixelAt(p, bpp, value);
  CursorRestoreAfterWrite(hidden);
  DesktopMarkChanged(&spot);
  // Translating the written value back tells the caller which colour the screen format could hold.
  return DesktopColourFromPixel(value);
}
