#pragma once
// While an SDL message box is up the program cannot act on a close request, so Ctrl+C
// and SIGTERM end it at once instead (their default action), and the process SDL starts
// for the box (it shows boxes from a child process) ends with it.
#include <csignal>

class BoxSignalGuard {
 public:
  BoxSignalGuard();
  ~BoxSignalGuard();
  BoxSignalGuard(const BoxSignalGuard&) = delete;
  BoxSignalGuard& operator=(const BoxSignalGuard&) = delete;

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedTerm_ {};
};
