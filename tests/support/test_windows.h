#pragma once
// Window helpers of the desktop fixtures: a window class registered once per process and
// the message pump of the play loop.
#include <gtest/gtest.h>

#include "platform/win32/win32.h"

// Registers the class with this procedure unless the process already has it.
inline void RegisterTestClass(const char* name, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  WNDCLASSA existing;
  if (!GetClassInfoA(wc.hInstance, name, &existing)) {
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
}

// Takes every waiting message through TranslateMessage and DispatchMessageA.
inline void PumpMessages() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}
