// What every vexotool command line shares: help, version, "--name=value", one-line errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include "app/version.h"
#include "vexo_version.h"
#include "tests/support/vexo_file.h"
#include "tests/tools/tool_run.h"
#include "tools/vexotool/commands.h"

namespace {

// Checks what the vexotool commands share on their command lines, at two levels. The table pairs
// each name with its entry function; RunTool calls it and hands back status, standard output and
// standard error apart, so a test can say which stream got the text. RunBinary starts the built
// program through the shell instead, for the top-level help, the version and the choice of
// command. A name here is also part of the expected usage and error texts, so it must be spelled
// as the command prints it.
const struct {
  const char* name;
  int (*run)(int, char**);
} kCommands[] = {{"encode", RunEncodeCommand},
                 {"info", RunInfoCommand},
                 {"frames", RunFramesCommand},
                 {"audio", RunAudioCommand},
                 {"bench", RunBenchCommand},
                 {"selfplay", RunSelfplayCommand},
                 {"thumbnail", RunThumbnailCommand}};

TEST(VexotoolCommandLine, EveryCommandHasHelpAndOneLineErrors) {
  for (const auto& c : kCommands) {
    SCOPED_TRACE(c.name);
    // The last form shows that a file argument ahead of --help does not stop the help; no x.vxo is
    // made here.
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"x.vxo", "--help"}}) {
      const ToolRun help = RunTool(c.run, args);
      EXPECT_EQ(help.status, 0);
      // rfind with position 0 can match only at the start, so this is a prefix test; the space
      // after the name keeps a longer name from passing.
      EXPECT_EQ(help.out.rfind(std::string("usage: vexotool ") + c.name + " ", 0), 0u) << help.out;
      EXPECT_EQ(help.err, "");
    }
    for (std::vector<std::string> args :
         std::vector<std::vector<std::string>>{{"x.vxo", "--bogus"}, {"--bogus=1", "x.vxo"}}) {
      const ToolRun bad = RunTool(c.run, args);
      EXPECT_EQ(bad.status, 1);
      EXPECT_EQ(bad.out, "");
      EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
      EXPECT_EQ(bad.err.rfind(std::string("vexotool ") + c.name + ": ", 0), 0u) << bad.err;
      EXPECT_NE(bad.err.find("--bogus"), std::string::npos) << bad.err;
      EXPECT_NE(bad.err.find(std::string("see 'vexotool ") + c.name + " --help'"), std::string::npos) << bad.err;
    }
  }
}

TEST(VexotoolCommandLine, OptionValuesAfterAnEqualsSign) {
  TempFile video(FillVideoOf({1, 2}).Bytes());
  const ToolRun spaced = RunTool(RunInfoCommand, {video.path, "--offset", "0", "--json"});
  const ToolRun joined = RunTool(RunInfoCommand, {video.path, "--offset=0", "--json"});
  EXPECT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(joined.out, spaced.out);
  // The frames command makes this folder itself, so the test has to remove it.
  const std::string folder = video.path + "_frames";
  EXPECT_EQ(RunTool(RunFramesCommand, {video.path, "--out=" + folder, "--format=ppm"}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(folder + "/frame_00001.ppm"));
  std::filesystem::remove_all(folder);
}

// The arguments are pasted in unquoted, so "encode --help" reaches the program as two words. Both
// streams come back merged, and a failed popen or an end by signal gives status -1.
std::string RunBinary(const std::string& args, int* status) {
  std::string command = "'" VEXO_BINARY_DIR "/vexotool' ";
  command += args;
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int s = pipe ? pclose(pipe) : -1;
  *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

TEST(VexotoolCommandLine, ProgramHelpAndVersion) {
  int status;
  EXPECT_EQ(RunBinary("--version", &status), std::string("vexotool ") + kReleaseVersion + " (VexoPlay 4.1e)\n");
  EXPECT_EQ(status, 0);
  for (const char* help : {"--help", "-h"}) {
    const std::string out = RunBinary(help, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("usage: vexotool COMMAND", 0), 0u) << out;
    EXPECT_NE(out.find("  encode --out"), std::string::npos) << out;
  }
  EXPECT_EQ(RunBinary("encode --help", &status).rfind("usage: vexotool encode", 0), 0u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(RunBinary("nonsense", &status), "vexotool: unknown command 'nonsense' (see 'vexotool --help')\n");
  EXPECT_EQ(status, 1);
}

}  // namespace
