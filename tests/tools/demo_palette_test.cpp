// The demo video keeps off the palette indices that 8-bit screens with static colours
// reserve (0-9 and 246-255): in the generator's pictures and in the encoded video.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/tools/tool_run.h"
#include "tools/vexotool/commands.h"
#include "tools/vexotool/encode/png_input.h"

namespace {

// The indices of the PNG files of a folder outside 10-245, counted; false when none was read.
bool CountReserved(const std::string& folder, size_t* pictures, size_t* reserved) {
  std::vector<std::string> files;
  std::string error;
  if (!ListPngFiles(folder, &files, &error) || files.empty()) return false;
  *pictures = files.size();
  *reserved = 0;
  for (const std::string& file : files) {
    InputImage image;
    if (!LoadPng(file, &image, &error) || !image.indexed) return false;
    for (uint8_t v : image.pixels) *reserved += v < 10 || v > 245;
  }
  return true;
}

TEST(DemoVideo, PicturesUseOnlyTheIndicesBetweenTheStaticColours) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string pictures = temp.File("pictures"), decoded = temp.File("decoded"), video = temp.File("demo.vxo");
  const std::string make =
      "mkdir -p '" + pictures + "' && " VEXO_BINARY_DIR "/tools/demo/demo_generator '" + pictures + "' 2 15";
  ASSERT_EQ(std::system(make.c_str()), 0);
  size_t count = 0, reserved = 0;
  ASSERT_TRUE(CountReserved(pictures, &count, &reserved));
  EXPECT_EQ(count, 30u);
  EXPECT_EQ(reserved, 0u);

  ASSERT_EQ(RunTool(RunEncodeCommand, {"--out", video, "--fps", "15", pictures}).status, 0);
  ASSERT_EQ(RunTool(RunFramesCommand, {video, "--out", decoded, "--palette"}).status, 0);
  ASSERT_TRUE(CountReserved(decoded, &count, &reserved));
  EXPECT_EQ(count, 30u);
  EXPECT_EQ(reserved, 0u);
}

}  // namespace
