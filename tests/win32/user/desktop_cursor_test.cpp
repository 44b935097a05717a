// The mouse cursor: its display count, and with VEXO_CURSOR=software a cursor drawn into
// screen memory over a saved copy of what lies beneath, so that a direct write under it
// is undone when it is hidden (what the display code's cursor test detects), while
// drawing through GDI takes the cursor off first.
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/win32/desktop_fixture.h"

namespace {

bool SoftwareCursorProcess() {
  const char* c = std::getenv("VEXO_CURSOR");
  return c && !std::strcmp(c, "software");
}

// Runs this test again in a process of its own with VEXO_CURSOR=software (the setting is
// read once per process).
void RunWithSoftwareCursor(const char* test) {
  const std::string command = std::string("VEXO_CURSOR=software VEXO_DESKTOP=headless /proc/") +
                              std::to_string(getpid()) + "/exe --gtest_filter=" + test + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << test << " failed with the software cursor";
}

class DesktopCursor : public DesktopTest {
 protected:
  // A white window under the cursor at the screen's centre; answers the cursor point.
  POINT WhiteUnderCursor() {
    SetMode(640, 480, 32);
    SetCursorPos(320, 240);
    HWND w = MakeWindow(0, WS_POPUP | WS_VISIBLE, 200, 150, 240, 180);
    HDC dc = GetDC(w);
    PatBlt(dc, 0, 0, 240, 180, WHITENESS);
    ReleaseDC(w, dc);
    POINT p;
    GetCursorPos(&p);
    return p;
  }
  static void WriteScreenByte(POINT p, uint8_t value) {
    const VirtualScreen& s = *DesktopScreen();
    s.pixels[p.y * s.pitch + p.x * s.bytesPerPixel] = value;
  }
};

TEST_F(DesktopCursor, ShowCursorCountsAndPositionsStayOnTheScreen) {
  SetMode(640, 480, 32);
  const int start = ShowCursor(TRUE) - 1;
  EXPECT_EQ(ShowCursor(FALSE), start);
  EXPECT_EQ(ShowCursor(FALSE), start - 1);
  EXPECT_EQ(ShowCursor(TRUE), start);
  SetCursorPos(-5, 10000);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 479);
  EXPECT_EQ(GetSystemMetrics(SM_MOUSEPRESENT), 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXCURSOR), 32);
}

TEST_F(DesktopCursor, HardwareCursorLeavesScreenMemoryAlone) {
  if (SoftwareCursorProcess()) GTEST_SKIP() << "runs with the hardware cursor";
  const POINT p = WhiteUnderCursor();
  EXPECT_EQ(ScreenPixel(p.x, p.y), 0xFFFFFFu);
  // The display code's test: hide, read, show, write under the cursor, hide, read again.
  while (ShowCursor(FALSE) >= 0) {
  }
  const uint32_t c0 = ScreenPixel(p.x, p.y);
  while (ShowCursor(TRUE) < 0) {
  }
  WriteScreenByte(p, 0);
  while (ShowCursor(FALSE) >= 0) {
  }
  EXPECT_NE(ScreenPixel(p.x, p.y), c0) << "the written byte stays";
  while (ShowCursor(TRUE) < 0) {
  }
}

TEST_F(DesktopCursor, SoftwareCursorIsDrawnIntoScreenMemory) {
  if (!SoftwareCursorProcess()) {
    RunWithSoftwareCursor("DesktopCursor.SoftwareCursorIsDrawnIntoScreenMemory");
    return;
  }
  const POINT p = WhiteUnderCursor();
  // The arrow's tip is black, its inside white, beside it the window shows through.
  EXPECT_EQ(ScreenPixel(p.x, p.y), 0u);
  EXPECT_EQ(ScreenPixel(p.x + 1, p.y + 2), 0xFFFFFFu);
  EXPECT_EQ(ScreenPixel(p.x + 20, p.y), 0xFFFFFFu);
  while (ShowCursor(FALSE) >= 0) {
  }
  const uint32_t c0 = ScreenPixel(p.x, p.y);
  EXPECT_EQ(c0, 0xFFFFFFu);
  while (ShowCursor(TRUE) < 0) {
  }
  EXPECT_EQ(ScreenPixel(p.x, p.y), 0u);
  WriteScreenByte(p, 0xFF);
  while (ShowCursor(FALSE) >= 0) {
  }
  EXPECT_EQ(ScreenPixel(p.x, p.y), c0) << "hiding restored what was saved over the written byte";
  while (ShowCursor(TRUE) < 0) {
  }
}

TEST_F(DesktopCursor, GdiDrawingGoesUnderTheSoftwareCursor) {
  if (!SoftwareCursorProcess()) {
    RunWithSoftwareCursor("DesktopCursor.GdiDrawingGoesUnderTheSoftwareCursor");
    return;
  }
  const POINT p = WhiteUnderCursor();
  HWND w = windows_.back();
  HDC dc = GetDC(w);
  PatBlt(dc, 0, 0, 240, 180, BLACKNESS);
  EXPECT_EQ(GetPixel(dc, p.x - 200 + 1, p.y - 150 + 2), RGB(0, 0, 0)) << "GetPixel reads beneath the cursor";
  ReleaseDC(w, dc);
  EXPECT_EQ(ScreenPixel(p.x + 1, p.y + 2), 0xFFFFFFu) << "the cursor is drawn again on top";
  ShowCursor(FALSE);
  EXPECT_EQ(ScreenPixel(p.x + 1, p.y + 2), 0u);
  ShowCursor(TRUE);
  // Moving it puts the old place back.
  SetCursorPos(p.x + 100, p.y);
  EXPECT_EQ(ScreenPixel(p.x, p.y), 0u);
  EXPECT_EQ(ScreenPixel(p.x + 1, p.y + 2), 0u);
  EXPECT_EQ(ScreenPixel(p.x + 101, p.y + 2), 0xFFFFFFu);
}

}  // namespace
