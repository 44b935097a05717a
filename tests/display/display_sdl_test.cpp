// The sdl presenter follows the display under Xvfb: a windowed display and a full-screen
// one show their pictures in SDL windows, also after SetScreenResolution changed the
// virtual screen's size. The test runs itself again under xvfb-run with VEXO_DESKTOP=sdl.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/win32/desktop/desktop.h"
#include "platform/win32/desktop/screen_convert.h"
#include "tests/display/display_fixture.h"

namespace {

bool InsideXvfb() {
  const char* d = std::getenv("VEXO_DESKTOP");
  return d && !std::strcmp(d, "sdl") && std::getenv("DISPLAY");
}

// The leak checker of sanitizer builds leaves alone what the system's D-Bus library keeps.
std::string ChildEnvironment() {
  const std::string path = std::string(VEXO_BINARY_DIR) + "/tests/display_sdl_lsan.txt";
  if (std::FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs("leak:libdbus-1.so\n", f);
    std::fclose(f);
  }
  return "LSAN_OPTIONS=suppressions=" + path + " ";
}

SDL_Window* SdlWindow(bool fullScreen, const char* title) {
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) {
      const bool isFull = SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP;
      if (isFull == fullScreen && (fullScreen || !std::strcmp(SDL_GetWindowTitle(w), title))) return w;
    }
  return nullptr;
}

uint32_t SurfacePixel(SDL_Surface* s, int x, int y) {
  uint32_t v;
  std::memcpy(&v, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
  return v & 0xFFFFFF;
}

uint32_t VirtualPixel(int x, int y) {
  uint32_t v = 0;
  ScreenRowToXrgb(*DesktopScreen(), x, y, 1, &v);
  return v;
}

class DisplaySdl : public DisplayTest {
 protected:
  // A picture of flat 16x16 blocks, so that scaling by SDL keeps block centres.
  void BlockPicture(DisplayBuffer* d) {
    uint8_t palette[768];
    TestPalette(palette);
    SetDisplayPalette(d, palette, 0);
    for (uint32_t y = 0; y < d->rows; ++y)
      for (uint32_t x = 0; x < d->width; ++x) FramePixel(d, x, y) = PictureIndex(d, x / 16, y / 16 * 3);
    BlitWhole(d);
    Pump();
  }
};

TEST_F(DisplaySdl, PresenterFollowsTheDisplayAndTheScreenSize) {
  if (!InsideXvfb()) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string command = ChildEnvironment() +
                                "VEXO_DESKTOP=sdl VEXO_SCREEN=800x600x16 xvfb-run -a -s '-screen 0 800x600x24' /proc/" +
                                std::to_string(getpid()) + "/exe --gtest_filter=DisplaySdl.* > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "failed with the sdl presenter under Xvfb";
    return;
  }
  ASSERT_FALSE(DesktopIsHeadless());
  ASSERT_EQ(SetScreenResolution(2), 1);  // 640x480
  ASSERT_EQ(DesktopScreen()->width, 640);

  // Windowed and accelerated: the SDL window shows the client area as it is.
  DisplayBuffer* d = Open(5, 160, 96, 320, 192);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->converter, nullptr);
  BlockPicture(d);
  SDL_Window* w = SdlWindow(false, "player");
  ASSERT_NE(w, nullptr);
  SDL_Surface* surface = SDL_GetWindowSurface(w);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->w, 320);
  POINT o{0, 0};
  ClientToScreen(window_, &o);
  for (int y = 8; y < 192; y += 32)
    for (int x = 8; x < 320; x += 32)
      ASSERT_EQ(SurfacePixel(surface, x, y), VirtualPixel(o.x + x, o.y + y)) << x << "," << y;
  EXPECT_NE(VirtualPixel(o.x + 8, o.y + 8), VirtualPixel(o.x + 40, o.y + 8));
  CloseDisplay(display_);
  display_ = nullptr;

  // Full screen on a 640x400 screen, shown over the whole real display.
  ASSERT_EQ(SetScreenResolution(1), 1);
  d = Open(2, 320, 200);
  ASSERT_NE(d, nullptr);
  BlockPicture(d);
  SDL_Window* full = SdlWindow(true, "");
  ASSERT_NE(full, nullptr);
  surface = SDL_GetWindowSurface(full);
  ASSERT_NE(surface, nullptr);
  for (int y = 0; y < 25; y += 3)
    for (int x = 0; x < 40; x += 3) {
      const int vx = x * 16 + 8, vy = y * 16 + 8;  // block centres of the 640x400 screen
      ASSERT_EQ(SurfacePixel(surface, vx * surface->w / 640, vy * surface->h / 400), VirtualPixel(vx, vy))
          << vx << "," << vy;
    }
  EXPECT_NE(VirtualPixel(8, 8), VirtualPixel(40, 8));  // a picture, not an empty screen
  CloseDisplay(display_);
  display_ = nullptr;
  ASSERT_EQ(SetScreenResolution(0), 1);
  EXPECT_EQ(DesktopScreen()->width, 800);
}

}  // namespace
