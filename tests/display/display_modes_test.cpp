// Every mode on every screen it works on: a palette, a picture in the frame buffer, the
// changed rectangles through the queue, and the screen read back pixel by pixel.
#include <cstring>

#include "display/display_state.h"
#include "platform/win32/desktop/desktop.h"
#include "tests/display/display_fixture.h"

namespace {

struct ModeCase {
  const char* name;
  ScreenSetup screen;
  uint32_t request;
  uint32_t width, height, outWidth, outHeight;
  uint32_t mode;     // the mode it opens in
  bool accelerated;  // a converter is set up
  bool evenLinesOnly = false;
};

class DisplayModes : public DisplayTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayModes, ShowTheFrameThroughThePalette) {
  const ModeCase& c = GetParam();
  UseScreen(c.screen, 800, 600);
  DisplayBuffer* d = Open(c.request, c.width, c.height, c.outWidth, c.outHeight);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->mode, c.mode);
  EXPECT_EQ(d->converter != nullptr, c.accelerated);
  uint8_t palette[768];
  TestPalette(palette);
  SetDisplayPalette(d, palette, 0);
  const uint32_t height = d->mode == 3 ? 200 : c.height;
  WritePicture(d, d->width, height);
  // Two frames: the first draws whole, the second only changed rectangles (skipped when
  // the scale is not exact, since each rectangle is then scaled on its own).
  const RECT whole{0, 0, static_cast<LONG>(d->width), static_cast<LONG>(d->rows)};
  BlitThroughQueue(d, &whole, 1);
  const bool exactScale = (d->outWidth % d->width) == 0 && (d->outHeight % d->rows) == 0;
  if (!d->fullScreen && !exactScale) {
    EXPECT_EQ(CheckClientArea(d, c.width, c.height, c.evenLinesOnly), "");
    return;
  }
  for (uint32_t y = 0; y < height; y += 2)
    for (uint32_t x = 0; x < d->width; ++x) FramePixel(d, x, y) = PictureIndex(d, x + 3, y);
  const RECT changed[] = {{0, 0, 16, 8},
                          {16, 0, static_cast<LONG>(d->width), static_cast<LONG>(height)},
                          {0, 8, 16, static_cast<LONG>(height)}};
  BlitThroughQueue(d, changed, 3);
  if (d->mode == 3) Sleep(60);  // the full-screen window shows the screen memory at its refresh
  Pump();
  if (d->fullScreen) {
    // The full-screen window covers the 800x600 screen: check it scaled back to 320 wide.
    const uint32_t lines = d->mode == 1 ? 240 : 200;
    for (uint32_t oy = 0; oy < 600; oy += 7)
      for (uint32_t ox = 0; ox < 800; ox += 5) {
        const uint32_t x = ox * 320 / 800, y = oy * lines / 600;
        if (x >= d->width || y >= height) continue;
        ASSERT_EQ(ScreenColour(static_cast<int>(ox), static_cast<int>(oy)), Expected(d, FramePixel(d, x, y)))
            << "screen (" << ox << ", " << oy << ")";
      }
    return;
  }
  EXPECT_EQ(CheckClientArea(d, c.width, c.height, c.evenLinesOnly), "");
}

constexpr uint32_t kNoDD = DISPLAY_NO_DIRECTDRAW;

const ModeCase kCases[] = {
    {"Dib8Static20", {8, 20}, 4, 200, 120, 0, 0, 4, false},
    {"Dib8Static2", {8, 2}, 4, 200, 120, 0, 0, 4, false},
    {"Dib15", {15, 0}, 4, 200, 120, 0, 0, 4, false},
    {"Dib16", {16, 0}, 4, 200, 120, 0, 0, 4, false},
    {"Dib32", {32, 0}, 4, 200, 120, 0, 0, 4, false},
    {"Dib32Stretched", {32, 0}, 4, 203, 120, 300, 190, 4, false},
    {"Dib32NoSections", {32, 0, "CreateDIBSection"}, 4, 200, 120, 0, 0, 4, false},
    {"Dib32BottomUpStretched", {32, 0, "CreateDIBSection"}, 4, 200, 120, 300, 190, 4, false},
    {"Section8", {8, 20}, 5 | kNoDD, 200, 120, 0, 0, 5, false},
    {"Section32", {32, 0}, 5, 200, 120, 0, 0, 5, false},
    {"Section32Stretched", {32, 0}, 5, 200, 120, 330, 150, 5, false},
    {"Section16NoDirectDraw", {16, 0}, 5 | kNoDD, 200, 120, 0, 0, 5, false},
    {"WinG8", {8, 20, "SetDIBColorTable"}, 5, 200, 120, 0, 0, 5, false},
    {"WinG32Stretched", {32, 0, "SetDIBColorTable"}, 5, 200, 120, 250, 240, 5, false},
    {"Accelerated8Static20", {8, 20}, 5, 200, 120, 0, 0, 5, true},
    {"Accelerated8Static2", {8, 2}, 5, 200, 120, 0, 0, 5, true},
    {"Accelerated8Doubled", {8, 20}, 5, 200, 120, 400, 240, 5, true},
    {"Accelerated15", {15, 0}, 5, 200, 120, 0, 0, 5, true},
    {"Accelerated15Doubled", {15, 0}, 5, 200, 120, 400, 240, 5, true},
    {"Accelerated16", {16, 0}, 5, 203, 121, 0, 0, 5, true},
    {"Accelerated16Doubled", {16, 0}, 5, 200, 120, 400, 240, 5, true},
    {"Accelerated16Interlaced", {16, 0}, 5 | DISPLAY_INTERLACED, 200, 120, 400, 240, 5, true, true},
    {"Automatic32", {32, 0}, 0, 200, 120, 0, 0, 5, false},
    {"FullScreen240On8", {8, 20}, 1, 320, 200, 0, 0, 1, false},
    {"FullScreen240On32", {32, 0}, 1, 300, 240, 0, 0, 1, false},
    {"FullScreen200On8", {8, 20}, 2, 320, 200, 0, 0, 2, false},
    {"FullScreen200On16", {16, 0}, 2, 316, 180, 0, 0, 2, false},
    {"Direct200On8", {8, 20}, 3, 320, 200, 0, 0, 3, false},
    {"Direct200On32", {32, 0}, 3, 256, 200, 0, 0, 3, false},
};

INSTANTIATE_TEST_SUITE_P(EveryMode, DisplayModes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

}  // namespace
