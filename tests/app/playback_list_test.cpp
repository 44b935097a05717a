// The file list as the player plays it: passes, loops, skip, quit and failed opens,
// each followed by the closing animation (label "C").
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "tests/app/player_fixture.h"

namespace {

// The files are made once and shared by all cases, so a case must not change them. The paths are
// static because SetUpTestSuite runs before any fixture object exists.
class PlaybackList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    a_ = TempPath("a.vxo");
    b_ = TempPath("b.vxo");
    ASSERT_EQ(MakeVideo(a_, {0, 6, 40}), "");
    ASSERT_EQ(MakeVideo(b_, {1, 6, 40}), "");
    ring_ = TempPath("ring.vxo");
    // Id 3 gives the labels D0 to D5, which no other file here uses.
    VideoSpec ring{3, 6, 40};
    ring.ring = true;
    ASSERT_EQ(MakeVideo(ring_, ring), "");
    bad_ = TempPath("bad.vxo");
    std::ofstream(bad_) << "not a video at all";
  }
  static std::string a_, b_, ring_, bad_;
};
std::string PlaybackList::a_, PlaybackList::b_, PlaybackList::ring_, PlaybackList::bad_;

const std::string kA = "A0 A1 A2 A3 A4 A5";
const std::string kB = "B0 B1 B2 B3 B4 B5";

struct ListCase {
  const char* name;
  std::string args;  // A, B: good videos; RING: one with a ring frame (D); BAD: not a video
  std::vector<std::string> input;
  std::string shown;  // regular expression over the labels
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.args; }

// PlaybackList is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class PlaybackListCase : public PlaybackList, public ::testing::WithParamInterface<ListCase> {};

TEST_P(PlaybackListCase, PlaysInOrder) {
  const ListCase& c = GetParam();
  // The cases are built before SetUpTestSuite has set the paths, so they carry placeholders that
  // are filled in here. The word boundaries around A and B keep those letters from matching inside
  // longer words of paths already inserted.
  std::string args = std::regex_replace(c.args, std::regex("BAD"), bad_);
  args = std::regex_replace(args, std::regex("RING"), ring_);
  args = std::regex_replace(args, std::regex("\\bA\\b"), a_);
  args = std::regex_replace(args, std::regex("\\bB\\b"), b_);
  const PlayerRun run = RunPlayer(args, c.input);
  EXPECT_EQ(run.status, 0);
  // The whole text must match, so an empty pattern demands that nothing was shown, not even the
  // closing animation.
  EXPECT_TRUE(std::regex_match(Labels(run), std::regex(c.shown))) << Labels(run);
  const std::string error =
      "[VexoPlay] Error opening file: " + bad_ + ".\nvexoplay: " + bad_ + ": not a Vexo file (shorter than a header)\n";
  // The message is expected once, wherever BAD stands in the list; every other case must leave
  // stderr empty.
  EXPECT_EQ(run.errors, c.args.find("BAD") != std::string::npos ? error : "");
}

// Where a key ends a file, the patterns leave open how many frames came first. The endless loop
// must complete at least one pass and begin another before the skip, while Escape in "A B" must
// let no B frame through.
INSTANTIATE_TEST_SUITE_P(
    Lists, PlaybackListCase,
    ::testing::Values(
        ListCase{"OneFile", "A", {}, kA + " C"},
        ListCase{"OneFileThreeTimes", "/L3 A", {}, kA + " " + kA + " " + kA + " C"},
        // The ring frame shows frame 0's picture again; frame 1 follows it.
        ListCase{"RingFrameVideoTwice", "/L2 RING", {}, "D0 D1 D2 D3 D4 D5 D0 D1 D2 D3 D4 D5 C"},
        ListCase{"TwoFilesThreeTimes", "/L3 A B", {}, kA + " " + kB + " " + kA + " " + kB + " " + kA + " " + kB + " C"},
        ListCase{"EndlessLoopEndsWithSkip", "/L A", {"700 key ."}, "(" + kA + " )+A[0-5]( A[0-5])* C"},
        ListCase{"EscapeEndsTheList", "A B", {"100 key Escape"}, "A0( A[1-5])* C"},
        ListCase{"SkipGoesToTheNextFile", "A B", {"100 key ."}, "A0( A[1-5])* " + kB + " C"},
        ListCase{"BareFrontEndSwitchIsIgnored", "/# A", {}, kA + " C"},
        ListCase{"FrontEndThatIsNoWindow", "/#9999 A", {}, kA + " C"},
        ListCase{"BadSecondFileEndsTheList", "A BAD B", {}, kA + " C"},
        ListCase{"BadFirstFileShowsNothing", "BAD A /S", {}, ""}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

}  // namespace
