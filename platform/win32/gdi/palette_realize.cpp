// Realising logical palettes into the system palette of an 8-bit screen.
//
// A palette realised in the foreground (its DC's window is the foreground window, or a
// screen DC not forced to the background) first frees every non-static entry; one
// realised in the background keeps what others hold. Entries are then placed in order:
// PC_EXPLICIT names a system index; a plain entry collapses onto an equal static or
// already placed colour; PC_NOCOLLAPSE and PC_RESERVED entries, and plain ones without an
// equal colour, take the lowest free entry; with none free, the nearest colour is used.
#include <cstring>

#include "platform/win32/gdi/gdi_objects.h"
#include "platform/win32/desktop/system_palette.h"

namespace {

bool SameColour(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

void MapDefaultPalette(GdiPalette* p, const VirtualScreen& s) {
  for (uint32_t i = 0; i < p->count; ++i)
    p->systemIndex[i] = static_cast<uint8_t>(
        NearestEntry(s.systemPalette, 256, p->entries[i].peRed, p->entries[i].peGreen, p->entries[i].peBlue));
  p->realised = true;
}

}  // namespace

UINT WINAPI RealizePalette(HDC dc) {
  DeviceContext* c = FindDc(dc);
  if (!c) return GDI_ERROR;
  Desktop& d = TheDesktop();
  VirtualScreen& s = d.screen;
  if (s.depth != 8) return 0;
  HPALETTE handle = FindPalette(c->palette) ? c->palette : DefaultPalette();
  GdiObject* o = FindGdiObject(reinterpret_cast<HGDIOBJ>(handle), kGdiPalette);
  GdiPalette& p = o->palette;
  if (o->stock) {
    MapDefaultPalette(&p, s);
    return 0;
  }
  const bool foreground = !c->paletteBackground && (c->kind != kDcWindow || (d.appActive && c->window == d.foreground));
  uint32_t* owners = SystemEntryOwners();
  const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
  for (uint32_t i = 0; i < 256; ++i)
    if (!IsStaticEntry(&s, i) && (foreground || owners[i] == id)) owners[i] = 0;

  UINT changed = 0;
  uint32_t nextFree = 0;
  for (uint32_t i = 0; i < p.count; ++i) {
    const PALETTEENTRY& e = p.entries[i];
    if (e.peFlags & PC_EXPLICIT) {
      p.systemIndex[i] = e.peRed;
      continue;
    }
    int slot = -1;
    if (!(e.peFlags & (PC_NOCOLLAPSE | PC_RESERVED))) {
      for (uint32_t j = 0; j < 256 && slot < 0; ++j)
        if ((IsStaticEntry(&s, j) || owners[j]) && SameColour(s.systemPalette[j], e)) slot = static_cast<int>(j);
    }
    if (slot < 0) {
      while (nextFree < 256 && (IsStaticEntry(&s, nextFree) || owners[nextFree])) ++nextFree;
      if (nextFree < 256) {
        slot = static_cast<int>(nextFree);
        owners[slot] = id;
        if (!SameColour(s.systemPalette[slot], e)) {
          s.systemPalette[slot] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
          ++changed;
        }
      }
    }
    if (slot < 0) slot = static_cast<int>(NearestEntry(s.systemPalette, 256, e.peRed, e.peGreen, e.peBlue));
    p.systemIndex[i] = static_cast<uint8_t>(slot);
  }
  p.realised = true;
  ++p.contentSerial;
  if (changed) {
    ++s.paletteSerial;
    DesktopMarkChanged(nullptr);
    BroadcastPaletteChanged(c->kind == kDcWindow ? c->window : nullptr);
  }
  return changed;
}

void BroadcastPaletteChanged(HWND cause) {
  Desktop& d = TheDesktop();
  if (d.paletteBroadcast) return;
  d.paletteBroadcast = true;
  HWND handles[kMaxWindows];
  int n = 0;
  for (int i = 0; i < d.zCount; ++i) handles[n++] = d.windows[d.zOrder[i]].handle;
  for (int i = 0; i < n; ++i)
    if (FindWindowRecord(handles[i])) SendMessageA(handles[i], WM_PALETTECHANGED, reinterpret_cast<WPARAM>(cause), 0);
  d.paletteBroadcast = false;
}

UINT WINAPI GetSystemPaletteUse(HDC dc) {
  if (!FindDc(dc)) return SYSPAL_ERROR;
  const VirtualScreen& s = TheDesktop().screen;
  return s.depth == 8 && s.staticColours <= 2 ? SYSPAL_NOSTATIC : SYSPAL_STATIC;
}

UINT WINAPI GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
  const VirtualScreen& s = TheDesktop().screen;
  if (!FindDc(dc) || s.depth != 8) return 0;
  if (!entries) return 256;
  if (start >= 256) return 0;
  if (count > 256 - start) count = 256 - start;
  std::memcpy(entries, s.systemPalette + start, sizeof(PALETTEENTRY) * count);
  for (UINT i = 0; i < count; ++i) entries[i].peFlags = 0;
  return count;
}
