// vexotool selfplay: copies of the vexoplay executable with a video appended.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/support/vexo_file.h"
#include "tests/tools/tool_run.h"
#include "tools/vexotool/commands.h"

namespace {

namespace fs = std::filesystem;

// Runs the selfplay command on a real player executable and a small video in a fresh folder, and
// compares the results byte for byte with images the tests work out themselves. The fixture keeps
// the original bytes of player and video in memory, so expected copies, offsets and untouched
// inputs are all judged against those. Marker positions are looked up in the original player and
// reused for its copies, which works because patching overwrites bytes in place and the video only
// goes on the end. The tests cover writing, inspecting, refusing and the default player.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// A folder with a copy of the player (mode 0750) and a small video.
class Selfplay : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name into its argument, so the pattern has to be a writable array.
    char pattern[] = "/tmp/vexo_selfplay_XXXXXX";
    dir = mkdtemp(pattern);
    player = dir + "/player";
    video = dir + "/film.vxo";
    out = dir + "/copy";
    playerBytes = ReadFile(std::string(VEXO_BINARY_DIR) + "/vexoplay");
    // An empty read means the player could not be read, and the later comparisons would mean
    // nothing.
    ASSERT_FALSE(playerBytes.empty());
    WriteFile(player, playerBytes);
    // chmod sets the mode exactly, whatever the umask, so the copy's mode can be compared with
    // 0750.
    chmod(player.c_str(), 0750);
    const std::vector<uint8_t> bytes = FillVideoOf({1, 2, 3}).Bytes();
    videoBytes.assign(bytes.begin(), bytes.end());
    WriteFile(video, videoBytes);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string dir, player, video, out, playerBytes, videoBytes;
};

// The bytes after the marker's only occurrence in the player.
size_t Block(const std::string& image, const char* marker) {
  const size_t at = image.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  // A second occurrence would leave it open which block the command patches, so the offset would
  // prove nothing.
  EXPECT_EQ(image.find(marker, at + 1), std::string::npos) << marker;
  // Both markers used here are 8 characters long, so the block starts 8 bytes on.
  return at + 8;
}

TEST_F(Selfplay, CopyIsThePlayerPatchedWithTheVideoAppended) {
  const std::string switches = "/L2 /S";
  const ToolRun r = RunTool(RunSelfplayCommand, {"--player", player, "--out", out, video, "--switches", switches});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");

  std::string expected = playerBytes;
  const std::string prefix = ":" + std::to_string(playerBytes.size()) + " ";
  // As many bytes are replaced as are put in, so nothing behind the block moves.
  expected.replace(Block(playerBytes, "VXSTRNG1"), prefix.size(), prefix);
  // The command stores the switches with one space added: "/L2 /S" takes 7 bytes of the field.
  expected.replace(Block(playerBytes, "SELFPLAY"), switches.size() + 1, switches + " ");
  expected += videoBytes;
  // A plain comparison in EXPECT_TRUE keeps a failure from printing two whole executables.
  EXPECT_TRUE(ReadFile(out) == expected);
  struct stat info;
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0750u);
  // The exact listing also shows that no temporary file stays behind.
  EXPECT_EQ(Listing(dir), (std::set<std::string>{"player", "film.vxo", "copy"}));

  // A copy made from a copy replaces its blocks whole; the longest switches fit.
  const std::string longest(206, 'x');
  const std::string again = dir + "/again";
  ASSERT_EQ(RunTool(RunSelfplayCommand, {"--player", out, "--out", again, video, "--switches", longest}).status, 0);
  const std::string copy = ReadFile(again);
  // The 206 switches, the space and a closing zero fill the field's 208 bytes exactly.
  EXPECT_EQ(copy.substr(Block(playerBytes, "SELFPLAY"), 208), longest + " " + '\0');
  // The first copy serves as the player here, its video included, so the new video starts at that
  // copy's full size.
  const std::string newPrefix = ":" + std::to_string(expected.size()) + " ";
  // All 512 bytes are compared: behind the new prefix there must be only fill, with nothing left
  // of the old one.
  EXPECT_EQ(copy.substr(Block(playerBytes, "VXSTRNG1"), 512), newPrefix + std::string(512 - newPrefix.size(), '~'));
}

TEST_F(Selfplay, InspectTellsCopiesFromPlayers) {
  ASSERT_EQ(RunTool(RunSelfplayCommand, {"--player", player, "--out", out, video, "--switches", "/L2"}).status, 0);
  const ToolRun copy = RunTool(RunSelfplayCommand, {"--inspect", out});
  ASSERT_EQ(copy.status, 0) << copy.err;
  const std::string n = std::to_string(playerBytes.size());
  // The attached video's facts as info gives them for the copy at that offset.
  const ToolRun info = RunTool(RunInfoCommand, {out, "--offset", n});
  // The report is the copy's own lines followed by the unchanged output of info, so the two
  // commands must keep the same wording.
  EXPECT_EQ(copy.out,
            out + ": a self-playing copy, its video at byte " + n + "\nprefix           \":" + n +
                " \"\nswitches         \"/L2 \"\n" + info.out);

  const ToolRun plain = RunTool(RunSelfplayCommand, {"--inspect", player});
  EXPECT_EQ(plain.status, 0);
  // An unpatched player has both fields empty, and that counts as success, not as an error.
  EXPECT_EQ(plain.out, player + ": a player, not a self-playing copy\nprefix           \"\"\nswitches         \"\"\n");

  const ToolRun other = RunTool(RunSelfplayCommand, {"--inspect", video});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.err, "vexotool selfplay: " + video + ": not a player: it has no \"SELFPLAY\" preset field\n");

  // A copy whose video was cut short says so.
  WriteFile(out, ReadFile(out).substr(0, playerBytes.size() + videoBytes.size() - 2));
  const ToolRun cut = RunTool(RunSelfplayCommand, {"--inspect", out});
  EXPECT_EQ(cut.status, 1);
  // The report must not be begun before the video is checked: a failure leaves standard output
  // empty.
  EXPECT_EQ(cut.out, "");
  EXPECT_NE(cut.err.find(out + ": truncated at frame 2"), std::string::npos) << cut.err;
}

