// "@present N EVENT" lines of a VEXO_INPUT script: the event arrives right after the N-th
// present that changed the player's client area (counted from the script's load, whether
// captures are on or not), beside events timed in milliseconds.
#include <string>

#include "platform/win32/desktop/input_script.h"
#include "tests/win32/desktop_fixture.h"

namespace {

class PresentTrigger : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    SetMode(640, 480, 32);
    window_ = MakeWindow(0, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetForegroundWindow(window_);
    SetFocus(window_);
    Pump();
    ClearSeen();
  }
  void TearDown() override {
    LoadInputScript("");
    DesktopTest::TearDown();
  }
  // Changes the player's client area, or with `inside` false only the screen beside it.
  void Draw(bool inside, DWORD rop) {
    HDC dc = GetDC(inside ? window_ : nullptr);
    PatBlt(dc, inside ? 0 : 300, inside ? 0 : 300, 10, 10, rop);
    ReleaseDC(inside ? window_ : nullptr, dc);
  }
  std::string Chars() const {
    std::string chars;
    for (const SeenMessage& m : Seen(window_, WM_CHAR)) chars += static_cast<char>(m.wParam);
    return chars;
  }
  HWND window_ = nullptr;
};

TEST_F(PresentTrigger, EventsArriveRightAfterTheirPresent) {
  LoadInputScript(
      "@present 2 char b\n"
      "@present 1 char a\n"
      "@present  1 char c\n"
      "0 char t\n"
      "@present x char z\n"
      "@present\n");
  Pump();
  EXPECT_EQ(Chars(), "t");  // the timed event; nothing presented since the load

  // A present that leaves the player's area alone does not count.
  Draw(false, WHITENESS);
  Pump();
  Pump();
  EXPECT_EQ(Chars(), "t");

  // The pump that presents ends with it; the next one delivers what it made due, in the
  // order of the file.
  Draw(true, WHITENESS);
  Pump();
  EXPECT_EQ(Chars(), "t");
  Pump();
  EXPECT_EQ(Chars(), "tac");
  EXPECT_FALSE(InputScriptDone());

  // Pumps without a change present nothing and count nothing.
  Pump();
  Pump();
  EXPECT_EQ(Chars(), "tac");
  Draw(true, BLACKNESS);
  Pump();
  Pump();
  EXPECT_EQ(Chars(), "tacb");
  EXPECT_TRUE(InputScriptDone());  // the malformed lines were skipped
}

TEST_F(PresentTrigger, KeysFireAfterTheirPresent) {
  LoadInputScript("@present 1 key Space\n");
  Draw(true, WHITENESS);
  Pump();
  EXPECT_TRUE(Seen(window_, WM_KEYDOWN).empty());
  Pump();
  const auto down = Seen(window_, WM_KEYDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(VK_SPACE));
  EXPECT_EQ(Seen(window_, WM_KEYUP).size(), 1u);
}

}  // namespace
