// BlitDisplay: the queue protocol, the full-screen answers, whole-frame redraws, the
// accelerated path's foreground test, clipping, cursor and lost surfaces.
#include <cstring>

#include "display/display_state.h"
#include "platform/win32/ddraw/ddraw_faults.h"
#include "platform/win32/desktop/desktop.h"
#include "platform/win32/desktop/screen_pixels.h"
#include "platform/win32/win32_dispdib.h"
#include "tests/display/display_fixture.h"

namespace {

class DisplayBlit : public DisplayTest {
 protected:
  // A display with a palette and its picture, not yet drawn.
  DisplayBuffer* Prepare(const ScreenSetup& screen, uint32_t request, uint32_t width, uint32_t height,
                         uint32_t outWidth = 0, uint32_t outHeight = 0, int x = 40, int y = 30) {
    UseScreen(screen);
    DisplayBuffer* d = Open(request, width, height, outWidth, outHeight, x, y);
    if (!d) return nullptr;
    uint8_t palette[768];
    TestPalette(palette);
    SetDisplayPalette(d, palette, 0);
    WritePicture(d, d->width, d->rows);
    return d;
  }
  static void Fill(const RECT& r, uint32_t value) {
    const VirtualScreen& s = *DesktopScreen();
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) WritePixelAt(ScreenAddress(s, x, y), s.bytesPerPixel, value);
  }
  // Moves the player window so that its client area starts at (x, y) on the screen.
  void PlaceClient(int x, int y) {
    const POINT o = Origin(window_);
    RECT r;
    GetWindowRect(window_, &r);
    MoveWindow(window_, r.left + x - o.x, r.top + y - o.y, r.right - r.left, r.bottom - r.top, TRUE);
    Pump();
  }
  static POINT Origin(HWND window) {
    POINT p{0, 0};
    ClientToScreen(window, &p);
    return p;
  }
  // Whether the client area still holds the value Fill put there, at a frame point.
  static uint32_t At(POINT origin, int x, int y) {
    const VirtualScreen& s = *DesktopScreen();
    return ReadPixelAt(ScreenAddress(s, origin.x + x, origin.y + y), s.bytesPerPixel);
  }
};

TEST_F(DisplayBlit, RecordsUntilTheQueueIsFullThenDrawsAtOnce) {
  DisplayBuffer* d = Prepare({32, 0}, 4, 64, 48);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->queueLimit, 16u);
  BlitWhole(d);  // the palette change's whole-frame redraw
  const POINT o = Origin(window_);
  Fill(RECT{o.x, o.y, o.x + 64, o.y + 48}, 0x123456);
  ASSERT_NE(d->queue, nullptr);
  d->queueState = QUEUE_RECORD;
  d->queueCursor = d->queue;
  d->queueCount = 0;
  HDC dc = GetDC(window_);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(BlitDisplay(d, dc, 0, 0, i * 4, 0, 4, 4), 0);
  EXPECT_EQ(d->queueCount, 16u);
  EXPECT_EQ(d->queueDc, dc);
  EXPECT_EQ(d->queue[5].srcX, 20);
  EXPECT_EQ(d->shown, 1u);  // from the palette only
  EXPECT_EQ(At(o, 0, 0), 0x123456u);
  EXPECT_EQ(BlitDisplay(d, dc, 0, 0, 0, 10, 8, 8), 0);  // full: drawn at once
  EXPECT_EQ(d->queueCount, 16u);
  EXPECT_EQ(ScreenColour(o.x, o.y + 10), Expected(d, FramePixel(d, 0, 10)));
  EXPECT_EQ(At(o, 0, 0), 0x123456u);
  // The replay draws the sixteen rectangles.
  d->queueState = QUEUE_REPLAY;
  d->queueCursor = d->queue;
  EXPECT_EQ(BlitDisplay(d, dc, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(d->queueCount, 0u);
  EXPECT_EQ(ScreenColour(o.x + 63, o.y + 3), Expected(d, FramePixel(d, 63, 3)));
  EXPECT_EQ(At(o, 0, 4), 0x123456u);
  // An empty replay draws nothing.
  d->queueCursor = d->queue;
  Fill(RECT{o.x, o.y, o.x + 64, o.y + 48}, 0x123456);
  EXPECT_EQ(BlitDisplay(d, dc, 0, 0, 0, 0, 64, 48), 0);
  EXPECT_EQ(At(o, 0, 0), 0x123456u);
  d->queueState = QUEUE_DRAW;
  ReleaseDC(window_, dc);
}

WNDPROC gFullScreenProc = nullptr;
int gFrames = 0;
DWORD gFrameBytes = 0;

LRESULT CALLBACK CountFrames(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data->dwData == DISPDIB_FRAME) {
      ++gFrames;
      gFrameBytes = data->cbData;
    }
  }
  return CallWindowProcA(gFullScreenProc, window, message, wParam, lParam);
}

