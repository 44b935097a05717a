// SetDisplayPalette and BuildDisplayPalette: the video's colours between the screen's
// reserved ones, into the logical palette, the bitmap, the full-screen window and the
// converter.
#include <cstring>

#include "display/display_state.h"
#include "display/palette_layout.h"
#include "platform/win32/win32_dispdib.h"

namespace {

// Keeps colourTable as the source of the display's colours and copies it outward.
// SetDisplayPalette merges the video's entries into the usable range, then passes the result to
// the full-screen window, or to a new logical palette and the mode 5 bitmap, and finally to the
// converter. BuildDisplayPalette performs the windowed part from the table as it stands.
struct LogicalPalette {
  WORD version, count;
  PALETTEENTRY entries[256];
};

LogicalPalette StartPalette(const DisplayBuffer* d) {
  LogicalPalette p{};
  // 0x300 is the version number GDI expects in a logical palette.
  p.version = 0x300;
  p.count = static_cast<WORD>(d->paletteSize);
  return p;
}

PALETTEENTRY EntryOf(const RGBQUAD& c, BYTE flags) { return PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, flags}; }

// Mode 5: the colour table goes into the bitmap too.
void LoadBitmapColours(DisplayBuffer* d) {
  if (d->mode != 5 || !d->memoryDc) return;
  const DisplayState& s = TheDisplayState();
  if (HaveDibSections())
    s.setDibColorTable(d->memoryDc, 0, d->paletteSize, d->colourTable);
  else if (s.wing == kLoaded)
    s.wingFunctions.setDibColorTable(d->memoryDc, 0, d->paletteSize, d->colourTable);
}

void ReplaceGdiPalette(DisplayBuffer* d, const LogicalPalette& p) {
  if (d->gdiPalette) DeleteObject(d->gdiPalette);
  d->gdiPalette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&p));
}

// Modes 1-3: the colours travel in the shared description's slots.
void SendFullScreenPalette(const DisplayBuffer* d) {
  DisplayState& s = TheDisplayState();
  std::memcpy(s.shared.slots, d->colourTable, sizeof s.shared.slots);
  COPYDATASTRUCT data{d->mode == 1 ? DISPDIB_PALETTE_240 : DISPDIB_PALETTE_200, sizeof(SharedBitmap), &s.shared};
  SendMessageA(d->fullScreenWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  // The slots were only borrowed for real colours. SendMessageA has returned, so the window is
  // done with them and the indices can go back for the next palette-relative use.
  WriteSharedIndices();
}

}  // namespace

void SetDisplayPalette(DisplayBuffer* d, const void* palette, uint32_t layout) {
  if (!d) return;
  d->shown = 1;
  if (d->paletteSize < 256 || !palette) return;
  LogicalPalette p = StartPalette(d);
  if (d->firstUsable != 0) {
    for (uint32_t i = 0; i < d->firstUsable; ++i) p.entries[i] = EntryOf(d->colourTable[i], 0);
    for (uint32_t i = d->usableEnd; i < 256; ++i) p.entries[i] = EntryOf(d->colourTable[i], 0);
  }
  const PaletteEntryShape shape = ShapeOfLayout(layout);
  const uint8_t* source = static_cast<const uint8_t*>(palette);
  for (uint32_t i = d->firstUsable; i < d->usableEnd; ++i) {
    // The video's palette is indexed by screen entry, not from firstUsable: its entry 10 lands in
    // entry 10, and its colours for reserved entries are skipped.
    const uint8_t* e = source + static_cast<size_t>(i) * shape.size;
    BYTE red = e[shape.red];
    const BYTE green = e[shape.green], blue = e[shape.blue];
    // A colour equal to an upper reserved one would collapse onto it: nudge its red.
    for (uint32_t j = d->usableEnd; j < 256; ++j) {
      const RGBQUAD& r = d->colourTable[j];
      // Only the two low bits change, so red cannot wrap: 255 becomes 254 and 128 becomes 129.
      // Later reserved entries are compared with the nudged value.
      if (r.rgbRed == red && r.rgbGreen == green && r.rgbBlue == blue)
        red = (red & 3) == 3 ? static_cast<BYTE>(red - 1) : static_cast<BYTE>(red + 1);
    }
    d->colourTable[i] = RGBQUAD{blue, green, red, 0};
    // PC_NOCOLLAPSE asks for a system entry of its own instead of a match with an equal colour.
    p.entries[i] = PALETTEENTRY{red, green, blue, PC_NOCOLLAPSE};
  }
  if (d->fullScreen) {
    SendFullScreenPalette(d);
  } else {
    ReplaceGdiPalette(d, p);
    LoadBitmapColours(d);
  }
  // Such a screen stores colours rather than indices, so pixels already drawn keep the old palette
  // until they are drawn again.
  if (d->screenColours > 256) d->repaintAll = 1;
  if (d->converter) SetConverterPalette(d->converter, d->colourTable, d->tableLayout);
}

void BuildDisplayPalette(DisplayBuffer* d) {
  if (!d) return;
  LogicalPalette p = StartPalette(d);
  for (uint32_t i = 0; i < d->paletteSize && i < 256; ++i) {
    const bool usable = i >= d->firstUsable && i < d->usableEnd;
    p.entries[i] = EntryOf(d->colourTable[i], usable ? PC_NOCOLLAPSE : 0);
  }
  ReplaceGdiPalette(d, p);
  LoadBitmapColours(d);
}
