// Frames, client offsets, placement with WM_WINDOWPOSCHANGING, z-order, minimise and
// restore, the system menu.
#include "platform/win32/desktop/input_events.h"
#include "tests/win32/desktop_fixture.h"

namespace {

// Has neither caption nor border, so that the frame cases can add them one at a time.
constexpr DWORD kPlayerStyle = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX;

// clientLeft and clientTop are the offset of the client area from the window's corner; the extra
// sizes count both sides. With a caption and dialog frame, 3 + 3 = 6 across and 22 + 3 = 25 down,
// which leaves 314 x 215 of a 320 x 240 window.
struct FrameCase {
  const char* name;
  DWORD exStyle;
  DWORD style;
  LONG clientLeft, clientTop, extraWidth, extraHeight;
};

class WindowGeometry : public DesktopTest {};

TEST_F(WindowGeometry, ClientOffsetsFollowTheStyle) {
  SetMode(1024, 768, 32);
  const FrameCase cases[] = {
      {"caption, dialog frame", WS_EX_DLGMODALFRAME, kPlayerStyle | WS_CAPTION, 3, 22, 6, 25},
      {"caption, border, no dialog frame", 0, kPlayerStyle | WS_CAPTION | WS_BORDER, 3, 22, 6, 25},
      {"thin border, no caption", 0, kPlayerStyle | WS_BORDER, 1, 1, 2, 2},
      {"dialog frame, no caption", WS_EX_DLGMODALFRAME, kPlayerStyle, 3, 3, 6, 6},
      {"nothing", 0, kPlayerStyle, 0, 0, 0, 0},
      {"sizing frame and caption", 0, WS_OVERLAPPEDWINDOW, 4, 23, 8, 27},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Measured as the player does: a 320 x 240 window at 0, 0.
    HWND w = MakeWindow(c.exStyle, c.style, 0, 0, 320, 240);
    ASSERT_NE(w, nullptr);
    RECT client;
    ASSERT_TRUE(GetClientRect(w, &client));
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(w, &origin));
    // The window stands at 0, 0, so the client origin in screen coordinates is the offset itself.
    EXPECT_EQ(origin.x, c.clientLeft);
    EXPECT_EQ(origin.y, c.clientTop);
    EXPECT_EQ(320 - client.right, c.extraWidth);
    EXPECT_EQ(240 - client.bottom, c.extraHeight);
    // The same frame computed the other way, from a client size to a window size, without a
    // window.
    RECT adjusted{0, 0, 100, 50};
    AdjustWindowRectEx(&adjusted, c.style, FALSE, c.exStyle);
    EXPECT_EQ(adjusted.right - adjusted.left - 100, c.extraWidth);
    POINT back = origin;
    ScreenToClient(w, &back);
    EXPECT_EQ(back.x, 0);
    EXPECT_EQ(back.y, 0);
  }
}

