// The services layer's demo: a captioned window at (40, 40) whose client area shows an
// 8-bit DIB section through a logical palette. Characters from VEXO_INPUT change the
// picture (see demo_picture.h), a click adds 100 to its step, Esc or the close button
// end the program. Prints the client area's screen position on stdout.
#include <cstdio>
#include <cstring>

#include "platform/win32/win32.h"
#include "tests/win32_demo/demo_picture.h"

namespace {

// Keeps one picture in an 8-bit DIB section and copies it to the window on demand. Opening builds
// the window, palette and bitmap in the global state, draws once and shows the result; the main
// loop then hands messages to the window procedure. Input changes the step, the picture is
// rewritten in memory and the window invalidated, and the next WM_PAINT blits it. The bitmap and
// palette must exist before the first drawing and are released when WM_QUIT arrives.
struct Demo {
  HWND window;
  HDC memory;
  HBITMAP bitmap;
  // The bitmap the memory DC came with, put back before ours is deleted.
  HBITMAP oldBitmap;
  // Points into the DIB section's own memory, so it lives as long as the bitmap.
  uint8_t* bits;
  HPALETTE palette;
  int step;
};
Demo gDemo;

void DrawPicture() {
  // DIB rows are padded to four bytes; 160 is a multiple of four, so the width serves as the
  // pitch.
  for (int y = 0; y < kDemoHeight; ++y)
    for (int x = 0; x < kDemoWidth; ++x) gDemo.bits[y * kDemoWidth + x] = DemoIndex(x, y, gDemo.step);
  InvalidateRect(gDemo.window, nullptr, FALSE);
}

// Brings the palette into force outside painting. The number of changed system entries decides
// whether the window needs a repaint and is also the answer to the palette messages.
UINT Realise(HWND window) {
  HDC dc = GetDC(window);
  HPALETTE old = SelectPalette(dc, gDemo.palette, FALSE);
  const UINT changed = RealizePalette(dc);
  SelectPalette(dc, old, FALSE);
  ReleaseDC(window, dc);
  if (changed) InvalidateRect(window, nullptr, FALSE);
  return changed;
}

LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      // The palette must be selected and realised before the blit for its colours to be in force
      // when the pixels are mapped.
      HPALETTE old = SelectPalette(dc, gDemo.palette, FALSE);
      RealizePalette(dc);
      BitBlt(dc, 0, 0, kDemoWidth, kDemoHeight, gDemo.memory, 0, 0, SRCCOPY);
      SelectPalette(dc, old, FALSE);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_CHAR:
      // Esc takes the same way out as closing: WM_DESTROY posts the quit message that ends the
      // loop.
      if (wParam == 27) {
        DestroyWindow(window);
      } else {
        gDemo.step = DemoStepAfterChar(gDemo.step, static_cast<int>(wParam));
        DrawPicture();
      }
      return 0;
    case WM_LBUTTONUP:
      // A click moves every index on by 48, as 17 * 100 = 1700 and 1700 % 236 = 48.
      gDemo.step += 100;
      DrawPicture();
      return 0;
    case WM_QUERYNEWPALETTE: return static_cast<LRESULT>(Realise(window));
    // wParam names the window that caused the change. Answering our own change by realising again
    // could go round without end.
    case WM_PALETTECHANGED: return reinterpret_cast<HWND>(wParam) == window ? 0 : static_cast<LRESULT>(Realise(window));
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

bool Open() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DemoProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "VexoDemo";
  if (!RegisterClassA(&wc)) return false;
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // Starts as the wanted client size and grows to the outer size; left and top turn negative,
  // hence the differences below.
  RECT frame{0, 0, kDemoWidth, kDemoHeight};
  AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
  gDemo.window = CreateWindowExA(WS_EX_DLGMODALFRAME,
                                 "VexoDemo",
                                 "Vexo demo",
                                 style,
                                 40,
                                 40,
                                 frame.right - frame.left,
                                 frame.bottom - frame.top,
                                 nullptr,
                                 nullptr,
                                 wc.hInstance,
                                 nullptr);
  if (!gDemo.window) return false;

  // The palette: the screen's static colours where they are, the picture's colours between.
  struct {
    // Same layout as LOGPALETTE, which declares a single entry, with room for all 256.
    WORD version, count;
    PALETTEENTRY entries[256];
  } logical{0x300, 256, {}};
  HDC screen = GetDC(nullptr);
  GetSystemPaletteEntries(screen, 0, 256, logical.entries);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
  } info{};
  for (int i = 0; i < 256; ++i) {
    if (i >= 10 && i < 246) {
      uint8_t r, g, b;
      DemoColour(i, &r, &g, &b);
      // PC_NOCOLLAPSE asks for a system entry of its own instead of a match with an equal colour
      // already there.
      logical.entries[i] = PALETTEENTRY{r, g, b, PC_NOCOLLAPSE};
    } else {
      logical.entries[i].peFlags = 0;
    }
    // The DIB's table repeats the palette entry for entry, so index i means one colour in both.
    // RGBQUAD starts with blue.
    info.colours[i] = RGBQUAD{logical.entries[i].peBlue, logical.entries[i].peGreen, logical.entries[i].peRed, 0};
  }
  gDemo.palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
  // The negative height makes the rows top-down, as the drawing loop writes them.
  info.h = BITMAPINFOHEADER{40, kDemoWidth, -kDemoHeight, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  gDemo.memory = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  void* bits = nullptr;
  gDemo.bitmap =
      CreateDIBSection(gDemo.memory, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!gDemo.palette || !gDemo.bitmap) return false;
  gDemo.bits = static_cast<uint8_t*>(bits);
  gDemo.oldBitmap = reinterpret_cast<HBITMAP>(SelectObject(gDemo.memory, gDemo.bitmap));
  DrawPicture();
  ShowWindow(gDemo.window, SW_SHOW);
  // Paints at once, without waiting for the loop, so the picture is drawn before the position is
  // printed.
  UpdateWindow(gDemo.window);
  POINT origin{0, 0};
  ClientToScreen(gDemo.window, &origin);
  std::printf("client %ld %ld\n", static_cast<long>(origin.x), static_cast<long>(origin.y));
  // A piped stdout is buffered, and a reader would otherwise wait for the line while the program
  // runs on.
  std::fflush(stdout);
  return true;
}

}  // namespace

int main() {
  if (!Open()) {
    std::fprintf(stderr, "win32_demo: cannot open the window\n");
    return 1;
  }
  MSG m;
  for (;;) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // The old bitmap goes back first, since a bitmap still selected into a DC cannot be
        // deleted.
        SelectObject(gDemo.memory, gDemo.oldBitmap);
        DeleteObject(gDemo.bitmap);
        DeleteDC(gDemo.memory);
        DeleteObject(gDemo.palette);
        return 0;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    // The queue is empty here; the pause keeps the polling from taking a whole processor.
    Sleep(5);
  }
}
