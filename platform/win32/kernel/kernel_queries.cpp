// LoadModule and the process and thread ids.
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_process.h"

// Checks that a parameter block has its command line and show fields, then answers by whether
// LoadLibraryA finds the module, and takes the process and thread ids from the kernel.
DWORD WINAPI LoadModule(LPCSTR moduleName, LPVOID parameters) {
  const auto* block = static_cast<const LOADPARMS32*>(parameters);
  if (!block || !block->lpCmdLine || !block->lpCmdShow) return 87;
  return LoadLibraryA(moduleName) ? 33u : 2u;
}

DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD WINAPI GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
