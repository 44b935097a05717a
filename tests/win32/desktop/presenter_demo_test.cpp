// The demo program end to end: input from a VEXO_INPUT script, VEXO_CAPTURE_SCREEN images
// compared pixel by pixel with the picture it must show, headless in two depths and with
// the sdl presenter under Xvfb, where the X server's own screen is read back too (the
// picture at the SDL window's whole-number scale).
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/win32/desktop_fixture.h"
#include "tests/win32_demo/demo_picture.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kDemo = std::string(VEXO_BINARY_DIR) + "/tests/win32_demo/win32_demo";

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool ReadPng(const std::string& path, Image* image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  image->rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr)) return false;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  return true;
}

// Does the picture of a step sit at (left, top) of the image, each pixel a square of
// scale x scale? Colours are exact on 8-bit (the palette is realised), 24-bit and 32-bit
// screens.
bool ShowsStep(const Image& image, int left, int top, int step, std::string* why, int scale = 1) {
  if (image.width < left + kDemoWidth * scale || image.height < top + kDemoHeight * scale) {
    *why = "image too small";
    return false;
  }
  for (int y = 0; y < kDemoHeight * scale; ++y)
    for (int x = 0; x < kDemoWidth * scale; ++x) {
      uint8_t r, g, b;
      DemoColour(DemoIndex(x / scale, y / scale, step), &r, &g, &b);
      const uint8_t* p = &image.rgb[((top + y) * image.width + left + x) * 3];
      if (p[0] != r || p[1] != g || p[2] != b) {
        *why = "pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
        return false;
      }
    }
  return true;
}

std::vector<std::string> Captures(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = opendir(directory.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind("present_", 0) == 0) names.push_back(directory + "/" + e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The steps the captured images show, in order; -1 for an image that shows none.
std::vector<int> StepsShown(const std::vector<std::string>& files) {
  const int candidates[] = {0, 3, 103, 104};
  std::vector<int> steps;
  for (const std::string& f : files) {
    Image image;
    int found = -1;
    std::string why;
    if (ReadPng(f, &image) && image.width == kDemoWidth && image.height == kDemoHeight)
      for (int s : candidates)
        if (ShowsStep(image, 0, 0, s, &why)) found = s;
    steps.push_back(found);
  }
  return steps;
}

class DemoProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = temp_.path();
    ASSERT_FALSE(work_.empty());
    std::ofstream(work_ + "/input.txt") << "# digit, click, Enter, then Esc\n"
                                           "300 char 3\n600 click\n900 key Enter\n"
                                        << (1200 + endDelayMs_) << " key Escape\n";
    ASSERT_EQ(std::system(("mkdir '" + work_ + "/captures'").c_str()), 0);
  }
  std::string Environment(const char* desktop, const char* screen) const {
    return DisplayChildEnvironment() + "VEXO_DESKTOP=" + desktop + " VEXO_SCREEN=" + screen + " VEXO_INPUT='" + work_ +
           "/input.txt' VEXO_CAPTURE_SCREEN='" + work_ + "/captures' ";
  }
  void RunHeadless(const char* screen) {
    const std::string command = Environment("headless", screen) + "'" + kDemo + "' > '" + work_ + "/out.txt'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  TempDir temp_;
  std::string work_;
  int endDelayMs_ = 0;
};

TEST_F(DemoProgram, HeadlessCapturesFollowTheInput32Bit) {
  RunHeadless("640x480x32");
  EXPECT_EQ(StepsShown(Captures(work_ + "/captures")), (std::vector<int>{0, 3, 103, 104}));
}

TEST_F(DemoProgram, HeadlessCapturesFollowTheInput8Bit) {
  RunHeadless("640x480x8");
  EXPECT_EQ(StepsShown(Captures(work_ + "/captures")), (std::vector<int>{0, 3, 103, 104}));
}

class DemoUnderXvfb : public DemoProgram {
 protected:
  void SetUp() override {
    endDelayMs_ = 3000;  // the window stays long enough for the X server to be read
    DemoProgram::SetUp();
  }
};

TEST_F(DemoUnderXvfb, SdlWindowShowsThePictureOnTheXServer) {
  if (std::system("{ command -v xvfb-run && command -v import && command -v xwininfo; } > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run, ImageMagick's import or xwininfo is not installed";
  const std::string root = work_ + "/root.png";
  const std::string script = Environment("sdl", "800x600x32") + "'" + kDemo + "' > '" + work_ +
                             "/out.txt' & demo=$!; sleep 2.5; import -window root '" + root +
                             "'; xwininfo -name 'Vexo demo' > '" + work_ + "/window.txt'; wait $demo";
  const std::string command =
      "xvfb-run -a -s '-screen 0 800x600x24' sh -c \"" + script + "\" 2> '" + work_ + "/err.txt'";
  ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(work_ + "/err.txt").rdbuf();
  // The sdl presenter captures exactly what the headless one does.
  EXPECT_EQ(StepsShown(Captures(work_ + "/captures")), (std::vector<int>{0, 3, 103, 104}));
  // And the X server shows it in the SDL window, four times the size on an 800x600 desktop.
  int left = -1, top = -1, width = 0, height = 0;
  std::ifstream info(work_ + "/window.txt");
  for (std::string line; std::getline(info, line);) {
    std::sscanf(line.c_str(), " Absolute upper-left X: %d", &left);
    std::sscanf(line.c_str(), " Absolute upper-left Y: %d", &top);
    std::sscanf(line.c_str(), " Width: %d", &width);
    std::sscanf(line.c_str(), " Height: %d", &height);
  }
  ASSERT_GE(left, 0);
  ASSERT_GE(top, 0);
  EXPECT_EQ(width, 4 * kDemoWidth);
  EXPECT_EQ(height, 4 * kDemoHeight);
  Image screen;
  ASSERT_TRUE(ReadPng(root, &screen));
  std::string why;
  EXPECT_TRUE(ShowsStep(screen, left, top, 104, &why, 4)) << why;
}

}  // namespace
