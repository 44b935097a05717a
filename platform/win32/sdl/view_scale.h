#pragma once
// How the sdl presenter fits a window's client area into its SDL window: whole-number
// factors, nearest neighbour, centred with black borders; only a window too small for the
// client area gets a fraction of it (aspect kept).
#include <cstdint>

struct ViewPlacement {
  int32_t scale;          // whole-number factor, 0 when the picture is shrunk
  int32_t x, y;           // the picture's top-left in the SDL window
  int32_t width, height;  // the picture's size in the SDL window
};

// The factor an application window opens with: the largest that fits comfortably into
// the usable desktop area (four fifths of each side), 2 when only twice the size fits,
// else 1.
int32_t OpeningScale(int32_t clientWidth, int32_t clientHeight, int32_t usableWidth, int32_t usableHeight);
struct ScreenArea {
  int32_t x, y, width, height;
};

// Where an application window opens on the desktop: the top-left of its frame, as window
// managers place a new window's frame at the position it asks for. In the middle of the
// usable area when the client area is centred on the virtual screen (to within a pixel),
// else where the virtual screen has the window's outer edge (scaled when the virtual
// screen and the desktop differ in size), moved in as far as needed to keep the whole
// window in the usable area. The real window is the real client area (clientWidth x
// clientHeight) in a frame the size of the virtual one.
void OpeningPosition(const ScreenArea& outer, const ScreenArea& client, int32_t screenWidth, int32_t screenHeight,
                     const ScreenArea& desktop, const ScreenArea& usable, int32_t clientWidth, int32_t clientHeight,
                     int32_t* x, int32_t* y);
// Where the client area's picture goes in an SDL window of the given size.
ViewPlacement PlaceClient(int32_t clientWidth, int32_t clientHeight, int32_t windowWidth, int32_t windowHeight);
// A point of the SDL window in client coordinates, kept inside the client area.
void WindowToClient(const ViewPlacement& placement, int32_t clientWidth, int32_t clientHeight, int32_t x, int32_t y,
                    int32_t* clientX, int32_t* clientY);
// Writes count pixels each `scale` times in a row.
void ScaleRow(const uint32_t* in, int32_t count, int32_t scale, uint32_t* out);
