// The clocks of the platform, all read from the one monotonic clock.
#include "platform/monotonic_clock.h"
#include "platform/win32/win32_mmsystem.h"
#include "platform/win32/win32_sync.h"

// Reports nanoseconds with a matching frequency of 1000000000, and milliseconds from the same
// clock.
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = 1000000000;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds());
  return TRUE;
}

// The cast keeps the low 32 bits, so the value wraps after about 49.7 days; unsigned subtraction
// of two readings still works across one wrap.
DWORD WINAPI GetTickCount() { return static_cast<DWORD>(MonotonicNanoseconds() / 1000000u); }

DWORD WINAPI timeGetTime() { return static_cast<DWORD>(MonotonicNanoseconds() / 1000000u); }
