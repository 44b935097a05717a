// Moving 8-bit pixels to the screen or bitmaps, stretched and clipped, for the blit calls.
#include "platform/win32/gdi/gdi_blit.h"

#include <cstring>

#include "platform/win32/desktop/screen_pixels.h"

namespace {

// Source column of each destination column of the span being drawn.
int32_t gColumns[8192];

// y counts from the picture's top, while a bottom-up picture stores its last row first: with 10
// rows, y 0 is stored row 9.
const uint8_t* SourceRow(const IndexedImage& s, int y) {
  const int row = s.bottomUp ? s.height - 1 - y : y;
  return s.bits + static_cast<size_t>(row) * static_cast<size_t>(s.pitch);
}

uint8_t* BitmapRow(const GdiBitmap* b, int y) {
  const int row = b->bottomUp ? b->height - 1 - y : y;
  return b->bits + static_cast<size_t>(row) * static_cast<size_t>(b->pitch);
}

// T is as wide as one screen pixel, so the table's 32-bit value is cut to that width. columns is
// read only for a scaled span.
template <typename T>
void SpanLut(uint8_t* out, const uint8_t* in, const int32_t* columns, int n, bool contiguous, const uint32_t* lut) {
  T* d = reinterpret_cast<T*>(out);
  if (contiguous)
    for (int i = 0; i < n; ++i) d[i] = static_cast<T>(lut[in[i]]);
  else
    for (int i = 0; i < n; ++i) d[i] = static_cast<T>(lut[in[columns[i]]]);
}

// No integer type is three bytes wide, so the pixel is written byte by byte, lowest byte first.
void SpanLut24(uint8_t* out, const uint8_t* in, const int32_t* columns, int n, bool contiguous, const uint32_t* lut) {
  for (int i = 0; i < n; ++i) {
    const uint32_t v = lut[in[contiguous ? i : columns[i]]];
    out[3 * i] = static_cast<uint8_t>(v);
    out[3 * i + 1] = static_cast<uint8_t>(v >> 8);
    out[3 * i + 2] = static_cast<uint8_t>(v >> 16);
  }
}

// Copying indices is settled before lut is touched, because Blit passes a null lut when the target
// is a bitmap.
void Span(int bytesPerPixel, uint8_t* out, const uint8_t* in, const int32_t* columns, int n, bool contiguous,
          const uint32_t* lut, bool copyIndices) {
  if (copyIndices) {
    if (contiguous)
      std::memcpy(out, in, static_cast<size_t>(n));
    else
      for (int i = 0; i < n; ++i) out[i] = in[columns[i]];
    return;
  }
  switch (bytesPerPixel) {
    case 1: SpanLut<uint8_t>(out, in, columns, n, contiguous, lut); break;
    case 2: SpanLut<uint16_t>(out, in, columns, n, contiguous, lut); break;
    case 3: SpanLut24(out, in, columns, n, contiguous, lut); break;
    default: SpanLut<uint32_t>(out, in, columns, n, contiguous, lut); break;
  }
}

// Multiplies before it divides, in 64 bits, so that no precision is lost early: for 4 source
// columns stretched to 8, destination column 5 gives 5 * 4 / 8 = 2. dSize must not be zero;
// DrawIndexed turns away empty sizes before it maps anything.
int64_t MapCoordinate(int64_t d, int64_t dStart, int64_t dSize, int64_t sStart, int64_t sSize) {
  return sStart + (d - dStart) * sSize / dSize;
}

// The clip rectangles of a target in its own coordinates of drawing (screen or bitmap).
void TargetClips(const DcTarget* t, RectList* clips) {
  if (t->bitmap) {
    RectListClear(clips);
    RectListAdd(clips, RECT{0, 0, t->bitmap->width, t->bitmap->height});
  } else {
    *clips = t->region;
  }
}

}  // namespace

