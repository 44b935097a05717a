// The help text's layout and how message boxes join their texts and pick the caption.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/player_state.h"
#include "app/version.h"

namespace {

// Splits at "\r\n" pairs, moving start past both characters: "a\r\nb" finds the pair at 1 and goes
// on at 3. The rest after the last pair is added even when empty, so empty text gives one line and
// a closing break gives an extra empty one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

TEST(HelpText, Layout) {
  const std::string help = kHelpText;
  const std::vector<std::string> lines = Lines(help);
  // Two heading lines and 29 switch lines. This has to be an ASSERT, since the checks below index
  // up to lines[30].
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], "  SYNTAX: VexoPly <Vexo1 Vexo2...> [/Switches]");
  EXPECT_EQ(lines[1], "  Switches:");
  EXPECT_EQ(help.find('\n'), help.find("\r\n") + 1);
  EXPECT_NE(help.substr(help.size() - 2), "\r\n");
  // One entry for each line from lines[2] on. A nullptr marks a line that continues the switch
  // above it, so columns[20] stands for lines[22], the second line of /I#.
  const char* columns[] = {"/P  ",  "/L##", "/F##", "/T##", "/S  ", "/X##", "/Y##", "/B  ", "/M##", "/E##",
                           "/G  ",  "/U##", "/N  ", "/C  ", "/O  ", "/K  ", "/A##", "/Z  ", "/Q  ", "/I# ",
                           nullptr, "/J  ", "/R##", "/W##", "/H##", "/@  ", "/D##", "/V##", nullptr};
  for (size_t i = 0; i < 29; ++i) {
    const std::string& line = lines[i + 2];
    if (columns[i]) {
      // Four blanks, the four-character switch column and a tab make 9 characters, so the dash
      // starts at index 9.
      EXPECT_EQ(line.substr(0, 9), std::string("    ") + columns[i] + "\t") << line;
      EXPECT_EQ(line.substr(9, 2), "- ") << line;
    } else {
      EXPECT_EQ(line.substr(0, 13), "        \t    ") << line;
    }
  }
  EXPECT_EQ(lines[22], "        \t    Add 100 for always-on-top.  Add 1000 to hide the cursor.");
  EXPECT_EQ(lines[30], "        \t    Add 128 for interlaced, 256 for smoothing, or 384 for no DirectDraw.");
  EXPECT_EQ(lines[21], "    /I# \t- Window style: 1=thin border, 2=thin, no caption, 3=no caption, 4=nothing.");
  // The player takes /! and /# but the help text must not list them.
  EXPECT_EQ(help.find("/!"), std::string::npos);
  EXPECT_EQ(help.find("/#"), std::string::npos);
  EXPECT_EQ(std::string(kHelpCaption).rfind("VexoPlay  V 4.1e - ", 0), 0u);
}

TEST(ShowMessage, JoinsTextsAndPicksTheCaption) {
  setenv("VEXO_DESKTOP", "headless", 1);
  struct Case {
    const char* caption;
    const char* text;
    const char* more1;
    const char* more2;
    const char* expected;
  };
  // One leading blank of the text is dropped and one is put after the caption, so two blanks still
  // show as two. A null part is skipped without ending the join: the "!" after a null more1 still
  // appears.
  const Case cases[] = {
      {nullptr, " Error opening file: ", "a.vxo", nullptr, "[VexoPlay] Error opening file: a.vxo\n"},
      {"Cap", "  two blanks", nullptr, "!", "[Cap]  two blanks!\n"},
      {"Cap", "x", "y", "z", "[Cap] xyz\n"},
      {"Cap", "été.vxo", nullptr, nullptr, "[Cap] été.vxo\n"},  // an accented first letter is kept
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    ShowMessage(c.caption, c.text, c.more1, c.more2, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
  }
  // captionText is global and replaces a null caption, so it is put back for later tests.
  const std::string saved = captionText;
  captionText = "VexoPlay - film.vxo";
  const std::string longText(5000, 'w');  // beyond the 2048-byte buffer: nothing cut
  testing::internal::CaptureStderr();
  ShowMessage(nullptr, longText.c_str(), nullptr, nullptr, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[VexoPlay - film.vxo] " + longText + "\n");
  captionText = saved;
}

}  // namespace
