// Switch cancels and lookups, file names taken from the list, and the combined line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/command_line.h"
#include "app/preset_field.h"
#include "platform/win32/win32_resources.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the steps that turn a command line into settings and file names: joining argv, putting
// the preset texts in front, cancelling switches, looking switches up and taking names off the
// list. The functions edit the line in place, so many checks compare the text left over as well as
// the result. Blanks around a removed switch stay, which is why expected lines contain runs of
// them.
TEST(ApplySwitchCancels, Cases) {
  struct Case {
    const char* line;
    const char* expected;
  };
  // In "/L5 /-l x" both the switch and its cancel go, and the blank after each stays, giving two
  // blanks before "x".
  const Case cases[] = {
      {"/L/-L x", " x"},
      {"/L5 /-l x", "  x"},          // a number switch goes with its digits
      {"/X12,5 /-X x", "  x"},       // everything up to the next blank
      {"/E1/P/-E x", "/P x"},        // ... or slash
      {"/X\"a b\" /-X x", "\"  x"},  // a quoted argument up to, not including, its closing quote
      {"/X\"abc /-X y", ""},         // an unclosed quote runs over the cancel
      {"/-L /L x", " /L x"},         // only switches before the cancel
      {"/P /L3 /-L /-P x", "    x"},
      {"/L /l2 /-L x", "   x"},  // every earlier copy, any case
      {"x /-", "x "},            // "/-" at the end cuts the line
      {"/P x", "/P x"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    ApplySwitchCancels(line);
    EXPECT_EQ(line, c.expected) << c.line;
  }
}

TEST(FindSwitch, FirstFittingOccurrenceOnly) {
  std::string line = "/Tx /T5 /T7";
  // "/Tx" has no number after its letter and is passed over; "/T5" is taken out, leaving the
  // blanks on both sides of it. Once "/T7" is gone too, the caller's default of 99 comes back.
  EXPECT_EQ(FindNumberSwitch(line, 't', 99), 5);
  EXPECT_EQ(line, "/Tx  /T7");
  EXPECT_EQ(FindNumberSwitch(line, 'T', 99), 7);
  EXPECT_EQ(FindNumberSwitch(line, 'T', 99), 99);
  EXPECT_EQ(line, "/Tx  ");
  // The letter must not run on into another one: "/Tx" is no flag T.
  EXPECT_FALSE(FindFlagSwitch(line, 'T'));
  std::string flags = "/L5/L-/L";
  EXPECT_TRUE(FindFlagSwitch(flags, 'L'));  // "/L" before "-" fits the flag form
  EXPECT_EQ(flags, "/L5-/L");
  EXPECT_EQ(FindNumberSwitch(flags, 'L', 0), 5);
  // A minus without digits is not a number, so the first "/X-" stays and the second gives -7.
  std::string minus = "/X- /X-7";
  EXPECT_EQ(FindNumberSwitch(minus, 'X', 0), -7);
  EXPECT_EQ(minus, "/X- ");
  std::string end = "/";
  EXPECT_FALSE(FindFlagSwitch(end, 'P'));
}

// Takes names until an empty one signals the end, and checks that the list is then used up, so
// each case also proves that no text is left behind.
std::vector<std::string> Names(const char* text) {
  std::vector<std::string> names;
  std::string list = text, name;
  for (TakeNextFileName(name, list); !name.empty(); TakeNextFileName(name, list)) names.push_back(name);
  EXPECT_EQ(list, "");
  return names;
}

TEST(TakeNextFileName, Cases) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Names("a.vxo b.vxo"), (V{"a.vxo", "b.vxo"}));
  EXPECT_EQ(Names("  a.vxo , b.vxo  "), (V{"a.vxo", "b.vxo"}));
  // A comma separates only when it stands apart from the name before it; one that touches the name
  // belongs to it.
  EXPECT_EQ(Names("a.vxo, b.vxo"), (V{"a.vxo,", "b.vxo"}));
  EXPECT_EQ(Names("\"my film.vxo\" b"), (V{"my film.vxo", "b"}));
  // Blanks just inside the quotes are trimmed, and the closing quote ends the name even with no
  // blank after it.
  EXPECT_EQ(Names("\" padded \"x"), (V{"padded", "x"}));
  EXPECT_EQ(Names("\"a b\" , c"), (V{"a b", "c"}));
  // Without a closing quote the rest of the list is one name, and the opening quote stays in it.
  EXPECT_EQ(Names("\"open rest of list"), (V{"\"open rest of list"}));
  // Where char is signed, byte 0x90 is negative, so a plain comparison with 32 would split the
  // name there.
  EXPECT_EQ(Names("x\x90y\tz"), (V{"x\x90y", "z"}));  // only codes 1 to 32 are blanks
  EXPECT_EQ(Names("file.vxo|4096 :91648"), (V{"file.vxo|4096", ":91648"}));
  EXPECT_EQ(Names("   "), V{});
  EXPECT_EQ(Names("\"\" a.vxo \"  \" , b.vxo \"\""), (V{"a.vxo", "b.vxo"}));  // empty names are skipped
  EXPECT_EQ(Names("\"\" \" \""), V{});
  const std::string longName(300, 'n');  // longer than the 128-byte buffers: kept whole
  EXPECT_EQ(Names((longName + " b").c_str()), (V{longName, "b"}));
}

