// The GDI object and device-context tables, stock objects, selection and deletion.
#include "platform/win32/gdi/gdi_objects.h"

#include <cstring>

#include "platform/aligned_alloc.h"
#include "platform/win32/desktop/system_palette.h"

namespace {

// Keeps GDI objects and device contexts in two fixed tables and hands out handles built from a
// tag, a serial and a slot number. Lookups take a handle apart again and refuse it if the slot is
// free or carries another serial. ResolveDcTarget turns a DC into what the drawing calls need: a
// bitmap, or a screen origin with a visible region. SelectObject ties a bitmap to one memory DC
// through selectedIn, and DeleteObject refuses the bitmap while that tie lasts.
constexpr int kMaxObjects = 512;
constexpr int kMaxDcs = 256;
// The tags fill the top four bits and tell objects from DCs. Below them an object handle has a
// 16-bit serial over a 9-bit slot, a DC handle a 16-bit serial over an 8-bit slot. The table
// sizes, 512 and 256, must match those slot widths.
constexpr uintptr_t kObjectTag = 0x20000000u;
constexpr uintptr_t kDcTag = 0x30000000u;

GdiObject gObjects[kMaxObjects];
DeviceContext gDcs[kMaxDcs];
uint32_t gObjectSerial = 0;
uint32_t gDcSerial = 0;

// Runs from 1 to 0xFFFF and then starts at 1 again, which fits the 16 bits a handle has for it. 0
// is skipped, so it never marks a live entry.
uint32_t NextSerial(uint32_t* counter) {
  *counter = (*counter + 1) & 0xFFFF;
  if (*counter == 0) *counter = 1;
  return *counter;
}

// Slot 3 with serial 5 gives 0x20000000 | 0xA00 | 3 = 0x20000A03. The slot's serial must be set
// before this is called.
HGDIOBJ ObjectHandle(int slot) {
  return reinterpret_cast<HGDIOBJ>(kObjectTag | (static_cast<uintptr_t>(gObjects[slot].serial) << 9) |
                                   static_cast<uintptr_t>(slot));
}

struct StockObjects {
  HGDIOBJ whiteBrush, blackBrush, nullBrush, palette, bitmap;
};

// Built on the first call and kept from then on, in ordinary slots of the object table. Nothing
// that runs during the build may call Stock again, since the static is not yet initialised.
StockObjects& Stock() {
  static StockObjects stock = [] {
    StockObjects s{};
    auto brush = [](COLORREF colour) {
      HGDIOBJ h = nullptr;
      GdiObject* o = NewGdiObject(kGdiBrush, &h);
      o->stock = true;
      o->brushColour = colour;
      return h;
    };
    s.whiteBrush = brush(RGB(255, 255, 255));
    s.blackBrush = brush(RGB(0, 0, 0));
    // CLR_INVALID stands for having no colour.
    s.nullBrush = brush(CLR_INVALID);
    GdiObject* p = NewGdiObject(kGdiPalette, &s.palette);
    p->stock = true;
    p->palette.count = 20;
    std::memcpy(p->palette.entries, kStaticColours, sizeof kStaticColours);
    // A memory DC starts with a 1 x 1 bitmap of its own, as on the platform.
    GdiObject* b = NewGdiObject(kGdiBitmap, &s.bitmap);
    b->stock = true;
    b->bitmap.width = b->bitmap.height = 1;
    // One pixel per row, padded to four bytes as in CreateDIBSection.
    b->bitmap.pitch = 4;
    b->bitmap.bits = static_cast<uint8_t*>(AllocAligned(32));
    if (b->bitmap.bits) std::memset(b->bitmap.bits, 0, 32);
    // Entry 0 stays black from the cleared slot, so the bitmap has black and white to offer.
    b->bitmap.colours[1] = RGBQUAD{255, 255, 255, 0};
    b->bitmap.selectedIn = -1;
    return s;
  }();
  return stock;
}

}  // namespace

// Passing kGdiFree as kind accepts a live object of any kind, which is how SelectObject and
// DeleteObject look up theirs. The slot mask keeps the index within the table for any handle
// value.
GdiObject* FindGdiObject(HGDIOBJ handle, GdiKind kind) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  if ((v & 0xF0000000u) != kObjectTag) return nullptr;
  const uintptr_t slot = v & 0x1FF;
  const uint32_t serial = static_cast<uint32_t>((v >> 9) & 0xFFFF);
  GdiObject& o = gObjects[slot];
  if (o.kind == kGdiFree || o.serial != serial || (kind != kGdiFree && o.kind != kind)) return nullptr;
  return &o;
}

