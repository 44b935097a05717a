// End-to-end runs of the vexoplay executable (headless), and of a patched copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "app/command_line.h"
#include "app/version.h"
#include "vexo_version.h"
#include "tests/app/player_fixture.h"

namespace {

const std::string kPlayer = std::string(VEXO_BINARY_DIR) + "/vexoplay";

struct Result {
  int status;
  std::string output;
};

Result RunHeadless(const std::string& program, const std::string& args) {
  const std::string command =
      "env VEXO_DESKTOP=headless VEXO_PROFILE=/nonexistent '" + program + "' " + args + " 2>&1 </dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  Result run{-1, {}};
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// ShowMessage leaves out the first blank of the text.
const std::string kHelpBox = std::string("[") + kHelpCaption + "] " + (kHelpText + 1) + "\n";

TEST(Vexoplay, BadSwitchShowsTheHelpAndExitsZero) {
  const Result run = RunHeadless(kPlayer, "/PN x");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kHelpBox);
}

TEST(Vexoplay, NoFileShowsTheHelp) {
  for (const char* args : {"", "/P /L3", "/-"}) {
    const Result run = RunHeadless(kPlayer, args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_EQ(run.output, kHelpBox) << args;
  }
}

TEST(Vexoplay, HelpAndVersionOnStdout) {
  const Result help = RunHeadless(kPlayer, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: vexoplay [switches] FILE...\n", 0), 0u) << help.output;
  EXPECT_NE(help.output.find("    /L##\t- Loop the animation (/L for infinite).\n"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("    Enter\t- While paused, show the next frame.\n"), std::string::npos) << help.output;
  EXPECT_EQ(help.output.find('\r'), std::string::npos);
  // Nothing of the desktop starts: no notice about a missing display.
  const Result quiet = RunHeadless("/usr/bin/env", "-u DISPLAY VEXO_DESKTOP=sdl '" + kPlayer + "' --help");
  EXPECT_EQ(quiet.output, help.output);
  // -h is the help too, unless a file of that name is there.
  EXPECT_EQ(RunHeadless(kPlayer, "-h").output, help.output);
  const std::string folder = TempPath("dash_h");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/-h") << "no video";
  const Result named = RunHeadless("/bin/sh", "-c 'cd \"" + folder + "\" && exec \"" + kPlayer + "\" -h'");
  EXPECT_EQ(named.output,
            "[VexoPlay] Error opening file: -h.\nvexoplay: -h: not a Vexo file (shorter than a header)\n");
  const Result version = RunHeadless(kPlayer, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output,
            std::string("vexoplay ") + kReleaseVersion + " (VexoPlay 4.1e)\n" + kCopyrightNotice + "\n");
}

// Names with accented letters at either end play (in a folder with accents too); empty
// names are skipped and the rest of the list plays.
TEST(Vexoplay, AccentedAndEmptyNames) {
  const std::string folder = TempPath("Vidéos é");
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  ASSERT_EQ(MakeVideo(folder + "/été.vxo", {0, 3, 40}), "");
  ASSERT_EQ(MakeVideo(folder + "/ñandú é.vxo", {1, 3, 40}), "");
  ASSERT_EQ(MakeVideo(folder + "/résumé.vxo", {2, 3, 40}), "");
  const std::string q = "'" + folder + "/";
  const PlayerRun run = RunPlayer("'  ' " + q + "été.vxo' \"\" '\"\"' " + q + "ñandú é.vxo' " + q + "résumé'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(Labels(run), "A0 A1 A2 B0 B1 B2 C0 C1 C2 C");
  const PlayerRun empty = RunPlayer("'' '  ' '\"\"'");
  EXPECT_EQ(empty.errors, kHelpBox);
}

// The marker occurs once; answers the position of the bytes after it, or npos.
size_t FindBlock(const std::string& image, const char* marker) {
  const size_t at = image.find(marker);
  if (at == std::string::npos || image.find(marker, at + 1) != std::string::npos) return std::string::npos;
  return at + 8;
}

// A copy of the player with a video appended plays it by ":" and its offset, given on its
// command line or patched into its prefix.
TEST(Vexoplay, SelfPlayingCopy) {
  std::ifstream in(kPlayer, std::ios::binary);
  std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(image.empty());
  const size_t preset = FindBlock(image, "SELFPLAY");
  const size_t prefix = FindBlock(image, "VXSTRNG1");
  const size_t version = FindBlock(image, "VXVERSN1");
  ASSERT_NE(preset, std::string::npos);
  ASSERT_NE(prefix, std::string::npos);
  ASSERT_NE(version, std::string::npos);
  EXPECT_EQ(image.substr(preset, 208), std::string(208, '\0'));
  EXPECT_EQ(image.substr(prefix, 512), std::string(512, '~'));
  EXPECT_EQ(image.substr(version, 5), std::string(kPlayerVersion) + '\0');

  const std::string video = TempPath("appended.vxo");
  ASSERT_EQ(MakeVideo(video, {0, 3, 40}), "");
  std::ifstream appended(video, std::ios::binary);
  const std::string own = std::string(":").append(std::to_string(image.size()));
  image += std::string((std::istreambuf_iterator<char>(appended)), std::istreambuf_iterator<char>());
  auto write = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    chmod(path.c_str(), 0755);
  };
  const std::string plain = TempPath("vexoplay_with_video");
  write(plain, image);
  const PlayerRun byArgument = RunPlayer(own, {}, "", plain);
  EXPECT_EQ(Labels(byArgument), "A0 A1 A2 C");
  EXPECT_EQ(byArgument.errors, "");

  image.replace(preset, 4, "/L3 ");
  image.replace(prefix, own.size(), own);
  const std::string patched = TempPath("vexoplay_self_playing");
  write(patched, image);
  const PlayerRun byPrefix = RunPlayer("", {}, "", patched);
  EXPECT_EQ(Labels(byPrefix), "A0 A1 A2 A0 A1 A2 A0 A1 A2 C");
  // The prefix comes first; "/-L" cancels the preset's loop, and the own video is the
  // first of two names.
  const PlayerRun more = RunPlayer("/-L x.vxo", {}, "", patched);
  EXPECT_EQ(Labels(more), "A0 A1 A2 C");
  EXPECT_EQ(
      more.errors,
      "[VexoPlay] Error opening file: x.vxo.\nvexoplay: x.vxo: cannot open the file (No such file or directory)\n");
}

}  // namespace
