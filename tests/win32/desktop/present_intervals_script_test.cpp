// scripts/present_intervals.sh on a capture folder's presents.tsv: the intervals, their
// mean, the 95th percentile deviation from the mean and the longest gap; refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// The source tree holds tests/win32/ (VEXO_TEST_DATA is its data folder) and scripts/.
const std::string kSource = std::string(VEXO_TEST_DATA).substr(0, std::string(VEXO_TEST_DATA).rfind("/tests/"));
const std::string kScript = kSource + "/scripts/present_intervals.sh";

class PresentIntervals : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(directory_.empty()); }
  void WriteLog(const std::string& text) { std::ofstream(directory_ + "/presents.tsv") << text; }
  // Runs the script; answers its exit status, with stdout in *out.
  int Run(const std::string& arguments, std::string* out) {
    const std::string command = "bash '" + kScript + "' " + arguments + " 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buffer[256];
    out->clear();
    while (std::fgets(buffer, sizeof buffer, p)) *out += buffer;
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  TempDir temp_;
  const std::string directory_ = temp_.path();
};

TEST_F(PresentIntervals, IntervalsMeanDeviationAndLongestGap) {
  // 20 intervals: 18 of 66.5 ms, one of 87 ms, one of 60 ms.
  std::string log;
  double ms = 12.25;
  for (int i = 0; i <= 20; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "present_%05d.png\t%.3f\t320x240\n", i, ms);
    log += line;
    ms += i == 6 ? 87.0 : i == 13 ? 60.0 : 66.5;
  }
  WriteLog(log);
  std::string out;
  ASSERT_EQ(Run("'" + directory_ + "'", &out), 0);
  EXPECT_EQ(out.rfind("present_00001.png\t66.500\npresent_00002.png\t66.500\n", 0), 0u) << out;
  EXPECT_NE(out.find("present_00007.png\t87.000\n"), std::string::npos);
  // Mean 67.2; deviations 0.7 (18 times), 7.2 and 19.8: the 19th of 20 is 7.2.
  const std::string summary =
      "intervals\t20\nmean_ms\t67.200\np95_deviation_ms\t7.200\nlongest_ms\t87.000\t(present_00007.png)\n";
  EXPECT_EQ(out.substr(out.size() - summary.size()), summary) << out;
  ASSERT_EQ(Run("--summary '" + directory_ + "'", &out), 0);
  EXPECT_EQ(out, summary);
}

TEST_F(PresentIntervals, LongCaptureSummarisedInFull) {
  // 2000 intervals, uneven enough that the sorted lists outgrow a pipe's buffer; one gap
  // of 200 ms. The readers of those lists must not stop early (exit 141 under pipefail).
  std::string log;
  double ms = 0;
  for (int i = 0; i <= 2000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "present_%05d.png\t%.3f\t320x240\n", i, ms);
    log += line;
    ms += i == 1234 ? 200.0 : 66.5 + (i % 7) * 0.5;
  }
  WriteLog(log);
  for (int run = 0; run < 5; ++run) {
    std::string out;
    ASSERT_EQ(Run("--summary '" + directory_ + "'", &out), 0) << "run " << run;
    EXPECT_EQ(out.rfind("intervals\t2000\n", 0), 0u) << out;
    EXPECT_NE(out.find("longest_ms\t200.000\t(present_01235.png)\n"), std::string::npos) << out;
  }
}

TEST_F(PresentIntervals, RefusesAFolderWithoutTwoPictures) {
  std::string out;
  EXPECT_EQ(Run("'" + directory_ + "'", &out), 1);  // no presents.tsv
  WriteLog("present_00000.png\t5.000\t320x240\n");
  EXPECT_EQ(Run("'" + directory_ + "'", &out), 1);
  EXPECT_EQ(Run("", &out), 2);
}

}  // namespace
