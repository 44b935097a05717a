// Keys, clicks and focus while videos play, and the closing animation's own ends.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/player_fixture.h"

namespace {

// Presents of video frames (not the closing animation) written between from and to ms.
int FramesBetween(const PlayerRun& run, double from, double to) {
  // Both bounds are exclusive. Labels are compared whole, so a frame such as "C0" of a video with
  // id 2 would still count; only the bare "C" and "?" are left out.
  int n = 0;
  for (const Present& p : run.presents)
    if (p.label != "C" && p.label != "?" && p.ms > from && p.ms < to) ++n;
  return n;
}

// Builds the label text a complete pass must give: Sequence(1, 3) returns "B0 B1 B2". There is no
// blank at either end, so callers add the separators and the final "C" themselves.
std::string Sequence(int id, int frames) {
  std::string s;
  for (int k = 0; k < frames; ++k) {
    if (k) s += ' ';
    s += char('A' + id);
    s += std::to_string(k);
  }
  return s;
}

TEST(PlaybackControls, QuitKeysDisabledWithU4ButNotInTheClosingAnimation) {
  const std::string a = TempPath("a.vxo"), b = TempPath("b.vxo");
  ASSERT_EQ(MakeVideo(a, {0, 6, 40}), "");
  ASSERT_EQ(MakeVideo(b, {1, 6, 40}), "");
  // All 12 frames must appear although three attempts to quit come at 50, 100 and 150, so /U4 has
  // to swallow each of them. The Escape at 1100 is meant for the closing animation, where it must
  // work again.
  const PlayerRun run =
      RunPlayer("/U4 " + a + " " + b, {"50 key Escape", "100 key Alt+F4", "150 close", "1100 key Escape"});
  EXPECT_EQ(Labels(run), Sequence(0, 6) + " " + Sequence(1, 6) + " C");
  // The label text holds a single "C" however many pictures the animation presents, so only the
  // count can tell that it started and was then cut short.
  EXPECT_GT(CountLabel(run, "C"), 0);
  EXPECT_LT(CountLabel(run, "C"), 20);  // of its 25 frames
  EXPECT_EQ(run.errors, "");
}

TEST(PlaybackControls, SpacePausesAndRestartsEnterStepsOneFrame) {
  const std::string a = TempPath("a.vxo");
  ASSERT_EQ(MakeVideo(a, {0, 20, 50}), "");
  const PlayerRun run = RunPlayer(
      a, {"200 key Space", "600 key Enter", "800 key Enter", "1200 key Space", "1300 key Enter", "1350 key Enter"});
  EXPECT_EQ(Labels(run), Sequence(0, 20) + " C");
  // The window lies inside the pause, which lasts from 200 to 1200, and holds the Enters at 600
  // and 800. It opens 120 ms after the first Space so that a frame already on its way is not
  // counted.
  EXPECT_EQ(FramesBetween(run, 320, 1100), 2) << "one frame for each Enter while paused";
  // Enter while playing changes nothing: one present per frame.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(CountLabel(run, std::string("A").append(std::to_string(k))), 1) << k;
}

struct FocusCase {
  const char* name;
  std::string switches;
  // True when frames must stop while the focus is away.
  bool stalls;
};

// GoogleTest finds this overload through the namespace of FocusCase and uses it to name the
// parameter in failure messages.
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

class FocusLoss : public ::testing::TestWithParam<FocusCase> {};

TEST_P(FocusLoss, StopsSoundAndFramesUnlessJ) {
  const std::string a = TempPath("a.vxo");
  ASSERT_EQ(MakeVideo(a, {0, 20, 50, true}), "");
  const PlayerRun run = RunPlayer(GetParam().switches + " " + a, {"200 focus off", "900 focus on"});
  // Needed in both cases: playback that stopped must go on with the next frame, neither skipping
  // nor dropping the rest.
  EXPECT_EQ(Labels(run), Sequence(0, 20) + " C");
  // Keeps 150 ms clear of both focus changes, at 200 and 900, so that a late reaction to either
  // does not disturb the count.
  const int during = FramesBetween(run, 350, 750);
  if (GetParam().stalls)
    EXPECT_EQ(during, 0);
  else
    EXPECT_GT(during, 4);
}

INSTANTIATE_TEST_SUITE_P(Focus, FocusLoss,
                         ::testing::Values(FocusCase{"Pauses", "", true}, FocusCase{"KeepsPlayingWithJ", "/J", false}),
                         [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

TEST(PlaybackControls, FocusBackWhilePausedKeepsTheSoundStopped) {
  const std::string a = TempPath("a.vxo");
  ASSERT_EQ(MakeVideo(a, {0, 20, 50, true}), "");
  // The focus goes and comes back within the pause that the two Space keys mark, so its return at
  // 400 must not undo the pause.
  const PlayerRun run = RunPlayer(a, {"200 key Space", "300 focus off", "400 focus on", "1500 key Space"});
  // Sound running on behind the paused picture would make the frames after the pause late
  // and skipped.
  EXPECT_EQ(Labels(run), Sequence(0, 20) + " C");
  // Reaches 950 ms beyond the return of the focus, long enough for a wrongly resumed picture to
  // show up.
  EXPECT_EQ(FramesBetween(run, 350, 1350), 0);
}

struct ClosingCase {
  const char* name;
  std::vector<std::string> input;
  std::string profile;  // [Vexo] Site= when not empty
  std::string opened;   // stderr
  // Least duration of the whole run; 0 makes the check pass for any length.
  double minSeconds;
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class ClosingAnimation : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingAnimation, EndsEarly) {
  const ClosingCase& c = GetParam();
  const std::string a = TempPath("a.vxo");
  ASSERT_EQ(MakeVideo(a, {0, 6, 40}), "");
  std::string environment;
  if (!c.profile.empty()) {
    const std::string profile = TempPath("win.ini");
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the player starts and reads it.
    std::ofstream(profile) << "[Vexo]\nSite=" << c.profile << "\n";
    environment = "VEXO_PROFILE=" + profile;
  }
  const PlayerRun run = RunPlayer(a, c.input, environment);
  EXPECT_EQ(Labels(run), Sequence(0, 6) + " C");
  // Applies to the paused case too: a pause that failed to hold the animation would let more of
  // its 25 frames through.
  EXPECT_LT(CountLabel(run, "C"), 12);
  // An exact comparison, so of the two clicks at 100 and 600 in the home page case only one may
  // open the page, and the paused case must open none.
  EXPECT_EQ(run.errors, c.opened);
  EXPECT_GE(run.seconds, c.minSeconds);
}

INSTANTIATE_TEST_SUITE_P(Closing, ClosingAnimation,
                         ::testing::Values(
                             // Paused in the closing animation: 2200 ms after it began, it ends anyway.
                             // (The second Space only matters when the first came before the animation.)
                             ClosingCase{"CutOffAfter2200Ms", {"550 key Space", "3500 key Space"}, "", "", 2.4},
                             ClosingCase{"ClickOpensTheHomePage",
                                         {"100 click", "600 click"},
                                         "",
                                         "[open] " VEXO_HOME_PAGE "?from=vexoplw&ver=4.1e\n",
                                         0},
                             ClosingCase{"ClickOpensTheSiteOfTheProfile",
                                         {"600 click"},
                                         "https://example.invalid/home",
                                         "[open] https://example.invalid/home?from=vexoplw&ver=4.1e\n",
                                         0}),
                         [](const ::testing::TestParamInfo<ClosingCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PlaybackControls, SoundOnlyWindowIsAProgressStrip) {
  const std::string a = TempPath("a.vxo");
  ASSERT_EQ(MakeVideo(a, {0, 20, 50, true}), "");
  // Colour 9 is a static colour of a palette screen.
  const PlayerRun run = RunPlayer("/O " + a, {}, "VEXO_SCREEN=640x480x8");
  ASSERT_FALSE(run.presents.empty());
  // The bar may only grow while the file plays. The first present with a shorter bar therefore
  // marks the end of the file, and most keeps the longest bar seen until then.
  int last = 0, most = 0;
  for (const Present& p : run.presents) {
    ASSERT_EQ(p.width, 160);
    ASSERT_EQ(p.height, 1);
    // Counts the pixels from the left that share the first one's colour, three bytes each: 40
    // coloured pixels followed by black give 40. A black first pixel gives 0. The size checks
    // above must come first, because the loop relies on a row of 160 pixels.
    int n = 0;
    while (n < 160 && std::equal(&p.rgb[0], &p.rgb[3], &p.rgb[3 * n]) && (p.rgb[0] | p.rgb[1] | p.rgb[2])) ++n;
    if (n < last) break;  // the closing animation starts its own strip
    last = n;
    most = std::max(most, n);
  }
  // Ten pixels short of the full 160 are allowed, so the last present need not show a completed
  // bar.
  EXPECT_GE(most, 150);
}

}  // namespace
