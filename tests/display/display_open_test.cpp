// OpenDisplay's ladder and record, SetDisplayPalette's reserved colours, SetScreenResolution.
#include <cstring>

#include "display/display_state.h"
#include "platform/win32/desktop/desktop.h"
#include "tests/display/display_fixture.h"

namespace {

using DisplayOpen = DisplayTest;

TEST_F(DisplayOpen, RecordOfEachFullScreenMode) {
  // The fields after opens are what the record must hold once the display is open; for a refused
  // request they are zero and not compared.
  struct Case {
    uint32_t request, width, height;
    bool opens;
    uint32_t mode, rows, pitch, widthAfter, rectPolicy, bottomUp;
  };
  const Case cases[] = {
      {1, 320, 180, true, 1, 204, 320, 320, 1, 1},  // short pictures get 204 rows
      {1, 320, 240, true, 1, 240, 320, 320, 1, 1},
      {1, 321, 200, false, 0, 0, 0, 0, 0, 0},
      {2, 320, 180, true, 2, 180, 320, 320, 1, 1},
      {2, 316, 200, true, 2, 200, 320, 316, 1, 1},
      {2, 328, 200, false, 0, 0, 0, 0, 0, 0},
      {2, 320, 201, false, 0, 0, 0, 0, 0, 0},
      {3, 256, 200, true, 3, 200, 320, 320, 2, 0},  // the screen memory's own size
      {0, 328, 200, true, 5, 200, 328, 328, 0, 0},
      {6, 320, 200, false, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "request " << c.request << " for " << c.width << "x" << c.height);
    // Each case starts again from a 32-bit 800x600 screen with the display state forgotten, so a
    // full-screen case leaves nothing for the next.
    UseScreen({32, 0});
    DisplayBuffer* d = Open(c.request, c.width, c.height);
    ASSERT_EQ(d != nullptr, c.opens);
    if (d) {
      EXPECT_EQ(d->mode, c.mode);
      EXPECT_EQ(d->rows, c.rows);
      EXPECT_EQ(d->pitch, c.pitch);
      // The record's width can differ from the request: mode 3 turns 256 into 320, while mode 2
      // leaves 316 as it is and pads only the pitch.
      EXPECT_EQ(d->width, c.widthAfter);
      EXPECT_EQ(d->rectPolicy, c.rectPolicy);
      EXPECT_EQ(d->bottomUp, c.bottomUp);
      // Modes 1 to 3 are the full-screen ones; the automatic request for 328x200 lands in mode 5
      // and stays in a window.
      EXPECT_EQ(d->fullScreen, c.mode <= 3 ? 1u : 0u);
    }
    // Runs after refused requests too, since Open made a window before OpenDisplay said no.
    CloseCase();
  }
}

TEST_F(DisplayOpen, FullScreenModesNeedTheLibraryAndNoStretching) {
  UseScreen({32, 0, "DISPDIB.DLL"});
  // Open also leaves window_ behind, which the two direct OpenDisplay calls below need. Those
  // calls must return null, so there is no display to close.
  EXPECT_EQ(Open(1, 320, 200), nullptr);
  EXPECT_EQ(OpenDisplay(window_, 3, 320, 200, 0, 0), nullptr);
  // With the library back, the 640x400 output for a 320x200 frame is what is left to refuse.
  UseScreen({32, 0});
  EXPECT_EQ(OpenDisplay(window_, 2, 320, 200, 640, 400), nullptr);
}

TEST_F(DisplayOpen, AutomaticModeByWhatIsMissing) {
  struct Case {
    const char* missing;
    uint32_t mode;
    bool dibSections;
    uint32_t bottomUp;
  };
  const Case cases[] = {
      {"", 5, true, 0},
      {"SetDIBColorTable", 5, false, 0},             // WinG, top-down as it recommends
      {"CreateDIBSection", 5, false, 0},             // both entry points are needed
      {"SetDIBColorTable,WING32.DLL", 4, false, 0},  // CreateDIBSection exists: top-down DIBs
      {"CreateDIBSection,WinGBitBlt", 4, false, 1},  // neither: bottom-up DIBs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    UseScreen({32, 0, c.missing});
    DisplayBuffer* d = Open(0, 200, 100);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mode, c.mode);
    // True only when both CreateDIBSection and SetDIBColorTable are found; losing either one turns
    // it false.
    EXPECT_EQ(DisplayHasDibSections(), c.dibSections);
    EXPECT_EQ(d->bottomUp, c.bottomUp);
    // Closes the display but keeps the window, which the next case's Open uses again.
    CloseDisplay(display_);
    display_ = nullptr;
  }
  // The same missing list as in the fourth case, where request 0 fell back to mode 4; an explicit
  // 5 has no such fallback.
  UseScreen({32, 0, "SetDIBColorTable,WING32.DLL"});
  EXPECT_EQ(Open(5, 200, 100), nullptr);  // asked for explicitly, mode 5 cannot be had
}

