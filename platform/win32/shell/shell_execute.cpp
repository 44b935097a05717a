// ShellExecuteA "open": xdg-open with the address as its one argument, no shell, no wait.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <thread>

#include "platform/win32/desktop/desktop.h"
#include "platform/win32/win32_shell.h"

extern char** environ;

namespace {

HINSTANCE Answer(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

// Starts xdg-open; a thread of its own collects it when it ends.
bool SpawnDetached(const char* address) {
  pid_t opener = 0;
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(address), nullptr};
  if (posix_spawnp(&opener, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([opener] {
    int status = 0;
    while (waitpid(opener, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
  if (!verb || strcasecmp(verb, "open") || !file || !*file) return Answer(31);  // no association
  // An address that looks like an option of xdg-open is refused.
  if (file[0] == '-') return Answer(2);
  if (DesktopIsHeadless()) {
    std::fprintf(stderr, "[open] %s\n", file);
    return Answer(42);
  }
  return SpawnDetached(file) ? Answer(42) : Answer(2);
}
