// A video shorter than its sound's lead, looped: every pass lasts its frames' time, the
// last frame included.
#include <gtest/gtest.h>

#include "tests/app/player_fixture.h"

namespace {

TEST(LoopingPace, AShortLoopedVideoPlaysAtItsRate) {
  for (const bool ring : {false, true}) {
    SCOPED_TRACE(ring ? "ring frame" : "rewind to frame 0");
    VideoSpec spec;
    spec.frames = 5;
    spec.sound = spec.transformSound = true;
    spec.ring = ring;
    const std::string path = TempPath(ring ? "loop_ring.vxo" : "loop.vxo");
    ASSERT_EQ(MakeVideo(path, spec), "");
    const PlayerRun run = RunPlayer("/S /L10 " + path);
    EXPECT_NE(run.errors.find("Total frames played: 50"), std::string::npos) << run.errors;
    double first = -1, closing = -1;
    for (const Present& p : run.presents) {
      if (p.label == "A0" && first < 0) first = p.ms;
      if (p.label == "C" && closing < 0) closing = p.ms;
    }
    ASSERT_GE(first, 0);
    ASSERT_GT(closing, first);
    EXPECT_NEAR((closing - first) / 1000, 50 * 0.040, 0.25);
  }
}

}  // namespace
