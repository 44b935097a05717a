// How a client area is fitted into an SDL window: the opening scale, the placement in a
// window of any size, and window points mapped back to client points.
#include "platform/win32/sdl/view_scale.h"

#include <gtest/gtest.h>

namespace {

// A whole-number fit alone does not decide the scale: 1050 / 240 leaves room for 4 times the
// height, yet 3 is expected. Exactly twice the size is still accepted without spare room, and one
// pixel less in width drops it to 1. The answer stays at 1 for a client larger than the area or
// with a zero width.
TEST(ViewScale, OpeningScaleFitsComfortablyAndIsTwiceWhereTheDesktopAllows) {
  struct Case {
    int cw, ch, uw, uh, scale;
  } cases[] = {
      {320, 240, 800, 600, 2},
      {320, 240, 1920, 1050, 3},
      {320, 240, 3840, 2110, 7},
      {160, 120, 800, 600, 4},
      {320, 240, 640, 480, 2},  // only twice the size fits, exactly
      {320, 240, 639, 480, 1},
      {1024, 768, 1920, 1050, 1},
      {2000, 1500, 1920, 1050, 1},
      {0, 240, 800, 600, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OpeningScale(c.cw, c.ch, c.uw, c.uh), c.scale) << c.cw << "x" << c.ch << " on " << c.uw << "x" << c.uh;
}

// The answer is the corner of the outer frame, which keeps its 8 by 26 extra pixels while the
// client grows. A centred client of 640x480 real pixels thus lands at (1280 - 648) / 2 = 316 and
// (800 - 506) / 2 = 147. Otherwise the virtual frame's corner is scaled to the desktop, as 50 *
// 800 / 480 = 83, and then held inside the usable area.
TEST(ViewScale, ApplicationWindowsOpenWhereTheVirtualScreenHasThem) {
  const ScreenArea desktop{0, 0, 1280, 800};
  // The virtual frame: 4 pixels at the sides and the bottom, 22 at the top.
  auto outer = [](const ScreenArea& c) { return ScreenArea{c.x - 4, c.y - 22, c.width + 8, c.height + 26}; };
  struct Case {
    const char* name;
    ScreenArea client;
    int32_t screenWidth, screenHeight;
    ScreenArea usable;
    int32_t realWidth, realHeight, x, y;
  } cases[] = {
      {"centred", {480, 280, 320, 240}, 1280, 800, desktop, 640, 480, 316, 147},
      {"centred within a pixel", {481, 279, 319, 241}, 1280, 800, desktop, 640, 480, 316, 147},
      {"placed", {104, 72, 320, 240}, 1280, 800, desktop, 640, 480, 100, 50},
      {"kept inside", {900, 500, 320, 240}, 1280, 800, desktop, 640, 480, 632, 294},
      {"smaller virtual screen", {104, 72, 320, 240}, 640, 480, desktop, 640, 480, 200, 83},
      {"below a panel", {4, 22, 320, 240}, 1280, 800, {0, 30, 1280, 770}, 640, 480, 0, 30},
      {"larger than the desktop", {10, 30, 700, 500}, 1280, 800, desktop, 1400, 1000, 0, 0},
  };
  for (const Case& c : cases) {
    // No case expects -1, so an output left unwritten fails.
    int32_t x = -1, y = -1;
    OpeningPosition(
        outer(c.client), c.client, c.screenWidth, c.screenHeight, desktop, c.usable, c.realWidth, c.realHeight, &x, &y);
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
  }
}

// Spare pixels are halved and rounded down: 701 - 640 = 61 gives x = 30. Scale 0 marks a shrunk
// view, whose size follows the tighter side: 300 wide gives 300 * 240 / 320 = 225 high.
TEST(ViewScale, PlacementIsWholeNumberCentredOrShrunkKeepingTheAspect) {
  struct Case {
    int cw, ch, ww, wh;
    ViewPlacement want;
  } cases[] = {
      {320, 240, 640, 480, {2, 0, 0, 640, 480}},
      {320, 240, 701, 501, {2, 30, 10, 640, 480}},
      {320, 240, 1920, 1080, {4, 320, 60, 1280, 960}},
      {320, 240, 320, 240, {1, 0, 0, 320, 240}},
      {320, 240, 300, 400, {0, 0, 87, 300, 225}},
      {320, 240, 400, 200, {0, 67, 0, 266, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch << " in " << c.ww << "x" << c.wh);
    const ViewPlacement p = PlaceClient(c.cw, c.ch, c.ww, c.wh);
    EXPECT_EQ(p.scale, c.want.scale);
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
    EXPECT_EQ(p.width, c.want.width);
    EXPECT_EQ(p.height, c.want.height);
  }
}

TEST(ViewScale, WindowPointsMapBackIntoTheClientArea) {
  const ViewPlacement p = PlaceClient(320, 240, 701, 501);  // twice, at 30,10
  // Both window pixels of a doubled client pixel map to the same point, and points in the border
  // are clamped to the nearest edge.
  struct Case {
    int x, y, cx, cy;
  } cases[] = {{30, 10, 0, 0},
               {31, 11, 0, 0},
               {32, 12, 1, 1},
               {30 + 639, 10 + 479, 319, 239},
               {0, 0, 0, 0},
               {700, 500, 319, 239},
               {29, 9, 0, 0},
               {30 + 2 * 100 + 1, 10 + 2 * 50, 100, 50}};
  for (const Case& c : cases) {
    int32_t cx = -1, cy = -1;
    WindowToClient(p, 320, 240, c.x, c.y, &cx, &cy);
    EXPECT_EQ(cx, c.cx) << c.x << "," << c.y;
    EXPECT_EQ(cy, c.cy) << c.x << "," << c.y;
  }
  int32_t cx = -1, cy = -1;
  // The scale is 0 here, so the mapping has to go by the placed size: 80 * 320 / 160 = 160.
  WindowToClient(PlaceClient(320, 240, 160, 120), 320, 240, 80, 60, &cx, &cy);  // shrunk to half
  EXPECT_EQ(cx, 160);
  EXPECT_EQ(cy, 120);
}

TEST(ViewScale, RowsAreRepeatedPixelByPixel) {
  const uint32_t in[3] = {1, 2, 3};
  for (int scale : {1, 2, 3, 5}) {
    // The largest scale fills 15 entries, which leaves one zero behind the row to show an overrun.
    uint32_t out[16] = {};
    ScaleRow(in, 3, scale, out);
    for (int i = 0; i < 3 * scale; ++i) EXPECT_EQ(out[i], in[i / scale]) << "scale " << scale << " at " << i;
    EXPECT_EQ(out[3 * scale], 0u);
  }
}

}  // namespace
