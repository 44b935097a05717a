// Palettes on an 8-bit screen with 20 static colours: the system palette's layout,
// realisation in the foreground and the background, PC_NOCOLLAPSE, collapsing onto equal
// colours, and the messages that tell other windows.
#include <cstring>
#include <vector>

#include "platform/win32/desktop/system_palette.h"
#include "tests/win32/desktop_fixture.h"

namespace {

class GdiPalette : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    SetMode(640, 480, 8);
  }
  static HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries) {
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(lp->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(lp);
  }
  // The system palette flushed as the display code does: 256 black PC_NOCOLLAPSE
  // entries realised in the background on the screen's context, then deleted.
  static void Flush() {
    HDC screen = GetDC(nullptr);
    HPALETTE black = MakePalette(std::vector<PALETTEENTRY>(256, PALETTEENTRY{0, 0, 0, PC_NOCOLLAPSE}));
    HPALETTE old = SelectPalette(screen, black, TRUE);
    RealizePalette(screen);
    SelectPalette(screen, old, TRUE);
    DeleteObject(black);
    ReleaseDC(nullptr, screen);
  }
  // A video palette: the static colours where they belong, 236 colours of its own between.
  static std::vector<PALETTEENTRY> VideoPalette(BYTE salt) {
    PALETTEENTRY system[256];
    HDC screen = GetDC(nullptr);
    GetSystemPaletteEntries(screen, 0, 256, system);
    ReleaseDC(nullptr, screen);
    std::vector<PALETTEENTRY> p(256);
    for (int i = 0; i < 256; ++i)
      p[i] =
          (i < 10 || i >= 246)
              ? PALETTEENTRY{system[i].peRed, system[i].peGreen, system[i].peBlue, 0}
              : PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(salt), static_cast<BYTE>(255 - i), PC_NOCOLLAPSE};
    return p;
  }
};

TEST_F(GdiPalette, ScreenFactsAndStaticColours) {
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), 20);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
  EXPECT_EQ(GetSystemPaletteUse(screen), SYSPAL_STATIC);
  PALETTEENTRY system[256];
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, system), 256u);
  ReleaseDC(nullptr, screen);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(system[i].peRed, kStaticColours[i].peRed) << i;
    EXPECT_EQ(system[255 - i].peBlue, kStaticColours[19 - i].peBlue) << 255 - i;
  }
  EXPECT_EQ(RGB(system[0].peRed, system[0].peGreen, system[0].peBlue), RGB(0, 0, 0));
  EXPECT_EQ(RGB(system[255].peRed, system[255].peGreen, system[255].peBlue), RGB(255, 255, 255));
  EXPECT_EQ(RGB(system[249].peRed, system[249].peGreen, system[249].peBlue), RGB(255, 0, 0));
}

TEST_F(GdiPalette, ForegroundRealisationTakesTheFreeEntriesInOrder) {
  HWND w = MakeWindow(0, WS_POPUP | WS_VISIBLE, 0, 0, 320, 200);
  ASSERT_EQ(GetForegroundWindow(), w);
  Flush();
  const auto video = VideoPalette(77);
  HPALETTE palette = MakePalette(video);
  HDC dc = GetDC(w);
  HPALETTE old = SelectPalette(dc, palette, FALSE);
  EXPECT_EQ(RealizePalette(dc), 236u);
  EXPECT_EQ(RealizePalette(dc), 0u) << "nothing changes the second time";
  PALETTEENTRY system[256];
  GetSystemPaletteEntries(dc, 0, 256, system);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(system[i].peRed, video[i].peRed) << i;
    EXPECT_EQ(system[i].peGreen, video[i].peGreen) << i;
  }
  // An identity palette: palette-relative pixels land on the screen as they are.
  struct {
    BITMAPINFOHEADER h;
    WORD indices[256];
  } dib{};
  dib.h = BITMAPINFOHEADER{40, 256, -1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  uint8_t row[256];
  for (int i = 0; i < 256; ++i) dib.indices[i] = static_cast<WORD>(i), row[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(
      StretchDIBits(dc, 0, 0, 256, 1, 0, 0, 256, 1, row, reinterpret_cast<BITMAPINFO*>(&dib), DIB_PAL_COLORS, SRCCOPY),
      1);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ScreenPixel(i, 0), static_cast<uint32_t>(i)) << i;
  SelectPalette(dc, old, FALSE);
  ReleaseDC(w, dc);
  DeleteObject(palette);
}

