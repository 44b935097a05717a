// Presenting a frame: a 640 x 480 8-bit DIB section blitted into a window on a 32-bit
// screen, then the pump that presents it (headless, or an SDL window with
// VEXO_DESKTOP=sdl on a display); and the cost of a pump with nothing to do.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/win32/desktop/desktop.h"
#include "platform/win32/win32.h"

namespace {

// Times two costs over one lazily built scene: presenting a changed frame, and peeking at an empty
// message queue. TheScene creates the window and a memory DC holding the picture once, and both
// benchmarks share them. The present benchmark writes a pixel straight into the DIB section's
// memory, blits it to the window's DC and then pumps messages.
const bool kScreen = [] {
  // The last argument 0 leaves a value already in the environment alone, so VEXO_DESKTOP=sdl set
  // outside wins over headless.
  setenv("VEXO_SCREEN", "1024x768x32", 0);
  setenv("VEXO_DESKTOP", "headless", 0);
  return true;
}();

constexpr int kWidth = 640, kHeight = 480;

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

struct Scene {
  HWND window;
  HDC memory;
  uint8_t* bits;
};

Scene& TheScene() {
  static Scene scene = [] {
    (void)kScreen;
    Scene s{};
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "BenchWindow";
    RegisterClassA(&wc);
    s.window = CreateWindowExA(
        0, "BenchWindow", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colours[256];
    } info{};
    // The negative height makes the bitmap top-down, so bits[0] is the top left pixel.
    info.h = BITMAPINFOHEADER{40, kWidth, -kHeight, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i)
      info.colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0};
    HDC screen = GetDC(nullptr);
    s.memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    void* bits = nullptr;
    SelectObject(s.memory,
                 CreateDIBSection(s.memory, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
    s.bits = static_cast<uint8_t*>(bits);
    // Rows of 640 bytes need no padding to a multiple of 4, so one index covers the whole picture.
    // Values wrap at 256: pixel 37 gets 259 - 256 = 3.
    for (int i = 0; i < kWidth * kHeight; ++i) s.bits[i] = static_cast<uint8_t>(i * 7);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    return s;
  }();
  return scene;
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

void BM_PresentFrame(benchmark::State& state) {
  Scene& s = TheScene();
  state.SetLabel(DesktopIsHeadless() ? "headless" : "sdl");
  uint8_t frame = 0;
  for (auto _ : state) {
    // Each pass presents a picture that differs from the last by one pixel; the counter wraps from
    // 255 to 0.
    s.bits[0] = ++frame;
    HDC dc = GetDC(s.window);
    BitBlt(dc, 0, 0, kWidth, kHeight, s.memory, 0, 0, SRCCOPY);
    ReleaseDC(s.window, dc);
    Pump();
  }
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMillisecond);

void BM_IdlePump(benchmark::State& state) {
  TheScene();
  // Empties the queue first, so the timed peeks don't begin with messages left from earlier work.
  Pump();
  MSG m;
  for (auto _ : state) benchmark::DoNotOptimize(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}
BENCHMARK(BM_IdlePump)->Unit(benchmark::kMicrosecond);

}  // namespace
