#pragma once
// GDI objects of the layer (palettes, DIB sections, brushes) and device contexts, kept in
// fixed tables; handles carry a serial so that a stale handle finds nothing.
#include "platform/win32/desktop/desktop_state.h"

enum GdiKind : uint8_t { kGdiFree = 0, kGdiPalette, kGdiBitmap, kGdiBrush };

struct GdiPalette {
  uint32_t count;
  PALETTEENTRY entries[256];
  uint8_t systemIndex[256];  // where each entry lies in the system palette once realised
  bool realised;
  uint32_t contentSerial;  // incremented when entries or their mapping change
};

struct GdiBitmap {
  int32_t width, height;  // height > 0
  bool bottomUp;
  int32_t pitch;
  uint8_t* bits;  // AllocAligned, 8 bits per pixel
  RGBQUAD colours[256];
  uint32_t colourSerial;  // incremented by SetDIBColorTable
  int selectedIn;         // memory DC slot holding it, or -1
  // Colour translation to the screen, cached (see gdi_translate.h).
  uint32_t lutKey[4];
  uint32_t lut[256];
};

struct GdiObject {
  uint32_t serial;
  GdiKind kind;
  bool stock;
  GdiPalette palette;
  GdiBitmap bitmap;
  COLORREF brushColour;
};

enum DcKind : uint8_t { kDcFree = 0, kDcWindow, kDcScreen, kDcMemory };

struct DeviceContext {
  uint32_t serial;
  DcKind kind;
  HWND window;   // kDcWindow
  bool clipped;  // a paint DC: drawing limited to clip (client coordinates)
  RECT clip;
  HPALETTE palette;
  bool paletteBackground;
  HBITMAP bitmap;  // kDcMemory: the selected DIB section, or null
  int stretchMode;
};

GdiObject* FindGdiObject(HGDIOBJ handle, GdiKind kind);
GdiPalette* FindPalette(HPALETTE palette);
GdiBitmap* FindBitmap(HBITMAP bitmap);
// A new object of a kind, cleared; null when the table is full.
GdiObject* NewGdiObject(GdiKind kind, HGDIOBJ* handle);
DeviceContext* FindDc(HDC dc);
HDC NewDc(DcKind kind, HWND window);
// The default palette (the static colours), selected into every new DC.
HPALETTE DefaultPalette();

// Drawing surface of a DC: the screen area it may touch (screen coordinates), or a bitmap.
struct DcTarget {
  DeviceContext* dc;
  GdiBitmap* bitmap;      // memory DC: its bitmap (null: nothing to draw on)
  LONG originX, originY;  // screen position of the DC's (0,0)
  RectList region;        // screen coordinates (window and screen DCs)
};
bool ResolveDcTarget(HDC dc, DcTarget* target);
