// Placing and scaling a client area in the SDL window, and mapping the mouse back.
#include "platform/win32/sdl/view_scale.h"

#include <cstring>

// Does the geometry between a client area and the real screen. An opening window gets a
// whole-number factor and then a position, worked out separately for each axis. While it is shown,
// PlaceClient fits the picture into the current window size, and WindowToClient inverts that same
// placement for the mouse, so both need the same client size. Products are taken in 64 bits before
// dividing.
int32_t OpeningScale(int32_t clientWidth, int32_t clientHeight, int32_t usableWidth, int32_t usableHeight) {
  if (clientWidth <= 0 || clientHeight <= 0) return 1;
  const int64_t byWidth = int64_t{usableWidth} * 4 / 5 / clientWidth;
  const int64_t byHeight = int64_t{usableHeight} * 4 / 5 / clientHeight;
  const int64_t comfortable = byWidth < byHeight ? byWidth : byHeight;
  // A 320x240 client in 1920x1040 gives 1536 / 320 = 4 and 832 / 240 = 3, so 3. For 640x480 in
  // 1920x1080 the height gives 864 / 480 = 1, and the test below finds that 1280x960 still fits:
  // 2.
  if (comfortable >= 2) return static_cast<int32_t>(comfortable);
  const bool twiceFits = int64_t{clientWidth} * 2 <= usableWidth && int64_t{clientHeight} * 2 <= usableHeight;
  return twiceFits ? 2 : 1;
}

namespace {

// One axis of OpeningPosition: the outer edge and size, the client area's, the screen's
// size, the desktop's and the usable area's, and the real client area's size.
int32_t OpeningAt(int32_t outerAt, int32_t outerSize, int32_t clientAt, int32_t clientSize, int32_t screen,
                  int32_t desktopAt, int32_t desktopSize, int32_t usableAt, int32_t usableSize, int32_t realSize) {
  // The frame keeps its virtual thickness, outer less client, around the real client size.
  const int64_t window = int64_t{realSize} + outerSize - clientSize;
  // Twice the distance between the two centres, which avoids halves: a client of 639 on a screen
  // of 800 gives -1 at 80 and 1 at 81, and both count as centred.
  const int64_t twice = int64_t{clientAt} * 2 + clientSize - screen;
  int64_t real;
  if (twice >= -1 && twice <= 1)
    real = usableAt + (usableSize - window) / 2;
  else
    real = desktopAt + (screen > 0 && screen != desktopSize ? int64_t{outerAt} * desktopSize / screen : outerAt);
  // The far edge is corrected first and the near edge last, so a window larger than the usable
  // area keeps its top-left corner inside.
  if (real > usableAt + usableSize - window) real = usableAt + usableSize - window;
  if (real < usableAt) real = usableAt;
  return static_cast<int32_t>(real);
}

}  // namespace

void OpeningPosition(const ScreenArea& outer, const ScreenArea& client, int32_t screenWidth, int32_t screenHeight,
                     const ScreenArea& desktop, const ScreenArea& usable, int32_t clientWidth, int32_t clientHeight,
                     int32_t* x, int32_t* y) {
  *x = OpeningAt(outer.x,
                 outer.width,
                 client.x,
                 client.width,
                 screenWidth,
                 desktop.x,
                 desktop.width,
                 usable.x,
                 usable.width,
                 clientWidth);
  *y = OpeningAt(outer.y,
                 outer.height,
                 client.y,
                 client.height,
                 screenHeight,
                 desktop.y,
                 desktop.height,
                 usable.y,
                 usable.height,
                 clientHeight);
}

ViewPlacement PlaceClient(int32_t clientWidth, int32_t clientHeight, int32_t windowWidth, int32_t windowHeight) {
  ViewPlacement p{1, 0, 0, windowWidth, windowHeight};
  // With an empty side there is no ratio to take; the picture is then the whole window at factor
  // 1.
  if (clientWidth <= 0 || clientHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return p;
  const int32_t byWidth = windowWidth / clientWidth, byHeight = windowHeight / clientHeight;
  p.scale = byWidth < byHeight ? byWidth : byHeight;
  // Below 1 the picture is shrunk to fill the tighter side, found by cross-multiplying. For
  // 800x600 in a 400x400 window, 240000 <= 320000 keeps the width of 400 and makes the height 300,
  // with y at 50.
  if (p.scale >= 1) {
    p.width = clientWidth * p.scale;
    p.height = clientHeight * p.scale;
  } else if (int64_t{windowWidth} * clientHeight <= int64_t{windowHeight} * clientWidth) {
    p.height = static_cast<int32_t>(int64_t{clientHeight} * windowWidth / clientWidth);
  } else {
    p.width = static_cast<int32_t>(int64_t{clientWidth} * windowHeight / clientHeight);
  }
  // A very flat or narrow client area can round to 0 when shrunk; one pixel stays visible.
  if (p.width < 1) p.width = 1;
  if (p.height < 1) p.height = 1;
  p.x = (windowWidth - p.width) / 2;
  p.y = (windowHeight - p.height) / 2;
  return p;
}

namespace {

// Uses the shown size, not the factor, so it also serves shrunk pictures. With origin 50, 300
// shown and size 600, 60 maps to 20, 40 to 0 and 350 to 599: points on the borders land on the
// nearest edge.
int32_t Back(int32_t at, int32_t origin, int32_t shown, int32_t size) {
  if (size <= 0 || shown <= 0) return 0;
  int64_t v = (int64_t{at} - origin) * size;
  v = v < 0 ? -((-v + shown - 1) / shown) : v / shown;  // rounded down
  return static_cast<int32_t>(v < 0 ? 0 : v >= size ? size - 1 : v);
}

}  // namespace

void WindowToClient(const ViewPlacement& p, int32_t clientWidth, int32_t clientHeight, int32_t x, int32_t y,
                    int32_t* clientX, int32_t* clientY) {
  *clientX = Back(x, p.x, p.width, clientWidth);
  *clientY = Back(y, p.y, p.height, clientHeight);
}

// The output needs room for count * scale pixels and must not overlap the input. A scale of 0,
// PlaceClient's mark for a shrunk picture, writes nothing.
void ScaleRow(const uint32_t* in, int32_t count, int32_t scale, uint32_t* out) {
  if (scale == 1) {
    std::memcpy(out, in, static_cast<size_t>(count) * sizeof *in);
  } else if (scale == 2) {
    for (int32_t i = 0; i < count; ++i) out[2 * i] = out[2 * i + 1] = in[i];
  } else {
    for (int32_t i = 0; i < count; ++i)
      for (int32_t k = 0; k < scale; ++k) *out++ = in[i];
  }
}
