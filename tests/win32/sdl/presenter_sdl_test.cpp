// The sdl presenter's input under Xvfb: SDL keyboard, mouse and window events reach the
// window procedure as the messages of the platform. The test runs itself again under
// xvfb-run with VEXO_DESKTOP=sdl and feeds events into SDL's queue.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/win32/desktop_fixture.h"

namespace {

bool InsideXvfb() {
  const char* d = std::getenv("VEXO_DESKTOP");
  return d && !std::strcmp(d, "sdl") && std::getenv("DISPLAY");
}

class PresenterSdl : public DesktopTest {
 protected:
  // The SDL window that shows our window (titled like it).
  Uint32 SdlWindowOf(HWND window) {
    char title[64];
    GetWindowTextA(window, title, sizeof title);
    for (Uint32 id = 1; id < 64; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id))
        if (!std::strcmp(SDL_GetWindowTitle(w), title)) return id;
    return 0;
  }
  static void Key(Uint32 window, SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  static void Button(Uint32 window, Uint8 button, int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void WindowEvent(Uint32 window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = event;
    SDL_PushEvent(&e);
  }
};

TEST_F(PresenterSdl, SdlEventsBecomeWindowMessages) {
  if (!InsideXvfb()) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string command = DisplayChildEnvironment() +
                                "VEXO_DESKTOP=sdl VEXO_SCREEN=800x600x32 xvfb-run -a -s '-screen 0 800x600x24' /proc/" +
                                std::to_string(getpid()) + "/exe --gtest_filter=PresenterSdl.* > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "failed with the sdl presenter under Xvfb";
    return;
  }
  ASSERT_FALSE(DesktopIsHeadless());
  handler_ = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    *result = 0;
    return message == WM_CLOSE;  // stays open
  };
  HWND w = MakeWindow(WS_EX_DLGMODALFRAME, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 100, 206, 145);
  ShowWindow(w, SW_SHOW);
  SetFocus(w);
  Pump();
  const Uint32 id = SdlWindowOf(w);
  ASSERT_NE(id, 0u);
  int width = 0, height = 0;
  SDL_GetWindowSize(SDL_GetWindowFromID(id), &width, &height);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 120);

  ClearSeen();
  Key(id, SDLK_ESCAPE, true);
  Key(id, SDLK_ESCAPE, false);
  Key(id, SDLK_PERIOD, true);
  Key(id, SDLK_PAGEUP, true);
  Key(id, SDLK_LALT, true);
  Key(id, SDLK_F4, true);
  Key(id, SDLK_F4, false);
  Key(id, SDLK_LALT, false);
  Pump();
  const auto downs = Seen(w, WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>(VK_OEM_PERIOD));
  EXPECT_EQ(downs[2].wParam, static_cast<WPARAM>(VK_PRIOR));
  const auto chars = Seen(w, WM_CHAR);
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].wParam, 27u);
  EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>('.'));
  const auto system = Seen(w, WM_SYSKEYDOWN);
  ASSERT_EQ(system.size(), 2u);  // Alt, then F4 with the Alt bit
  EXPECT_EQ(system[1].wParam, static_cast<WPARAM>(VK_F4));
  EXPECT_NE(system[1].lParam & (1 << 29), 0);
  EXPECT_EQ(Seen(w, WM_CLOSE).size(), 1u);

  ClearSeen();
  Button(id, SDL_BUTTON_LEFT, 10, 20, true);
  Button(id, SDL_BUTTON_LEFT, 10, 20, false);
  Button(id, SDL_BUTTON_RIGHT, 30, 40, true);
  Button(id, SDL_BUTTON_RIGHT, 30, 40, false);
  Pump();
  const auto left = Seen(w, WM_LBUTTONUP);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(left[0].lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(left[0].lParam), 20);
  const auto right = Seen(w, WM_RBUTTONUP);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(right[0].lParam), 30);

  ClearSeen();
  WindowEvent(id, SDL_WINDOWEVENT_CLOSE);
  Pump();
  const auto commands = Seen(w, WM_SYSCOMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(SC_CLOSE));
  EXPECT_EQ(Seen(w, WM_CLOSE).size(), 1u);
  WindowEvent(id, SDL_WINDOWEVENT_MINIMIZED);
  Pump();
  EXPECT_TRUE(IsIconic(w));

  // A popup over the whole screen is shown as a full-screen SDL window.
  HWND full = MakeWindow(0, WS_POPUP, 0, 0, 32, 32, w);
  SetWindowTextA(full, "full screen");
  SetWindowPos(full, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SWP_SHOWWINDOW);
  Pump();
  const Uint32 fullId = SdlWindowOf(full);
  ASSERT_NE(fullId, 0u);
  EXPECT_TRUE(SDL_GetWindowFlags(SDL_GetWindowFromID(fullId)) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  // Closing it asks its owner, which has the close button.
  ClearSeen();
  WindowEvent(fullId, SDL_WINDOWEVENT_CLOSE);
  Pump();
  EXPECT_TRUE(Seen(full, WM_SYSCOMMAND).empty());
  EXPECT_EQ(Seen(w, WM_CLOSE).size(), 1u);
  EXPECT_TRUE(IsWindow(full));
}

}  // namespace
