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
  EXPECT_EQ(width, 600);  // three times the client area fits comfortably into 800x600
  EXPECT_EQ(height, 360);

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
  Button(id, SDL_BUTTON_LEFT, 30, 60, true);
  Button(id, SDL_BUTTON_LEFT, 32, 62, false);
  Button(id, SDL_BUTTON_RIGHT, 90, 120, true);
  Button(id, SDL_BUTTON_RIGHT, 92, 122, false);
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
  // SDL's quit event (Ctrl+C in the terminal) asks the active window to close.
  ClearSeen();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  Pump();
  EXPECT_EQ(Seen(w, WM_CLOSE).size(), 1u);
  EXPECT_TRUE(Seen(w, WM_SYSCOMMAND).empty());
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

// The SDL window's pixel at a point (its surface is 32-bit XRGB under Xvfb).
uint32_t SdlPixel(Uint32 id, int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(id));
  if (!surface || x >= surface->w || y >= surface->h) return 0xDEADBEEF;
  return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4) &
         0xFFFFFFu;
}

TEST_F(PresenterSdl, TheClientAreaIsScaledByWholeNumbersCentredWithBlackBorders) {
  if (!InsideXvfb()) return;  // run by the test above, under Xvfb
  HWND w = MakeWindow(0, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 100, 160, 120);
  SetWindowTextA(w, "scaled");
  ShowWindow(w, SW_SHOW);
  RECT client;
  GetClientRect(w, &client);
  const int cw = client.right, ch = client.bottom;
  HDC dc = GetDC(w);
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) SetPixel(dc, x, y, RGB(x, y, (x * y) & 255));
  ReleaseDC(w, dc);
  Pump();
  const Uint32 id = SdlWindowOf(w);
  ASSERT_NE(id, 0u);
  SDL_Window* window = SDL_GetWindowFromID(id);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  const int scale = width / cw;
  EXPECT_GE(scale, 2);
  EXPECT_EQ(width, scale * cw);
  EXPECT_EQ(height, scale * ch);
  auto expectPicture = [&](int left, int top, int k) {
    int mismatches = 0;
    for (int y = 0; y < ch * k; y += 3)
      for (int x = 0; x < cw * k; x += 3) {
        const int cx = x / k, cy = y / k;
        const uint32_t want = (uint32_t(cx) << 16) | (uint32_t(cy) << 8) | uint32_t((cx * cy) & 255);
        if (SdlPixel(id, left + x, top + y) != want && ++mismatches < 4)
          ADD_FAILURE() << "window pixel " << left + x << "," << top + y;
      }
    EXPECT_EQ(mismatches, 0);
  };
  expectPicture(0, 0, scale);

  // The user makes it a little larger than twice the size: twice, centred, black around.
  SDL_SetWindowSize(window, 2 * cw + 61, 2 * ch + 21);
  for (int i = 0; i < 200; ++i) {
    Pump();
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface && surface->w == 2 * cw + 61 && SdlPixel(id, 30 + 2 * cw - 1, 10 + 2 * ch - 1) != 0) break;
    SDL_Delay(5);
  }
  expectPicture(30, 10, 2);
  EXPECT_EQ(SdlPixel(id, 0, 0), 0u);
  EXPECT_EQ(SdlPixel(id, 29, 100), 0u);
  EXPECT_EQ(SdlPixel(id, 30 + 2 * cw, 100), 0u);
  EXPECT_EQ(SdlPixel(id, 100, 10 + 2 * ch), 0u);
  // The program sees none of it: its client area keeps its size, the mouse its coordinates.
  RECT after;
  GetClientRect(w, &after);
  EXPECT_EQ(after.right, cw);
  EXPECT_EQ(after.bottom, ch);
  ClearSeen();
  Button(id, SDL_BUTTON_LEFT, 30 + 2 * 10 + 1, 10 + 2 * 20 + 1, true);
  Button(id, SDL_BUTTON_LEFT, 30 + 2 * 10 + 1, 10 + 2 * 20 + 1, false);
  Button(id, SDL_BUTTON_LEFT, 5, 5, true);  // on the border: the nearest client pixel
  Button(id, SDL_BUTTON_LEFT, 5, 5, false);
  Pump();
  const auto ups = Seen(w, WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 2u);
  EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(ups[0].lParam), 20);
  EXPECT_EQ(GET_X_LPARAM(ups[1].lParam), 0);
  EXPECT_EQ(GET_Y_LPARAM(ups[1].lParam), 0);

  // A larger client area: the SDL window opens out to the comfortable size of it.
  SetWindowPos(w, nullptr, 0, 0, 200, 160, SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  GetClientRect(w, &after);
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width % after.right, 0);
  EXPECT_EQ(width / after.right, height / after.bottom);
  EXPECT_GE(width / after.right, 2);
}

// A maximised window is shown over the whole real desktop, its client area scaled by
// whole numbers; restored, it is a window again.
TEST_F(PresenterSdl, AMaximisedWindowCoversTheDesktop) {
  if (!InsideXvfb()) return;  // run by the first test, under Xvfb
  HWND w = MakeWindow(0, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 100, 160, 120);
  SetWindowTextA(w, "maximised");
  ShowWindow(w, SW_SHOW);
  Pump();
  // The SDL window showing w (made anew when it changes), its flags and size.
  auto shown = [&](int* width, int* height) {
    SDL_Window* window = SDL_GetWindowFromID(SdlWindowOf(w));
    if (!window) return Uint32(0);
    SDL_GetWindowSize(window, width, height);
    return SDL_GetWindowFlags(window);
  };
  int width = 0, height = 0;
  EXPECT_FALSE(shown(&width, &height) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  ShowWindow(w, SW_SHOWMAXIMIZED);
  Pump();
  EXPECT_TRUE(shown(&width, &height) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  ShowWindow(w, SW_RESTORE);
  Pump();
  EXPECT_FALSE(shown(&width, &height) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  EXPECT_LT(width, 800);
}

}  // namespace
