// The libraries' own messages (SDL's log, ALSA, Wayland) stay off stderr unless
// VEXO_DEBUG=1 asks for them. The test runs itself again as a child for each setting.
#include "platform/win32/sdl/library_messages.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// In the child: makes each library say something.
void Provoke() {
  // Has to run before the libraries are provoked, or their messages would not pass through the
  // routing under test.
  RouteLibraryMessages();
  SDL_Log("a line of the log");
  // A library that is not installed is skipped, and the parent test then expects no message from
  // it.
  if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY)) {
    using Open = int (*)(void**, const char*, int, int);
    using Close = int (*)(void*);
    auto open = reinterpret_cast<Open>(dlsym(alsa, "snd_pcm_open"));
    auto close = reinterpret_cast<Close>(dlsym(alsa, "snd_pcm_close"));
    void* pcm = nullptr;
    if (open && open(&pcm, "vexo_no_such_device", 0, 0) == 0 && close) close(pcm);
  }
  if (void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY)) {
    using Connect = void* (*)(const char*);
    // Without this variable the connection attempt below has no directory to look in and
    // complains, which is the text the parent searches for.
    unsetenv("XDG_RUNTIME_DIR");
    if (auto connect = reinterpret_cast<Connect>(dlsym(wayland, "wl_display_connect"))) connect(nullptr);
  }
}

std::string ChildStderr(const char* debug) {
  // The path uses this process's pid because /proc/self would name the shell that popen starts.
  // The order of the redirections matters: stderr is pointed at the pipe first, then stdout alone
  // is dropped, so the result holds no gtest output.
  const std::string command = std::string("VEXO_LIBRARY_CHILD=1 ") + (debug ? "VEXO_DEBUG=" + std::string(debug) : "") +
                              " /proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter=LibraryMessages.* 2>&1 >/dev/null";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

TEST(LibraryMessages, KeptOffStderrUnlessDebugAsksForThem) {
  // The variable set by ChildStderr marks the child, which only provokes the messages and returns;
  // without this branch each child would start further children.
  if (std::getenv("VEXO_LIBRARY_CHILD")) {
    Provoke();
    return;
  }
  EXPECT_EQ(ChildStderr(nullptr), "");
  EXPECT_EQ(ChildStderr("0"), "");
  const std::string shown = ChildStderr("1");
  EXPECT_NE(shown.find("vexo: SDL: a line of the log\n"), std::string::npos) << shown;
  if (dlopen("libasound.so.2", RTLD_LAZY)) {
    EXPECT_NE(shown.find("vexo: ALSA: "), std::string::npos) << shown;
  }
  if (dlopen("libwayland-client.so.0", RTLD_LAZY)) {
    EXPECT_NE(shown.find("vexo: Wayland: error: XDG_RUNTIME_DIR"), std::string::npos) << shown;
  }
  // Each pass compares the first six characters of a line with the prefix, so a message that
  // bypassed the routing fails the test even when the expected ones are present.
  for (size_t at = 0; at < shown.size(); at = shown.find('\n', at) + 1)
    EXPECT_EQ(shown.compare(at, 6, "vexo: "), 0)
        << "a line not routed: " << shown.substr(at, shown.find('\n', at) - at);
}

}  // namespace
