// File names with accented letters and empty arguments, from argv to the file that
// CreateFileA opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/command_line.h"
#include "app/preset_field.h"
#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_resources.h"

namespace {

// Runs arguments through the player's own steps, from joining argv to reading the opened files,
// and compares what was read with what was expected. Each test makes its files in a fresh
// temporary folder, and since a file holds its own relative name, the contents show which files
// were opened and in what order. The preset field and string resource 1 are cleared first, so that
// only a test's own text reaches the line.
class AccentedNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VEXO_DESKTOP", "headless", 1);
    std::memset(field_, 0, sizeof field_);
    SetPresetField(field_);
    SetStringResource(1, nullptr, 0);
    char dir[] = "/tmp/vexo_namesXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    ASSERT_EQ(mkdir((root_ + "/Vidéos é").c_str(), 0700), 0);
  }
  void TearDown() override {
    SetPresetField(nullptr);
    // Files go first, then the inner folder, then the root, because rmdir removes only empty
    // folders.
    for (const std::string& f : files_) std::remove(f.c_str());
    rmdir((root_ + "/Vidéos é").c_str());
    rmdir(root_.c_str());
  }
  // A file whose content is its own name.
  std::string MakeFile(const std::string& relative) {
    const std::string path = root_ + "/" + relative;
    std::ofstream(path) << relative;
    files_.push_back(path);
    return path;
  }
  // The whole path of the player's command line; answers the content of each file opened.
  std::vector<std::string> Play(std::vector<std::string> args) {
    args.insert(args.begin(), "vexoplay");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not change until the line is
    // joined.
    for (std::string& a : args) argv.push_back(a.data());
    std::string line = BuildCombinedLine(JoinProcessCommandLine(static_cast<int>(argv.size()), argv.data()));
    // Cancels come before parsing, and parsing takes the switches out, so that only file names are
    // left for the loop below.
    ApplySwitchCancels(line);
    PlayerSettings settings;
    EXPECT_TRUE(ParseSwitches(settings, line)) << line;
    std::vector<std::string> opened;
    std::string name;
    for (TakeNextFileName(name, line); !name.empty(); TakeNextFileName(name, line)) {
      HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        // A failed open becomes an entry of its own, so the comparison fails and shows the name.
        opened.push_back("cannot open " + name);
        continue;
      }
      char buffer[256];
      DWORD got = 0;
      EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));
      // ReadFile adds no NUL, so the length comes from got.
      opened.emplace_back(buffer, got);
      CloseHandle(file);
    }
    return opened;
  }
  char field_[kPresetFieldSize];
  std::string root_;
  std::vector<std::string> files_;
};

TEST_F(AccentedNamesTest, AccentsAtTheStartTheEndAndInFoldersAreOpened) {
  const std::vector<std::string> names = {"été.vxo", "résumé", "Ärger ü.vxo", "Vidéos é/à", "Vidéos é/ñandú"};
  std::vector<std::string> args = {"/L2"};
  for (const std::string& n : names) args.push_back(MakeFile(n));
  EXPECT_EQ(Play(args), names);
}

TEST_F(AccentedNamesTest, RelativeNamesQuotedAndUnquoted) {
  ASSERT_EQ(chdir(root_.c_str()), 0);
  MakeFile("été.vxo");
  MakeFile("Vidéos é/ñandú");
  // The field was registered in SetUp and is read when the line is built, so text written now
  // still counts. Its last blank keeps the first argument apart.
  std::strcpy(field_, "\"Vidéos é\\ñandú\" été.vxo ");
  // Two names come from the field and one from the arguments, hence "été.vxo" twice; "/S" is taken
  // as a switch.
  EXPECT_EQ(Play({"été.vxo", "/S"}), (std::vector<std::string>{"Vidéos é/ñandú", "été.vxo", "été.vxo"}));
  // Leaves the temporary folder before TearDown removes it, so later tests do not run in a deleted
  // directory.
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(AccentedNamesTest, EmptyArgumentsAreSkipped) {
  const std::string film = MakeFile("é");
  EXPECT_EQ(Play({"", film, "  ", "\t", ""}), std::vector<std::string>{"é"});
  EXPECT_EQ(Play({"", "   "}), std::vector<std::string>{});
}

}  // namespace
