// Questions about windows, their text and their slots.
#include <cstring>

#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/user/frontend_link.h"
#include "platform/win32/win32_process.h"

// Answers questions about windows from the desktop's records and changes some of the stored
// values. Lookups by handle start with FindWindowRecord and give zero or null for an unknown
// window, but IsWindow and GetWindowTextA first go on to ask the Foreign functions. Text is read
// and set through WM_GETTEXT and WM_SETTEXT, so a window procedure can answer in its own way.
BOOL WINAPI IsWindow(HWND window) {
  if (!window) return FALSE;
  if (FindWindowRecord(window)) return TRUE;
  return ForeignIsWindow(window) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND window) {
  const Window* w = FindWindowRecord(window);
  return w && (w->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND window) {
  const Window* w = FindWindowRecord(window);
  return w && w->minimised ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND window) {
  const Window* w = FindWindowRecord(window);
  return w && w->maximised ? TRUE : FALSE;
}

UINT WINAPI GetDoubleClickTime() { return kDoubleClickMs; }

BOOL WINAPI IsChild(HWND, HWND) { return FALSE; }  // no child windows on this desktop

// With no child windows, the answer is the owner given at creation or set later through
// GWL_HWNDPARENT.
HWND WINAPI GetParent(HWND window) {
  const Window* w = FindWindowRecord(window);
  return w ? w->owner : nullptr;
}

HWND WINAPI GetTopWindow(HWND parent) {
  if (parent) return nullptr;
  Desktop& d = TheDesktop();
  return d.zCount ? d.windows[d.zOrder[0]].handle : nullptr;
}

HWND WINAPI GetWindow(HWND window, UINT relation) {
  const Window* w = FindWindowRecord(window);
  if (!w) return nullptr;
  Desktop& d = TheDesktop();
  if (relation == GW_OWNER) return w->owner;
  // Below this test the z-order has at least one entry, so its first and last can be read.
  if (relation == GW_CHILD || !d.zCount) return nullptr;
  // With the order [4, 1, 6] and the window in slot 1, the search stops at 1: next is slot 6,
  // previous slot 4. A window missing from the order leaves it at zCount, and both neighbours are
  // null.
  int at = 0;
  while (at < d.zCount && &d.windows[d.zOrder[at]] != w) ++at;
  switch (relation) {
    case GW_HWNDFIRST: return d.windows[d.zOrder[0]].handle;
    case GW_HWNDLAST: return d.windows[d.zOrder[d.zCount - 1]].handle;
    case GW_HWNDNEXT: return at + 1 < d.zCount ? d.windows[d.zOrder[at + 1]].handle : nullptr;
    case GW_HWNDPREV: return at > 0 && at < d.zCount ? d.windows[d.zOrder[at - 1]].handle : nullptr;
    default: return nullptr;
  }
}

DWORD WINAPI GetWindowThreadProcessId(HWND window, DWORD* processId) {
  const Window* w = FindWindowRecord(window);
  if (!w) {
    if (processId) *processId = 0;
    return 0;
  }
  // Windows with a record here belong to this process; the thread is the one that created the
  // window.
  if (processId) *processId = GetCurrentProcessId();
  return w->threadId;
}

int WINAPI GetWindowTextA(HWND window, LPSTR text, int maxCount) {
  if (!text || maxCount <= 0) return 0;
  // Leaves the caller a terminated string even if nothing is written below.
  text[0] = 0;
  if (FindWindowRecord(window))
    return static_cast<int>(
        SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
  int length = 0;
  return ForeignGetText(window, text, maxCount, &length) ? length : 0;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  if (!FindWindowRecord(window)) return FALSE;
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

LONG_PTR WINAPI GetWindowLongA(HWND window, int index) {
  const Window* w = FindWindowRecord(window);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->owner);
    case GWL_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA: return w->userData;
    default: return 0;
  }
}

LONG_PTR WINAPI SetWindowLongA(HWND window, int index, LONG_PTR value) {
  Window* w = FindWindowRecord(window);
  if (!w) return 0;
  // Read before the change, since the old value is the result. A previous value of 0 looks the
  // same as a failure.
  const LONG_PTR previous = GetWindowLongA(window, index);
  switch (index) {
    case GWL_WNDPROC:
      // A null procedure is refused and the window keeps its present one.
      if (!value) return 0;
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWL_HWNDPARENT: w->owner = reinterpret_cast<HWND>(value); break;
    case GWL_ID: w->id = value; break;
    // The visible bit keeps its current value, because showing and hiding also need the repaints
    // and activation done by SetWindowPos.
    case GWL_STYLE: w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE); break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWL_USERDATA: w->userData = value; break;
    default: return 0;
  }
  return previous;
}

// Lets a procedure installed through SetWindowLongA pass messages on to the one it replaced, whose
// address that call returned.
LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(window, message, wParam, lParam) : 0;
}
