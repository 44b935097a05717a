// Placement of windows: rectangles, coordinates, SetWindowPos, MoveWindow, ShowWindow.
#include "platform/win32/desktop/desktop_state.h"

namespace {

// Where a minimised window is kept, off the screen.
constexpr LONG kIconicX = -32000, kIconicY = -32000, kIconicWidth = 160, kIconicHeight = 31;

// Keeps the geometry and stacking of windows and turns changes into repaints, activation and
// messages. SetWindowPos is the core, used by MoveWindow and by the showing and hiding in
// ShowWindow; minimising and restoring exchange rect and restoreRect directly. It stores
// rectangle, z-order and visibility first, then repaints the exposed area and the window, moves
// the activation and reports the change last. The z-order is a list of slot numbers, front first,
// and a slot is taken out before it is put in elsewhere so that it is not listed twice.
void PlaceInZOrder(Window* w, HWND insertAfter) {
  Desktop& d = TheDesktop();
  const int slot = static_cast<int>(w - d.windows);
  if (insertAfter == HWND_TOPMOST) {
    w->exStyle |= WS_EX_TOPMOST;
    ZOrderBringToTop(slot);
  } else if (insertAfter == HWND_NOTOPMOST) {
    w->exStyle &= ~WS_EX_TOPMOST;
    ZOrderBringToTop(slot);
  } else if (insertAfter == HWND_BOTTOM) {
    ZOrderRemove(slot);
    d.zOrder[d.zCount++] = slot;
  } else if (insertAfter == HWND_TOP) {
    ZOrderBringToTop(slot);
  } else if (const Window* after = FindWindowRecord(insertAfter)) {
    ZOrderRemove(slot);
    int at = 0;
    while (at < d.zCount && &d.windows[d.zOrder[at]] != after) ++at;
    // The slot goes directly behind the given window. Inserting 9 after 5 in [2, 5, 7] makes this
    // 2; the loop moves 7 up one place and the result is [2, 5, 9, 7].
    at = at < d.zCount ? at + 1 : d.zCount;
    for (int i = d.zCount; i > at; --i) d.zOrder[i] = d.zOrder[i - 1];
    d.zOrder[at] = slot;
    ++d.zCount;
  }
}

void Minimise(Window* w) {
  // A second call would save the off-screen rectangle as the one to restore.
  if (w->minimised) return;
  const RECT old = w->rect;
  const bool wasShown = IsShown(w);
  w->restoreRect = w->rect;
  w->minimised = true;
  w->style |= WS_MINIMIZE | WS_VISIBLE;
  w->rect = RECT{kIconicX, kIconicY, kIconicX + kIconicWidth, kIconicY + kIconicHeight};
  w->update = RECT{0, 0, 0, 0};
  ++TheDesktop().layoutSerial;
  // Runs after the rectangle has moved off the screen, so the window itself no longer counts as
  // covering its old place.
  if (wasShown) RepaintExposedBy(old);
  if (TheDesktop().active == w->handle) ActivateNextAfter(w->handle);
  SendMessageA(w->handle, WM_SIZE, 1, 0);
}

// Changes only the state and tells the window its size; repainting and raising are left to
// ShowWindow.
void Restore(Window* w) {
  w->minimised = false;
  w->style &= ~WS_MINIMIZE;
  w->rect = w->restoreRect;
  const RECT client = ClientRectOnScreen(w);
  SendMessageA(w->handle, WM_SIZE, 0, MAKELONG(client.right - client.left, client.bottom - client.top));
}

}  // namespace

