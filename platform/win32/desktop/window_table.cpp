// The table of local windows, their frames and the z-order.
#include "platform/win32/desktop/desktop_state.h"

// A handle is 0x01000000 plus the serial times 256 plus the slot: 0x01000302 means slot 2, serial
// 3. The serial must match the record's, so a handle kept from an earlier user of the slot finds
// nothing; serial 0 marks an unused record.
Window* FindWindowRecord(HWND window) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(window);
  if (value < 0x01000000u) return nullptr;
  const uintptr_t slot = value & 0xFF;
  const uintptr_t serial = (value - 0x01000000u) >> 8;
  if (slot >= kMaxWindows) return nullptr;
  Window& w = TheDesktop().windows[slot];
  if (w.serial == 0 || w.serial != serial) return nullptr;
  return &w;
}

// The widest border style wins. A plain WS_CAPTION window gets 3 at the sides and 3 + 19 = 22 at
// the top.
RECT FrameInsets(DWORD style, DWORD exStyle) {
  int border = 0;
  if (style & WS_THICKFRAME)
    border = 4;
  else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME))
    border = 3;
  else if (style & WS_BORDER)
    border = 1;
  if (exStyle & WS_EX_CLIENTEDGE) border += 2;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set.
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
  return RECT{border, border + caption, border, border};
}

bool IsTopLevel(const Window* w) { return !(w->style & WS_CHILD); }

bool IsShown(const Window* w) { return (w->style & WS_VISIBLE) && !w->minimised; }

RECT ClientRectOnScreen(const Window* w) {
  if (w->minimised) return RECT{w->rect.left, w->rect.top, w->rect.left, w->rect.top};
  const RECT in = FrameInsets(w->style, w->exStyle);
  RECT r{w->rect.left + in.left, w->rect.top + in.top, w->rect.right - in.right, w->rect.bottom - in.bottom};
  // A window smaller than its frame gets an empty client area, not an inverted one.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void VisibleClientRegion(const Window* w, RectList* region) {
  Desktop& d = TheDesktop();
  RectListClear(region);
  if (!IsShown(w)) return;
  RectListAdd(region, RectIntersect(ClientRectOnScreen(w), RECT{0, 0, d.screen.width, d.screen.height}));
  // The z-order runs front to back, so the walk ends at w itself; windows in front take away their
  // whole rectangle, frame included.
  for (int i = 0; i < d.zCount; ++i) {
    const Window& above = d.windows[d.zOrder[i]];
    if (&above == w) break;
    if (IsShown(&above)) RectListSubtract(region, above.rect);
  }
}

// The slot must not be listed yet. Topmost windows go to the very front, others just behind the
// leading topmost ones.
void ZOrderInsert(int slot) {
  Desktop& d = TheDesktop();
  const bool topmost = d.windows[slot].exStyle & WS_EX_TOPMOST;
  int at = 0;
  if (!topmost)
    while (at < d.zCount && (d.windows[d.zOrder[at]].exStyle & WS_EX_TOPMOST)) ++at;
  for (int i = d.zCount; i > at; --i) d.zOrder[i] = d.zOrder[i - 1];
  d.zOrder[at] = slot;
  ++d.zCount;
}

// Closes the gap and keeps the order of the rest; a slot that is not listed changes nothing.
void ZOrderRemove(int slot) {
  Desktop& d = TheDesktop();
  int n = 0;
  for (int i = 0; i < d.zCount; ++i)
    if (d.zOrder[i] != slot) d.zOrder[n++] = d.zOrder[i];
  d.zCount = n;
}

void ZOrderBringToTop(int slot) {
  ZOrderRemove(slot);
  ZOrderInsert(slot);
}
