// Sleep, OutputDebugStringA and GetVersion.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <time.h>

#include "platform/win32/win32_kernel.h"

// Puts the calling thread to sleep or yields its turn, writes debug text to stderr and reports a
// fixed version.
void WINAPI Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // 1500 ms become 1 s and 500000000 ns, keeping the nanoseconds below one second as nanosleep
  // requires.
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // An interrupted nanosleep stores the time left in wait, so the loop sleeps only the remainder.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void WINAPI OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  const size_t length = std::strlen(text);
  std::fwrite(text, 1, length, stderr);
  // The length is tested first because an empty text has no last character to look at.
  if (length == 0 || text[length - 1] != '\n') std::fputc('\n', stderr);
}

DWORD WINAPI GetVersion() {
  // Version 4.0, build 1381.
  return 0x05650004u;
}
