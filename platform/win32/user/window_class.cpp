// Window classes: registration by name (case ignored) and instance.
#include <cstring>
#include <strings.h>

#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/user/window_class.h"

// Keeps window classes in the desktop's fixed table, where a slot's index is what a window stores
// as its classIndex. Registering, unregistering and querying by name go through FindWindowClass,
// which passes over unused slots. GetClassLongA goes from a window straight to its slot, so a slot
// must stay in use while a window refers to it.
int FindWindowClass(LPCSTR name) {
  if (!name || IS_INTRESOURCE(name)) return -1;
  Desktop& d = TheDesktop();
  for (int i = 0; i < kMaxClasses; ++i)
    if (d.classes[i].used && !strcasecmp(d.classes[i].name, name)) return i;
  return -1;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wndClass) {
  if (!wndClass || !wndClass->lpfnWndProc || !wndClass->lpszClassName || IS_INTRESOURCE(wndClass->lpszClassName))
    return 0;
  // The name must fit with its terminating zero, as strcpy below does not check.
  if (std::strlen(wndClass->lpszClassName) >= sizeof(WindowClass::name)) return 0;
  if (FindWindowClass(wndClass->lpszClassName) >= 0) return 0;
  Desktop& d = TheDesktop();
  for (int i = 0; i < kMaxClasses; ++i) {
    WindowClass& c = d.classes[i];
    if (c.used) continue;
    c.used = true;
    std::strcpy(c.name, wndClass->lpszClassName);
    c.wc = *wndClass;
    // The stored copy points at the slot's own name, so the caller's string need not outlive the
    // call.
    c.wc.lpszClassName = c.name;
    c.wc.lpszMenuName = nullptr;
    // The atom follows from the slot: slot 3 gives 0xC003. 0 is left to mean failure.
    return static_cast<ATOM>(0xC000 + i);
  }
  return 0;
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
  const int index = FindWindowClass(className);
  if (index < 0) return FALSE;
  Desktop& d = TheDesktop();
  // Records with serial 0 are passed over; any other window of this class keeps it registered.
  for (const Window& w : d.windows)
    if (w.serial && w.classIndex == index) return FALSE;
  d.classes[index].used = false;
  return TRUE;
}

BOOL WINAPI GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wndClass) {
  const int index = FindWindowClass(className);
  if (index < 0 || !wndClass) return FALSE;
  *wndClass = TheDesktop().classes[index].wc;
  return TRUE;
}

ULONG_PTR WINAPI GetClassLongA(HWND window, int index) {
  const Window* w = FindWindowRecord(window);
  if (!w) return 0;
  const WNDCLASSA& c = TheDesktop().classes[w->classIndex].wc;
  switch (index) {
    case GCL_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.hCursor);
    case GCL_HICON: return reinterpret_cast<ULONG_PTR>(c.hIcon);
    case GCL_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.hbrBackground);
    case GCL_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.lpfnWndProc);
    case GCL_STYLE: return c.style;
    default: return 0;
  }
}