// Blocks found wherever they lie, a marker across the boundary of the reads included;
// bytes that a terminal would act on are shown escaped.
TEST_F(Selfplay, InspectFindsBlocksAcrossReadChunks) {
  // The marker starts 3 bytes before the 1 MiB mark, so "SEL" lies before it and "FPLAY" behind
  // it.
  std::string image(size_t(1 << 20) - 3, 'p');
  image += "SELFPLAY" + std::string("/S \x1b[2J\"") + std::string(199, '\0') + "VXSTRNG1";
  // At this point the image ends with the marker; the 512-byte block is still to come, and the
  // video starts right after it.
  const std::string prefix = ":" + std::to_string(image.size() + 512) + " ";
  image += prefix + std::string(512 - prefix.size(), '~') + videoBytes;
  WriteFile(out, image);
  const ToolRun r = RunTool(RunSelfplayCommand, {"--inspect", out});
  ASSERT_EQ(r.status, 0) << r.err;
  // Only the part before "signature" is compared, as the lines from there on describe the video.
  // The substr drops the prefix's colon and closing space, which leaves the bare number.
  EXPECT_EQ(r.out.substr(0, r.out.find("signature")),
            out + ": a self-playing copy, its video at byte " + prefix.substr(1, prefix.size() - 2) +
                "\nprefix           \"" + prefix + "\"\nswitches         \"/S \\x1B[2J\\x22\"\n");
}

TEST_F(Selfplay, RefusalsAreOneLineAndWriteNothing) {
  const std::string noResource = dir + "/no_resource";
  WriteFile(noResource, "SELFPLAY" + std::string(208, '\0') + "rest of a program");
  const std::string twice = dir + "/twice";
  WriteFile(twice, playerBytes + "SELFPLAY");
  const std::string notVexo = dir + "/not.vxo";
  WriteFile(notVexo, std::string(300, 'x'));
  const std::string truncated = dir + "/cut.vxo";
  WriteFile(truncated, videoBytes.substr(0, videoBytes.size() - 2));
  const std::string link = dir + "/link";
  // Writing through this link would overwrite the player, so the command has to see that both
  // names lead to the same file.
  ASSERT_EQ(symlink(player.c_str(), link.c_str()), 0);
  const struct {
    std::vector<std::string> args;
    std::string message;  // what the line holds after "vexotool selfplay: "
  } cases[] = {
      {{"--player", player, "--out", out, notVexo}, notVexo + ": not a Vexo file"},
      {{"--player", player, "--out", out, truncated}, truncated + ": truncated at frame 2"},
      {{"--player", video, "--out", out, video}, video + ": not a player: it has no \"SELFPLAY\" preset field"},
      {{"--player", noResource, "--out", out, video}, noResource + ": not a player: it has no string resource 1"},
      {{"--player", twice, "--out", out, video}, twice + ": not a player: its \"SELFPLAY\" preset field occurs twice"},
      {{"--player", dir + "/none", "--out", out, video}, dir + "/none: no such player file"},
      {{"--player", player, "--out", out, video, "--switches", std::string(207, 'x')},
       "the switches are 207 characters long; the preset field holds 206"},
      {{"--player", player, "--out", player, video}, player + ": is the player itself"},
      {{"--player", player, "--out", link, video}, link + ": is the player itself"},
      {{"--player", player, "--out", video, video}, video + ": is the video itself"},
      {{"--player", player, "--out", dir + "/no/copy", video}, dir + "/no: cannot create the output file here"},
      {{"--player", player, video}, "no --out named"},
      {{"--player", player, "--out", out}, "no video named"},
      {{"--player", player, "--out", out, video, video}, "more than one video named"},
      {{"--inspect", out, video}, "--inspect takes one file and nothing else"},
      {{"--out", out, video, "--switches"}, "--switches needs a value"},
  };
  // Taken after all the inputs are made, so any further name comes from the command.
  const std::set<std::string> before = Listing(dir);
  for (const auto& c : cases) {
    const ToolRun r = RunTool(RunSelfplayCommand, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    // rfind with position 0 matches only at the start, so this tests how the line begins and
    // allows more text after it.
    EXPECT_EQ(r.err.rfind("vexotool selfplay: " + c.message, 0), 0u) << r.err;
    // The first newline must be the last character, which makes the message a single line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(Listing(dir), before) << c.message;
  }
  // The listing compares names only; cases that name the player or the video as output could
  // damage the contents without changing it.
  EXPECT_TRUE(ReadFile(player) == playerBytes);
  EXPECT_TRUE(ReadFile(video) == videoBytes);
}

TEST_F(Selfplay, PlayerDefaultsToTheOneBesideVexotool) {
  // This runs the built program through the shell, with no --player, because the default depends
  // on where the executable itself lies.
  const std::string command =
      std::string("'") + VEXO_BINARY_DIR + "/vexotool' selfplay --out '" + out + "' '" + video + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(ReadFile(out).substr(playerBytes.size()) == videoBytes);
  // The video must start exactly at the player's size, and the total leaves no room for anything
  // else.
  EXPECT_EQ(ReadFile(out).size(), playerBytes.size() + videoBytes.size());
}

}  // namespace