TEST_F(WindowGeometry, WindowPosChangingCanMoveTheWindow) {
  SetMode(1024, 768, 32);
  // The player's rule: the client area starts on a multiple of 8 pixels.
  const LONG clientLeft = 3;
  // The handler edits the proposed position in place before the window moves. It returns false so
  // that the message still gets its normal handling.
  handler_ = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
    if (message == WM_WINDOWPOSCHANGING) {
      WINDOWPOS* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      // Adding 3 before clearing the low three bits rounds the client's left edge to the nearest
      // multiple of 8, with a tie going down. For x 105 the edge 108 becomes 104 and the window
      // 101; for 106 the edge 109 becomes 112 and the window 109.
      if (!(pos->flags & SWP_NOMOVE)) pos->x = ((pos->x + clientLeft + 3) & ~7) - clientLeft;
    }
    return false;
  };
  HWND w = MakeWindow(WS_EX_DLGMODALFRAME, kPlayerStyle | WS_CAPTION, 0, 0, 320, 240);
  ASSERT_NE(w, nullptr);
  const struct {
    int x;
    LONG expectedLeft;
  } moves[] = {{100, 101}, {104, 101}, {105, 101}, {106, 109}, {-3, -3}, {0, -3}};
  for (const auto& m : moves) {
    ASSERT_TRUE(MoveWindow(w, m.x, 50, 400, 300, TRUE));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, m.expectedLeft) << "x " << m.x;
    EXPECT_EQ(r.right - r.left, 400);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(origin.x % 8, 0) << "x " << m.x;
  }
  // SWP_NOMOVE keeps the position and passes through unchanged.
  SetWindowPos(w, nullptr, 7, 7, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
  RECT r;
  GetWindowRect(w, &r);
  // Still the result of the last move. Had the x of 7 been used, the handler would have made it 5.
  EXPECT_EQ(r.left, -3);
  EXPECT_EQ(r.right - r.left, 200);
  // WM_WINDOWPOSCHANGED follows with WM_MOVE and WM_SIZE of the client area.
  const auto sizes = Seen(w, WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  // The client part of 200 x 100 inside the captioned frame: 200 - 6 and 100 - 25. The last
  // WM_SIZE is taken because the moves above sent their own.
  EXPECT_EQ(LOWORD(sizes.back().lParam), 194);
  EXPECT_EQ(HIWORD(sizes.back().lParam), 75);
}

TEST_F(WindowGeometry, TopmostWindowsStayAboveOthers) {
  SetMode(1024, 768, 32);
  HWND top = MakeWindow(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND a = MakeWindow(0, WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
  HWND b = MakeWindow(0, WS_POPUP | WS_VISIBLE, 60, 60, 100, 100);
  EXPECT_EQ(GetTopWindow(nullptr), top);
  // A new ordinary window goes above the other ordinary ones but below the topmost one, so the
  // order is top, b, a.
  EXPECT_EQ(GetWindow(top, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  // HWND_TOP raises a only to the head of the ordinary windows: top, a, b. Making b topmost next
  // puts it above top as well and sets its style bit.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_HWNDNEXT), a);
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), b);
  EXPECT_TRUE(GetWindowLongA(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Drawing into a lower window leaves the part covered by a higher one alone.
  HDC dc = GetDC(a);
  PatBlt(dc, 0, 0, 100, 100, WHITENESS);
  ReleaseDC(a, dc);
  RECT ra, rb;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  EXPECT_EQ(ScreenPixel(ra.left + 70, ra.top + 5), 0xFFFFFFu);  // below neither other window
  // This point is 80, 80 on the screen, inside a but covered by both b and top, so the white fill
  // must not reach it.
  EXPECT_NE(ScreenPixel(rb.left + 20, rb.top + 20), 0xFFFFFFu);
}

TEST_F(WindowGeometry, MinimiseAndRestoreThroughTheSystemCommand) {
  SetMode(1024, 768, 32);
  HWND w = MakeWindow(WS_EX_DLGMODALFRAME, kPlayerStyle | WS_CAPTION, 100, 100, 326, 265);
  ShowWindow(w, SW_SHOW);
  ASSERT_EQ(GetActiveWindow(), w);
  RECT before;
  GetWindowRect(w, &before);
  // Sent, so it has taken effect on return; the restore below is posted and needs Pump. A
  // minimised window still counts as visible, but loses the activation and has an empty client
  // area.
  SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_NE(GetActiveWindow(), w);
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 0);
  PostMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump();
  EXPECT_FALSE(IsIconic(w));
  RECT after;
  GetWindowRect(w, &after);
  // Left and bottom together show that both the position and the height came back.
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
}

TEST_F(WindowGeometry, AWindowActivatedWhileMinimisedTakesTheFocusWhenRestored) {
  // As a desktop restores: the application comes back to the front (focus on) with its
  // window still minimised, then the restore command arrives.
  SetMode(1024, 768, 32);
  HWND w = MakeWindow(WS_EX_DLGMODALFRAME, kPlayerStyle | WS_CAPTION, 100, 100, 326, 265);
  ShowWindow(w, SW_SHOW);
  SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  // Activation and keyboard focus part here: coming back to the front makes the minimised window
  // active, but the focus is given only when the restore is handled.
  InputFocus(false, nullptr);
  InputFocus(true, w);
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), nullptr);  // a minimised window has no keyboard focus
  PostMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  Pump();
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(GetFocus(), w);
}

TEST_F(WindowGeometry, SystemMenuItemsByPosition) {
  HWND w = MakeWindow(0, kPlayerStyle | WS_CAPTION, 0, 0, 100, 100);
  HMENU menu = GetSystemMenu(w, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), 7);
  // EnableMenuItem returns the state the item had before the call, so the second call reports the
  // grey set by the first and leaves item 0 enabled again.
  EXPECT_EQ(EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(EnableMenuItem(menu, 0, MF_BYPOSITION | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EnableMenuItem(menu, 3, MF_BYPOSITION | MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 3, MF_BYPOSITION), MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), MF_ENABLED);
  // Seven items have positions 0 to 6, so 9 names none and gives -1.
  EXPECT_EQ(EnableMenuItem(menu, 9, MF_BYPOSITION | MF_GRAYED), -1);
  // By command: SC_MINIMIZE is the item at position 3.
  EXPECT_EQ(GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND), MF_GRAYED);
}

}  // namespace
