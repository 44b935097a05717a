// Ctrl+C and SIGTERM once SDL sound is open: the first becomes WM_CLOSE of the active
// window, the next ends the process. The test runs itself again as a child on a headless
// desktop with SDL's dummy audio driver, since the child gets killed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/sound/sound_device.h"
#include "tests/win32/desktop_fixture.h"

extern char** environ;

namespace {

constexpr int kNoSdlSound = 7;
constexpr int kChildFailed = 3;

class SdlQuit : public DesktopTest {
 protected:
  // Pumps until the window has received n close requests (at most 2 s).
  size_t PumpForCloses(HWND w, size_t n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (Seen(w, WM_CLOSE).size() < n && std::chrono::steady_clock::now() < end) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Seen(w, WM_CLOSE).size();
  }
};

// Runs this test in a child with the given signal as the second one; answers its status.
int RunChild(int second) {
  std::vector<std::string> env = {
      "VEXO_QUIT_CHILD=" + std::to_string(second), "VEXO_DESKTOP=headless", "VEXO_SOUND=sdl", "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "VEXO_", 5) && std::strncmp(*e, "SDL_", 4)) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe", filter = "--gtest_filter=SdlQuit.*";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST_F(SdlQuit, TheFirstSignalAsksTheActiveWindowToCloseTheSecondEndsTheProcess) {
  const char* child = std::getenv("VEXO_QUIT_CHILD");
  if (!child) {
    for (int second : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(second);
      const int status = RunChild(second);
      if (WIFEXITED(status) && WEXITSTATUS(status) == kNoSdlSound) GTEST_SKIP() << "no SDL dummy audio driver";
      ASSERT_FALSE(WIFEXITED(status)) << "the child exited with " << WEXITSTATUS(status);
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), second);
    }
    return;
  }
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 22050 * 4, 4, 16, 0};
  HWAVEOUT out = nullptr;
  if (waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR ||
      CurrentSoundDevice().backend != SoundBackend::sdl)
    std::_Exit(kNoSdlSound);
  handler_ = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    *result = 0;
    return message == WM_CLOSE;  // the program decides; here it stays open
  };
  MakeWindow(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
  HWND active = MakeWindow(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 150);
  SetActiveWindow(active);
  Pump();
  kill(getpid(), SIGINT);
  EXPECT_EQ(PumpForCloses(active, 1), 1u);
  EXPECT_EQ(Seen(windows_[0], WM_CLOSE).size(), 0u);
  EXPECT_TRUE(IsWindow(active));
  if (HasFailure()) std::_Exit(kChildFailed);
  kill(getpid(), std::atoi(child));
  PumpForCloses(active, 2);
  std::_Exit(kChildFailed);  // still alive
}

}  // namespace
