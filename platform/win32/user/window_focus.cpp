// Activation, foreground and keyboard focus. The desktop holds one application, so the
// foreground window is the active window while the application is active, and null
// after the user moved to another application.
#include "platform/win32/desktop/desktop_state.h"

namespace {

// Moves activation and focus between windows and tells both sides by messages, with the desktop's
// active, foreground, focus and appActive fields as shared state. ActivateWindow is the central
// step, which SetActiveWindow, SetForegroundWindow, SetFocus and ActivateNextAfter reach. The
// fields change before the messages go out, so a handler that asks sees the new state. Handlers
// may also destroy windows, which is why handles are looked up again between messages.
HWND gLastActive = nullptr;

void Deactivate(HWND old, HWND next) {
  if (!FindWindowRecord(old)) return;
  SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
  SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(next));
}

void DropFocus(HWND next) {
  Desktop& d = TheDesktop();
  const HWND old = d.focus;
  if (!old) return;
  // Cleared before WM_KILLFOCUS, so a handler that drops the focus again finds nothing to do.
  d.focus = nullptr;
  if (FindWindowRecord(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
}

}  // namespace

void ActivateWindow(HWND window, int how) {
  Desktop& d = TheDesktop();
  Window* w = FindWindowRecord(window);
  if (!w) return;
  if (d.active == window && d.appActive) return;
  const HWND old = d.active;
  const bool wasInactive = !d.appActive;
  d.appActive = true;
  d.active = window;
  d.foreground = window;
  gLastActive = window;
  const int slot = static_cast<int>(w - d.windows);
  // A minimised window is activated without being raised. The repaint depends on the window having
  // really reached the front.
  if (d.zCount && d.zOrder[0] != slot && !w->minimised) {
    ZOrderBringToTop(slot);
    if (d.zOrder[0] == slot) InvalidateWholeWindow(w, true);
  }
  if (wasInactive) SendToTopLevels(WM_ACTIVATEAPP, TRUE, 0);
  if (old && old != window) Deactivate(old, window);
  if (!FindWindowRecord(window)) return;
  SendMessageA(window, WM_NCACTIVATE, TRUE, 0);
  if (d.screen.depth == 8) SendMessageA(window, WM_QUERYNEWPALETTE, 0, 0);
  if (!FindWindowRecord(window)) return;
  // The high word carries the minimised state; DefWindowProcA sets the focus only when it is zero.
  const WPARAM state = static_cast<WPARAM>(MAKELONG(how, w->minimised ? 1 : 0));
  SendMessageA(window, WM_ACTIVATE, state, reinterpret_cast<LPARAM>(old));
}

void ActivateNextAfter(HWND leaving) {
  Desktop& d = TheDesktop();
  for (int i = 0; i < d.zCount; ++i) {
    const Window& w = d.windows[d.zOrder[i]];
    if (w.handle != leaving && IsShown(&w) && !w.destroying) {
      ActivateWindow(w.handle, WA_ACTIVE);
      return;
    }
  }
  // No other window can take over. If the leaving window was not the active one, the activation
  // stays as it is.
  if (d.active != leaving) return;
  d.active = nullptr;
  d.foreground = nullptr;
  Deactivate(leaving, nullptr);
  DropFocus(nullptr);
}

void DeactivateApplication() {
  Desktop& d = TheDesktop();
  if (!d.appActive) return;
  const HWND old = d.active;
  d.appActive = false;
  d.active = nullptr;
  d.foreground = nullptr;
  if (old) Deactivate(old, nullptr);
  DropFocus(nullptr);
  SendToTopLevels(WM_ACTIVATEAPP, FALSE, 0);
}

// The window that "focus on" gives the activation back to.
HWND LastActiveWindow() {
  // DeactivateApplication clears the active window but not gLastActive, so the former window can
  // still be found here.
  if (FindWindowRecord(gLastActive)) return gLastActive;
  Desktop& d = TheDesktop();
  for (int i = 0; i < d.zCount; ++i)
    if (IsShown(&d.windows[d.zOrder[i]])) return d.windows[d.zOrder[i]].handle;
  return nullptr;
}

HWND WINAPI SetActiveWindow(HWND window) {
  const HWND old = TheDesktop().active;
  if (!FindWindowRecord(window)) return nullptr;
  ActivateWindow(window, WA_ACTIVE);
  return old;
}

HWND WINAPI GetActiveWindow() { return TheDesktop().active; }

BOOL WINAPI SetForegroundWindow(HWND window) {
  if (!FindWindowRecord(window)) return FALSE;
  ActivateWindow(window, WA_ACTIVE);
  return TRUE;
}

HWND WINAPI GetForegroundWindow() { return TheDesktop().foreground; }

HWND WINAPI SetFocus(HWND window) {
  Desktop& d = TheDesktop();
  const HWND old = d.focus;
  if (!window) {
    DropFocus(nullptr);
    return old;
  }
  if (!FindWindowRecord(window)) return nullptr;
  if (d.active != window || !d.appActive) ActivateWindow(window, WA_ACTIVE);
  // The activation above may already have set the focus through WM_ACTIVATE; a second WM_SETFOCUS
  // is avoided.
  if (d.focus == window) return old;
  DropFocus(window);
  d.focus = window;
  SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND WINAPI GetFocus() { return TheDesktop().focus; }
