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

// One set of files serves every case. Each playable video has its own id, so the labels show which
// file a name was resolved to.
class PlaybackSources : public ::testing::TestWithParam<SourceCase> {
 protected:
  static void SetUpTestSuite() {
    dir_ = TempPath("sources");
    std::filesystem::create_directories(dir_ + "/Films.D");
    std::filesystem::create_directories(dir_ + "/v1.2");
    // The capitals matter: a case asks for films.d/demo and must still reach this file.
    ASSERT_EQ(MakeVideo(dir_ + "/Films.D/Demo.vxo", {0, 3, 40}), "");
    ASSERT_EQ(MakeVideo(dir_ + "/v1.2/clip.vxo", {1, 3, 40}), "");
    ASSERT_EQ(MakeVideo(dir_ + "/clip.bin", {2, 3, 40}), "");
    // A video stored at byte 1000 of another file.
    std::ifstream in(dir_ + "/clip.bin", std::ios::binary);
    std::ofstream out(dir_ + "/container.dat", std::ios::binary);
    // The video's first byte lands exactly at offset 1000, after bytes 0 to 999 of filler. Offset
    // 999 therefore starts on the last 'x' and must be refused.
    out << std::string(1000, 'x') << in.rdbuf();
    out.close();
    // A video without an extension (beside noext.vxo, which is not a video), one cut short, and no video.
    std::filesystem::copy_file(
        dir_ + "/v1.2/clip.vxo", dir_ + "/noext", std::filesystem::copy_options::overwrite_existing);
    // A decoy: a player that added the extension before trying the name as given would open this
    // file and fail.
    std::ofstream(dir_ + "/noext.vxo") << "not this one";
    // With 200 bytes the file is long enough for a header, so the expected error lacks the
    // "(shorter than a header)" that very short files get.
    std::ofstream(dir_ + "/text.vxo") << std::string(200, 't');
    std::ifstream whole(dir_ + "/clip.bin", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(whole), std::istreambuf_iterator<char>()};
    // Dropping the last 4 bytes leaves the header and the first two frames whole and damages only
    // the last of the three, frame 2, which the error must name.
    std::ofstream(dir_ + "/cut.vxo", std::ios::binary) << bytes.substr(0, bytes.size() - 4);
  }
  static std::string dir_;
};
std::string PlaybackSources::dir_;

TEST_P(PlaybackSources, OpensOrSaysWhyNot) {
  const SourceCase& c = GetParam();
  const std::string argument = std::regex_replace(c.argument, std::regex("DIR"), dir_);
  // The quotes keep the bar before an offset, as in container.dat|1000, within a single argument.
  const PlayerRun run = RunPlayer("'" + argument + "'");
  // Names that cannot be opened also end with status 0; the failure is told on stderr alone.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Labels(run), c.shown);
  // Compared in full, so the cases that play must print nothing.
  EXPECT_EQ(run.errors, std::regex_replace(c.errors, std::regex("DIR"), dir_));
}

// Stands apart from the table because the byte counts in the message are not fixed and need a
// pattern. As a TEST_F it has no parameter and must not call GetParam.
TEST_F(PlaybackSources, TruncatedFileNamesItsFrame) {
  const PlayerRun run = RunPlayer("'" + dir_ + "/cut.vxo'");
  // The leading newline lets other output come first, while the end anchor requires this to be the
  // last line.
  EXPECT_TRUE(std::regex_search(run.errors,
                                std::regex("\nvexoplay: .*/cut.vxo: truncated at frame 2 \\(the frames need "
                                           "\\d+ bytes, the file has \\d+\\)\n$")))
      << run.errors;
}

// Linux file systems commonly limit one part of a path to 255 bytes, so 300 characters make the
// open itself fail with "File name too long".
const std::string kLongName = "/tmp/" + std::string(300, 'n');

// The default extension depends on a dot in the last part of the path only: v1.2/clip becomes
// clip.vxo despite the dot in its folder, whereas demo.x is kept as it is and not found. The two
// bad offsets differ in their message: 999 still leaves enough bytes for a header, 99999 lies
// beyond the end and leaves none.
INSTANTIATE_TEST_SUITE_P(
    Names, PlaybackSources,
    ::testing::Values(
        SourceCase{"DefaultExtensionAndCase", "DIR/films.d/demo", "A0 A1 A2 C", ""},
        SourceCase{"DotInAFolderName", "DIR/v1.2/clip", "B0 B1 B2 C", ""},
        SourceCase{"ExtensionOfAnyKind", "DIR/clip.bin", "C0 C1 C2 C", ""},
        SourceCase{"OffsetInAnotherFile", "DIR/container.dat|1000", "C0 C1 C2 C", ""},
        SourceCase{"ExistingNameWithoutExtension", "DIR/noext", "B0 B1 B2 C", ""},
        SourceCase{"WrongOffset",
                   "DIR/container.dat|999",
                   "",
                   "[VexoPlay] Error opening file: DIR/container.dat.\nvexoplay: DIR/container.dat: not a Vexo file\n"},
        SourceCase{"OffsetPastTheEnd",
                   "DIR/container.dat|99999",
                   "",
                   "[VexoPlay] Error opening file: DIR/container.dat.\nvexoplay: DIR/container.dat: not a Vexo file "
                   "(shorter than a header)\n"},
        SourceCase{"DotInTheLastPartKeepsTheName",
                   "DIR/films.d/demo.x",
                   "",
                   "[VexoPlay] Error opening file: DIR/films.d/demo.x.\nvexoplay: DIR/films.d/demo.x: cannot open the "
                   "file (No such file or directory)\n"},
        SourceCase{
            "MissingPathIsNoSwitch",
            "/no/such/file.vxo",
            "",
            "[VexoPlay] Error opening file: /no/such/file.vxo.\nvexoplay: /no/such/file.vxo: cannot open the file "
            "(No such file or directory)\n"},
        SourceCase{"Folder",
                   "DIR",
                   "",
                   "[VexoPlay] Error opening file: DIR.\nvexoplay: DIR: cannot open the file (Is a directory)\n"},
        SourceCase{"Device",
                   "/dev/zero",
                   "",
                   "[VexoPlay] Error opening file: /dev/zero.\nvexoplay: /dev/zero: cannot open the file\n"},
        SourceCase{"NotAVexoFile",
                   "DIR/text.vxo",
                   "",
                   "[VexoPlay] Error opening file: DIR/text.vxo.\nvexoplay: DIR/text.vxo: not a Vexo file\n"},
        SourceCase{"NameOf300Characters",
                   kLongName,
                   "",
                   "[VexoPlay] Error opening file: " + kLongName + ".\nvexoplay: " + kLongName +
                       ": cannot open the file (File name too long)\n"}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

}  // namespace
