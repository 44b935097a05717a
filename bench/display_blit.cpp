// A 320x240 frame brought to the virtual screen and presented headless, per mode, through
// the rectangle queue as the play loop does; and 20 small rectangles against one whole
// frame. The "allocs" counter is heap allocations per frame (operator new and AllocAligned).
#include <benchmark/benchmark.h>

// operator new below counts and takes malloc; the compiler cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "display/display_buffer.h"
#include "display/display_state.h"
#include "platform/aligned_alloc.h"
#include "platform/win32/desktop/desktop.h"
#include "platform/win32/win32.h"

namespace {

// Measures the time and heap allocations of drawing a paletted frame through the display's
// rectangle queue. Each benchmark builds a Scene, which sets the screen depth, opens a window and
// display and draws one frame untimed; Run then repeats Scene::Blit and reports the average
// allocations. The counter is shared by the replaced operator new at the end and the AllocHook set
// at start-up, and it is atomic so that allocations on other threads count too.
std::atomic<uint64_t> gAllocations{0};

const bool kHeadless = [] {
  setenv("VEXO_DESKTOP", "headless", 0);
  // The hook only counts: it returns null and supplies no memory itself.
  AllocHook = [](uint32_t) -> void* {
    ++gAllocations;
    return nullptr;
  };
  return true;
}();

constexpr uint32_t kWidth = 320, kHeight = 240;

LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

struct Scene {
  HWND window = nullptr;
  DisplayBuffer* display = nullptr;