GdiPalette* FindPalette(HPALETTE palette) {
  GdiObject* o = FindGdiObject(reinterpret_cast<HGDIOBJ>(palette), kGdiPalette);
  return o ? &o->palette : nullptr;
}

GdiBitmap* FindBitmap(HBITMAP bitmap) {
  GdiObject* o = FindGdiObject(reinterpret_cast<HGDIOBJ>(bitmap), kGdiBitmap);
  return o ? &o->bitmap : nullptr;
}

// Takes the first free slot and answers null when all are in use, leaving the handle untouched.
// The new serial makes handles to the slot's former object fail.
GdiObject* NewGdiObject(GdiKind kind, HGDIOBJ* handle) {
  for (int i = 0; i < kMaxObjects; ++i) {
    GdiObject& o = gObjects[i];
    if (o.kind != kGdiFree) continue;
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.kind = kind;
    o.serial = NextSerial(&gObjectSerial);
    // 0 is a real DC slot, so after the clearing this must be set to -1, or the bitmap would seem
    // to be selected into the first DC.
    o.bitmap.selectedIn = -1;
    *handle = ObjectHandle(i);
    return &o;
  }
  return nullptr;
}

HPALETTE DefaultPalette() { return reinterpret_cast<HPALETTE>(Stock().palette); }

DeviceContext* FindDc(HDC dc) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(dc);
  if ((v & 0xF0000000u) != kDcTag) return nullptr;
  const uintptr_t slot = v & 0xFF;
  const uint32_t serial = static_cast<uint32_t>((v >> 8) & 0xFFFF);
  DeviceContext& c = gDcs[slot];
  if (c.kind == kDcFree || c.serial != serial) return nullptr;
  return &c;
}

HDC NewDc(DcKind kind, HWND window) {
  const HPALETTE palette = DefaultPalette();
  for (int i = 0; i < kMaxDcs; ++i) {
    DeviceContext& c = gDcs[i];
    if (c.kind != kDcFree) continue;
    // Wipes the clip and the other state left by the slot's last user.
    c = DeviceContext{};
    c.kind = kind;
    c.serial = NextSerial(&gDcSerial);
    c.window = window;
    c.palette = palette;
    c.stretchMode = BLACKONWHITE;
    if (kind == kDcMemory) {
      // All memory DCs share this one bitmap until another is selected.
      c.bitmap = reinterpret_cast<HBITMAP>(Stock().bitmap);
    }
    return reinterpret_cast<HDC>(kDcTag | (static_cast<uintptr_t>(c.serial) << 8) | static_cast<uintptr_t>(i));
  }
  return nullptr;
}

// False means there is nothing to draw on, for instance when the window is gone. For a bitmap the
// region stays empty and the origin 0, as the drawing code clips to the bitmap's size instead.
bool ResolveDcTarget(HDC dc, DcTarget* target) {
  DeviceContext* c = FindDc(dc);
  if (!c) return false;
  target->dc = c;
  target->bitmap = nullptr;
  target->originX = target->originY = 0;
  RectListClear(&target->region);
  Desktop& d = TheDesktop();
  switch (c->kind) {
    case kDcMemory:
      target->bitmap = FindBitmap(c->bitmap);
      return target->bitmap != nullptr && target->bitmap->bits != nullptr;
    case kDcScreen: RectListAdd(&target->region, RECT{0, 0, d.screen.width, d.screen.height}); return true;
    case kDcWindow: {
      const Window* w = FindWindowRecord(c->window);
      if (!w) return false;
      const RECT client = ClientRectOnScreen(w);
      target->originX = client.left;
      target->originY = client.top;
      VisibleClientRegion(w, &target->region);
      // The DC's clip is kept relative to the client area and the region is in screen coordinates.
      // With the client corner at (100, 50), a clip starting at (10, 10) is applied at (110, 60).
      if (c->clipped) RectListClip(&target->region, RectOffset(c->clip, client.left, client.top));
      return true;
    }
    default: return false;
  }
}

