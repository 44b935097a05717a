// The player started by a front end ("/#" and one of its windows): the greeting before
// playback and the banner after it, with the stub front end in a process of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/version.h"
#include "tests/app/player_fixture.h"

extern char** environ;

namespace {

std::string ReadText(const std::string& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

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
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  const std::string stub = std::string(VEXO_BINARY_DIR) + "/tests/win32_demo/frontend_stub";
  const std::string printedPath = runtime + "/stub.txt";
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_addclose(&actions, input[1]);
  posix_spawn_file_actions_addopen(&actions, 1, printedPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char* argv[] = {const_cast<char*>(stub.c_str()), const_cast<char*>("6060"), const_cast<char*>(c.title.c_str()),
                  const_cast<char*>(c.answer), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, stub.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  for (int i = 0; i < 500 && ReadText(printedPath).find("ready") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  const std::string video = TempPath("a.vxo");
  ASSERT_EQ(MakeVideo(video, {0, 3, 40}), "");
  const PlayerRun run = RunPlayer("/#6060 " + video, {}, "XDG_RUNTIME_DIR=" + runtime);
  close(input[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  unsetenv("XDG_RUNTIME_DIR");

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Labels(run), "A0 A1 A2 C");
  EXPECT_EQ(run.errors, "");
  const std::string banner = std::string(kPlayerName) + " - V" + kPlayerVersion + "  " + kCopyrightNotice;
  std::string expected = "ready\n";
  if (c.greeted) expected += "message 10019 0 0\n";
  if (c.bannerSent) expected += "copydata 4660 " + std::to_string(banner.size() + 16) + " " + banner + "\n";
  EXPECT_EQ(ReadText(printedPath), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Link, FrontEnd,
    ::testing::Values(FrontEndCase{"StaysAndGetsTheBanner", "Vexo for Windows - project", "0", true, true},
                      FrontEndCase{"StandsAside", "Vexo for Windows", "8995", true, false},
                      FrontEndCase{"OtherTitleIsNotGreeted", "Another tool", "8995", false, true}),
    [](const ::testing::TestParamInfo<FrontEndCase>& info) { return std::string(info.param.name); });

}  // namespace