TEST_F(DisplayOpen, RectanglePolicyAndAcceleration) {
  struct Case {
    int depth;
    uint32_t request, outWidth, outHeight;
    uint32_t rectPolicy;
    bool accelerated;
    uint32_t format;
  };
  // Policy 0 goes with scales in quarter steps: 400 / 320 and 250 / 200 are both 5/4, whereas 410
  // / 320 is 1.28125 and gets policy 1. In these cases a converter comes with 8, 15 or 16 bits at
  // exactly one or two times the size, unless DirectDraw is ruled out.
  const Case cases[] = {
      {16, 5, 400, 250, 0, false, 0},  // 1.25 times: quarter steps
      {16, 5, 410, 200, 1, false, 0},
      {16, 5, 640, 400, 0, true, FORMAT_2X | FORMAT_565},
      {16, 5, 320, 200, 0, true, FORMAT_1X | FORMAT_565},
      {15, 5, 320, 200, 0, true, FORMAT_1X | FORMAT_555},
      {8, 5 | DISPLAY_SMOOTHING, 640, 400, 0, true, FORMAT_SMOOTH},
      {16, 5 | DISPLAY_INTERLACED, 640, 400, 0, true, FORMAT_INTERLACE | FORMAT_565},
      {16, 5 | DISPLAY_NO_DIRECTDRAW, 640, 400, 0, false, 0},
      {24, 5, 320, 200, 0, false, 0},
      {32, 5, 640, 400, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << "-bit, request " << c.request << ", " << c.outWidth << "x"
                                    << c.outHeight);
    UseScreen({c.depth, 20});
    DisplayBuffer* d = Open(c.request, 320, 200, c.outWidth, c.outHeight);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mode, 5u);
    EXPECT_EQ(d->rectPolicy, c.rectPolicy);
    EXPECT_EQ(d->converter != nullptr, c.accelerated);
    // Converter and primary surface come as a pair: a case has both or neither.
    EXPECT_EQ(d->primarySurface != nullptr, c.accelerated);
    // Without a converter the format is not compared; the zeros in the table only fill the column.
    if (c.accelerated) {
      EXPECT_EQ(d->converterFormat, c.format);
    }
    EXPECT_EQ(d->softwareCursor, 0u);
    CloseCase();
  }
}

TEST_F(DisplayOpen, ColourFieldsByScreen) {
  struct Case {
    int depth, staticColours;
    uint32_t request;
    uint32_t screenColours, paletteSize, firstUsable, usableEnd;
  };
  // Twenty static colours take ten entries at each end, leaving 10 to 245, or 236 usable; two
  // leave 1 to 254. Mode 1 has the palette to itself even on an 8-bit screen and uses all 256.
  const Case cases[] = {
      {8, 20, 4, 256, 256, 10, 246},
      {8, 2, 4, 256, 256, 1, 255},  // no static colours in use
      {8, 20, 5, 256, 256, 10, 246},
      {8, 20, 1, 256, 256, 0, 256},
      {16, 0, 4, 65536, 256, 0, 256},
      {32, 0, 5, 1u << 24, 256, 0, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << "-bit with " << c.staticColours << ", mode " << c.request);
    UseScreen({c.depth, c.staticColours});
    DisplayBuffer* d = Open(c.request, 320, 200);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->screenColours, c.screenColours);
    EXPECT_EQ(d->paletteSize, c.paletteSize);
    EXPECT_EQ(d->firstUsable, c.firstUsable);
    EXPECT_EQ(d->usableEnd, c.usableEnd);
    EXPECT_EQ(d->usableCount, c.usableEnd - c.firstUsable);
    EXPECT_EQ(d->tableLayout, 6u);
    // Before any video palette, colour 9 is the light blue an 8-bit screen reserves there
    // (read from the system palette, or from the default palette on deeper screens).
    const RGBQUAD nine = d->colourTable[9];
    // Packs red highest, so that the value reads as RRGGBB: A6 red, CA green, F0 blue. With two
    // static colours entry 9 is not reserved and is still zero.
    EXPECT_EQ((uint32_t(nine.rgbRed) << 16) | (nine.rgbGreen << 8) | nine.rgbBlue,
              c.depth == 8 && c.staticColours == 2 ? 0u : 0xA6CAF0u);
    CloseCase();
  }
}

