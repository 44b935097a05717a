// The open log: lines only when the profile's debug value asks for them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/vexo_file.h"
#include "vexo/vexo.h"

namespace {

// The debug state is read once per process, so each case runs in a fresh process.
void OpenAndCloseWithDebug(const char* value, const std::string& video) {
  const std::string ini = video + ".ini";
  std::ofstream(ini) << "[Vexo]\nDebug=" << value << "\n";
  setenv("VEXO_PROFILE", ini.c_str(), 1);
  VexoOpen(nullptr, 0, -1);
  VexoClose(VexoOpen(video.c_str(), 0, -1));
  VexoOpen("/nonexistent/x.vxo", 0, -1);
  std::fflush(stderr);
  // The child ends without destructors: its own temporary folder goes here.
  std::filesystem::remove_all(std::filesystem::path(video).parent_path());
  std::exit(0);
}

class OpenLog : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(OpenLog, LinesWhenTheLowByteIsOne) {
  TempFile file(FillVideoOf({1, 2}).Bytes());
  EXPECT_EXIT(OpenAndCloseWithDebug("257", file.path),
              testing::ExitedWithCode(0),
              "^VexoOpen - file: /tmp/[^\r]*/video.vxo\r\nVexoOpen returned: [0-9-]+\r\nVexoClose: [0-9-]+\r\n"
              "VexoOpen - file: /nonexistent/x.vxo\r\nCouldn't open the Vexo file\r\n$");
}

TEST_F(OpenLog, NoLinesOtherwise) {
  TempFile file(FillVideoOf({1, 2}).Bytes());
  EXPECT_EXIT(OpenAndCloseWithDebug("2", file.path), testing::ExitedWithCode(0), "^$");
}

}  // namespace
