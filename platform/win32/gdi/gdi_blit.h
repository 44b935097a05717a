#pragma once
// The pixel mover behind StretchDIBits, BitBlt, StretchBlt and PatBlt: 8-bit pictures to
// the screen area of a DC (through a translation table) or into a memory DC's bitmap.
#include "platform/win32/gdi/gdi_objects.h"

struct IndexedImage {
  const uint8_t* bits;
  int32_t width, height, pitch;
  bool bottomUp;
};

// Draws the source rectangle (sx, sy, sw, sh; sy counted from the picture's top) onto the
// destination rectangle (DC coordinates), nearest-pixel scaling, clipped to the DC and to
// the picture. lut gives the screen pixel of each index (ignored for a memory DC, which
// takes the indices); identity allows plain copies on an 8-bit screen.
void DrawIndexed(DcTarget* target, int dx, int dy, int dw, int dh, const IndexedImage& src, int sx, int sy, int sw,
                 int sh, const uint32_t* lut, bool identity);
// Fills a rectangle (DC coordinates) with a screen pixel value (memory DC: an index).
void FillTarget(DcTarget* target, int x, int y, int w, int h, uint32_t value, bool invert);