TEST_F(GdiPalette, PlainEntriesCollapseAndNoCollapseEntriesDoNot) {
  HWND w = MakeWindow(0, WS_POPUP | WS_VISIBLE, 0, 0, 320, 200);
  Flush();
  // Entry 0: red, plain (collapses onto static 249). Entry 1: red again, PC_NOCOLLAPSE
  // (a free entry of its own). Entry 2: a new colour, plain (a free entry). Entry 3: that
  // colour again, plain (collapses onto entry 2's place).
  HPALETTE palette = MakePalette({{255, 0, 0, 0}, {255, 0, 0, PC_NOCOLLAPSE}, {1, 2, 3, 0}, {1, 2, 3, 0}});
  HDC dc = GetDC(w);
  SelectPalette(dc, palette, FALSE);
  EXPECT_EQ(RealizePalette(dc), 2u);
  struct {
    BITMAPINFOHEADER h;
    WORD indices[256];
  } dib{};
  dib.h = BITMAPINFOHEADER{40, 4, 1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) dib.indices[i] = static_cast<WORD>(i);
  const uint8_t row[4] = {0, 1, 2, 3};
  StretchDIBits(dc, 0, 0, 4, 1, 0, 0, 4, 1, row, reinterpret_cast<BITMAPINFO*>(&dib), DIB_PAL_COLORS, SRCCOPY);
  EXPECT_EQ(ScreenPixel(0, 0), 249u);
  EXPECT_EQ(ScreenPixel(1, 0), 10u);
  EXPECT_EQ(ScreenPixel(2, 0), 11u);
  EXPECT_EQ(ScreenPixel(3, 0), 11u);
  ReleaseDC(w, dc);
  DeleteObject(palette);
}

TEST_F(GdiPalette, BackgroundRealisationKeepsTheForegroundColours) {
  HWND front = MakeWindow(0, WS_POPUP | WS_VISIBLE, 0, 0, 320, 200);
  HWND back = MakeWindow(0, WS_POPUP, 0, 0, 100, 100);
  ShowWindow(back, SW_SHOWNA);
  ASSERT_EQ(GetForegroundWindow(), front);
  Flush();
  // The foreground palette fills all 236 free entries.
  HPALETTE mine = MakePalette(VideoPalette(5));
  HDC fdc = GetDC(front);
  SelectPalette(fdc, mine, FALSE);
  EXPECT_EQ(RealizePalette(fdc), 236u);
  PALETTEENTRY before[256];
  GetSystemPaletteEntries(fdc, 0, 256, before);
  // The other window asks for colours too (not forced, but not in the foreground).
  ClearSeen();
  HPALETTE theirs = MakePalette(VideoPalette(200));
  HDC bdc = GetDC(back);
  SelectPalette(bdc, theirs, FALSE);
  EXPECT_EQ(RealizePalette(bdc), 0u);
  PALETTEENTRY after[256];
  GetSystemPaletteEntries(bdc, 0, 256, after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  // Becoming the foreground window takes the entries over, and everyone hears of it.
  SetForegroundWindow(back);
  EXPECT_EQ(RealizePalette(bdc), 236u);
  const auto changed = Seen(front, WM_PALETTECHANGED);
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(reinterpret_cast<HWND>(changed.back().wParam), back);
  ReleaseDC(front, fdc);
  ReleaseDC(back, bdc);
  DeleteObject(mine);
  DeleteObject(theirs);
}

TEST_F(GdiPalette, ActivationAsksForTheNewPalette) {
  HWND a = MakeWindow(0, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = MakeWindow(0, WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  ClearSeen();
  SetForegroundWindow(a);
  EXPECT_EQ(Seen(a, WM_QUERYNEWPALETTE).size(), 1u);
  EXPECT_TRUE(Seen(b, WM_QUERYNEWPALETTE).empty());
}

}  // namespace
