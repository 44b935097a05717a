// WinG: a WinG bitmap written directly and blitted, plain and stretched, to a window of
// the virtual screen through its colour table; the module table entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/win32/desktop_fixture.h"

namespace {

// Two tests drive WinG as a program would. The first looks its entries up by name while
// VEXO_MISSING hides others. The second takes the recommended format, gives it a size, creates a
// bitmap in a memory DC, sets its colours, writes indices through the returned pointer and
// compares screen pixels after each blit. The description carries a full 256-colour table because
// BITMAPINFO itself declares room for one entry.
struct Description {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

TEST(WinGModule, OffersItsSixFunctionsUnlessMissing) {
  unsetenv("VEXO_MISSING");
  HMODULE wing = LoadLibraryA("WING32.DLL");
  ASSERT_NE(wing, nullptr);
  for (const char* name : {"WinGCreateDC",
                           "WinGCreateBitmap",
                           "WinGBitBlt",
                           "WinGStretchBlt",
                           "WinGRecommendDIBFormat",
                           "WinGSetDIBColorTable"}) {
    EXPECT_NE(GetProcAddress(wing, name), nullptr) << name;
  }
  // The player's WinG path: DIB sections missing from GDI32, WinG there.
  setenv("VEXO_MISSING", "SetDIBColorTable,CreateDIBSection", 1);
  EXPECT_EQ(GetProcAddress(LoadLibraryA("GDI32"), "SetDIBColorTable"), nullptr);
  EXPECT_NE(GetProcAddress(LoadLibraryA("WING32"), "WinGCreateDC"), nullptr);
  // The list takes a whole module as well as single functions.
  setenv("VEXO_MISSING", "SetDIBColorTable,WING32.DLL", 1);
  EXPECT_EQ(LoadLibraryA("WING32.DLL"), nullptr);
  // The environment belongs to the process, so a value left here would reach later tests.
  unsetenv("VEXO_MISSING");
}

class WinG : public DesktopTest {};

TEST_F(WinG, BitmapsBlitToTheScreenThroughTheirColours) {
  SetMode(640, 480, 32);
  HWND window = MakeWindow(0, WS_POPUP | WS_VISIBLE, 50, 40, 300, 200);
  ASSERT_NE(window, nullptr);
  Pump();
  Description d = {};
  ASSERT_TRUE(WinGRecommendDIBFormat(reinterpret_cast<BITMAPINFO*>(&d)));
  EXPECT_EQ(d.header.biHeight, -1);  // top-down rows
  EXPECT_EQ(d.header.biBitCount, 8);
  d.header.biWidth = 64;
  // The negative height keeps row 0 first in memory, which the indexing by y * 64 + x relies on.
  d.header.biHeight = -32;
  HDC memory = WinGCreateDC();
  ASSERT_NE(memory, nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = WinGCreateBitmap(memory, reinterpret_cast<BITMAPINFO*>(&d), &bits);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits, nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RGBQUAD colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
  EXPECT_EQ(WinGSetDIBColorTable(memory, 0, 256, colours), 256u);
  auto* rows = static_cast<uint8_t*>(bits);
  for (int y = 0; y < 32; ++y) {
    // The cast wraps: x = 63, y = 31 gives 283, stored as 27. The expected colour uses the same
    // cast.
    for (int x = 0; x < 64; ++x) rows[y * 64 + x] = static_cast<uint8_t>(x * 4 + y);
  }
  auto expected = [&](int x, int y) {
    const RGBQUAD& c = colours[static_cast<uint8_t>(x * 4 + y)];
    return DesktopPixelFromColour(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
  };
  HDC dc = GetDC(window);
  ASSERT_TRUE(WinGBitBlt(dc, 10, 5, 64, 32, memory, 0, 0));
  for (int y = 0; y < 32; y += 7) {
    // The popup has no border, so its client area starts at (50, 40).
    for (int x = 0; x < 64; x += 9) EXPECT_EQ(ScreenPixel(50 + 10 + x, 40 + 5 + y), expected(x, y)) << x << "," << y;
  }
  ASSERT_TRUE(WinGStretchBlt(dc, 100, 50, 128, 64, memory, 0, 0, 64, 32));
  for (int y = 0; y < 64; y += 5) {
    for (int x = 0; x < 128; x += 11) {
      // At double size each source pixel covers 2 x 2 screen pixels, so x = 11 shows source column
      // 5.
      EXPECT_EQ(ScreenPixel(50 + 100 + x, 40 + 50 + y), expected(x / 2, y / 2)) << x << "," << y;
    }
  }
  ReleaseDC(window, dc);
  // A bitmap must leave its DC before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

}  // namespace
