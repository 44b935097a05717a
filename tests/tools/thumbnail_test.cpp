// vexotool thumbnail: the frame a tenth of the way in, made smaller to fit, never larger;
// a damaged video gives the last sound frame before the damage, or nothing.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tests/support/vexo_file.h"
#include "tests/tools/tool_run.h"
#include "tools/vexotool/commands.h"

namespace {

// The fields keep their empty defaults when the file is no readable PNG; width and height are set
// only after the pixels have been read too.
struct Png {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Png ReadPng(const std::string& path) {
  png_image image;
  // libpng's simplified reader requires a zeroed structure with its version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Png p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  // The format is chosen before the buffer is sized because PNG_IMAGE_SIZE depends on it: three
  // bytes a pixel, so the first three bytes of rgb are the top-left pixel.
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) p.width = image.width, p.height = image.height;
  return p;
}

// Twenty fill frames of colours 0 to 3 through a palette where colour c is (15c, 0, 63 - 15c).
TestVideo Video(uint32_t width, uint32_t height) {
  std::vector<int> colours;
  // Neighbouring frames differ in colour, so picking frame 1 or 3 in place of frame 2 shows.
  for (int k = 0; k < 20; ++k) colours.push_back(k % 4);
  TestVideo v = FillVideoOf(colours, width, height);
  std::vector<std::array<uint8_t, 3>> palette;
  for (int c = 0; c < 4; ++c) palette.push_back({uint8_t(15 * c), 0, uint8_t(63 - 15 * c)});
  v.frames[0].palette = PaletteChunkOfColours(palette);
  return v;
}

// The colour of the top-left pixel of frame k as `vexotool frames` writes it.
std::vector<uint8_t> FrameColour(const std::string& video, int k) {
  const std::string folder = video + "_frames";
  // Giving the same number as first and last limits the output to frame k.
  RunTool(RunFramesCommand, {video, "--out", folder, "--first", std::to_string(k), "--last", std::to_string(k)});
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%05d.png", k);
  const Png png = ReadPng(folder + name);
  std::filesystem::remove_all(folder);
  // An unreadable picture gives an empty colour, which cannot equal the three bytes a caller
  // compares it with.
  return png.rgb.empty() ? std::vector<uint8_t>{} : std::vector<uint8_t>(png.rgb.begin(), png.rgb.begin() + 3);
}

TEST(Thumbnail, TheFrameATenthInFitsTheSize) {
  // The expected sizes keep the picture's shape: without --size, 320 becomes 256 and 240 * 256 /
  // 320 is 192; with 64, 240 * 64 / 320 is 48.
  const struct {
    uint32_t width, height;
    std::vector<std::string> size;
    uint32_t outWidth, outHeight;
  } cases[] = {
      {320, 240, {}, 256, 192},
      {320, 240, {"--size", "64"}, 64, 48},
      {64, 32, {"--size=256"}, 64, 32},  // never enlarged
  };
  for (const auto& c : cases) {
    TempFile video(Video(c.width, c.height).Bytes());
    const std::string out = video.path + ".png";
    std::vector<std::string> args = {video.path, out};
    args.insert(args.end(), c.size.begin(), c.size.end());
    const ToolRun r = RunTool(RunThumbnailCommand, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const Png png = ReadPng(out);
    EXPECT_EQ(png.width, c.outWidth);
    EXPECT_EQ(png.height, c.outHeight);
    ASSERT_FALSE(png.rgb.empty());
    EXPECT_EQ(std::vector<uint8_t>(png.rgb.begin(), png.rgb.begin() + 3), FrameColour(video.path, 2));  // of 20
    // Frames 1 and 2 must look different, or the comparison above would also pass for the wrong
    // frame.
    EXPECT_NE(FrameColour(video.path, 2), FrameColour(video.path, 1));
  }
}

TEST(Thumbnail, DamagedVideos) {
  TestVideo damagedLater = Video(64, 64);
  // The wanted frame is again 20 / 10 = 2, but frame 1 before it has no video data, so frame 0 is
  // the last one that decodes.
  damagedLater.frames[1].video.clear();
  TempFile later(damagedLater.Bytes());
  const ToolRun r = RunTool(RunThumbnailCommand, {later.path, later.path + ".png"});
  // The status reports the damage even though a picture is written.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("vexotool thumbnail: " + later.path + ": malformed frame 1 (", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("shows the frame before it\n"), std::string::npos) << r.err;
  const Png png = ReadPng(later.path + ".png");
  ASSERT_FALSE(png.rgb.empty());
  EXPECT_EQ(std::vector<uint8_t>(png.rgb.begin(), png.rgb.begin() + 3), FrameColour(later.path, 0));

  TestVideo damagedFirst = Video(64, 64);
  damagedFirst.frames[0].video.clear();
  TempFile first(damagedFirst.Bytes());
  const ToolRun none = RunTool(RunThumbnailCommand, {first.path, first.path + ".png", "--size", "8"});
  EXPECT_EQ(none.status, 1);
  // The whole message is compared, so the bad size is reported alone, with no word of the damaged
  // frame 0.
  EXPECT_EQ(none.err, "vexotool thumbnail: bad size 8 (16 to 4096) (see 'vexotool thumbnail --help')\n");
  const ToolRun nothing = RunTool(RunThumbnailCommand, {first.path, first.path + ".png"});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_NE(nothing.err.find("malformed frame 0 ("), std::string::npos) << nothing.err;
  // With frame 0 damaged there is no earlier frame to fall back on; neither of the two runs may
  // leave a file.
  EXPECT_FALSE(std::filesystem::exists(first.path + ".png"));
}

}  // namespace