TEST_F(DisplayBlit, FullScreenAnswers) {
  struct Case {
    uint32_t mode, width, height;
    int32_t answer;
    DWORD frameBytes;
  };
  const Case cases[] = {{1, 316, 180, 256, 320 * 204}, {2, 203, 150, 256, 208 * 150}, {3, 320, 200, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    DisplayBuffer* d = Prepare({16, 0}, c.mode, c.width, c.height);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(DesktopIsFullScreenWindow(d->fullScreenWindow));
    EXPECT_TRUE(IsIconic(window_));
    EXPECT_EQ(d->fullScreenActive, 1u);
    gFullScreenProc = reinterpret_cast<WNDPROC>(
        SetWindowLongA(d->fullScreenWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(CountFrames)));
    gFrames = 0;
    d->shown = 0;
    EXPECT_EQ(BlitDisplay(d, nullptr, 0, 0, 5, 5, 1, 1), c.answer);
    EXPECT_EQ(d->shown, 1u);
    EXPECT_EQ(gFrames, c.answer ? 1 : 0);
    EXPECT_EQ(gFrameBytes, c.frameBytes);  // whole rows of pitch bytes
    gFrameBytes = 0;
    SetWindowLongA(d->fullScreenWindow, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(gFullScreenProc));
    CloseCase();
  }
}

TEST_F(DisplayBlit, DirectModeScreenMemoryIsSavedWhileInactive) {
  DisplayBuffer* d = Prepare({32, 0}, 3, 320, 200);
  ASSERT_NE(d, nullptr);
  d->pixels[0] = 77;
  other_ = MakeWindow(100, 100, 500, 400);  // takes the activation
  EXPECT_EQ(d->fullScreenActive, 0u);
  EXPECT_EQ(d->savedScreen[0], 77);
  d->pixels[0] = 5;
  SendMessageA(window_, WM_SYSCOMMAND, SC_RESTORE, 0);  // the player hands it to the full-screen window
  EXPECT_EQ(GetFocus(), d->fullScreenWindow);
  EXPECT_EQ(d->fullScreenActive, 1u);
  EXPECT_EQ(d->pixels[0], 77);
}

TEST_F(DisplayBlit, PaletteChangeOnHighColourScreenRedrawsTheWholeFrame) {
  DisplayBuffer* d = Prepare({16, 0}, 5 | DISPLAY_NO_DIRECTDRAW, 100, 80);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->repaintAll, 1u);
  const RECT small{0, 0, 4, 4};
  EXPECT_EQ(BlitThroughQueue(d, &small, 1), 256);
  EXPECT_EQ(d->repaintAll, 0u);
  EXPECT_EQ(CheckClientArea(d, 100, 80), "");
  EXPECT_EQ(BlitThroughQueue(d, &small, 1), 0);
}

TEST_F(DisplayBlit, FirstDirectDrawingRedrawsTheWholeFrameAndBlacksOutInterlacing) {
  DisplayBuffer* d = Prepare({16, 0}, 5 | DISPLAY_INTERLACED, 100, 80, 200, 160);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->converter, nullptr);
  const POINT o = Origin(window_);
  Fill(RECT{o.x, o.y, o.x + 200, o.y + 160}, 0x1234);
  const RECT small{0, 0, 4, 4};
  EXPECT_EQ(BlitThroughQueue(d, &small, 1), 256);
  EXPECT_EQ(d->acceleratedUsed, 1u);
  EXPECT_EQ(d->lastWasAccelerated, 1u);
  EXPECT_EQ(CheckClientArea(d, 100, 80, true), "");
  for (int y = 1; y < 160; y += 2) ASSERT_EQ(At(o, 150, y), 0u) << y;
  EXPECT_EQ(BlitThroughQueue(d, &small, 1), 0);
}

