// The playback summary's text for known, tiny and long runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/player_state.h"
#include "app/playback_summary.h"

namespace {

// The one message box that ShowSummary shows, headless: "[caption] text\n"; the text
// begins with one blank (" Frame rate: ").
std::string SummaryBox() {
  // The variable has to be set and the capture open before ShowSummary runs, because the box is
  // read back from stderr. The last argument 1 replaces a value inherited from the environment.
  setenv("VEXO_DESKTOP", "headless", 1);
  testing::internal::CaptureStderr();
  ShowSummary();
  return testing::internal::GetCapturedStderr();
}

// Adds no separator, so each piece has to bring its own line end.
std::string Join(const std::vector<std::string>& pieces) {
  std::string s;
  for (const std::string& p : pieces) s += p;
  return s;
}

// Compares line by line (on "\n"), so that a failure names the line.
void ExpectSameLines(const std::string& actual, const std::string& expected) {
  // Cuts at "\n" only and leaves a "\r" on the end of its line, so "\r\n" where "\n" is expected
  // still counts as a difference.
  auto split = [](const std::string& s) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = s.find('\n', start)) != std::string::npos; start = at + 1)
      lines.push_back(s.substr(start, at - start));
    // The rest after the last "\n" is a line too, even when empty: "a\n" gives "a" and "".
    lines.push_back(s.substr(start));
    return lines;
  };
  const std::vector<std::string> a = split(actual), e = split(expected);
  // Stops at the shorter text; the size check after the loop reports missing or extra lines.
  for (size_t i = 0; i < std::min(a.size(), e.size()); ++i) EXPECT_EQ(a[i], e[i]) << "line " << i;
  EXPECT_EQ(a.size(), e.size());
}

// These values live in globals outside the summary record, so each test that expects a box sets
// them itself instead of inheriting those of an earlier test. strncpy fills the rest of the array
// with zeros, so nothing of a longer earlier name remains; the name must be shorter than the array
// to stay terminated.
void SetDisplayValues(uint32_t peak, uint32_t peakFrame, uint32_t colours, const char* blitter) {
  peakDataRate = peak;
  peakDataRateFrame = peakFrame;
  screenColours = colours;
  std::strncpy(blitterName, blitter, sizeof blitterName);
}

TEST(PlaybackSummary, KnownRunReadsAsExpected) {
  // The values are positional, so a field moved in PlaybackStats shifts the ones after it. Several
  // results lie just below a round figure, to show that tenths are cut off and not rounded: 185
  // frames in 12345 ms are 14.98 a second and read 14.9, 1234 of 12345 ms are 9.99 percent and
  // read 9.9, and 47 ms for a frame give 21.27, read as 21.2.
  summary = PlaybackStats{12345, 6667,    65432, 185, 3,  1,  617,  250,     4321,  1234,
                          99,    1500000, 47,    0,   12, 80, 5120, 2000000, 65536, 40000};
  SetDisplayValues(150000, 30, 65536, "Standard Windows DIBs");
  // The line ends are part of the expectation: the blank lines before the percentages and before
  // the slowest frame are a bare "\n", the others "\r\n". The second slowest frame took 0 ms and
  // reads 1000.0, the rate of 1 ms.
  ExpectSameLines(SummaryBox(),
                  Join({
                      "[Vexo Summary]  Frame rate: 14.9\r\n",
                      "  Frame rate obtained: 14.9\r\n",
                      "  Total frames played: 185\r\n",
                      "  Skipped frames: 3\r\n",
                      "  Sound skips: 1\r\n",
                      "  Total playback time: 12 seconds\r\n",
                      "  Total open time: 1 minute 5 seconds\r\n\r\n",
                      "  Average frame size: 5120\r\n",
                      "  Highest one second data rate: 150000\r\n",
                      "  Highest one second data rate start frame: 30\r\n",
                      "  Speed of playback device: 1500000\r\n",
                      "  Memory used for playback: 2000000\r\n",
                      "  Total extra buffering memory: 65536\r\n",
                      "  Highest extra buffering memory used: 40000\r\n\n",
                      "  Percentage spent decompressing video: 35.0\r\n",
                      "  Percentage spent decompressing audio: 9.9\r\n",
                      "  Percentage spent blitting: 4.9\r\n",
                      "  Percentage spent reading: 2.0\r\n",
                      "  Percentage spent background reading: 0.8 (when idle)\r\n\n",
                      "  Slowest frame: 12  Frame rate: 21.2\r\n",
                      "  Second slowest frame: 80  Frame rate: 1000.0\r\n\r\n",
                      "  Screen colors: 65536\r\n",
                      "  Display blitter: Standard Windows DIBs\n",
                  }));
}

