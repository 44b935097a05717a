// Update areas, WM_PAINT, frames and the desktop background.
#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/gdi/gdi_blit.h"

namespace {

// Tracks what each window must redraw and paints frames, captions and the bare desktop. A window
// keeps one update rectangle in client coordinates and an erase flag; invalidation grows them, and
// BeginPaint hands them over and clears them. Frames and desktop are drawn at once, while client
// areas wait for WM_PAINT.
const COLORREF kDesktopColour = RGB(0, 128, 128);
const COLORREF kFrameColour = RGB(192, 192, 192);
const COLORREF kActiveCaption = RGB(0, 0, 128);
const COLORREF kInactiveCaption = RGB(128, 128, 128);

void FillScreenRegion(const RectList* region, COLORREF colour) {
  DcTarget target{};
  target.region = *region;
  const RECT bounds = RectListBounds(region);
  FillTarget(&target,
             bounds.left,
             bounds.top,
             bounds.right - bounds.left,
             bounds.bottom - bounds.top,
             DesktopPixelFromColour(colour),
             false);
}

}  // namespace

// The frame and caption of a window, drawn into its visible non-client part.
void DrawWindowFrame(Window* w, bool active) {
  Desktop& d = TheDesktop();
  if (!IsShown(w)) return;
  RectList region;
  RectListClear(&region);
  RectListAdd(&region, RectIntersect(w->rect, RECT{0, 0, d.screen.width, d.screen.height}));
  // The z-order runs from front to back, so only the windows met before this one can cover it.
  for (int i = 0; i < d.zCount; ++i) {
    const Window& above = d.windows[d.zOrder[i]];
    if (&above == w) break;
    if (IsShown(&above)) RectListSubtract(&region, above.rect);
  }
  // Without the client area just the border and caption remain, so drawing a frame leaves the
  // client's pixels alone.
  RectListSubtract(&region, ClientRectOnScreen(w));
  if (!region.count) return;
  FillScreenRegion(&region, kFrameColour);
  const RECT in = FrameInsets(w->style, w->exStyle);
  // A top inset larger than the left one means there is a caption. With insets of 4 at the left
  // and 23 at the top, a window whose top is at 100 gets its caption in rows 104 to 121; row 122
  // keeps the frame colour.
  if (in.top > in.left) {
    RectList caption = region;
    RectListClip(
        &caption,
        RECT{w->rect.left + in.left, w->rect.top + in.left, w->rect.right - in.right, w->rect.top + in.top - 1});
    if (caption.count) FillScreenRegion(&caption, active ? kActiveCaption : kInactiveCaption);
  }
}

void InvalidateWholeWindow(Window* w, bool erase) {
  const RECT client = ClientRectOnScreen(w);
  w->update = RECT{0, 0, client.right - client.left, client.bottom - client.top};
  if (RectIsEmpty(w->update)) w->update = RECT{0, 0, 0, 0};
  w->erase = w->erase || erase;
  DrawWindowFrame(w, TheDesktop().active == w->handle);
}

void RepaintExposedBy(const RECT& screenArea) {
  Desktop& d = TheDesktop();
  RectList uncovered;
  RectListClear(&uncovered);
  RectListAdd(&uncovered, RectIntersect(screenArea, RECT{0, 0, d.screen.width, d.screen.height}));
  for (int i = 0; i < d.zCount; ++i) {
    Window& w = d.windows[d.zOrder[i]];
    if (!IsShown(&w) || RectIsEmpty(RectIntersect(w.rect, screenArea))) continue;
    const RECT client = ClientRectOnScreen(&w);
    const RECT part = RectIntersect(client, screenArea);
    if (!RectIsEmpty(part)) {
      // The part is in screen coordinates and is stored relative to the client area: with the
      // client at (50, 60), the part (70, 80, 90, 100) becomes (20, 20, 40, 40).
      w.update = RectUnion(w.update, RectOffset(part, -client.left, -client.top));
      w.erase = true;
    }
    DrawWindowFrame(&w, d.active == w.handle);
    // What is left after the loop belongs to no shown window and gets the desktop colour.
    RectListSubtract(&uncovered, w.rect);
  }
  if (uncovered.count) FillScreenRegion(&uncovered, kDesktopColour);
}

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  Desktop& d = TheDesktop();
  // A null window stands for all shown windows, and their frames are redrawn as well.
  if (!window) {
    for (Window& w : d.windows)
      if (w.serial && IsShown(&w)) InvalidateWholeWindow(&w, erase != FALSE);
    return TRUE;
  }
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  if (!IsShown(w)) return TRUE;
  const RECT client = ClientRectOnScreen(w);
  const RECT all{0, 0, client.right - client.left, client.bottom - client.top};
  const RECT part = rect ? RectIntersect(*rect, all) : all;
  // The union is again one rectangle, so two small areas in opposite corners also mark what lies
  // between them.
  w->update = RectUnion(w->update, part);
  if (erase) w->erase = true;
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  // The update area is one rectangle: it goes when the given one covers it.
  if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                rect->bottom >= w->update.bottom))
    w->update = RECT{0, 0, 0, 0};
  return TRUE;
}

BOOL WINAPI UpdateWindow(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  if (IsShown(w) && !RectIsEmpty(w->update)) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}

HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT* paint) {
  Window* w = FindWindowRecord(window);
  if (!w || !paint) return nullptr;
  const HDC dc = NewDc(kDcWindow, window);
  if (!dc) return nullptr;
  DeviceContext* c = FindDc(dc);
  c->clipped = true;
  c->clip = w->update;
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  paint->rcPaint = w->update;
  const bool erase = w->erase;
  // Cleared before WM_ERASEBKGND goes out, so an area invalidated by that handler is kept for the
  // next paint. The DC and rcPaint already hold their copies.
  w->update = RECT{0, 0, 0, 0};
  w->erase = false;
  // A zero answer means the background was not erased; fErase then tells the painter to do it.
  if (erase) paint->fErase = SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  ReleaseDC(window, paint->hdc);
  return TRUE;
}