TEST_F(DisplayBlit, AnotherForegroundWindowSendsDrawingThroughTheWindowSystem) {
  DisplayBuffer* d = Prepare({16, 0}, 5, 200, 100);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->converter, nullptr);
  EXPECT_EQ(BlitWhole(d), 256);
  // A window over the right half of the client area takes the foreground.
  const POINT o = Origin(window_);
  other_ = MakeWindow(150, 150, o.x + 100, o.y - 20);
  ASSERT_EQ(GetForegroundWindow(), other_);
  for (uint32_t y = 0; y < 100; ++y)
    for (uint32_t x = 0; x < 200; ++x) FramePixel(d, x, y) = PictureIndex(d, x + 1, y);
  const RECT small{0, 0, 2, 2};
  RECT otherClient;
  GetClientRect(other_, &otherClient);
  POINT oc{0, 0};
  ClientToScreen(other_, &oc);
  const uint32_t covered = ReadPixelAt(ScreenAddress(*DesktopScreen(), oc.x + 10, oc.y + 30), 2);
  EXPECT_EQ(BlitThroughQueue(d, &small, 1), 256);  // the whole frame, once
  EXPECT_EQ(d->lastWasAccelerated, 0u);
  EXPECT_EQ(ScreenColour(o.x + 50, o.y + 50), Expected(d, FramePixel(d, 50, 50)));
  EXPECT_EQ(ReadPixelAt(ScreenAddress(*DesktopScreen(), oc.x + 10, oc.y + 30), 2), covered);  // clipped
  EXPECT_EQ(BlitThroughQueue(d, &small, 1), 0);
  // Back in the foreground: direct drawing again, whole frame first.
  SetForegroundWindow(window_);
  EXPECT_EQ(BlitThroughQueue(d, &small, 1), 256);
  EXPECT_EQ(d->lastWasAccelerated, 1u);
}

TEST_F(DisplayBlit, InvisibleWindowIsNotDrawn) {
  DisplayBuffer* d = Prepare({16, 0}, 5, 100, 80);
  ASSERT_NE(d, nullptr);
  ShowWindow(window_, SW_HIDE);
  const POINT o = Origin(window_);
  Fill(RECT{o.x, o.y, o.x + 100, o.y + 80}, 0x1234);
  BlitWhole(d);
  EXPECT_EQ(d->acceleratedUsed, 0u);
  EXPECT_EQ(At(o, 10, 10), 0x1234u);
}

TEST_F(DisplayBlit, ClipsToTheWorkAreaWithDoubling) {
  // The work area starts at x 100; the frame's column 5 lands 3 output pixels left of it.
  RECT area{100, 0, 800, 600};
  DisplayBuffer* d = Prepare({16, 0}, 5, 100, 80, 200, 160, 40, 30);
  ASSERT_NE(d, nullptr);
  SystemParametersInfoA(0x002F, 0, &area, 0);
  const POINT o = Origin(window_);
  const int srcX = (100 - 3 - o.x) / 2;
  ASSERT_EQ(o.x + 2 * srcX, 97) << "window placement";
  BlitWhole(d);
  Fill(RECT{0, 0, 800, 600}, 0x1234);
  const RECT r{srcX, 10, srcX + 6, 14};
  EXPECT_EQ(BlitThroughQueue(d, &r, 1), 0);
  EXPECT_EQ(At(POINT{0, 0}, 97, o.y + 20), 0x1234u);
  EXPECT_EQ(At(POINT{0, 0}, 98, o.y + 20), 0x1234u);
  // srcX + 1, w - 1: the odd overhang leaves column 99 written.
  EXPECT_EQ(At(POINT{0, 0}, 99, o.y + 20), d->converter->lookup16[FramePixel(d, srcX + 1, 10)]);
  EXPECT_EQ(At(POINT{0, 0}, 100, o.y + 20), d->converter->lookup16[FramePixel(d, srcX + 1, 10)]);
  EXPECT_EQ(At(POINT{0, 0}, 97 + 12, o.y + 20), 0x1234u);
}

TEST_F(DisplayBlit, NeverWritesOutsideTheScreenMemory) {
  // The whole screen is the work area; the window hangs 3 pixels over the left edge and
  // 3 over the bottom.
  DisplayBuffer* d = Prepare({16, 0}, 5, 100, 80, 200, 160);
  ASSERT_NE(d, nullptr);
  PlaceClient(-3, 600 - 160 + 3);
  const POINT o = Origin(window_);
  ASSERT_EQ(o.x, -3);
  ASSERT_EQ(o.y + 160, 603);
  Fill(RECT{0, 0, 800, 600}, 0x1234);
  BlitWhole(d);
  // The last pixel of each row lies just before the next row's first one.
  for (int y = o.y; y < 600; ++y) ASSERT_EQ(At(POINT{0, 0}, 799, y), 0x1234u) << y;
  EXPECT_EQ(At(POINT{0, 0}, 1, 598), d->converter->lookup16[FramePixel(d, 2, 77)]);
  EXPECT_EQ(At(POINT{0, 0}, 2, 597), d->converter->lookup16[FramePixel(d, 2, 77)]);
}