HGDIOBJ WINAPI GetStockObject(int index) {
  const StockObjects& s = Stock();
  switch (index) {
    case WHITE_BRUSH: return s.whiteBrush;
    case BLACK_BRUSH: return s.blackBrush;
    case NULL_BRUSH: return s.nullBrush;
    case DEFAULT_PALETTE: return s.palette;
    default: return nullptr;
  }
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  DeviceContext* c = FindDc(dc);
  GdiObject* o = FindGdiObject(object, kGdiFree);
  if (!c || !o) return nullptr;
  if (o->kind == kGdiBitmap) {
    if (c->kind != kDcMemory) return nullptr;
    const int slot = static_cast<int>(c - gDcs);
    // A bitmap belongs to at most one memory DC at a time, though selecting it again into the same
    // one is allowed. The stock bitmap is exempt, since many DCs hold it at once.
    if (!o->stock && o->bitmap.selectedIn >= 0 && o->bitmap.selectedIn != slot) return nullptr;
    GdiBitmap* previous = FindBitmap(c->bitmap);
    // The old bitmap is released before the new one is tied. If both are the same, the assignment
    // below still leaves it marked as selected; the other order would lose the mark.
    if (previous && !FindGdiObject(reinterpret_cast<HGDIOBJ>(c->bitmap), kGdiBitmap)->stock) previous->selectedIn = -1;
    const HGDIOBJ old = reinterpret_cast<HGDIOBJ>(c->bitmap);
    c->bitmap = reinterpret_cast<HBITMAP>(object);
    if (!o->stock) o->bitmap.selectedIn = slot;
    return old;
  }
  if (o->kind == kGdiPalette)
    return reinterpret_cast<HGDIOBJ>(SelectPalette(dc, reinterpret_cast<HPALETTE>(object), FALSE));
  return Stock().whiteBrush;  // brushes have no effect on this layer's drawing
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
  GdiObject* o = FindGdiObject(object, kGdiFree);
  if (!o) return FALSE;
  // Stock objects answer success but stay alive, as other DCs and later callers share them.
  if (o->stock) return TRUE;
  if (o->kind == kGdiBitmap) {
    // Freeing the pixels now would leave a DC drawing into released memory; the bitmap must first
    // be deselected or its DC deleted.
    if (o->bitmap.selectedIn >= 0) return FALSE;
    FreeAligned(o->bitmap.bits);
  }
  if (o->kind == kGdiPalette) {
    // System palette entries are marked with the handle of the palette that owns them. They are
    // given up here, before the handle stops resolving.
    uint32_t* owners = SystemEntryOwners();
    const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
    for (int i = 0; i < 256; ++i)
      if (owners[i] == id) owners[i] = 0;
  }
  // Only the kind changes. Old handles fail on it at once, and on the new serial after the slot is
  // reused.
  o->kind = kGdiFree;
  return TRUE;
}

HDC WINAPI GetDC(HWND window) {
  if (!window) return NewDc(kDcScreen, nullptr);
  return FindWindowRecord(window) ? NewDc(kDcWindow, window) : nullptr;
}

int WINAPI ReleaseDC(HWND, HDC dc) {
  DeviceContext* c = FindDc(dc);
  // Memory DCs are turned away: their bitmap has to be untied, which DeleteDC does.
  if (!c || c->kind == kDcMemory) return 0;
  c->kind = kDcFree;
  return 1;
}

HDC WINAPI CreateCompatibleDC(HDC) { return NewDc(kDcMemory, nullptr); }

BOOL WINAPI DeleteDC(HDC dc) {
  DeviceContext* c = FindDc(dc);
  if (!c) return FALSE;
  if (c->kind == kDcMemory) {
    GdiObject* o = FindGdiObject(reinterpret_cast<HGDIOBJ>(c->bitmap), kGdiBitmap);
    // Without this the bitmap could be neither deleted nor selected into another DC, its
    // selectedIn still naming a slot that is free.
    if (o && !o->stock) o->bitmap.selectedIn = -1;
  }
  c->kind = kDcFree;
  return TRUE;
}

int WINAPI GetDeviceCaps(HDC dc, int index) {
  if (!FindDc(dc)) return 0;
  const VirtualScreen& s = TheDesktop().screen;
  const bool palette = s.depth == 8;
  switch (index) {
    case HORZRES: return s.width;
    case VERTRES: return s.height;
    // Depth 15 is reported as 16, the bits a pixel takes up in memory.
    case BITSPIXEL: return s.depth == 15 ? 16 : s.depth;
    case PLANES: return 1;
    // -1 is the platform's answer for devices with more than 256 colours.
    case NUMCOLORS: return palette ? s.staticColours : -1;
    case RASTERCAPS: return palette ? RC_PALETTE : 0;
    case SIZEPALETTE: return palette ? 256 : 0;
    case NUMRESERVED: return palette ? s.staticColours : 0;
    default: return 0;
  }
}

int WINAPI SetStretchBltMode(HDC dc, int mode) {
  DeviceContext* c = FindDc(dc);
  // 0 reports failure and cannot be mistaken for an earlier mode, because the valid ones start at
  // BLACKONWHITE, which is 1.
  if (!c || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  const int previous = c->stretchMode;
  // The mode is only remembered; DrawIndexed scales by nearest pixel whatever it is.
  c->stretchMode = mode;
  return previous;
}
