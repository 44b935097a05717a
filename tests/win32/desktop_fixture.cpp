// The desktop fixture: the recording window procedure, screen modes, windows and their messages.
#include "tests/win32/desktop_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "platform/win32/desktop/screen_pixels.h"
#include "tests/support/test_windows.h"

namespace {

// Every test of this program runs on a headless desktop.
const bool kHeadless = [] {
  // The last argument 0 keeps a value already set in the environment, so a run can still choose
  // another desktop. This happens during static initialisation, before main.
  setenv("VEXO_DESKTOP", "headless", 0);
  return true;
}();

const char kClass[] = "DesktopTestWindow";

}  // namespace

DesktopTest* DesktopTest::current_ = nullptr;

LRESULT CALLBACK DesktopTest::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DesktopTest* t = current_;
  if (t) {
    t->seen_.push_back(
        SeenMessage{window, message, wParam, lParam, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0});
    // The message is recorded before the handler sees it, so messages the handler swallows still
    // appear in Seen. The result counts only when the handler answers true; otherwise the default
    // procedure decides.
    LRESULT result = 0;
    if (t->handler_ && t->handler_(window, message, wParam, lParam, &result)) return result;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void DesktopTest::SetUp() {
  (void)kHeadless;
  // Must be set before the first window is made, because CreateWindowExA already sends messages to
  // the procedure while it runs.
  current_ = this;
  RegisterTestClass(kClass, Proc);
}

void DesktopTest::TearDown() {
  // The handler and current_ are still in place here, so the messages of destruction are recorded
  // and handled like others.
  for (HWND w : windows_) DestroyWindow(w);
  Pump();
  MSG m;
  // Drops what is still queued without dispatching it, so that nothing left over reaches the next
  // test.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  handler_ = nullptr;
  current_ = nullptr;
}

void DesktopTest::SetMode(int width, int height, int depth) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmBitsPerPel = static_cast<DWORD>(depth);
  // Through another depth first, so that an 8-bit screen starts from its initial palette.
  const VirtualScreen* s = DesktopScreen();
  if (s->width == width && s->height == height && s->depth == depth) {
    DEVMODEA other = mode;
    // The detour differs from the depth asked for in either branch: 8 twice in a row goes 8, 32,
    // 8, and 32 twice goes 32, 16, 32.
    other.dmBitsPerPel = depth == 32 ? 16 : 32;
    ASSERT_EQ(ChangeDisplaySettingsA(&other, 0), DISP_CHANGE_SUCCESSFUL);
  }
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL);
}

HWND DesktopTest::MakeWindow(DWORD exStyle, DWORD style, int x, int y, int w, int h, HWND owner) {
  HWND window =
      CreateWindowExA(exStyle, kClass, "test", style, x, y, w, h, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
  // A failed creation is not listed for TearDown; the caller gets the null and must check it.
  if (window) windows_.push_back(window);
  return window;
}

void DesktopTest::Pump() { PumpMessages(); }

std::vector<SeenMessage> DesktopTest::Seen(HWND window, UINT message) const {
  std::vector<SeenMessage> out;
  // A null window matches messages of every window. The copies keep the order of arrival.
  for (const SeenMessage& s : seen_)
    if ((!window || s.window == window) && s.message == message) out.push_back(s);
  return out;
}

std::string DisplayChildEnvironment() {
  static const std::string assignment = [] {
    const std::string path = std::string(VEXO_BINARY_DIR) + "/tests/display_child_lsan.txt";
    if (std::FILE* f = std::fopen(path.c_str(), "w")) {
      std::fputs("leak:libdbus-1.so\n", f);
      std::fclose(f);
    }
    // The trailing space lets a command line follow directly.
    return "LSAN_OPTIONS=suppressions=" + path + " ";
  }();
  return assignment;
}

uint32_t ScreenPixel(int x, int y) {
  const VirtualScreen& s = *DesktopScreen();
  return ReadPixelAt(ScreenAddress(s, x, y), s.bytesPerPixel);
}
