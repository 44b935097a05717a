// A full-screen window as the display code makes one: an owned popup whose procedure is
// replaced, the player window minimised, then the popup placed topmost over the whole
// screen, which activates it; the focus leaving and coming back reaches its procedure.
#include "platform/win32/desktop/input_script.h"
#include "platform/win32/desktop/screen_capture.h"
#include "tests/win32/desktop_fixture.h"

namespace {

WNDPROC gOldProc = nullptr;
std::vector<WPARAM> gActivations;

LRESULT CALLBACK Replacement(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE) gActivations.push_back(wParam);
  return CallWindowProcA(gOldProc, window, message, wParam, lParam);
}

class WindowFullScreen : public DesktopTest {};

TEST_F(WindowFullScreen, TopmostPopupOverTheScreenTakesTheActivation) {
  SetMode(640, 480, 8);
  HWND player =
      MakeWindow(WS_EX_DLGMODALFRAME, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 100, 326, 265);
  ShowWindow(player, SW_SHOW);
  SetForegroundWindow(player);
  HWND full = MakeWindow(0, WS_POPUP, 0, 0, 32, 32, player);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(GetParent(full), player);
  EXPECT_FALSE(DesktopIsFullScreenWindow(full));
  gActivations.clear();
  gOldProc = reinterpret_cast<WNDPROC>(SetWindowLongA(full, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Replacement)));
  ASSERT_NE(gOldProc, nullptr);
  EXPECT_EQ(GetWindowLongA(full, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&Replacement));

  ShowWindow(player, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(player));
  ClearSeen();
  SetWindowPos(full, HWND_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SWP_SHOWWINDOW);
  EXPECT_TRUE(DesktopIsFullScreenWindow(full));
  EXPECT_EQ(GetForegroundWindow(), full);
  EXPECT_EQ(GetActiveWindow(), full);
  ASSERT_EQ(gActivations.size(), 1u);
  EXPECT_EQ(LOWORD(gActivations[0]), WA_ACTIVE);
  EXPECT_EQ(Seen(full, WM_QUERYNEWPALETTE).size(), 1u) << "an 8-bit screen asks for the palette";
  const RECT area = CaptureArea();
  EXPECT_EQ(area.right - area.left, 640);
  EXPECT_EQ(area.bottom - area.top, 480);

  LoadInputScript("0 focus off\n0 focus on\n");
  Pump();
  ASSERT_EQ(gActivations.size(), 3u);
  EXPECT_EQ(LOWORD(gActivations[1]), WA_INACTIVE);
  EXPECT_EQ(LOWORD(gActivations[2]), WA_ACTIVE);
  EXPECT_EQ(GetActiveWindow(), full);

  // Ended: hidden, the activation has nowhere to go but the minimised player.
  ShowWindow(full, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(LOWORD(gActivations.back()), WA_INACTIVE);
  DestroyWindow(player);
  EXPECT_FALSE(IsWindow(full)) << "owned windows go with their owner";
}

}  // namespace
