// The display fixture: screen set-up, the player-like window, opening and blitting displays.
#include "tests/display/display_fixture.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "display/display_state.h"
#include "platform/aligned_alloc.h"
#include "platform/win32/ddraw/ddraw_faults.h"
#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/desktop/screen_pixels.h"
#include "tests/support/test_windows.h"

namespace {

// The final 0 keeps a VEXO_DESKTOP already in the environment, so the sdl test's child run stays
// on sdl; without one, headless is chosen during static initialisation.
const bool kHeadless = [] {
  setenv("VEXO_DESKTOP", "headless", 0);
  return true;
}();

const char kClass[] = "DisplayTestPlayer";

LRESULT CALLBACK PlayerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x5A78) return 0;
  // Swallowed because DefWindowProcA would destroy the window and leave window_ stale for TearDown
  // and CloseCase, which destroy it themselves.
  if (message == WM_CLOSE) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void DisplayTest::SetUp() {
  (void)kHeadless;
  RegisterTestClass(kClass, PlayerProc);
}

void DisplayTest::TearDown() {
  // The display goes before the window it draws in. A null display_ is accepted, so tests that
  // opened none or closed it already end here too.
  CloseDisplay(display_);
  display_ = nullptr;
  if (window_) DestroyWindow(window_);
  if (other_) DestroyWindow(other_);
  window_ = other_ = nullptr;
  Pump();
  SetDirectDrawFaults(DirectDrawFaults());
  RECT whole{0, 0, 0, 0};
  SystemParametersInfoA(0x002F, 0, &whole, 0);
  TheDesktop().softwareCursor = false;
  unsetenv("VEXO_MISSING");
  ForgetDisplayState();
}

void DisplayTest::UseScreen(const ScreenSetup& setup, int width, int height) {
  if (setup.missing && *setup.missing)
    setenv("VEXO_MISSING", setup.missing, 1);
  else
    unsetenv("VEXO_MISSING");
  // Must follow the VEXO_MISSING change and precede the display calls, or entry points remembered
  // from an earlier case would hide the new setting.
  ForgetDisplayState();
  Desktop& desktop = TheDesktop();
  desktop.screen.staticColours = setup.staticColours ? setup.staticColours : 20;
  // Through another depth, so that an 8-bit screen starts from its initial palette.
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  // The stopover depth has to differ from the target: 32 goes through 16, the other depths through
  // 32.
  mode.dmBitsPerPel = setup.depth == 32 ? 16 : 32;
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL);
  mode.dmBitsPerPel = static_cast<DWORD>(setup.depth);
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL);
  desktop.softwareCursor = setup.softwareCursor;
  SetCursorPos(width - 2, height - 2);  // out of the way unless a test moves it
}

HWND DisplayTest::MakeWindow(int clientWidth, int clientHeight, int x, int y) {
  RECT r{0, 0, clientWidth, clientHeight};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // Grows r outwards from the client size, so left and top can turn negative; the differences
  // passed below are the outer size.
  AdjustWindowRectEx(&r, style, FALSE, 0);
  HWND window = CreateWindowExA(0,
                                kClass,
                                "player",
                                style,
                                x,
                                y,
                                r.right - r.left,
                                r.bottom - r.top,
                                nullptr,
                                nullptr,
                                GetModuleHandleA(nullptr),
                                nullptr);
  ShowWindow(window, SW_SHOW);
  SetFocus(window);
  Pump();
  return window;
}

DisplayBuffer* DisplayTest::Open(uint32_t request, uint32_t width, uint32_t height, uint32_t outWidth,
                                 uint32_t outHeight, int x, int y) {
  // An existing window keeps its size, so cases that need another one call CloseCase first. For a
  // new window, a zero output size means the frame's own.
  if (!window_)
    window_ = MakeWindow(
        static_cast<int>(outWidth ? outWidth : width), static_cast<int>(outHeight ? outHeight : height), x, y);
  display_ = OpenDisplay(window_, request, width, height, outWidth, outHeight);
  Pump();
  return display_;
}

void DisplayTest::Pump() { PumpMessages(); }

void DisplayTest::CloseCase() {
  CloseDisplay(display_);
  display_ = nullptr;
  DestroyWindow(window_);
  window_ = nullptr;
}

void DisplayTest::TestPalette(uint8_t* rgb) {
  for (int i = 0; i < 256; ++i) {
    rgb[3 * i] = static_cast<uint8_t>(i);
    rgb[3 * i + 1] = static_cast<uint8_t>(255 - i);
    rgb[3 * i + 2] = static_cast<uint8_t>((i * 37 + 11) & 255);
  }
}

