// The headless presenter with VEXO_CAPTURE_SCREEN: one PNG of the player's client area per
// present that changed it, at most one per pump, pixel for pixel what the screen holds;
// presents.tsv lists each PNG with its time and size.
#include <dirent.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/desktop/screen_convert.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/win32/desktop_fixture.h"

namespace {

// Draws into a window, pumps messages so that the presenter runs, then reads the capture folder
// back and compares it with the screen. PngsIn finds the pictures, ReadRgbPng decodes one and
// PresentsIn parses the list written beside them. The fixture points VEXO_CAPTURE_SCREEN at a
// folder of its own for each test, while picture numbers run on through the whole process. Showing
// a window can itself cause a capture, so tests that need an exact count pump once before taking
// their starting number.
std::vector<std::string> PngsIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = opendir(directory.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // The length test comes first so that the subtraction can't wrap on short names such as "."
      // and "..".
      if (name.size() > 4 && name.substr(name.size() - 4) == ".png") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

// Decodes a whole picture to packed RGB, 3 bytes a pixel, and answers false if any part can't be
// read, so a truncated file fails here too. Width and height are set on success alone.
bool ReadRgbPng(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  // The size depends on the format, so the format must be chosen first: 64x48 in RGB needs 9216
  // bytes.
  rgb->resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}

class PresenterCapture : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    directory_ = temp_.path();
    ASSERT_FALSE(directory_.empty());
    setenv("VEXO_CAPTURE_SCREEN", directory_.c_str(), 1);
  }
  // The variable belongs to the process, so it is removed before other tests run.
  void TearDown() override {
    unsetenv("VEXO_CAPTURE_SCREEN");
    DesktopTest::TearDown();
  }
  TempDir temp_;
  std::string directory_;
};

TEST_F(PresenterCapture, OnePngPerChangingPumpShowingTheClientArea) {
  SetMode(640, 480, 16);
  Pump();  // the mode change itself is presented before the window exists
  const size_t before = PngsIn(directory_).size();
  // The frame and caption take 6 pixels of width and 25 of height, leaving the 64x48 client area
  // that the picture must have.
  HWND w = MakeWindow(WS_EX_DLGMODALFRAME, WS_POPUP | WS_CAPTION | WS_SYSMENU, 50, 60, 64 + 6, 48 + 25);
  ShowWindow(w, SW_SHOW);
  Pump();
  HDC dc = GetDC(w);
  PatBlt(dc, 0, 0, 64, 48, BLACKNESS);
  PatBlt(dc, 10, 5, 20, 7, WHITENESS);
  // The last pixel of the client area, so a picture cut short or shifted by one row or column
  // shows up.
  SetPixel(dc, 63, 47, RGB(255, 0, 0));
  ReleaseDC(w, dc);
  MSG m;
  // This call is the pump that presents the drawing; false means that no message was waiting.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  const size_t after = PngsIn(directory_).size();
  // At least one, since the pump after ShowWindow may have written a picture as well.
  ASSERT_GE(after, before + 1);
  // Nothing changed: the next pumps write nothing.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(PngsIn(directory_).size(), after);

  char name[32];
  // The newest number is the count less one, which relies on numbering having begun at 0 in this
  // folder: with 3 pictures it is present_00002.png.
  std::snprintf(name, sizeof name, "/present_%05zu.png", after - 1);
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadRgbPng(directory_ + name, &width, &height, &rgb));
  ASSERT_EQ(width, 64);
  ASSERT_EQ(height, 48);
  POINT origin{0, 0};
  // The client area starts inside the frame, not at the window's own corner (50, 60), and the
  // screen rows are read in screen coordinates.
  ClientToScreen(w, &origin);
  const VirtualScreen& s = *DesktopScreen();
  uint32_t row[64];
  for (int y = 0; y < 48; ++y) {
    ScreenRowToXrgb(s, origin.x, origin.y + y, 64, row);
    for (int x = 0; x < 64; ++x) {
      const uint8_t* p = &rgb[(y * 64 + x) * 3];
      ASSERT_EQ((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2], row[x]) << x << "," << y;
    }
  }
  // Fixed colours at known places, because the loop above would also pass if screen and picture
  // were both blank. Row 5, column 10 is byte 990.
  EXPECT_EQ(rgb[(5 * 64 + 10) * 3], 255);
  EXPECT_EQ(rgb[(47 * 64 + 63) * 3], 255);
  EXPECT_EQ(rgb[(47 * 64 + 63) * 3 + 1], 0);
  EXPECT_EQ(rgb[0], 0);
}

TEST_F(PresenterCapture, ChangesOutsideTheClientAreaAreNotCaptured) {
  SetMode(640, 480, 32);
  HWND w = MakeWindow(0, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  const size_t before = PngsIn(directory_).size();
  HDC screen = GetDC(nullptr);
  PatBlt(screen, 300, 300, 10, 10, WHITENESS);
  ReleaseDC(nullptr, screen);
  Pump();
  EXPECT_EQ(PngsIn(directory_).size(), before);
  HDC dc = GetDC(w);
  PatBlt(dc, 0, 0, 10, 10, WHITENESS);
  ReleaseDC(w, dc);
  Pump();
  // Exactly one more shows that capturing was working, so the unchanged count above came from
  // where the drawing was.
  EXPECT_EQ(PngsIn(directory_).size(), before + 1);
}

// The time is kept as text too, because the number of decimals is lost in the double.
struct PresentLine {
  std::string name;
  double ms;
  std::string size;
  std::string millisText;
};

// Splits each line at its tabs, the last field taking the rest of the line. A list that doesn't
// exist gives an empty result.
std::vector<PresentLine> PresentsIn(const std::string& directory) {
  std::vector<PresentLine> lines;
  std::ifstream in(directory + "/presents.tsv");
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream fields(text);
    PresentLine line;
    std::getline(fields, line.name, '\t');
    std::getline(fields, line.millisText, '\t');
    std::getline(fields, line.size);
    line.ms = std::atof(line.millisText.c_str());
    lines.push_back(line);
  }
  return lines;
}