// Zero times must not end in a division by zero: one frame in 0 ms reads 1000.0, the rate of 1 ms,
// and the percentages read 0.0. A frame time of 0 is put in words instead of a number.
TEST(PlaybackSummary, OneUnpacedFrameInNoTime) {
  summary = PlaybackStats{0, 0, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1000, 1000, 1, 1, 300, 4096, 0, 0};
  SetDisplayValues(300, 0, 256, "WinG");
  const std::string box = SummaryBox();
  // Searching backwards from position 0 can only match at the start, so this is a test for a
  // prefix.
  EXPECT_EQ(box.rfind("[Vexo Summary]  Frame rate: As fast as possible.\r\n  Frame rate obtained: 1000.0\r\n", 0), 0u)
      << box;
  EXPECT_NE(box.find("\r\n  Total playback time: 0 milliseconds\r\n  Total open time: 5 milliseconds\r\n"),
            std::string::npos);
  EXPECT_NE(box.find("\r\n\n  Percentage spent decompressing video: 0.0\r\n"), std::string::npos);
  // The blank line and the colours must follow the slowest frame directly, which leaves no room
  // for a second slowest one.
  EXPECT_NE(box.find("\r\n\n  Slowest frame: 1  Frame rate: 1.0\r\n\r\n  Screen colors: 256\r\n"), std::string::npos)
      << box;
  EXPECT_EQ(box.find("Second slowest"), std::string::npos);
}

TEST(PlaybackSummary, LongRunFiguresStayRight) {
  // 50 hours at 15 frames a second: frames x 10000 and t x 1000 pass 32 bits.
  summary = PlaybackStats{180000000, 6667, 180000500, 2700000, 0, 0, 18000000, 0,       90000000, 45000000,
                          0,         0,    70,        68,      5, 6, 4000,     1 << 20, 0,        0};
  SetDisplayValues(0, 0, 16777216, "DIBSection");
  const std::string box = SummaryBox();
  // 2700000 x 10000 is 27000000000, over six times the 32-bit range; divided by 180000000 ms it
  // gives 150 tenths, 15.0.
  EXPECT_NE(box.find("  Frame rate obtained: 15.0\r\n"), std::string::npos) << box;
  EXPECT_NE(box.find("  Total playback time: 50 hours 0 minutes\r\n"), std::string::npos);
  EXPECT_NE(box.find("  Percentage spent decompressing video: 50.0\r\n"), std::string::npos);
  EXPECT_NE(box.find("  Percentage spent decompressing audio: 25.0\r\n"), std::string::npos);
  EXPECT_NE(box.find("  Percentage spent blitting: 10.0\r\n"), std::string::npos);
}

TEST(PlaybackSummary, NothingPlayedShowsNothing) {
  summary = PlaybackStats{};
  // With a time set the record is not wholly zero, yet no frames were played and no box may
  // appear.
  summary.playTime = 1000;
  EXPECT_EQ(SummaryBox(), "");
}

TEST(FormatDuration, Words) {
  // Pairs on both sides of each change of unit: smaller units are cut off, never rounded up, and 1
  // takes the singular. The last row is the largest 32-bit value: 4294967 seconds are 1193 hours
  // and 167 seconds, so 2 minutes.
  const struct {
    uint32_t ms;
    const char* text;
  } cases[] = {
      {0, "0 milliseconds"},
      {1, "1 millisecond"},
      {999, "999 milliseconds"},
      {1000, "1 second"},
      {1999, "1 second"},
      {2000, "2 seconds"},
      {59999, "59 seconds"},
      {60000, "1 minute 0 seconds"},
      {61000, "1 minute 1 second"},
      {120000, "2 minutes 0 seconds"},
      {3599999, "59 minutes 59 seconds"},
      {3600000, "1 hour 0 minutes"},
      {3660000, "1 hour 1 minute"},
      {7260000, "2 hours 1 minute"},
      {4294967295u, "1193 hours 2 minutes"},
  };
  for (const auto& c : cases) {
    // The caller supplies the storage, and kDurationTextSize has to hold the longest of these
    // texts with its terminator.
    char buffer[kDurationTextSize];
    EXPECT_STREQ(FormatDuration(buffer, c.ms), c.text) << c.ms;
  }
}

}  // namespace