  Scene(int depth, uint32_t request, uint32_t outWidth, uint32_t outHeight) {
    (void)kHeadless;
    ForgetDisplayState();
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    mode.dmPelsWidth = 1024;
    mode.dmPelsHeight = 768;
    mode.dmBitsPerPel = static_cast<DWORD>(depth);
    // The mode is changed before the window and display are created, so both are set up on a
    // screen of the requested depth.
    ChangeDisplaySettingsA(&mode, 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "BenchPlayer";
    WNDCLASSA existing;
    // A Scene is built each time the library calls a benchmark function, but the class stays
    // registered after the window is gone, so it is registered only when not found.
    if (!GetClassInfoA(nullptr, wc.lpszClassName, &existing)) RegisterClassA(&wc);
    window = CreateWindowExA(0,
                             "BenchPlayer",
                             "bench",
                             WS_POPUP | WS_VISIBLE,
                             16,
                             16,
                             static_cast<int>(outWidth),
                             static_cast<int>(outHeight),
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr);
    SetFocus(window);
    display = OpenDisplay(window, request, kWidth, kHeight, outWidth, outHeight);
    uint8_t palette[768];
    for (int i = 0; i < 256; ++i) {
      palette[3 * i] = static_cast<uint8_t>(i);
      palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
      palette[3 * i + 2] = static_cast<uint8_t>(i * 3);
    }
    SetDisplayPalette(display, palette, 0);
    // Rows are pitch bytes apart, which need not equal kWidth. The pattern keeps the low byte of x
    // ^ y: x = 300, y = 0 gives 300 - 256 = 44.
    for (uint32_t y = 0; y < display->rows; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) display->pixels[y * display->pitch + x] = static_cast<uint8_t>(x ^ y);
    display->queue = static_cast<QueuedRect*>(AllocAligned(display->queueLimit * sizeof(QueuedRect)));
    // Draws a whole frame before Run reads the counter, so the work of a first frame stays out of
    // the results.
    Blit(nullptr, 0);
    Pump();
  }
  ~Scene() {
    CloseDisplay(display);
    DestroyWindow(window);
    Pump();
  }

  // One frame as the play loop draws it: record, replay, present.
  void Blit(const RECT* rects, int count) {
    static const RECT whole{0, 0, kWidth, kHeight};
    // A null rects stands for the whole frame, and count is then ignored.
    if (!rects) {
      rects = &whole;
      count = 1;
    }
    HDC dc = GetDC(window);
    // Recording starts from an empty queue at its first entry; without this reset the previous
    // frame's rectangles would still be counted.
    display->queueState = QUEUE_RECORD;
    display->queueCursor = display->queue;
    display->queueCount = 0;
    // A nonzero result from BlitDisplay ends the recording early.
    for (int i = 0; i < count; ++i)
      if (BlitDisplay(display,
                      dc,
                      0,
                      0,
                      rects[i].left,
                      rects[i].top,
                      rects[i].right - rects[i].left,
                      rects[i].bottom - rects[i].top))
        break;
    // The cursor went forward while recording, so it goes back to the first entry. The replay call
    // passes zero sizes and takes its DC and position from what was recorded.
    display->queueState = QUEUE_REPLAY;
    display->queueCursor = display->queue;
    BlitDisplay(display, display->queueDc, display->queue[0].x, display->queue[0].y, 0, 0, 0, 0);
    display->queueState = QUEUE_DRAW;
    // The DC is released only after the replay, since the recorded rectangles were queued against
    // it.
    ReleaseDC(window, dc);
    Pump();
  }
};

void Run(benchmark::State& state, Scene& scene, const RECT* rects, int count, const char* label) {
  if (!scene.display) {
    state.SkipWithError("display did not open");
    return;
  }
  // Read after the Scene is built, so set-up allocations are left out; kAvgIterations divides the
  // difference by the number of frames.
  const uint64_t before = gAllocations;
  uint8_t n = 0;
  for (auto _ : state) {
    scene.display->pixels[0] = ++n;
    scene.Blit(rects, count);
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(gAllocations - before), benchmark::Counter::kAvgIterations);
  state.SetLabel(label);
}

// 20 rectangles of 16x16 spread over the frame.
struct SmallRects {
  RECT rects[20];
  SmallRects() {
    for (int i = 0; i < 20; ++i) {
      // Five columns 64 apart and four rows 60 apart. Rectangle 7 starts at x = 2 * 64 + 8 = 136,
      // y = 60 + 10 = 70; the last ends at 280, 206, inside the frame.
      const LONG x = (i % 5) * 64 + 8, y = (i / 5) * 60 + 10;
      rects[i] = RECT{x, y, x + 16, y + 16};
    }
  }
};

void BM_Mode5DibSection32(benchmark::State& state) {
  Scene scene(32, 5, kWidth, kHeight);
  Run(state, scene, nullptr, 0, "DIBSection, 32-bit screen");
}
BENCHMARK(BM_Mode5DibSection32)->Unit(benchmark::kMicrosecond);

void BM_Accelerated2x16(benchmark::State& state) {
  Scene scene(16, 5, 2 * kWidth, 2 * kHeight);
  // The label tells from the converter whether the accelerated path was really in use, so a slow
  // figure isn't mistaken for it.
  Run(state, scene, nullptr, 0, scene.display && scene.display->converter ? "16-bit 2x" : "not accelerated");
}
BENCHMARK(BM_Accelerated2x16)->Unit(benchmark::kMicrosecond);

void BM_Mode4StandardDib32(benchmark::State& state) {
  Scene scene(32, 4, kWidth, kHeight);
  Run(state, scene, nullptr, 0, "Standard Windows DIBs, 32-bit screen");
}
BENCHMARK(BM_Mode4StandardDib32)->Unit(benchmark::kMicrosecond);

void BM_Mode5TwentyRects32(benchmark::State& state) {
  Scene scene(32, 5, kWidth, kHeight);
  static const SmallRects small;
  Run(state, scene, small.rects, 20, "DIBSection, 20 rectangles of 16x16");
}
BENCHMARK(BM_Mode5TwentyRects32)->Unit(benchmark::kMicrosecond);

void BM_Accelerated2xTwentyRects16(benchmark::State& state) {
  Scene scene(16, 5, 2 * kWidth, 2 * kHeight);
  static const SmallRects small;
  Run(state, scene, small.rects, 20, "16-bit 2x, 20 rectangles of 16x16");
}
BENCHMARK(BM_Accelerated2xTwentyRects16)->Unit(benchmark::kMicrosecond);

}  // namespace

// Replacements must be global, hence outside the namespace. A size of 0 asks malloc for 1 byte,
// because operator new may not return null.
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form is replaced as well, so that memory from malloc goes back to free whichever
// delete the compiler picks.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
