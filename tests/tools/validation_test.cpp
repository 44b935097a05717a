// Every command refuses the same files with the same reason.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/vexo_file.h"
#include "tests/tools/tool_run.h"
#include "tools/vexotool/commands.h"

namespace {

// Runs each bad file through info, frames and bench, and requires the text after the command and
// file name to be identical, not merely to begin with the listed reason.
TEST(Validation, EveryCommandRefusesTheSameFilesTheSameWay) {
  TestVideo good = FillVideoOf({1, 2, 3, 1});
  TestVideo damaged = good;
  damaged.frames[2].video.clear();  // its video data ends before the picture does
  std::vector<uint8_t> truncated = good.Bytes();
  // Two bytes fewer cut into the last of the four frames, which is frame 3 counted from 0.
  truncated.erase(truncated.end() - 2, truncated.end());
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string reason;  // after "vexotool COMMAND: FILE: "
  } cases[] = {
      {"empty file", {}, "not a Vexo file"},
      {"damaged frame", damaged.Bytes(), "malformed frame 2 ("},
      {"truncated", truncated, "truncated at frame 3"},
      {"width 0",
       [&] {
         TestVideo v = good;
         // Only the header field changes; the frames and the height of 64 stay as they were.
         v.width = 0;
         return v.Bytes();
       }(),
       "the picture is empty (0 x 64)"},
      {"width 10^9",
       [&] {
         TestVideo v = good;
         v.width = 1000000000;
         return v.Bytes();
       }(),
       "picture too large"},
      {"width 4294967280",
       [&] {
         TestVideo v = good;
         // This is 2^32 - 16, so adding 16 in 32 bits gives 0. The refusal must still come, and
         // print the width in full.
         v.width = 4294967280u;
         return v.Bytes();
       }(),
       "picture too large (4294967280 x 64)"},
  };
  const std::string out = (std::filesystem::temp_directory_path() / "vexo_validation_frames").string();
  const struct {
    const char* name;
    int (*run)(int, char**);
    std::vector<std::string> extra;
  } commands[] = {
      {"info", RunInfoCommand, {}}, {"frames", RunFramesCommand, {"--out", out}}, {"bench", RunBenchCommand, {}}};
  for (const auto& c : cases) {
    TempFile file(c.bytes);
    std::string first;
    for (const auto& command : commands) {
      SCOPED_TRACE(std::string(c.name) + ", " + command.name);
      std::vector<std::string> args = {file.path};
      args.insert(args.end(), command.extra.begin(), command.extra.end());
      const ToolRun r = RunTool(command.run, args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      const std::string prefix = std::string("vexotool ") + command.name + ": " + file.path + ": ";
      // This has to stop the test on failure: the substr below throws if the message is shorter
      // than the prefix.
      ASSERT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
      // Finding the reason exactly at prefix.size() means that the message continues with it
      // there.
      EXPECT_EQ(r.err.find(c.reason, prefix.size()), prefix.size()) << r.err;
      const std::string reason = r.err.substr(prefix.size());
      // The first command's full reason, including details such as those after "malformed frame 2
      // (", becomes the standard for the other two.
      if (first.empty()) first = reason;
      EXPECT_EQ(reason, first);
    }
  }
  // A folder is named as one, the same way by every command.
  const std::string folder = (std::filesystem::temp_directory_path() / "vexo_validation_dir.vxo").string();
  // The name ends like a video's, so only the file system tells that it is a folder.
  std::filesystem::create_directories(folder);
  for (const auto& command : commands) {
    std::vector<std::string> args = {folder};
    args.insert(args.end(), command.extra.begin(), command.extra.end());
    const ToolRun r = RunTool(command.run, args);
    EXPECT_EQ(r.err,
              std::string("vexotool ") + command.name + ": " + folder + ": cannot open the file (Is a directory)\n");
  }
  std::filesystem::remove_all(folder);
  // No frames folder need exist after the refusals; remove_all accepts a missing path.
  std::filesystem::remove_all(out);
}

}  // namespace