TEST_F(DisplayOpen, QueueLimit) {
  UseScreen({32, 0});
  // The limits fit one entry for each 512 pixels of the frame, but no fewer than 16: 320 * 200 /
  // 512 = 125 and 640 * 480 / 512 = 600, while 64x48 would come to just 6.
  const struct { uint32_t width, height, limit; } cases[] = {{320, 200, 125}, {64, 48, 16}, {640, 480, 600}};
  for (const auto& c : cases) {
    // The window is made in the first round and stored in window_, so TearDown destroys it. The
    // display stays in a local and display_ stays null, so it is not closed twice.
    DisplayBuffer* d = OpenDisplay(window_ ? window_ : (window_ = MakeWindow(640, 480)), 4, c.width, c.height, 0, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->queueLimit, c.limit) << c.width << "x" << c.height;
    CloseDisplay(d);
  }
}

TEST_F(DisplayOpen, PaletteKeepsTheReservedColoursAndNudgesRed) {
  UseScreen({8, 20});
  DisplayBuffer* d = Open(4, 320, 200);
  ASSERT_NE(d, nullptr);
  RGBQUAD reserved[256];
  // Copied before SetDisplayPalette, which rewrites the colour table that the reserved entries are
  // compared with.
  std::memcpy(reserved, d->colourTable, sizeof reserved);
  uint8_t palette[768];
  TestPalette(palette);
  // Colour 100 equals the reserved colour at 250.
  const RGBQUAD& upper = reserved[250];
  const uint8_t red = upper.rgbRed, green = upper.rgbGreen, blue = upper.rgbBlue;
  // Three bytes per colour, so entry 100 starts at byte 300.
  uint8_t* at100 = palette + 300;
  at100[0] = red, at100[1] = green, at100[2] = blue;
  SetDisplayPalette(d, palette, 0);
  for (uint32_t i = 0; i < 256; ++i) {
    const RGBQUAD& c = d->colourTable[i];
    if (i < 10 || i >= 246) {
      EXPECT_EQ(std::memcmp(&c, &reserved[i], 4), 0) << "reserved " << i;
    } else if (i == 100) {
      // The nudge moves red by one within its group of four: 4 becomes 5, but 7 becomes 6. Going
      // down when both low bits are set also keeps 255 from wrapping to 0.
      EXPECT_EQ(c.rgbRed, (red & 3) == 3 ? red - 1 : red + 1);
      EXPECT_EQ(c.rgbGreen, green);
      EXPECT_EQ(c.rgbBlue, blue);
    } else {
      EXPECT_EQ(c.rgbRed, palette[3 * i]) << i;
      EXPECT_EQ(c.rgbGreen, palette[3 * i + 1]) << i;
      EXPECT_EQ(c.rgbBlue, palette[3 * i + 2]) << i;
    }
  }
  EXPECT_EQ(d->repaintAll, 0u);  // a palette screen changes colours, not pixels
  ASSERT_NE(d->gdiPalette, nullptr);
  PALETTEENTRY entries[256];
  ASSERT_EQ(GetPaletteEntries(d->gdiPalette, 0, 256, entries), 256u);
  EXPECT_EQ(entries[5].peFlags, 0);
  // PC_NOCOLLAPSE asks GDI for a palette slot of its own instead of a match with an existing
  // colour; the reserved entries at both ends go without it.
  EXPECT_EQ(entries[50].peFlags, PC_NOCOLLAPSE);
  EXPECT_EQ(entries[250].peFlags, 0);
}

TEST_F(DisplayOpen, PaletteLayoutsAndHighColourRepaint) {
  UseScreen({16, 0});
  DisplayBuffer* d = Open(5, 320, 200);
  ASSERT_NE(d, nullptr);
  uint8_t quads[1024];
  for (int i = 0; i < 256; ++i) {
    quads[4 * i] = static_cast<uint8_t>(i);          // blue
    quads[4 * i + 1] = static_cast<uint8_t>(i / 2);  // green
    quads[4 * i + 2] = static_cast<uint8_t>(255 - i);
    quads[4 * i + 3] = 0;
  }
  // Four bytes per colour with blue first, the order of RGBQUAD. Entry 7 is therefore blue 7,
  // green 7 / 2 = 3 and red 255 - 7 = 248.
  SetDisplayPalette(d, quads, PALETTE_FOUR_BYTE | PALETTE_SWAPPED);
  EXPECT_EQ(d->colourTable[7].rgbBlue, 7);
  EXPECT_EQ(d->colourTable[7].rgbGreen, 3);
  EXPECT_EQ(d->colourTable[7].rgbRed, 248);
  // On a 16-bit screen the pixels hold colours, not indices, so a new palette shows only after the
  // whole picture is drawn again.
  EXPECT_EQ(d->repaintAll, 1u);
  EXPECT_EQ(d->shown, 1u);
  RGBQUAD table[256];
  // The DIB section selected in memoryDc has its own copy of the colours, which must follow the
  // record's table.
  ASSERT_EQ(GetDIBColorTable(d->memoryDc, 0, 256, table), 256u);
  EXPECT_EQ(std::memcmp(table, d->colourTable, sizeof table), 0);
  ASSERT_NE(d->converter, nullptr);
  // Packed as 5-6-5 bits: 248 >> 3 = 31 fills the red field, while green 3 and blue 7 shift down
  // to 0, giving 0xF800.
  EXPECT_EQ(d->converter->lookup16[7], ((248 >> 3) << 11) | ((3 >> 2) << 5) | (7 >> 3));
}

