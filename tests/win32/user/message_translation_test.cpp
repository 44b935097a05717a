// Input from a VEXO_INPUT script reaches the focus window's procedure as the messages a
// program of the platform receives: every key the player's key table knows, characters,
// clicks, the close button and the focus moving away and back.
#include <string>
#include <thread>

#include "platform/win32/desktop/input_script.h"
#include "tests/win32/desktop_fixture.h"

namespace {

struct KeyCase {
  const char* script;  // the event after "0 "
  UINT message;        // the message of interest
  WPARAM wParam;
  bool altBit;  // bit 29 of lParam
  bool shift;   // GetKeyState(VK_SHIFT) down while it is handled
  bool ctrl;
};

class MessageTranslation : public DesktopTest {
 protected:
  HWND Focused() {
    HWND w = MakeWindow(WS_EX_DLGMODALFRAME, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 100, 326, 265);
    ShowWindow(w, SW_SHOW);
    SetForegroundWindow(w);
    SetFocus(w);
    Pump();
    ClearSeen();
    return w;
  }
  void Run(const std::string& line) {
    LoadInputScript(("0 " + line + "\n").c_str());
    Pump();
    ASSERT_TRUE(InputScriptDone());
  }
};

TEST_F(MessageTranslation, EveryKeyOfThePlayersTableArrives) {
  SetMode(1024, 768, 32);
  const KeyCase cases[] = {
      // Characters, through TranslateMessage.
      {"key Escape", WM_CHAR, 27, false, false, false},
      {"key Enter", WM_CHAR, 13, false, false, false},
      {"key Space", WM_CHAR, 32, false, false, false},
      {"key .", WM_CHAR, '.', false, false, false},
      {"key a", WM_CHAR, 'a', false, false, false},
      {"key Shift+a", WM_CHAR, 'A', false, true, false},
      {"key Tab", WM_CHAR, 9, false, false, false},
      {"key Shift+Tab", WM_CHAR, 9, false, true, false},
      {"char x", WM_CHAR, 'x', false, false, false},
      // Function keys, plain, with Shift and with Ctrl.
      {"key F1", WM_KEYDOWN, VK_F1, false, false, false},
      {"key F5", WM_KEYDOWN, VK_F5, false, false, false},
      {"key F9", WM_KEYDOWN, VK_F9, false, false, false},
      {"key Shift+F1", WM_KEYDOWN, VK_F1, false, true, false},
      {"key Shift+F9", WM_KEYDOWN, VK_F9, false, true, false},
      {"key Ctrl+F1", WM_KEYDOWN, VK_F1, false, false, true},
      {"key Ctrl+F9", WM_KEYDOWN, VK_F9, false, false, true},
      // F10 is a system key even without Alt.
      {"key F10", WM_SYSKEYDOWN, VK_F10, false, false, false},
      // Navigation keys.
      {"key PageUp", WM_KEYDOWN, VK_PRIOR, false, false, false},
      {"key PageDown", WM_KEYDOWN, VK_NEXT, false, false, false},
      {"key End", WM_KEYDOWN, VK_END, false, false, false},
      {"key Home", WM_KEYDOWN, VK_HOME, false, false, false},
      {"key Left", WM_KEYDOWN, VK_LEFT, false, false, false},
      {"key Up", WM_KEYDOWN, VK_UP, false, false, false},
      {"key Right", WM_KEYDOWN, VK_RIGHT, false, false, false},
      {"key Down", WM_KEYDOWN, VK_DOWN, false, false, false},
      {"key Insert", WM_KEYDOWN, VK_INSERT, false, false, false},
      {"key Delete", WM_KEYDOWN, VK_DELETE, false, false, false},
      // Alt with the function keys.
      {"key Alt+F1", WM_SYSKEYDOWN, VK_F1, true, false, false},
      {"key Alt+F4", WM_SYSKEYDOWN, VK_F4, true, false, false},
      {"key Alt+F9", WM_SYSKEYDOWN, VK_F9, true, false, false},
      {"key Alt+F10", WM_SYSKEYDOWN, VK_F10, true, false, false},
  };
  // The window handles what it is given (as the player's window does), so that Alt+F4
  // does not close it.
  handler_ = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    *result = 0;
    return message == WM_SYSKEYDOWN || message == WM_KEYDOWN || message == WM_CHAR;
  };
  HWND w = Focused();
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.script);
    ClearSeen();
    Run(c.script);
    const auto seen = Seen(w, c.message);
    bool found = false;
    for (const SeenMessage& m : seen) {
      if (m.wParam != c.wParam) continue;
      found = true;
      EXPECT_EQ((m.lParam & (1 << 29)) != 0, c.altBit);
      EXPECT_EQ(m.shiftDown, c.shift);
      EXPECT_EQ(m.ctrlDown, c.ctrl);
    }
    EXPECT_TRUE(found);
    // Keys that are not characters give none.
    if (c.message != WM_CHAR) {
      EXPECT_TRUE(Seen(w, WM_CHAR).empty());
    }
  }
}