uint8_t DisplayTest::PictureIndex(const DisplayBuffer* d, uint32_t x, uint32_t y) {
  // With usable indices 10 to 245 the count is 236, and point (10, 6) gives 70 + 78 + 2 * 2 = 152,
  // hence index 162. The product term breaks up the plain diagonal pattern.
  const uint32_t count = d->usableEnd - d->firstUsable;
  return static_cast<uint8_t>(d->firstUsable + (x * 7 + y * 13 + (x / 5) * (y / 3)) % count);
}

uint8_t& DisplayTest::FramePixel(DisplayBuffer* d, uint32_t x, uint32_t y) {
  const uint32_t row = d->bottomUp ? d->rows - 1 - y : y;
  return d->pixels[static_cast<size_t>(row) * d->pitch + x];
}

void DisplayTest::WritePicture(DisplayBuffer* d, uint32_t width, uint32_t height) {
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) FramePixel(d, x, y) = PictureIndex(d, x, y);
}

int32_t DisplayTest::BlitThroughQueue(DisplayBuffer* d, const RECT* rects, int count) {
  if (!d->queue) d->queue = static_cast<QueuedRect*>(AllocAligned(d->queueLimit * sizeof(QueuedRect)));
  HDC dc = GetDC(d->window);
  int32_t answer = 0;
  if (d->queue) {
    d->queueState = QUEUE_RECORD;
    d->queueCursor = d->queue;
    d->queueCount = 0;
  }
  // Recording stops at the first non-zero answer.
  for (int i = 0; i < count && !answer; ++i)
    answer = BlitDisplay(
        d, dc, 0, 0, rects[i].left, rects[i].top, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top);
  if (d->queue) {
    d->queueState = QUEUE_REPLAY;
    d->queueCursor = d->queue;
    // One call replays the queue from its first entry, even after recording stopped early; an
    // error from recording then wins over the replay's.
    const int32_t replay = BlitDisplay(d, d->queueDc, d->queue[0].x, d->queue[0].y, 0, 0, 0, 0);
    if (!answer) answer = replay;
    // Back to drawing, so that a later direct BlitDisplay is not taken for recording or replay.
    d->queueState = QUEUE_DRAW;
  }
  ReleaseDC(d->window, dc);
  Pump();
  return answer;
}

int32_t DisplayTest::BlitWhole(DisplayBuffer* d) {
  // Uses the buffer's rows, not the requested height: a 320x180 picture in mode 1 has 204 of them.
  const RECT whole{0, 0, static_cast<LONG>(d->width), static_cast<LONG>(d->rows)};
  return BlitThroughQueue(d, &whole, 1);
}

COLORREF DisplayTest::ScreenColour(int x, int y) {
  const VirtualScreen& s = *DesktopScreen();
  return DesktopColourFromPixel(ReadPixelAt(ScreenAddress(s, x, y), s.bytesPerPixel));
}

COLORREF DisplayTest::Expected(const DisplayBuffer* d, uint8_t index) {
  const RGBQUAD& c = d->colourTable[index];
  const COLORREF colour = RGB(c.rgbRed, c.rgbGreen, c.rgbBlue);
  // 15/16-bit screens keep the high bits of each component; the others show it exactly.
  const int depth = DesktopScreen()->depth;
  // The wanted colour takes the same loss as the screen's pixel: reds 100 and 103 both keep 12 in
  // five bits and so compare equal.
  return depth == 15 || depth == 16 ? DesktopColourFromPixel(DesktopPixelFromColour(colour)) : colour;
}

std::string DisplayTest::CheckClientArea(DisplayBuffer* d, uint32_t width, uint32_t height, bool evenLinesOnly) {
  POINT origin{0, 0};
  ClientToScreen(d->window, &origin);
  for (uint32_t oy = 0; oy < d->outHeight; ++oy) {
    if (evenLinesOnly && (oy & 1)) continue;
    for (uint32_t ox = 0; ox < d->outWidth; ++ox) {
      // Multiplying before dividing keeps the fraction until the end: for 203 columns shown on
      // 300, column 299 reads 299 * 203 / 300 = 202, the last one.
      const uint32_t x = ox * width / d->outWidth, y = oy * height / d->outHeight;
      const COLORREF want = Expected(d, FramePixel(d, x, y));
      const COLORREF got = ScreenColour(origin.x + static_cast<int>(ox), origin.y + static_cast<int>(oy));
      if (want != got) {
        std::ostringstream out;
        out << "output (" << ox << ", " << oy << ") from frame (" << x << ", " << y << ") index "
            << int(FramePixel(d, x, y)) << ": want " << std::hex << want << " got " << got;
        return out.str();
      }
    }
  }
  return "";
}