TEST_F(PresenterCapture, PresentsTsvListsEachPngWithItsTimeAndSize) {
  SetMode(640, 480, 32);
  HWND w = MakeWindow(0, WS_POPUP | WS_VISIBLE, 10, 10, 64, 48);
  const auto created = std::chrono::steady_clock::now();
  Pump();
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    HDC dc = GetDC(w);
    // The pixel moves with i, because painting the same one white again would change nothing and
    // so present nothing.
    PatBlt(dc, i, 0, 1, 1, WHITENESS);
    ReleaseDC(w, dc);
    Pump();
    Pump();  // nothing changed: no PNG, no line
  }
  const double elapsedMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - created).count();
  const std::vector<PresentLine> lines = PresentsIn(directory_);
  const std::vector<std::string> pngs = PngsIn(directory_);
  ASSERT_EQ(lines.size(), pngs.size());
  ASSERT_GE(lines.size(), 3u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].name);
    EXPECT_EQ(std::count(pngs.begin(), pngs.end(), lines[i].name), 1);
    EXPECT_EQ(lines[i].size, "64x48");
    const size_t dot = lines[i].millisText.find('.');
    ASSERT_NE(dot, std::string::npos);
    // The count includes the dot: "12.345" has 6 characters with the dot at 2, which leaves 4.
    EXPECT_EQ(lines[i].millisText.size() - dot, 4u);  // three decimals
    if (i) {
      EXPECT_GE(lines[i].ms, lines[i - 1].ms);
    }
  }
  // Milliseconds since this, the first window of the test program, or an earlier one.
  const size_t n = lines.size();
  // Two sleeps of 30 ms lie between the last three presents, so about 60 ms, with 5 ms allowed for
  // jitter.
  EXPECT_GE(lines[n - 1].ms - lines[n - 3].ms, 55.0);
  EXPECT_GE(lines[n - 1].ms, elapsedMs - 5.0);
}

// All five passes change the client area, so a single line of output shows that the first failure
// ended the capture.
TEST_F(PresenterCapture, AnUnusableFolderIsNamedOnceAndLeftAlone) {
  const std::string missing = directory_ + "/missing";
  setenv("VEXO_CAPTURE_SCREEN", missing.c_str(), 1);
  SetMode(640, 480, 32);
  HWND w = MakeWindow(0, WS_POPUP | WS_VISIBLE, 0, 0, 64, 48);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; ++i) {
    HDC dc = GetDC(w);
    PatBlt(dc, i, 0, 1, 1, WHITENESS);
    ReleaseDC(w, dc);
    Pump();
  }
  // (The numbers go on from the PNGs earlier tests of this process wrote.)
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("vexo: VEXO_CAPTURE_SCREEN: cannot write " + missing + "/present_"), 0u) << err;
  EXPECT_NE(err.find(".png: No such file or directory; the screen capture stops after "), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(PngsIn(directory_).empty());
}

TEST_F(PresenterCapture, AFullDiskStopsTheCaptureKeepingPngsAndListInStep) {
  SetMode(640, 480, 32);
  HWND w = MakeWindow(0, WS_POPUP | WS_VISIBLE, 0, 0, 64, 48);
  Pump();
  std::string err;
  {
    // Room for small pictures, not for one of noise (64x48 RGB does not compress).
    FileSizeLimit full(4000);
    ASSERT_TRUE(full.ok());
    testing::internal::CaptureStderr();
    auto present = [&](bool noise) {
      HDC dc = GetDC(w);
      if (noise) {
        uint32_t seed = 1;
        // The seed starts at 1 on every call, so the noise is the same each time. The shift drops
        // the low 8 bits, which vary least in this kind of generator, and leaves a 24-bit colour.
        for (int y = 0; y < 48; ++y)
          for (int x = 0; x < 64; ++x) SetPixel(dc, x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
      } else {
        PatBlt(dc, 0, 0, 64, 48, BLACKNESS);
        PatBlt(dc, 5, 5, 3, 3, WHITENESS);
      }
      ReleaseDC(w, dc);
      Pump();
    };
    present(false);
    present(true);
    // This picture would fit, but it comes after the failure. The second noisy one would add
    // another line to stderr if the capture were still going.
    present(false);
    present(true);
    err = testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(err.find("vexo: VEXO_CAPTURE_SCREEN: cannot write " + directory_ + "/present_"), 0u) << err;
  EXPECT_NE(err.find(": File too large; the screen capture stops after "), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  const std::vector<PresentLine> lines = PresentsIn(directory_);
  std::vector<std::string> pngs = PngsIn(directory_);
  // readdir gives names in no set order. The numbers are padded with zeros, so sorting by name
  // puts the pictures in the order of the list.
  std::sort(pngs.begin(), pngs.end());
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(lines.size(), pngs.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].name, pngs[i]);
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // Reading each one in full shows that no partly written picture was left behind.
    EXPECT_TRUE(ReadRgbPng(directory_ + "/" + pngs[i], &width, &height, &rgb)) << pngs[i];
  }
}

}  // namespace
