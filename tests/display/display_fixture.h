#pragma once
// A headless desktop in a chosen screen mode, a player-like window, and a display opened
// in it; pictures written into the frame buffer, blitted as the play loop does, and the
// screen read back as colours.
#include <gtest/gtest.h>

#include <string>

#include "display/display_buffer.h"
#include "platform/win32/win32.h"

struct ScreenSetup {
  int depth;
  int staticColours;         // 8-bit screens
  const char* missing = "";  // VEXO_MISSING
  bool softwareCursor = false;
};

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh run on a 800x600 screen: the run-wide display state forgotten.
  void UseScreen(const ScreenSetup& setup, int width = 800, int height = 600);
  // A shown, active, top-level window whose client area is clientWidth x clientHeight.
  HWND MakeWindow(int clientWidth, int clientHeight, int x = 40, int y = 30);
  DisplayBuffer* Open(uint32_t request, uint32_t width, uint32_t height, uint32_t outWidth = 0, uint32_t outHeight = 0,
                      int x = 40, int y = 30);
  void Pump();
  // Closes the display and its window, between the cases of one test.
  void CloseCase();

  // A palette of 256 distinct colours (red, green, blue triples) and the picture that
  // uses every usable index, written into the frame buffer in its row order.
  static void TestPalette(uint8_t* rgb);
  static uint8_t PictureIndex(const DisplayBuffer* d, uint32_t x, uint32_t y);
  static void WritePicture(DisplayBuffer* d, uint32_t width, uint32_t height);
  static uint8_t& FramePixel(DisplayBuffer* d, uint32_t x, uint32_t y);

  // The frame's rectangles handed over through the queue and replayed, as the play loop does.
  int32_t BlitThroughQueue(DisplayBuffer* d, const RECT* rects, int count);
  int32_t BlitWhole(DisplayBuffer* d);

  // The colour shown at a screen point, and the colour a frame index should show there.
  static COLORREF ScreenColour(int x, int y);
  static COLORREF Expected(const DisplayBuffer* d, uint8_t index);
  // Compares the client area (outWidth x outHeight, nearest scaling) with the picture; the
  // first mismatch or an empty string.
  std::string CheckClientArea(DisplayBuffer* d, uint32_t width, uint32_t height, bool evenLinesOnly = false);

  HWND window_ = nullptr;
  HWND other_ = nullptr;
  DisplayBuffer* display_ = nullptr;
};
