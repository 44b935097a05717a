// vexotool thumbnail: which frame it shows, its size and scaling, and its errors.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>

#include "tests/tools/encode_fixture.h"
#include "tools/vexotool/commands.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

int RunCommand(int (*command)(int, char**), std::vector<std::string> args, std::string* err = nullptr) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  const int status = command(int(argv.size()), argv.data());
  const std::string captured = testing::internal::GetCapturedStderr();
  if (err) *err = captured;
  return status;
}

struct Rgb {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

Rgb ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Rgb p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.width = image.width;
  p.height = image.height;
  p.pixels.resize(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr);
  return p;
}

// frames pictures of which those before firstShapes are one plain colour.
std::string Video(const std::string& name, int frames, int firstShapes) {
  std::vector<TestPicture> pictures;
  for (int k = 0; k < frames; ++k) {
    TestPicture p = ShapesPicture(kWidth, kHeight, k);
    if (k < firstShapes) std::fill(p.indices.begin(), p.indices.end(), uint8_t(7));
    pictures.push_back(p);
  }
  const std::string path = TempPath(name);
  EncodeSummary summary;
  std::string error;
  EXPECT_TRUE(EncodeVexo(EncodeOptions(), SourceOf(pictures), path, &summary, &error)) << error;
  return path;
}

// The frame vexotool frames writes for frame k.
Rgb Frame(const std::string& video, int k) {
  const std::string dir = TempPath("frames_of_" + std::filesystem::path(video).stem().string());
  std::string err;
  EXPECT_EQ(
      RunCommand(
          RunFramesCommand, {video, "--out", dir, "--first", std::to_string(k), "--last", std::to_string(k)}, &err),
      0)
      << err;
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%05d.png", k);
  return ReadPng(dir + name);
}

TEST(Thumbnail, TheFirstFrameNotOnePlainColourFromATenthOn) {
  const struct {
    const char* name;
    int frames, firstShapes, shown;
  } kCases[] = {
      {"shapes.vxo", 60, 0, 6},       // the tenth itself
      {"late_shapes.vxo", 60, 9, 9},  // plain up to frame 8
      {"all_plain.vxo", 30, 30, 3},   // nothing later is better: the tenth
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string video = Video(c.name, c.frames, c.firstShapes);
    const std::string out = TempPath(std::string(c.name) + ".png");
    std::string err;
    // At the picture's own width nothing is scaled: the frame itself.
    ASSERT_EQ(RunCommand(RunThumbnailCommand, {video, out, "--size", std::to_string(kWidth)}, &err), 0) << err;
    const Rgb got = ReadPng(out), want = Frame(video, c.shown);
    EXPECT_EQ(got.width, uint32_t(kWidth));
    EXPECT_EQ(got.height, uint32_t(kHeight));
    EXPECT_TRUE(got.pixels == want.pixels);
  }
}

TEST(Thumbnail, TheLongerSideHasTheSizeAskedFor) {
  const std::string video = Video("sizes.vxo", 20, 0);
  const Rgb frame = Frame(video, 2);
  const struct {
    std::vector<std::string> size;
    uint32_t width, height;
  } kCases[] = {{{}, 256, 192}, {{"--size", "32"}, 32, 24}, {{"--size=100"}, 100, 75}};
  for (const auto& c : kCases) {
    const std::string out = TempPath("size.png");
    std::vector<std::string> args = {video, out};
    args.insert(args.end(), c.size.begin(), c.size.end());
    std::string err;
    ASSERT_EQ(RunCommand(RunThumbnailCommand, args, &err), 0) << err;
    const Rgb got = ReadPng(out);
    EXPECT_EQ(got.width, c.width);
    EXPECT_EQ(got.height, c.height);
    if (c.width != 32) continue;
    // Halved: every pixel is the rounded mean of the 2 x 2 it covers.
    for (uint32_t y = 0; y < 24; ++y)
      for (uint32_t x = 0; x < 32; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          uint32_t sum = 0;
          for (uint32_t dy = 0; dy < 2; ++dy)
            for (uint32_t dx = 0; dx < 2; ++dx) sum += frame.pixels[((2 * y + dy) * kWidth + 2 * x + dx) * 3 + ch];
          ASSERT_EQ(got.pixels[(y * 32 + x) * 3 + ch], (sum + 2) / 4) << x << "," << y;
        }
  }
}

TEST(Thumbnail, Errors) {
  const std::string video = Video("errors.vxo", 10, 0);
  const struct {
    std::vector<std::string> args;
    const char* says;
  } kCases[] = {
      {{video}, "name the video and the picture"},
      {{video, video}, "is also the picture to write"},
      {{video, TempPath("x.png"), "--size", "0"}, "--size takes 1 to 4096"},
      {{TempPath("missing.vxo"), TempPath("x.png")}, "cannot open"},
      {{video, TempPath("no/such/dir/x.png")}, "cannot write"},
  };
  for (const auto& c : kCases) {
    std::string err;
    EXPECT_EQ(RunCommand(RunThumbnailCommand, c.args, &err), 1);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  EXPECT_FALSE(std::filesystem::exists(TempPath("x.png")));
}

}  // namespace
