// The player started by a front end ("/#" and one of its windows): the greeting before
// playback and the banner after it, with the stub front end in a process of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/version.h"
#include "tests/app/player_fixture.h"
#include "tests/support/stub_front_end.h"

namespace {

// The title goes to the stub's window and the answer is its reply to the greeting. The two flags
// pick which lines the stub is expected to print. A case with greeted false, such as "Another
// tool" with answer 8995, still expects the banner.
struct FrontEndCase {
  const char* name;
  std::string title;
  const char* answer;  // to message 10019
  bool greeted, bannerSent;
};

void PrintTo(const FrontEndCase& c, std::ostream* os) { *os << c.name; }

class FrontEnd : public ::testing::TestWithParam<FrontEndCase> {};

TEST_P(FrontEnd, GreetingAndBanner) {
  const FrontEndCase& c = GetParam();
  const std::string runtime = TempPath("runtime");
  std::filesystem::create_directories(runtime);
  // The XDG base directory rules want a runtime directory open to its owner alone, mode 0700.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string printedPath = runtime + "/stub.txt";
  // The stub starts before the player and gets the same 6060 that "/#6060" carries, and both use
  // the same runtime directory.
  const StubFrontEnd stub = StartStubFrontEnd("6060", c.title, c.answer, printedPath);
  ASSERT_NE(stub.pid, 0);

  const std::string video = TempPath("a.vxo");
  ASSERT_EQ(MakeVideo(video, {0, 3, 40}), "");
  const PlayerRun run = RunPlayer("/#6060 " + video, {}, "XDG_RUNTIME_DIR=" + runtime);
  close(stub.input);
  int status = 0;
  // Waiting for the stub to end before its output is read means nothing more can be added to
  // stub.txt when it is compared.
  ASSERT_EQ(waitpid(stub.pid, &status, 0), stub.pid);
  unsetenv("XDG_RUNTIME_DIR");

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Labels(run), "A0 A1 A2 C");
  EXPECT_EQ(run.errors, "");
  const std::string banner = std::string(kPlayerName) + " - V" + kPlayerVersion + "  " + kCopyrightNotice;
  std::string expected = "ready\n";
  if (c.greeted) expected += "message 10019 0 0\n";
  if (c.bannerSent) expected += "copydata 4660 " + std::to_string(banner.size() + 16) + " " + banner + "\n";
  // The whole text is compared, so an extra or reordered message fails too: "StandsAside" allows
  // "ready" and the greeting, and no copydata line.
  EXPECT_EQ(ReadText(printedPath), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Link, FrontEnd,
    ::testing::Values(FrontEndCase{"StaysAndGetsTheBanner", "Vexo for Windows - project", "0", true, true},
                      FrontEndCase{"StandsAside", "Vexo for Windows", "8995", true, false},
                      FrontEndCase{"OtherTitleIsNotGreeted", "Another tool", "8995", false, true}),
    [](const ::testing::TestParamInfo<FrontEndCase>& info) { return std::string(info.param.name); });

}  // namespace