BOOL WINAPI GetClientRect(HWND window, RECT* rect) {
  const Window* w = FindWindowRecord(window);
  if (!w || !rect) return FALSE;
  const RECT c = ClientRectOnScreen(w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND window, RECT* rect) {
  const Window* w = FindWindowRecord(window);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  return TRUE;
}

BOOL WINAPI ClientToScreen(HWND window, POINT* point) {
  const Window* w = FindWindowRecord(window);
  if (!w || !point) return FALSE;
  const RECT c = ClientRectOnScreen(w);
  point->x += c.left;
  point->y += c.top;
  return TRUE;
}

BOOL WINAPI ScreenToClient(HWND window, POINT* point) {
  const Window* w = FindWindowRecord(window);
  if (!w || !point) return FALSE;
  const RECT c = ClientRectOnScreen(w);
  point->x -= c.left;
  point->y -= c.top;
  return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD exStyle) {
  if (!rect) return FALSE;
  // Works outwards from a wanted client area: (0, 0, 640, 480) with insets of 4 at the sides and
  // bottom and 23 at the top becomes (-4, -23, 644, 484).
  const RECT in = FrameInsets(style, exStyle);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  // A minimised window's own rectangle is off the screen, so kept positions and sizes come from
  // the one it will return to.
  const RECT& current = w->minimised ? w->restoreRect : w->rect;
  WINDOWPOS pos{window, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) {
    pos.x = current.left;
    pos.y = current.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = current.right - current.left;
    pos.cy = current.bottom - current.top;
  }
  SendMessageA(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler may have destroyed the window or edited pos, so the record is looked up again and
  // the flags are reread.
  w = FindWindowRecord(window);
  if (!w) return FALSE;
  flags = pos.flags;

  const RECT oldRect = w->rect;
  const bool wasShown = IsShown(w);
  // Negative sizes count as zero: a width of -5 at x 100 gives a right edge of 100.
  const RECT placed{pos.x, pos.y, pos.x + (pos.cx > 0 ? pos.cx : 0), pos.y + (pos.cy > 0 ? pos.cy : 0)};
  if (w->minimised)
    w->restoreRect = placed;
  else
    w->rect = placed;
  bool restacked = false;
  if (!(flags & SWP_NOZORDER)) {
    PlaceInZOrder(w, pos.hwndInsertAfter);
    restacked = true;
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  const bool shown = IsShown(w);
  ++TheDesktop().layoutSerial;
  const bool moved = oldRect.left != w->rect.left || oldRect.top != w->rect.top || oldRect.right != w->rect.right ||
                     oldRect.bottom != w->rect.bottom;

  // Only a window that was on the screen can uncover anything, hence the test of the earlier
  // state.
  if (wasShown && (moved || !shown || restacked)) RepaintExposedBy(oldRect);
  // A window that has just appeared is repainted even with SWP_NOREDRAW; the flag holds this step
  // back only for one that was already shown.
  if (shown && (!wasShown || ((moved || restacked) && !(flags & SWP_NOREDRAW)))) InvalidateWholeWindow(w, true);
  if (wasShown && !shown && TheDesktop().active == window) ActivateNextAfter(window);
  // A plain move or resize with SWP_NOZORDER does not activate; appearing or restacking does.
  if (shown && !(flags & SWP_NOACTIVATE) && (restacked || !wasShown)) ActivateWindow(window, WA_ACTIVE);
  SendMessageA(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(
      window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL WINAPI ShowWindow(HWND window, int command) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
  switch (command) {
    case SW_HIDE:
      if (wasVisible) SendMessageA(window, WM_SHOWWINDOW, FALSE, 0);
      // SWP_NOACTIVATE does not keep SetWindowPos from passing the activation on when the active
      // window is hidden.
      SetWindowPos(window, nullptr, 0, 0, 0, 0, keep | SWP_HIDEWINDOW | SWP_NOACTIVATE);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      if (!wasVisible) SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
      Minimise(w);
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      if (!wasVisible) SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
      SetWindowPos(window, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW | SWP_NOACTIVATE);
      break;
    default:  // SW_SHOW, SW_SHOWNORMAL, SW_RESTORE, SW_SHOWMAXIMIZED
      if (!wasVisible) SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
      // SW_SHOW does not restore: a minimised window stays minimised and takes the other branch.
      if (w->minimised && command != SW_SHOW) {
        Restore(w);
        InvalidateWholeWindow(w, true);
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        // The active window was activated while minimised, which leaves the focus alone:
        // restored, it takes the keyboard focus.
        const Desktop& d = TheDesktop();
        if (d.active == window && d.appActive && d.focus != window) SetFocus(window);
      } else {
        SetWindowPos(window, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
        // SetWindowPos activates here only if the window was hidden before, so one already on the
        // screen needs this call.
        if (IsShown(w)) ActivateWindow(window, WA_ACTIVE);
      }
      break;
  }
  return wasVisible;
}
