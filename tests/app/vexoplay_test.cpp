// End-to-end runs of the vexoplay executable (headless), and of a patched copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include "app/help_text.h"
#include "app/version.h"

namespace {

const std::string kPlayer = std::string(VEXO_BINARY_DIR) + "/vexoplay";

struct PlayerRun {
  int status;
  std::string output;
};

PlayerRun RunPlayer(const std::string& program, const std::string& args) {
  const std::string command =
      "env VEXO_DESKTOP=headless VEXO_PROFILE=/nonexistent '" + program + "' " + args + " 2>&1 </dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  PlayerRun run{-1, {}};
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
  const PlayerRun run = RunPlayer(kPlayer, "/PN x");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kHelpBox);
}

TEST(Vexoplay, NoFileShowsTheHelp) {
  for (const char* args : {"", "/P /L3", "/-"}) {
    const PlayerRun run = RunPlayer(kPlayer, args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_EQ(run.output, kHelpBox) << args;
  }
}

TEST(Vexoplay, ReportsWhatItWouldPlay) {
  const PlayerRun run = RunPlayer(kPlayer, "/L3 /O a.vxo , 'my film.vxo' /tmp");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("loop 3,"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("window flags 0x18,"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("would play \"a.vxo\"\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("would play \"my film.vxo\"\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("would play \"\\tmp\"\n"), std::string::npos) << run.output;
}

TEST(Vexoplay, AccentedAndEmptyNames) {
  const PlayerRun run = RunPlayer(kPlayer, "'  ' été.vxo \"\" '\"\"' 'ñandú é' résumé");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("would play \"été.vxo\"\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("would play \"ñandú é\"\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("would play \"résumé\"\n"), std::string::npos) << run.output;
  const PlayerRun empty = RunPlayer(kPlayer, "'' '  ' '\"\"'");
  EXPECT_EQ(empty.output, kHelpBox);
}

// The marker occurs once; answers the position of the bytes after it, or npos.
size_t FindBlock(const std::string& image, const char* marker) {
  const size_t at = image.find(marker);
  if (at == std::string::npos || image.find(marker, at + 1) != std::string::npos) return std::string::npos;
  return at + 8;
}

TEST(Vexoplay, PatchedCopyPlaysItsPrefix) {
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

  image.replace(preset, 4, "/L3 ");
  image.replace(prefix, 6, ":91648");
  const std::string copy = std::string(VEXO_BINARY_DIR) + "/vexoplay_patched_test";
  {
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out << image;
  }
  chmod(copy.c_str(), 0755);
  const PlayerRun run = RunPlayer(copy, "film.vxo /S");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("loop 3,"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("would play \":91648film.vxo\"\n"), std::string::npos) << run.output;
  const PlayerRun own = RunPlayer(copy, "");
  EXPECT_NE(own.output.find("would play \":91648\"\n"), std::string::npos) << own.output;
  std::remove(copy.c_str());
}

}  // namespace
