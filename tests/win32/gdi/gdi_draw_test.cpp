// 8-bit DIB sections and DIBs drawn onto the screen in every depth and read back: BitBlt,
// StretchBlt, StretchDIBits with palette-relative colours in both row orders, clipping,
// PatBlt, GetPixel and SetPixel.
#include <cstring>
#include <vector>

#include "tests/win32/desktop_fixture.h"

namespace {

constexpr int kColours = 16;

COLORREF Colour(int i) { return RGB(i * 16 + 7, 255 - i * 16, (i * 37) & 255); }

// What a colour becomes on a screen of a depth (8-bit: the palette holds it exactly).
COLORREF Quantised(COLORREF c, int depth) {
  auto five = [](int v) { return ((v >> 3) << 3) | (v >> 5); };
  auto six = [](int v) { return ((v >> 2) << 2) | (v >> 6); };
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  if (depth == 15) return RGB(five(r), five(g), five(b));
  if (depth == 16) return RGB(five(r), six(g), five(b));
  return c;
}

// The screen's own encoding of a colour of the table, for the raw memory check.
uint32_t Encoded(COLORREF c, int depth) {
  const uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  switch (depth) {
    case 15: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case 16: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    default: return (r << 16) | (g << 8) | b;
  }
}

struct PaletteDib {
  BITMAPINFOHEADER h;
  WORD indices[256];
};

class GdiDraw : public DesktopTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    depth_ = GetParam();
    SetMode(640, 480, depth_);
    window_ = MakeWindow(0, WS_POPUP | WS_VISIBLE, 40, 30, 64, 48);
    ASSERT_NE(window_, nullptr);
    dc_ = GetDC(window_);
    // The colours as a palette of the window, realised: on an 8-bit screen it gets
    // entries of its own, elsewhere it only names colours.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + kColours * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = kColours;
    for (int i = 0; i < kColours; ++i)
      lp->palPalEntry[i] =
          PALETTEENTRY{GetRValue(Colour(i)), GetGValue(Colour(i)), GetBValue(Colour(i)), PC_NOCOLLAPSE};
    palette_ = CreatePalette(lp);
    oldPalette_ = SelectPalette(dc_, palette_, FALSE);
    RealizePalette(dc_);
  }
  void TearDown() override {
    SelectPalette(dc_, oldPalette_, FALSE);
    ReleaseDC(window_, dc_);
    DeleteObject(palette_);
    DesktopTest::TearDown();
  }
  // Client pixel (x, y) shows colour i of the table.
  void ExpectColour(int x, int y, int i) {
    EXPECT_EQ(GetPixel(dc_, x, y), Quantised(Colour(i), depth_)) << "at " << x << "," << y;
    if (depth_ != 8) {
      EXPECT_EQ(ScreenPixel(40 + x, 30 + y), Encoded(Colour(i), depth_)) << "at " << x << "," << y;
    }
  }
  void MakeSection(int width, int height, bool bottomUp, uint8_t** bits, HDC* memory, HBITMAP* bitmap) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colours[256];
    } info{};
    info.h = BITMAPINFOHEADER{40, width, bottomUp ? height : -height, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < kColours; ++i)
      info.colours[i] = RGBQUAD{GetBValue(Colour(i)), GetGValue(Colour(i)), GetRValue(Colour(i)), 0};
    HDC screen = GetDC(nullptr);
    *memory = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    void* p = nullptr;
    *bitmap = CreateDIBSection(*memory, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
    ASSERT_NE(*bitmap, nullptr);
    ASSERT_NE(p, nullptr);
    *bits = static_cast<uint8_t*>(p);
    SelectObject(*memory, *bitmap);
  }
  int depth_ = 0;
  HWND window_ = nullptr;
  HDC dc_ = nullptr;
  HPALETTE palette_ = nullptr, oldPalette_ = nullptr;
};

