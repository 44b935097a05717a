// Names as the player resolves them: the default extension, names matched without regard
// to case, offsets into other files, and names that cannot be played.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "tests/app/player_fixture.h"

namespace {

struct SourceCase {
  const char* name;
  std::string argument;  // DIR: the folder of the test's files
  std::string shown;     // labels
  std::string errors;    // stderr, DIR replaced
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class PlaybackSources : public ::testing::TestWithParam<SourceCase> {
 protected:
  static void SetUpTestSuite() {
    dir_ = TempPath("sources");
    std::filesystem::create_directories(dir_ + "/Films.D");
    std::filesystem::create_directories(dir_ + "/v1.2");
    ASSERT_EQ(MakeVideo(dir_ + "/Films.D/Demo.vxo", {0, 3, 40}), "");
    ASSERT_EQ(MakeVideo(dir_ + "/v1.2/clip.vxo", {1, 3, 40}), "");
    ASSERT_EQ(MakeVideo(dir_ + "/clip.bin", {2, 3, 40}), "");
    // A video stored at byte 1000 of another file.
    std::ifstream in(dir_ + "/clip.bin", std::ios::binary);
    std::ofstream out(dir_ + "/container.dat", std::ios::binary);
    out << std::string(1000, 'x') << in.rdbuf();
  }
  static std::string dir_;
};
std::string PlaybackSources::dir_;

TEST_P(PlaybackSources, OpensOrSaysWhyNot) {
  const SourceCase& c = GetParam();
  const std::string argument = std::regex_replace(c.argument, std::regex("DIR"), dir_);
  const PlayerRun run = RunPlayer("'" + argument + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Labels(run), c.shown);
  EXPECT_EQ(run.errors, std::regex_replace(c.errors, std::regex("DIR"), dir_));
}

const std::string kLongName = "/tmp/" + std::string(300, 'n');

INSTANTIATE_TEST_SUITE_P(
    Names, PlaybackSources,
    ::testing::Values(
        SourceCase{"DefaultExtensionAndCase", "DIR/films.d/demo", "A0 A1 A2 C", ""},
        SourceCase{"DotInAFolderName", "DIR/v1.2/clip", "B0 B1 B2 C", ""},
        SourceCase{"ExtensionOfAnyKind", "DIR/clip.bin", "C0 C1 C2 C", ""},
        SourceCase{"OffsetInAnotherFile", "DIR/container.dat|1000", "C0 C1 C2 C", ""},
        SourceCase{"WrongOffset", "DIR/container.dat|999", "", "[VexoPlay] Error opening file: DIR/container.dat.\n"},
        SourceCase{"DotInTheLastPartKeepsTheName",
                   "DIR/films.d/demo.x",
                   "",
                   "[VexoPlay] Error opening file: DIR/films.d/demo.x.\n"},
        SourceCase{
            "MissingPathIsNoSwitch", "/no/such/file.vxo", "", "[VexoPlay] Error opening file: /no/such/file.vxo.\n"},
        SourceCase{"Folder", "DIR", "", "[VexoPlay] Error opening file: DIR.\n"},
        SourceCase{"Device", "/dev/zero", "", "[VexoPlay] Error opening file: /dev/zero.\n"},
        SourceCase{"NameOf300Characters", kLongName, "", "[VexoPlay] Error opening file: " + kLongName + ".\n"}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

}  // namespace
