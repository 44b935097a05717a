// An export that fills the disk: one line naming the system's reason, the old file kept,
// no temporary file left.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/vexo_file.h"
#include "tests/tools/process_run.h"

namespace {

TEST(ExportFullDisk, KeepsTheOldFileAndSaysWhy) {
  TempDir temp;
  const std::string dir = temp.path();
  TestVideo v = FillVideoOf({1, 2, 3, 1, 2, 3, 1, 2, 3, 1}, 320, 240);
  v.frameRate = -6667;
  const std::vector<uint8_t> video = v.Bytes();
  Put(dir + "/v.vxo", std::string(video.begin(), video.end()));
  for (const uint64_t limit : {200, 600}) {  // the file is about 1200 bytes
    Put(dir + "/out.webm", "old export");
    const auto before = Files(dir);
    Limits limits;
    limits.fileBytes = limit;
    const ToolResult r = RunIn(dir, {"export", "v.vxo", "--out", "out.webm", "--lossless"}, limits);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vexotool export: v.vxo: out.webm: cannot write it (File too large)\n");
    EXPECT_EQ(Files(dir), before);
  }
}

}  // namespace