TEST_P(GdiDraw, DibSectionBitBltAndStretchBlt) {
  uint8_t* bits = nullptr;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  MakeSection(32, 24, false, &bits, &memory, &bitmap);
  // Rows of a top-down section are 32 bytes apart; pixel (x, y) has colour (x + 3y) % 16.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) bits[y * 32 + x] = static_cast<uint8_t>((x + 3 * y) % kColours);
  ASSERT_TRUE(BitBlt(dc_, 5, 4, 20, 10, memory, 2, 3, SRCCOPY));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ExpectColour(5 + x, 4 + y, (2 + x + 3 * (3 + y)) % kColours);
  // Doubled: every source pixel covers two by two.
  ASSERT_TRUE(StretchBlt(dc_, 0, 0, 64, 48, memory, 0, 0, 32, 24, SRCCOPY));
  for (int y = 0; y < 48; y += 7)
    for (int x = 0; x < 64; x += 5) ExpectColour(x, y, (x / 2 + 3 * (y / 2)) % kColours);
  // New colours through SetDIBColorTable show at the next blit.
  RGBQUAD swapped[2] = {{GetBValue(Colour(1)), GetGValue(Colour(1)), GetRValue(Colour(1)), 0},
                        {GetBValue(Colour(0)), GetGValue(Colour(0)), GetRValue(Colour(0)), 0}};
  EXPECT_EQ(SetDIBColorTable(memory, 0, 2, swapped), 2u);
  bits[0] = 0;
  BitBlt(dc_, 0, 0, 1, 1, memory, 0, 0, SRCCOPY);
  ExpectColour(0, 0, 1);
  SelectObject(memory, GetStockObject(DEFAULT_PALETTE));
  DeleteDC(memory);
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_P(GdiDraw, StretchDibitsCountsSourceRowsFromTheBottom) {
  // The display code's call: source row rows - srcY - h for either row order.
  constexpr int kWidth = 16, kRows = 8;
  uint8_t pixels[kWidth * kRows];
  for (const bool bottomUp : {true, false}) {
    SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
    // Picture row r (from the top) has colour r, column c adds c.
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kWidth; ++c)
        pixels[(bottomUp ? kRows - 1 - r : r) * kWidth + c] = static_cast<uint8_t>((r + c) % kColours);
    PaletteDib dib{};
    dib.h = BITMAPINFOHEADER{40, kWidth, bottomUp ? kRows : -kRows, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    for (int i = 0; i < 256; ++i) dib.indices[i] = static_cast<WORD>(i % kColours);
    const int srcX = 3, srcY = 1, w = 9, h = 4;
    PatBlt(dc_, 0, 0, 64, 48, BLACKNESS);
    EXPECT_EQ(StretchDIBits(dc_,
                            10,
                            20,
                            w,
                            h,
                            srcX,
                            kRows - srcY - h,
                            w,
                            h,
                            pixels,
                            reinterpret_cast<BITMAPINFO*>(&dib),
                            DIB_PAL_COLORS,
                            SRCCOPY),
              h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ExpectColour(10 + x, 20 + y, (srcY + y + srcX + x) % kColours);
    EXPECT_EQ(GetPixel(dc_, 9, 20), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 10, 20 + h), RGB(0, 0, 0));
    // The whole picture doubled.
    StretchDIBits(dc_,
                  0,
                  0,
                  2 * kWidth,
                  2 * kRows,
                  0,
                  0,
                  kWidth,
                  kRows,
                  pixels,
                  reinterpret_cast<BITMAPINFO*>(&dib),
                  DIB_PAL_COLORS,
                  SRCCOPY);
    for (int y = 0; y < 2 * kRows; y += 3)
      for (int x = 0; x < 2 * kWidth; x += 3) ExpectColour(x, y, (y / 2 + x / 2) % kColours);
  }
}

TEST_P(GdiDraw, DrawingStaysInsideTheClientArea) {
  uint8_t* bits = nullptr;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  MakeSection(128, 128, true, &bits, &memory, &bitmap);
  std::memset(bits, 5, 128 * 128);
  const uint32_t outside = ScreenPixel(40 + 64, 30);
  BitBlt(dc_, -10, -10, 128, 128, memory, 0, 0, SRCCOPY);
  ExpectColour(0, 0, 5);
  ExpectColour(63, 47, 5);
  EXPECT_EQ(ScreenPixel(40 + 64, 30), outside);
  EXPECT_EQ(GetPixel(dc_, 64, 0), CLR_INVALID);
  DeleteDC(memory);
  DeleteObject(bitmap);
}

TEST_P(GdiDraw, PatBltAndSinglePixels) {
  EXPECT_TRUE(PatBlt(dc_, 0, 0, 64, 48, WHITENESS));
  EXPECT_EQ(GetPixel(dc_, 63, 47), RGB(255, 255, 255));
  EXPECT_TRUE(PatBlt(dc_, 8, 8, 4, 4, BLACKNESS));
  EXPECT_EQ(GetPixel(dc_, 9, 9), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 12, 9), RGB(255, 255, 255));
  const COLORREF set = SetPixel(dc_, 20, 20, Colour(3));
  EXPECT_EQ(set, Quantised(Colour(3), depth_));
  EXPECT_EQ(GetPixel(dc_, 20, 20), set);
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, GdiDraw, ::testing::Values(8, 15, 16, 24, 32));

}  // namespace
