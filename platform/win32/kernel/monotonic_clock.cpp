/*
 * Answers the performance counter, the tick count and the multimedia time from one CLOCK_MONOTONIC
 * reading in nanoseconds, so the three advance together and their differences agree.
 */
#include "platform/win32/kernel/monotonic_clock.h"

#include <ctime>

#include "platform/win32/win32_mmsystem.h"
#include "platform/win32/win32_sync.h"

uint64_t MonotonicNanoseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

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

// The cast keeps the low 32 bits of the milliseconds, so the count starts again at 0 after 2^32
// ms, about 49.7 days.
DWORD WINAPI GetTickCount() { return static_cast<DWORD>(MonotonicNanoseconds() / 1000000u); }

DWORD WINAPI timeGetTime() { return static_cast<DWORD>(MonotonicNanoseconds() / 1000000u); }