TEST_F(MessageTranslation, KeyMessagesCarryTheirBits) {
  SetMode(1024, 768, 32);
  HWND w = Focused();
  Run("key Escape");
  const auto down = Seen(w, WM_KEYDOWN);
  const auto up = Seen(w, WM_KEYUP);
  ASSERT_EQ(down.size(), 1u);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_EQ(down[0].lParam & 0xFFFF, 1);           // repeat count
  EXPECT_EQ((down[0].lParam >> 16) & 0xFF, 0x01);  // scan code
  EXPECT_EQ((up[0].lParam >> 30) & 3, 3);          // previous state and transition
  // The character comes right after its key, before the key is released.
  size_t keyAt = 0, charAt = 0, upAt = 0;
  for (size_t i = 0; i < seen_.size(); ++i) {
    if (seen_[i].message == WM_KEYDOWN) keyAt = i;
    if (seen_[i].message == WM_CHAR) charAt = i;
    if (seen_[i].message == WM_KEYUP) upAt = i;
  }
  EXPECT_LT(keyAt, charAt);
  EXPECT_LT(charAt, upAt);
}

TEST_F(MessageTranslation, AltF4ClosesThroughTheDefaultProcedure) {
  SetMode(1024, 768, 32);
  HWND w = Focused();
  // WM_CLOSE is handled, so the window stays.
  handler_ = [](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    *result = 0;
    return message == WM_CLOSE;
  };
  Run("key Alt+F4");
  EXPECT_EQ(Seen(w, WM_CLOSE).size(), 1u);
  ClearSeen();
  Run("close");
  const auto commands = Seen(w, WM_SYSCOMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
  EXPECT_EQ(Seen(w, WM_CLOSE).size(), 1u);
  EXPECT_TRUE(IsWindow(w));
  Run("destroy");
  EXPECT_EQ(Seen(w, WM_DESTROY).size(), 1u);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(MessageTranslation, ClickInTheMiddleOfTheClientArea) {
  SetMode(1024, 768, 32);
  HWND w = Focused();
  Run("click");
  const auto down = Seen(w, WM_LBUTTONDOWN);
  const auto up = Seen(w, WM_LBUTTONUP);
  ASSERT_EQ(down.size(), 1u);
  ASSERT_EQ(up.size(), 1u);
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(GET_X_LPARAM(up[0].lParam), client.right / 2);
  EXPECT_EQ(GET_Y_LPARAM(up[0].lParam), client.bottom / 2);
  EXPECT_EQ(down[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
}

TEST_F(MessageTranslation, FocusLeavesAndComesBack) {
  SetMode(1024, 768, 32);
  HWND w = Focused();
  Run("focus off");
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  const auto off = Seen(w, WM_ACTIVATE);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(LOWORD(off[0].wParam), WA_INACTIVE);
  EXPECT_EQ(Seen(w, WM_KILLFOCUS).size(), 1u);
  // Keys go nowhere while another application has the focus.
  ClearSeen();
  Run("key Escape");
  EXPECT_TRUE(Seen(w, WM_KEYDOWN).empty());
  Run("focus on");
  EXPECT_EQ(GetFocus(), w);
  EXPECT_EQ(GetForegroundWindow(), w);
  const auto on = Seen(w, WM_ACTIVATE);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(LOWORD(on[0].wParam), WA_ACTIVE);
}

TEST_F(MessageTranslation, QuitEndsThePumpAfterWaitingMessages) {
  HWND w = Focused();
  PostMessageA(w, WM_USER + 1, 0, 0);
  PostQuitMessage(3);
  PostMessageA(w, WM_USER + 2, 0, 0);
  MSG m;
  std::vector<UINT> order;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    if (m.message == WM_QUIT) {
      EXPECT_EQ(m.wParam, 3u);
      break;
    }
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT}));
}

TEST_F(MessageTranslation, PaintArrivesWhenNothingElseWaits) {
  HWND w = Focused();
  RECT part{10, 10, 20, 20};
  InvalidateRect(w, &part, FALSE);
  PostMessageA(w, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  // It stays until BeginPaint validates the area.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  PAINTSTRUCT ps;
  BeginPaint(w, &ps);
  EXPECT_EQ(ps.rcPaint.left, 10);
  EXPECT_EQ(ps.rcPaint.bottom, 20);
  EndPaint(w, &ps);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTranslation, MessagesPostedFromAnotherThreadArriveInOrder) {
  HWND w = Focused();
  std::thread poster([w] {
    for (int i = 0; i < 200; ++i) PostMessageA(w, WM_USER + 5, static_cast<WPARAM>(i), 0);
  });
  poster.join();
  Pump();
  const auto seen = Seen(w, WM_USER + 5);
  ASSERT_EQ(seen.size(), 200u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].wParam, i);
}

}  // namespace