TEST_F(DisplayBlit, SoftwareCursorIsHiddenWhileDrawingUnderIt) {
  for (bool software : {false, true}) {
    SCOPED_TRACE(software ? "software cursor" : "hardware cursor");
    DisplayBuffer* d = Prepare({16, 0, "", software}, 5, 100, 80);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->softwareCursor, software ? 1u : 0u);
    BlitWhole(d);
    const POINT o = Origin(window_);
    SetCursorPos(o.x + 20, o.y + 20);
    const int count = ShowCursor(FALSE) + 1;
    ShowCursor(TRUE);
    for (uint32_t y = 10; y < 40; ++y)
      for (uint32_t x = 10; x < 40; ++x) FramePixel(d, x, y) = PictureIndex(d, x + 2, y + 1);
    const RECT r{10, 10, 40, 40};
    EXPECT_EQ(BlitThroughQueue(d, &r, 1), 0);
    EXPECT_EQ(ShowCursor(FALSE) + 1, count);  // shown again as often as hidden
    ShowCursor(TRUE);
    // With the cursor taken away, the frame lies under it.
    ShowCursor(FALSE);
    EXPECT_EQ(CheckClientArea(d, 100, 80), "");
    ShowCursor(TRUE);
    CloseCase();
  }
}

TEST_F(DisplayBlit, CursorTestComparesWholePixels) {
  struct Case {
    int depth;
    bool software;
    COLORREF under;
  };
  const Case cases[] = {
      // Red's low byte is 0 on 15- and 16-bit screens: writing one byte would change nothing.
      {16, false, RGB(255, 0, 0)},
      {15, false, RGB(255, 0, 0)},
      {16, false, RGB(0, 0, 0)},
      {16, false, RGB(255, 255, 255)},
      {16, true, RGB(255, 0, 0)},
      {15, true, RGB(0, 0, 255)},
      {8, false, RGB(0, 0, 0)},
      {8, false, RGB(255, 0, 0)},
      {8, true, RGB(255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << "-bit, " << (c.software ? "software" : "hardware") << ", under "
                                    << std::hex << c.under);
    UseScreen({c.depth, 20, "", c.software});
    SetCursorPos(600, 500);
    ShowCursor(FALSE);
    Fill(RECT{560, 460, 640, 540}, DesktopPixelFromColour(c.under));
    ShowCursor(TRUE);
    const int count = ShowCursor(FALSE) + 1;
    ShowCursor(TRUE);
    DisplayBuffer* d = Open(5, 100, 80);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->converter, nullptr);
    EXPECT_EQ(d->softwareCursor, c.software ? 1u : 0u);
    EXPECT_EQ(ShowCursor(FALSE) + 1, count);
    ShowCursor(TRUE);
    CloseCase();
  }
}

TEST_F(DisplayBlit, LostSurfaceIsRestoredAndUnlockableSurfaceFallsBack) {
  DisplayBuffer* d = Prepare({16, 0}, 5, 100, 80);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(BlitWhole(d), 256);
  const RECT r{0, 0, 100, 80};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "lost" : "cannot lock");
    for (uint32_t y = 0; y < 80; ++y)
      for (uint32_t x = 0; x < 100; ++x) FramePixel(d, x, y) = PictureIndex(d, x + 3 + pass, y);
    if (pass == 0) {
      LoseDirectDrawSurfaces();
    } else {
      DirectDrawFaults faults;
      faults.cannotLock = true;
      SetDirectDrawFaults(faults);
    }
    EXPECT_EQ(BlitThroughQueue(d, &r, 1), 0);
    EXPECT_EQ(d->primarySurface->IsLost(), DD_OK);
    EXPECT_EQ(CheckClientArea(d, 100, 80), "");
    EXPECT_EQ(d->lastWasAccelerated, 1u);
  }
}

TEST_F(DisplayBlit, PlainSizeAfterTheConverterStopsDoubling) {
  // As before the closing animation: the converter drops doubling, the output is the frame size.
  DisplayBuffer* d = Prepare({16, 0}, 5, 100, 80, 200, 160);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(SetConverterFormat(d->converter,
                               (d->converterFormat & ~(FORMAT_2X | FORMAT_SMOOTH | FORMAT_INTERLACE)) | FORMAT_1X),
            1);
  d->outWidth = d->width;
  d->outHeight = d->rows;
  // The window's right edge at 150 is the work area's: a plain-size frame fits in it whole.
  const POINT o = Origin(window_);
  RECT area{0, 0, o.x + 100, 600};
  SystemParametersInfoA(0x002F, 0, &area, 0);
  BlitWhole(d);
  EXPECT_EQ(CheckClientArea(d, 100, 80), "");
}

}  // namespace
