// The caption with /Q, read from the X server while the player runs in an SDL window
// under Xvfb (a headless run has no caption to look at).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/player_fixture.h"

namespace {

// Runs the player paused at its third picture and answers the X server's window names.
std::string WindowNamesWhilePaused(const std::string& switches, const std::string& video) {
  const std::string name = switches.empty() ? "caption_plain" : "caption_q";
  const std::string input = TempPath(name + ".input"), names = TempPath(name + ".tree");
  std::ofstream(input) << "@present 3 key Space\n1800 key Escape\n2000 key Escape\n";
  const std::string player = std::string(VEXO_BINARY_DIR) + "/vexoplay";
  const std::string script = "VEXO_DESKTOP=sdl VEXO_SOUND=virtual VEXO_PROFILE=/nonexistent VEXO_INPUT='" + input +
                             "' '" + player + "' " + switches + " '" + video + "' & p=$!; sleep 1.2; " +
                             "xwininfo -root -tree > '" + names + "'; wait $p";
  const std::string command =
      "timeout 60 xvfb-run -a -s '-screen 0 800x600x24' sh -c \"" + script + "\" > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return "the run failed";
  std::stringstream tree;
  tree << std::ifstream(names).rdbuf();
  return tree.str();
}

TEST(PlaybackCaption, FrameNumberWithQ) {
  if (std::system("{ command -v xvfb-run && command -v xwininfo; } > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run or xwininfo is not installed";
  const std::string video = TempPath("caption.vxo");
  ASSERT_EQ(MakeVideo(video, {0, 20, 40}), "");
  const std::string numbered = WindowNamesWhilePaused("/Q", video);
  EXPECT_NE(numbered.find("\"VexoPlay - Frame: 3\""), std::string::npos) << numbered;
  const std::string plain = WindowNamesWhilePaused("", video);
  EXPECT_NE(plain.find("\"VexoPlay\""), std::string::npos) << plain;
  EXPECT_EQ(plain.find("Frame:"), std::string::npos) << plain;
}

}  // namespace
