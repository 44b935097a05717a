// Profile strings and numbers, string resources, and message boxes when headless or without a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/win32_kernel.h"
#include "platform/win32/win32_message_box.h"
#include "platform/win32/win32_resources.h"
#include "tests/support/temp_dir.h"

namespace {

// Tests settings lookup, string resources and message boxes, all steered by process-wide state.
// Profile tests write an ini file, point VEXO_PROFILE or XDG_CONFIG_HOME at it, then query it by
// section and key. String resources are registered by id before LoadStringA copies them out. The
// message box tests take the ways that end on stderr, where the text can be captured. Since
// environment and resources outlive a test, each change has to be undone.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { unsetenv("VEXO_PROFILE"); }
  void Write(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
  }
  std::string Read(const char* section, const char* key, const char* fallback = "none") {
    char out[256];
    GetProfileStringA(section, key, fallback, out, sizeof out);
    return out;
  }
  TempDir temp_;
  std::string dir_;
};

TEST_F(ProfileTest, StringsAndNumbers) {
  // The text mixes line endings, blanks around "=", and quotes. Blanks at the ends of a value are
  // dropped, but a pair of quotes is removed and keeps the blanks inside it.
  Write(dir_ + "/win.ini",
        "; comment\n[Vexo]\nDebug=1\r\nHex = 0x1F\nNeg=-5\nWord=abc\nEmpty=\n"
        "[KOB Video Tools]\nVexoQuickPlay = /L3 /P \nQuoted=\" a b \"\n[Other]\nDebug=7\n");
  setenv("VEXO_PROFILE", (dir_ + "/win.ini").c_str(), 1);
  EXPECT_EQ(GetProfileIntA("Vexo", "Debug", 9), 1u);
  EXPECT_EQ(GetProfileIntA("vexo", "DEBUG", 9), 1u);  // case is ignored
  EXPECT_EQ(GetProfileIntA("Vexo", "Hex", 0), 31u);
  EXPECT_EQ(GetProfileIntA("Vexo", "Neg", 0), static_cast<UINT>(-5));
  // A value without digits reads as 0. The default is used only when the value is empty or the key
  // or section is missing.
  EXPECT_EQ(GetProfileIntA("Vexo", "Word", 9), 0u);
  EXPECT_EQ(GetProfileIntA("Vexo", "Empty", 9), 9u);
  EXPECT_EQ(GetProfileIntA("Vexo", "Missing", 42), 42u);
  EXPECT_EQ(GetProfileIntA("Missing", "Debug", 3), 3u);
  EXPECT_EQ(Read("KOB Video Tools", "VexoQuickPlay"), "/L3 /P");
  EXPECT_EQ(Read("kob video tools", "Quoted"), " a b ");
  EXPECT_EQ(Read("KOB Video Tools", "Missing", ""), "");
  EXPECT_EQ(Read("Other", "Debug"), "7");
  char small[4];
  // Four bytes hold three characters and the terminator, and the answer counts only the characters
  // copied.
  EXPECT_EQ(GetProfileStringA("KOB Video Tools", "VexoQuickPlay", "", small, sizeof small), 3u);
  EXPECT_EQ(std::string(small), "/L3");
}

TEST_F(ProfileTest, DefaultLocationUnderTheConfigFolder) {
  unsetenv("VEXO_PROFILE");
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because a later setenv may invalidate the pointer from getenv.
  const std::string saved = savedConfig ? savedConfig : "";
  mkdir((dir_ + "/vexoplay").c_str(), 0700);
  Write(dir_ + "/vexoplay/win.ini", "[Vexo]\nDebug=257\n");
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  EXPECT_EQ(GetProfileIntA("Vexo", "Debug", 0), 257u);
  // A path given explicitly wins even when nothing is there: the answer is the default 0, not 257
  // from the config folder.
  setenv("VEXO_PROFILE", "/nonexistent/win.ini", 1);
  EXPECT_EQ(GetProfileIntA("Vexo", "Debug", 0), 0u);
  if (savedConfig)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

TEST(StringResources, LoadStringCopiesAndCuts) {
  // 6 characters and 506 tildes make exactly the 512 registered below.
  const std::string text = ":91648" + std::string(506, '~');
  SetStringResource(1, text.data(), 512);
  char buffer[600];
  EXPECT_EQ(LoadStringA(nullptr, 1, buffer, sizeof buffer), 512);
  EXPECT_EQ(std::string(buffer), text);
  char small[7];
  EXPECT_EQ(LoadStringA(nullptr, 1, small, sizeof small), 6);
  EXPECT_EQ(std::string(small), ":91648");
  // An unknown id still terminates the buffer, so old contents are not taken for the answer.
  EXPECT_EQ(LoadStringA(nullptr, 77, buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(LoadStringA(nullptr, 1, buffer, 0), 0);
  // A null text removes the resource, which keeps it from leaking into other tests.
  SetStringResource(1, nullptr, 0);
  EXPECT_EQ(LoadStringA(nullptr, 1, buffer, sizeof buffer), 0);
}

TEST(MessageBox, HeadlessPrintsAndAnswersOk) {
  setenv("VEXO_DESKTOP", "headless", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Error opening file: a.vxo", "VexoPlay", MB_OK | MB_ICONHAND), IDOK);
  // A null caption is shown as "Error".
  EXPECT_EQ(MessageBoxA(nullptr, "text", nullptr, MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[VexoPlay] Error opening file: a.vxo\n[Error] text\n");
}

TEST(MessageBox, NoDisplayFallsBackToStderr) {
  setenv("VEXO_DESKTOP", "sdl", 1);
  const char* display = std::getenv("DISPLAY");
  const std::string savedDisplay = display ? display : "";
  unsetenv("DISPLAY");
  // With no DISPLAY and a driver name SDL does not have, no window can open, so the box must print
  // and answer instead of failing.
  setenv("SDL_VIDEODRIVER", "offscreen-none", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "hello", "Cap", MB_OK), IDOK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Cap] hello\n");
  unsetenv("SDL_VIDEODRIVER");
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  // Later tests in this process expect to run without a display.
  setenv("VEXO_DESKTOP", "headless", 1);
}

}  // namespace
