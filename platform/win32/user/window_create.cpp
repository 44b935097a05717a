// Creating and destroying windows. Every window is top-level (popup or overlapped); a
// parent given to a popup is its owner.
#include <cstring>

#include "platform/monotonic_clock.h"
#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/user/window_class.h"
#include "platform/win32/win32_process.h"

// Builds a top-level window in a free slot of the desktop's table and tears it down again. A slot
// is free while its serial is zero, so creation fills the record and inserts it in the z-order
// before WM_NCCREATE and WM_CREATE go out. A refusal of either message ends in DestroyWindow, the
// same path that ordinary destruction takes. Destruction sends its messages first and clears the
// serial last.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const int classIndex = FindWindowClass(className);
  if (classIndex < 0 || (style & WS_CHILD)) return nullptr;
  Desktop& d = TheDesktop();
  int slot = -1;
  for (int i = 0; i < kMaxWindows && slot < 0; ++i)
    if (!d.windows[i].serial) slot = i;
  if (slot < 0) return nullptr;
  if (x == CW_USEDEFAULT) x = y = 32;
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 480;
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;

  Window& w = d.windows[slot];
  {
    std::lock_guard<std::mutex> hold(d.lock);
    w = Window{};
    w.serial = d.nextSerial++;
    // The handle combines serial and slot: serial 5 in slot 3 gives 0x01000000 + 0x500 + 3 =
    // 0x01000503. A reused slot gets a new serial and with it a different handle.
    w.handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x01000000u) + (static_cast<uintptr_t>(w.serial) << 8) +
                                      static_cast<uintptr_t>(slot));
    w.thread = std::this_thread::get_id();
    w.threadId = GetCurrentThreadId();
  }
  w.classIndex = classIndex;
  w.proc = d.classes[classIndex].wc.lpfnWndProc;
  w.instance = instance;
  // WS_VISIBLE is held back until creation has succeeded; ShowWindow sets it at the end.
  w.style = style & ~WS_VISIBLE;
  w.exStyle = exStyle;
  w.owner = parent;
  w.rect = RECT{x, y, x + width, y + height};
  w.restoreRect = w.rect;
  w.menuState[5] = MF_DISABLED;
  if (windowName) std::strncpy(w.text, windowName, sizeof w.text - 1);
  ZOrderInsert(slot);
  if (!d.firstWindowSeen) {
    d.firstWindowSeen = true;
    d.firstWindowNs = MonotonicNanoseconds();
  }
  const HWND handle = w.handle;

  CREATESTRUCTA cs{
      param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName, className, exStyle};
  // WM_NCCREATE refuses with zero, WM_CREATE only with -1.
  if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if ((style & WS_VISIBLE) && IsWindow(handle)) ShowWindow(handle, SW_SHOW);
  return IsWindow(handle) ? handle : nullptr;
}

BOOL WINAPI DestroyWindow(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w || w->destroying) return FALSE;
  // Set before the first message, so a handler that destroys the same window again gets FALSE
  // instead of recursing.
  w->destroying = true;
  Desktop& d = TheDesktop();
  for (Window& owned : d.windows)
    if (owned.serial && owned.owner == window) DestroyWindow(owned.handle);
  if (w->style & WS_VISIBLE)
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  if (d.active == window) ActivateNextAfter(window);
  if (d.focus == window) d.focus = nullptr;
  if (d.foreground == window) d.foreground = nullptr;
  SendMessageA(window, WM_DESTROY, 0, 0);
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  const int slot = static_cast<int>(w - d.windows);
  ZOrderRemove(slot);
  ++d.layoutSerial;
  std::lock_guard<std::mutex> hold(d.lock);
  // This frees the slot, so it has to follow the last message.
  w->serial = 0;
  return TRUE;
}
