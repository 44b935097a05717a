#pragma once
// Colour translation of 8-bit pictures to the screen's pixels through a DC's palette.
#include "platform/win32/gdi/gdi_objects.h"

// Pixels of palette-relative colours: index v of the picture means entry indices[v] of
// the DC's logical palette (as realised into the system palette on an 8-bit screen).
void LutFromPaletteIndices(const DeviceContext* dc, const WORD* indices, uint32_t lut[256]);
// Pixels of RGB colours: on an 8-bit screen each colour takes the nearest entry of the
// DC's palette; on other screens its own value.
void LutFromColours(const DeviceContext* dc, const RGBQUAD* colours, uint32_t lut[256]);
// The bitmap's translation for drawing into dc, kept until its colours, the palette or the
// screen change. identity is set when every index maps onto itself.
const uint32_t* BitmapLut(GdiBitmap* bitmap, const DeviceContext* dc, bool* identity);
bool LutIsIdentity(const uint32_t lut[256]);
