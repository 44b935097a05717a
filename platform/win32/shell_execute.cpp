// ShellExecuteA "open": xdg-open with the address as its one argument, no shell, no wait.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/win32/desktop.h"
#include "platform/win32/win32_shell.h"

extern char** environ;

namespace {

HINSTANCE Answer(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

// Runs xdg-open in a grandchild, so that nothing is left to wait for.
bool SpawnDetached(const char* address) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    pid_t opener = 0;
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(address), nullptr};
    _exit(posix_spawnp(&opener, "xdg-open", nullptr, nullptr, argv, environ) == 0 ? 0 : 127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