TEST(TakeNextFileName, AccentedLettersAreKeptAtBothEnds) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Names("été.vxo résumé.vxo"), (V{"été.vxo", "résumé.vxo"}));
  EXPECT_EQ(Names("\"été à l'ouest é\" , Ève"), (V{"été à l'ouest é", "Ève"}));
  EXPECT_EQ(Names("\"  é  \"ü"), (V{"é", "ü"}));
  // Bytes that are not valid UTF-8 are kept too, as names are handled byte by byte.
  EXPECT_EQ(Names("\xFF\x80"), V{"\xFF\x80"});
}

// Supplies the two texts that go in front of the command line, the preset field and string
// resource 1. Both are registered by pointer to members, and TearDown withdraws them before the
// members go.
class CombinedLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VEXO_DESKTOP", "headless", 1);
    std::memset(field_, 0, sizeof field_);
    SetPresetField(field_);
  }
  void TearDown() override {
    SetPresetField(nullptr);
    SetStringResource(1, nullptr, 0);
  }
  void SetPrefix(const std::string& prefix) {
    // Fills up to the full 512 characters, so ":91648" is followed by 506 tildes. The prefix must
    // not be longer than 512, or the unsigned subtraction wraps.
    resource_ = prefix + std::string(512 - prefix.size(), '~');
    SetStringResource(1, resource_.data(), 512);
  }
  char field_[kPresetFieldSize];
  std::string resource_;
};

TEST_F(CombinedLineTest, StockPlayerAddsNothing) {
  SetPrefix("");
  EXPECT_EQ(BuildCombinedLine("/P film.vxo"), "/P film.vxo");
}

TEST_F(CombinedLineTest, FieldThenPrefixThenCommandLine) {
  std::strcpy(field_, "/L2 ");
  SetPrefix(":91648");
  std::string line = BuildCombinedLine("film.vxo /P");
  // The parts are joined with nothing between them: the blank after "/L2" comes from the field,
  // while the prefix runs straight into "film.vxo" and makes one name with it.
  EXPECT_EQ(line, "/L2 :91648film.vxo /P");
  PlayerSettings s;
  ASSERT_TRUE(ParseSwitches(s, line));
  EXPECT_EQ(s.loopCount, 2);
  EXPECT_TRUE(s.openFlags & VEXO_PRELOAD);
  EXPECT_EQ(Names(line.c_str()), (std::vector<std::string>{":91648film.vxo"}));
}

TEST_F(CombinedLineTest, PrefixAloneNamesTheOwnVideo) {
  SetPrefix(":91648");
  std::string line = BuildCombinedLine("/S");
  PlayerSettings s;
  ASSERT_TRUE(ParseSwitches(s, line));
  EXPECT_TRUE(s.showSummary);
  // The line was ":91648/S": a switch is found even right behind other text, and taking it out
  // leaves the prefix whole.
  EXPECT_EQ(line, ":91648");
}

TEST_F(CombinedLineTest, CancelRemovesAPresetSwitch) {
  // Copies six characters and no NUL; the zeros from SetUp end the text.
  std::memcpy(field_, "/L /P ", 6);
  SetPrefix("");
  std::string line = BuildCombinedLine("/-L film.vxo");
  ApplySwitchCancels(line);
  PlayerSettings s;
  ASSERT_TRUE(ParseSwitches(s, line));
  // The line was "/L /P /-L film.vxo". The cancel removes the earlier "/L" but not "/P", so the
  // loop count stays at 1 while preloading is on.
  EXPECT_EQ(s.loopCount, 1);
  EXPECT_TRUE(s.openFlags & VEXO_PRELOAD);
}

TEST_F(CombinedLineTest, FullFieldWithoutNulIsReadToItsEnd) {
  // No NUL is left in the field, so only its size can end the read.
  std::memset(field_, 'a', sizeof field_);
  SetStringResource(1, nullptr, 0);
  EXPECT_EQ(BuildCombinedLine("b"), std::string(kPresetFieldSize, 'a') + "b");
}

TEST(JoinProcessCommandLine, PathsAndSwitches) {
  const TempDir temp;
  const std::string folder = temp.path();
  ASSERT_FALSE(folder.empty());
  const std::string missing = folder + "/missing.vxo";
  // A leading slash may begin a switch or a path. The folder, the missing file inside it and
  // "/no/such/file.vxo" must come out as paths with backslashes, while "/P/N", "/L3" and
  // "/L3/-S/X-5" keep their slashes.
  std::vector<std::string> args = {"vexoplay",
                                   "/P/N",
                                   "/L3",
                                   folder,
                                   missing + "|4096",
                                   "x.vxo/Q",
                                   "my film.vxo",
                                   "",
                                   "/no/such/file.vxo",
                                   "/L3/-S/X-5"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::string expectedFolder = folder, expectedMissing = missing;
  for (std::string* s : {&expectedFolder, &expectedMissing})
    for (char& c : *s)
      if (c == '/') c = '\\';
  // The program name and the empty argument add nothing, and the name with a blank gains quotes so
  // that it stays one name. The temporary path is expected unquoted, so it must contain no blank.
  EXPECT_EQ(JoinProcessCommandLine(static_cast<int>(argv.size()), argv.data()),
            "/P/N /L3 " + expectedFolder + " " + expectedMissing + "|4096 x.vxo/Q \"my film.vxo\"" +
                " \\no\\such\\file.vxo /L3/-S/X-5");
}

}  // namespace