TEST_F(DisplayOpen, FewColourScreenOnlySetsShown) {
  // A zeroed record without window or DCs will do, because with fewer than 256 colours the call
  // has to stop before it needs them.
  DisplayBuffer d{};
  d.paletteSize = 16;
  d.usableEnd = 16;
  uint8_t palette[768] = {};
  SetDisplayPalette(&d, palette, 0);
  EXPECT_EQ(d.shown, 1u);
  EXPECT_EQ(d.gdiPalette, nullptr);
  // All three entry points accept a null display; TearDown and CloseCase count on that for
  // CloseDisplay.
  SetDisplayPalette(nullptr, palette, 0);
  CloseDisplay(nullptr);
  EXPECT_EQ(BlitDisplay(nullptr, nullptr, 0, 0, 0, 0, 1, 1), 0);
}

TEST_F(DisplayOpen, BuildDisplayPaletteFromTheColourTable) {
  UseScreen({8, 20});
  DisplayBuffer* d = Open(5 | DISPLAY_NO_DIRECTDRAW, 320, 200);
  ASSERT_NE(d, nullptr);
  // Opening this display leaves the GDI palette unset; BuildDisplayPalette then makes it from the
  // table, with no video palette given.
  EXPECT_EQ(d->gdiPalette, nullptr);
  BuildDisplayPalette(d);
  ASSERT_NE(d->gdiPalette, nullptr);
  PALETTEENTRY entries[256];
  ASSERT_EQ(GetPaletteEntries(d->gdiPalette, 0, 256, entries), 256u);
  // Both ends of the palette and the entries on either side of the usable range's two borders, 10
  // and 246.
  for (uint32_t i : {0u, 9u, 10u, 245u, 246u, 255u}) {
    EXPECT_EQ(entries[i].peRed, d->colourTable[i].rgbRed) << i;
    EXPECT_EQ(entries[i].peFlags, i >= 10 && i < 246 ? PC_NOCOLLAPSE : 0) << i;
  }
}

TEST_F(DisplayOpen, ScreenResolution) {
  UseScreen({32, 0}, 1024, 768);
  const VirtualScreen* s = DesktopScreen();
  // An unknown choice is refused before ChangeDisplaySettingsA is even looked up, as the untouched
  // kNotTried shows.
  EXPECT_EQ(SetScreenResolution(5), 0);
  EXPECT_EQ(TheDisplayState().changeDisplay, kNotTried);  // no platform call at all
  const struct {
    uint32_t choice;
    int width, height;
  } cases[] = {{1, 640, 400}, {2, 640, 480}, {3, 800, 600}, {4, 1024, 768}, {1, 640, 400}};
  for (const auto& c : cases) {
    EXPECT_EQ(SetScreenResolution(c.choice), 1);
    // s is fetched once and read after each change: the desktop updates the same VirtualScreen in
    // place.
    EXPECT_EQ(s->width, c.width);
    EXPECT_EQ(s->height, c.height);
    EXPECT_EQ(s->depth, 32);
  }
  EXPECT_EQ(SetScreenResolution(0), 1);  // the mode the desktop started in
  EXPECT_EQ(s->width, 1024);
  EXPECT_EQ(s->height, 768);

  UseScreen({32, 0, "ChangeDisplaySettingsA"}, 1024, 768);
  EXPECT_EQ(SetScreenResolution(2), 0);
  // Clearing the variable alone does not bring the function back, because the failed lookup is
  // kept until ForgetDisplayState; UseScreen calls that for this reason.
  unsetenv("VEXO_MISSING");
  EXPECT_EQ(SetScreenResolution(2), 0);  // missing is remembered
  EXPECT_EQ(s->width, 1024);
}

}  // namespace
