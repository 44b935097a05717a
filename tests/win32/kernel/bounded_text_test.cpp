// Settings files within bounds: size, line length and NUL bytes refused with a reason, the
// profile and the input script falling back to nothing with one line on stderr.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/desktop/input_script.h"
#include "platform/win32/kernel/bounded_text.h"
#include "platform/win32/win32_kernel.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes texts of known shape to temporary files, runs them through ReadBoundedText and checks
// result, text and reason. The last two tests reach the same limits from outside, through the
// profile functions and the input script player, with environment variables naming the input.
// There the path and the reason join into one stderr line, captured and compared whole. Lines
// supplies the big inputs: each line takes length + 1 bytes, so a length of 63 gives 64-byte
// lines.
std::string Lines(size_t count, size_t length) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += std::string(length, 'a') + "\n";
  return text;
}

TEST(BoundedText, RefusesWhatBreaksTheBounds) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  struct Case {
    const char* name;
    std::string contents;
    bool nulAllowed;
    TextRead result;
    const char* why;
  };
  // Limits are inclusive: a line of exactly kMaxSettingsLine bytes passes, even as a last line
  // without a newline, and one byte more is refused. In the same way kMaxSettingsBytes / 64 lines
  // of 64 bytes just fit, and one more line does not. Texts with a NUL need an explicit length, or
  // std::string would stop at it.
  const Case cases[] = {
      {"plain", "[Vexo]\nDebug=1\n", false, TextRead::kOk, ""},
      {"longest line", "x\n" + std::string(kMaxSettingsLine, 'b'), false, TextRead::kOk, ""},
      {"long line",
       "x\n" + std::string(kMaxSettingsLine + 1, 'b') + "\n",
       false,
       TextRead::kRefused,
       "line 2 is longer than 4096 bytes"},
      {"nul", std::string("1 key A\n2 key B\n3 ke\0y C\n", 24), false, TextRead::kRefused, "line 3 holds a NUL byte"},
      {"nul allowed", std::string("a\0b\n", 4), true, TextRead::kOk, ""},
      {"largest", Lines(kMaxSettingsBytes / 64, 63), false, TextRead::kOk, ""},
      {"large", Lines(kMaxSettingsBytes / 64 + 1, 63), false, TextRead::kRefused, "is larger than 4 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = temp.File(c.name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.contents.data(), 1, c.contents.size(), f);
    std::fclose(f);
    std::string text, why;
    EXPECT_EQ(ReadBoundedText(path.c_str(), c.nulAllowed, &text, &why), c.result);
    if (c.result == TextRead::kOk) {
      EXPECT_EQ(text, c.contents);
    } else {
      // A refusal hands back no partial text, so a caller cannot use half a file by mistake.
      EXPECT_EQ(why, c.why);
      EXPECT_TRUE(text.empty());
    }
  }
  // A device without end stops at the first bound.
  std::string text, why;
  EXPECT_EQ(ReadBoundedText("/dev/zero", false, &text, &why), TextRead::kRefused);
  EXPECT_EQ(why, "line 1 holds a NUL byte");
  EXPECT_EQ(ReadBoundedText("/dev/zero", true, &text, &why), TextRead::kRefused);
  EXPECT_EQ(why, "line 1 is longer than 4096 bytes");
  EXPECT_EQ(ReadBoundedText(temp.File("missing").c_str(), false, &text, &why), TextRead::kUnreadable);
  EXPECT_EQ(why, "cannot be read: No such file or directory");
}

TEST(BoundedText, AnEndlessProfileGivesTheDefaultsAndOneLine) {
  setenv("VEXO_PROFILE", "/dev/zero", 1);
  testing::internal::CaptureStderr();
  // NUL bytes are allowed in a profile, so the endless run of zeros fails on line length instead.
  // Three lookups each give their default, yet the refusal is printed once.
  EXPECT_EQ(GetProfileIntA("Vexo", "Debug", 7), 7u);
  char out[16];
  EXPECT_EQ(GetProfileStringA("Vexo", "Site", "none", out, sizeof out), 4u);
  EXPECT_EQ(GetProfileIntA("Vexo", "Debug", 3), 3u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vexo: the profile /dev/zero line 1 is longer than 4096 bytes; its settings are not used\n");
  unsetenv("VEXO_PROFILE");
}

TEST(BoundedText, AnInputScriptWithANulByteIsRefusedWithOneLine) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string path = temp.File("script");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(
      "0 key A\n\0"
      "10 key B\n",
      1,
      18,
      f);  // the NUL is no end of the script
  std::fclose(f);
  setenv("VEXO_INPUT", path.c_str(), 1);
  testing::internal::CaptureStderr();
  PollInputScript();
  PollInputScript();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "vexo: VEXO_INPUT " + path + " line 2 holds a NUL byte; no input events are played\n");
  // A refused script counts as finished, so whoever waits for its end is not held up.
  EXPECT_TRUE(InputScriptDone());
  unsetenv("VEXO_INPUT");
}

}  // namespace