void DrawIndexed(DcTarget* target, int dx, int dy, int dw, int dh, const IndexedImage& src, int sx, int sy, int sw,
                 int sh, const uint32_t* lut, bool identity) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || !src.bits) return;
  const VirtualScreen& screen = TheDesktop().screen;
  const bool toBitmap = target->bitmap != nullptr;
  const int bpp = toBitmap ? 1 : screen.bytesPerPixel;
  const bool unscaled = dw == sw && dh == sh;
  const RECT dest{target->originX + dx, target->originY + dy, target->originX + dx + dw, target->originY + dy + dh};
  RectList clips;
  TargetClips(target, &clips);
  bool hidden = false;
  // Done once for the whole destination, ahead of the clip loop; hidden carries the outcome to the
  // restore call at the end. The loop must therefore not return early.
  if (!toBitmap) CursorHideForWrite(dest, &hidden);
  for (int c = 0; c < clips.count; ++c) {
    RECT r = RectIntersect(dest, clips.rects[c]);
    if (RectIsEmpty(r)) continue;
    // Trim the columns and rows whose source lies outside the picture.
    while (r.left < r.right && MapCoordinate(r.left, dest.left, dw, sx, sw) < 0) ++r.left;
    while (r.right > r.left && MapCoordinate(r.right - 1, dest.left, dw, sx, sw) >= src.width) --r.right;
    while (r.top < r.bottom && MapCoordinate(r.top, dest.top, dh, sy, sh) < 0) ++r.top;
    while (r.bottom > r.top && MapCoordinate(r.bottom - 1, dest.top, dh, sy, sh) >= src.height) --r.bottom;
    // Testing only the outer columns and rows is enough above, as the mapping never decreases from
    // left to right or from top to bottom. What is left maps inside the picture, so the reads
    // below need no further check.
    const int n = r.right - r.left;
    // 8192 is the number of entries in gColumns, which a scaled span fills from the start.
    if (n <= 0 || r.bottom <= r.top || n > 8192) continue;
    // The table holds offsets from this column, because the row pointer is already moved to it.
    // With sx 10, sw 4 and dw 8, a span that starts 4 columns into the destination has firstColumn
    // 12 and the offsets 0, 0, 1, 1.
    const int firstColumn = static_cast<int>(MapCoordinate(r.left, dest.left, dw, sx, sw));
    if (!unscaled)
      for (int i = 0; i < n; ++i)
        gColumns[i] = static_cast<int32_t>(MapCoordinate(r.left + i, dest.left, dw, sx, sw)) - firstColumn;
    for (LONG y = r.top; y < r.bottom; ++y) {
      const int sourceRow = static_cast<int>(MapCoordinate(y, dest.top, dh, sy, sh));
      const uint8_t* in = SourceRow(src, sourceRow) + firstColumn;
      uint8_t* out = toBitmap ? BitmapRow(target->bitmap, y) + r.left : ScreenAddress(screen, r.left, y);
      // An unscaled span counts as contiguous and skips gColumns, which was not filled for it. A
      // bitmap takes the indices as they are; a screen does so only with an identity table and one
      // byte per pixel.
      Span(bpp, out, in, gColumns, n, unscaled, lut, toBitmap || (identity && bpp == 1));
    }
    if (!toBitmap) DesktopMarkChanged(&r);
  }
  if (!toBitmap) CursorRestoreAfterWrite(hidden);
}

void FillTarget(DcTarget* target, int x, int y, int w, int h, uint32_t value, bool invert) {
  if (w <= 0 || h <= 0) return;
  const VirtualScreen& screen = TheDesktop().screen;
  const bool toBitmap = target->bitmap != nullptr;
  const int bpp = toBitmap ? 1 : screen.bytesPerPixel;
  // The bits that inverting flips. At depth 15 the top bit of the 16 is left alone, so 0x7C00
  // becomes 0x03FF; pixels of three or four bytes flip their low 24 bits.
  const uint32_t mask = toBitmap || bpp == 1 ? 0xFFu : screen.depth == 15 ? 0x7FFFu : bpp == 2 ? 0xFFFFu : 0xFFFFFFu;
  const RECT dest{target->originX + x, target->originY + y, target->originX + x + w, target->originY + y + h};
  RectList clips;
  TargetClips(target, &clips);
  bool hidden = false;
  if (!toBitmap) CursorHideForWrite(dest, &hidden);
  for (int c = 0; c < clips.count; ++c) {
    const RECT r = RectIntersect(dest, clips.rects[c]);
    if (RectIsEmpty(r)) continue;
    for (LONG row = r.top; row < r.bottom; ++row) {
      uint8_t* p = toBitmap ? BitmapRow(target->bitmap, row) + r.left : ScreenAddress(screen, r.left, row);
      // value plays no part when invert is set: the new pixel then comes from the one already
      // there.
      for (LONG col = r.left; col < r.right; ++col, p += bpp)
        WritePixelAt(p, bpp, invert ? (ReadPixelAt(p, bpp) ^ mask) : value);
    }
    if (!toBitmap) DesktopMarkChanged(&r);
  }
  if (!toBitmap) CursorRestoreAfterWrite(hidden);
}
