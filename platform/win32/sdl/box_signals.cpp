// Signals that end the player while an SDL message box is up, the box's process with it.
#include "platform/win32/sdl/box_signals.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<bool> gBoxUp{false};
std::atomic<pid_t> gBoxOwner{0};

// In every child forked while a box is up: it is killed when the player ends.
void AfterForkInChild() {
  if (!gBoxUp.load()) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != gBoxOwner.load()) _exit(0);  // the player ended before the line above
}

}  // namespace

BoxSignalGuard::BoxSignalGuard() {
  static const int registered = pthread_atfork(nullptr, nullptr, AfterForkInChild);
  (void)registered;
  gBoxOwner = getpid();
  gBoxUp = true;
  struct sigaction end {};
  end.sa_handler = SIG_DFL;
  sigemptyset(&end.sa_mask);
  sigaction(SIGINT, &end, &savedInt_);
  sigaction(SIGTERM, &end, &savedTerm_);
}

BoxSignalGuard::~BoxSignalGuard() {
  sigaction(SIGINT, &savedInt_, nullptr);
  sigaction(SIGTERM, &savedTerm_, nullptr);
  gBoxUp = false;
}