// Two clicks soon after each other are a double click for a class with CS_DBLCLKS (the
// second press arrives as WM_LBUTTONDBLCLK, a third starts again), never for other classes.
TEST_F(MessageTranslation, QuickClicksAreADoubleClickForClassesThatAskForIt) {
  SetMode(1024, 768, 32);
  HWND plain = Focused();
  Run("click");
  Run("click");
  EXPECT_EQ(Seen(plain, WM_LBUTTONDOWN).size(), 2u);
  EXPECT_TRUE(Seen(plain, WM_LBUTTONDBLCLK).empty());

  WNDCLASSA wc;
  ASSERT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "DesktopTestWindow", &wc));
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = "DoubleClickTestWindow";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND w = CreateWindowExA(0,
                           wc.lpszClassName,
                           "double",
                           WS_POPUP | WS_CAPTION | WS_SYSMENU,
                           100,
                           100,
                           326,
                           265,
                           nullptr,
                           nullptr,
                           wc.hInstance,
                           nullptr);
  ShowWindow(w, SW_SHOW);
  SetForegroundWindow(w);
  SetFocus(w);
  Pump();
  ClearSeen();
  Run("click");
  Run("click");
  Run("click");
  EXPECT_EQ(Seen(w, WM_LBUTTONDOWN).size(), 2u);
  EXPECT_EQ(Seen(w, WM_LBUTTONDBLCLK).size(), 1u);
  EXPECT_EQ(Seen(w, WM_LBUTTONUP).size(), 3u);
  ClearSeen();
  Sleep(GetDoubleClickTime() + 50);
  Run("click");
  EXPECT_EQ(Seen(w, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_TRUE(Seen(w, WM_LBUTTONDBLCLK).empty());
  DestroyWindow(w);
  UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

// Maximised, a window keeps its client area on the virtual screen; restored, it is normal.
TEST_F(MessageTranslation, MaximisedKeepsTheClientArea) {
  SetMode(1024, 768, 32);
  HWND w = Focused();
  RECT before, after;
  GetClientRect(w, &before);
  EXPECT_FALSE(IsZoomed(w));
  ShowWindow(w, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(w));
  GetClientRect(w, &after);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(w));
}
