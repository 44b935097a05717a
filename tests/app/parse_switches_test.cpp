// Switches read into the player settings: defaults, flag and number forms, sound choices.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/command_line.h"
#include "app/player_state.h"
#include "audio/dsound_driver.h"
#include "platform/win32/win32_user.h"

namespace {

using Check = std::function<void(const PlayerSettings&)>;

// A line to parse and what should come of it. When ok is false, rest may be null because it is not
// compared, and a null check is skipped.
struct Case {
  const char* line;
  bool ok;
  const char* rest;  // the line left over (file list), when ok
  Check check;
};

// Dividing by the lowest track bit moves the track bits down to bit 0: the default 0x000FE000 over
// 0x2000 gives 0x7F, seven tracks on.
uint32_t Tracks(const PlayerSettings& s) { return (s.openFlags & VEXO_TRACK_BITS) / VEXO_TRACK_0; }

class ParseSwitchesTest : public ::testing::Test {
 protected:
  // Headless messages go to stderr, where Run captures them, and the missing profile keeps
  // settings on the machine out of the results.
  void SetUp() override {
    setenv("VEXO_DESKTOP", "headless", 1);
    setenv("VEXO_PROFILE", "/nonexistent/win.ini", 1);
  }
  // Parses into fresh settings, so no case sees the switches of another. Success must leave the
  // expected rest and print nothing; failure must show the help text.
  void Run(const Case& c) {
    SCOPED_TRACE(c.line);
    PlayerSettings s;
    std::string line = c.line;
    testing::internal::CaptureStderr();
    // ParseSwitches cuts the switches it reads out of the line itself, so line holds the file list
    // afterwards.
    const bool ok = ParseSwitches(s, line);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(line, c.rest);
      EXPECT_EQ(shown, "");
    } else {
      EXPECT_NE(shown.find(kHelpText), std::string::npos);
    }
    if (c.check) c.check(s);
  }
};

// Blanks around the whole line are trimmed, while those left between removed switches and the file
// name stay, as in " x" from "/P x". Here -1 stands for a setting no switch has given.
TEST_F(ParseSwitchesTest, DefaultsWithoutSwitches) {
  Run({"  film.vxo  ", true, "film.vxo", [](const PlayerSettings& s) {
         EXPECT_EQ(s.windowX, -1);
         EXPECT_EQ(s.windowY, -1);
         EXPECT_EQ(s.extraBufferBytes, -1);
         EXPECT_EQ(s.loopCount, 1);
         EXPECT_EQ(s.frameRateOverride, -1);
         EXPECT_EQ(s.openFlags, 0x000FE000u);
         EXPECT_EQ(s.windowFlags, 0u);
         EXPECT_EQ(Tracks(s), 0x7Fu);
       }});
}

// Letter case does not matter and switches may touch, as in "/P/N", but each needs its own slash:
// "/PN" is refused.
TEST_F(ParseSwitchesTest, FlagForms) {
  const Case cases[] = {
      {"/p x", true, " x", [](const PlayerSettings& s) { EXPECT_TRUE(s.openFlags & VEXO_PRELOAD); }},
      {"/P x", true, " x", [](const PlayerSettings& s) { EXPECT_TRUE(s.openFlags & VEXO_PRELOAD); }},
      {"/P/N x",
       true,
       " x",
       [](const PlayerSettings& s) {
         EXPECT_TRUE(s.openFlags & VEXO_PRELOAD);
         EXPECT_TRUE(s.openFlags & VEXO_NEVER_SKIP);
       }},
      {"x.vxo/P", true, "x.vxo", [](const PlayerSettings& s) { EXPECT_TRUE(s.openFlags & VEXO_PRELOAD); }},
      {"/PN x", false, nullptr, nullptr},
      {"/P /P x", false, nullptr, nullptr},  // a repeated switch stays in the line
      {"/T x", false, nullptr, nullptr},     // /T has only a number form
      {"/Y x", false, nullptr, nullptr},
      {"/? x", false, nullptr, nullptr},
      {"/B/C/O/G/@/S/K/Q/J x",
       true,
       " x",
       [](const PlayerSettings& s) {
         // The checks follow the order of the switches in the line, /B first and /J last.
         EXPECT_TRUE(s.windowFlags & WINDOW_DOUBLE_BUFFER);
         EXPECT_TRUE(s.windowFlags & WINDOW_KEEP_PICTURE);
         EXPECT_TRUE(s.soundOnly);
         EXPECT_TRUE(s.openFlags & VEXO_FILL_RING);
         EXPECT_TRUE(s.noMmx);
         EXPECT_TRUE(s.showSummary);
         EXPECT_TRUE(s.differencesOnly);
         EXPECT_TRUE(s.frameInCaption);
         EXPECT_TRUE(s.keepPlayingUnfocused);
       }},
      {"/s\xA0x", true, "\xA0x", [](const PlayerSettings& s) { EXPECT_TRUE(s.showSummary); }},  // 0xA0 counts as blank
  };
  for (const Case& c : cases) Run(c);
}

TEST_F(ParseSwitchesTest, DirectSoundOnlyWhenItsModuleAndEntryAreThere) {
  struct Setting {
    const char* missing;
    bool expected;
  };
  // Absent first: once installed, the DirectSound driver stays for the process.
  for (const Setting m : {Setting{"DSOUND", false}, Setting{"DirectSoundCreate", false}, Setting{"", true}}) {
    // VEXO_MISSING names the module or entry point to treat as absent; the empty name leaves both
    // there.
    setenv("VEXO_MISSING", m.missing, 1);
    Run({"/Z x", true, " x", [&](const PlayerSettings& s) { EXPECT_EQ(s.useDirectSound, m.expected) << m.missing; }});
    // Without /Z the setting stays off, even once an earlier pass has installed the driver.
    Run({"x", true, "x", [](const PlayerSettings& s) { EXPECT_FALSE(s.useDirectSound); }});
  }
  EXPECT_TRUE(DirectSoundDriverInstalled());
  unsetenv("VEXO_MISSING");
}

// Numbers are cut to the size of their field. /R300 keeps 300 - 256 = 44, /T200 keeps the low
// seven bits, 72, and /X99999999999 wraps at 32 bits to 1215752191. /L0 counts as not given: it
// plays once and lets a later /L still be read, whereas "/L5 /L" is refused.
TEST_F(ParseSwitchesTest, NumberForms) {
  const Case cases[] = {
      {"/X10 /Y-5 a",
       true,
       "  a",
       [](const PlayerSettings& s) {
         EXPECT_EQ(s.windowX, 10);
         EXPECT_EQ(s.windowY, -5);
       }},
      {"/M5000 a",
       true,
       " a",
       [](const PlayerSettings& s) {
         EXPECT_EQ(s.readSpeed, 5000u);
         EXPECT_TRUE(s.openFlags & VEXO_SIMULATE_SPEED);
       }},
      {"/M0 a", true, " a", [](const PlayerSettings& s) { EXPECT_FALSE(s.openFlags & VEXO_SIMULATE_SPEED); }},
      {"/E65536 /U7 /H-1 /W-2 /D2 a",
       true,
       "     a",
       [](const PlayerSettings& s) {
         EXPECT_EQ(s.extraBufferBytes, 65536);
         EXPECT_EQ(s.disabledControls, 7u);
         EXPECT_EQ(s.stretchHeight, -1);
         EXPECT_EQ(s.stretchWidth, -2);
         EXPECT_EQ(s.displayResolution, 2);
       }},
      {"/R300 a", true, " a", [](const PlayerSettings& s) { EXPECT_EQ(s.remapMode, 44); }},
      {"/L0 a", true, " a", [](const PlayerSettings& s) { EXPECT_EQ(s.loopCount, 1); }},
      {"/L0 /L a", true, "  a", [](const PlayerSettings& s) { EXPECT_EQ(s.loopCount, -1); }},
      {"/L a", true, " a", [](const PlayerSettings& s) { EXPECT_EQ(s.loopCount, -1); }},
      {"/l5 a", true, " a", [](const PlayerSettings& s) { EXPECT_EQ(s.loopCount, 5); }},
      {"/L5 /L a", false, nullptr, nullptr},
      {"/T200 a", true, " a", [](const PlayerSettings& s) { EXPECT_EQ(Tracks(s), 72u); }},
      {"/T1 a", true, " a", [](const PlayerSettings& s) { EXPECT_EQ(s.openFlags, 0x2000u); }},
      {"/X99999999999 a", true, " a", [](const PlayerSettings& s) { EXPECT_EQ(s.windowX, 1215752191); }},
  };
  for (const Case& c : cases) Run(c);
}

// Positive rates are kept as given. Small negative ones are multiplied by 100, so -40 becomes
// -4000 and -1500 becomes -150000, but -2000 is kept as it is. -1 means no override, so /F-1 acts
// like no switch.
TEST_F(ParseSwitchesTest, FrameRateForms) {
  struct Rate {
    const char* line;
    int32_t value;
    bool flag;
  };
  const Rate rates[] = {
      {"/F15 a", 15, true},
      {"/F-40 a", -4000, true},
      {"/F-1500 a", -150000, true},
      {"/F-2000 a", -2000, true},
      {"/F-1 a", -1, false},
      {"/F a", 0, true},
      {"/F0 a", 0, true},
      {"a", -1, false},
  };
  for (const Rate& r : rates) {
    PlayerSettings s;
    std::string line = r.line;
    ASSERT_TRUE(ParseSwitches(s, line)) << r.line;
    EXPECT_EQ(s.frameRateOverride, r.value) << r.line;
    // The force flag goes with the value: it is off just where the override is -1, and a rate of 0
    // still sets it.
    EXPECT_EQ((s.openFlags & VEXO_FORCE_FRAME_RATE) != 0, r.flag) << r.line;
  }
}

// Modes 1 to 3 are stored in steps of 0x100000, so 2 gives 0x200000. 0 and 7 clear the bits, while
// 255 and -1, the same value in a byte, leave them as they were.
TEST_F(ParseSwitchesTest, HeightModes) {
  struct Mode {
    const char* line;
    uint32_t initial, expected;
  };
  const Mode modes[] = {
      {"/A1 a", 0x300000, 0x100000},
      {"/A2 a", 0, 0x200000},
      {"/A3 a", 0, 0x300000},
      {"/A0 a", 0x300000, 0},
      {"/A7 a", 0x300000, 0},
      {"/A255 a", 0x200000, 0x200000},
      {"/A-1 a", 0x100000, 0x100000},
      {"a", 0x100000, 0x100000},
  };
  for (const Mode& m : modes) {
    PlayerSettings s;
    // The default flags have no height bits set, so the starting mode can simply be added.
    s.openFlags |= m.initial;
    std::string line = m.line;
    ASSERT_TRUE(ParseSwitches(s, line)) << m.line;
    EXPECT_EQ(s.openFlags & VEXO_HEIGHT_MODE_BITS, m.expected) << m.line;
  }
}

// The decimal number is read in parts: 1000 hides the cursor, 100 puts the window on top and the
// rest is the style. /I1101 is all three with style 1, and /I1004 is style 4 with a hidden cursor.
TEST_F(ParseSwitchesTest, WindowStyles) {
  struct Style {
    const char* line;
    uint32_t expected;
    bool blankCursor;
  };
  const Style styles[] = {
      {"/I1101 a", 0xC000 | WINDOW_TOPMOST, true},
      {"/I100 a", WINDOW_TOPMOST, false},
      {"/I0 a", 0, false},
      {"/I2 a", 0xC200, false},
      {"/I3 a", 0x200, false},
      {"/I4 a", 0x4200, false},
      {"/I1004 a", 0x4200, true},
      {"/I65535 a", 0x1C200, false},  // not given: the flags stay
  };
  for (const Style& st : styles) {
    PlayerSettings s;
    // Starting with old style bits and a video type set shows that /I replaces the first and
    // leaves the second alone.
    s.windowFlags = 0x1C200 | 0x18;
    const HCURSOR arrow = s.classCursor;
    std::string line = st.line;
    ASSERT_TRUE(ParseSwitches(s, line)) << st.line;
    EXPECT_EQ(s.windowFlags & ~WINDOW_VIDEO_TYPE, st.expected) << st.line;
    EXPECT_EQ(s.windowFlags & WINDOW_VIDEO_TYPE, 0x18u) << st.line;
    EXPECT_EQ(s.classCursor != arrow, st.blankCursor) << st.line;
  }
}

// 128, 256 and 384 are split off as flags and the rest picks the type: 386 is 384 + 2, which gives
// 23, and 129 is 128 + 1, which gives 22. A rest of 5 gives no type, and /O sets 24 whatever /V
// asked for.
TEST_F(ParseSwitchesTest, VideoTypes) {
  struct Type {
    const char* line;
    uint32_t expected;
  };
  const Type types[] = {
      {"/V386 a", WINDOW_NO_DIRECTDRAW | 23},
      {"/V384 a", WINDOW_NO_DIRECTDRAW},
      {"/V258 a", WINDOW_SMOOTHING | 23},
      {"/V129 a", WINDOW_INTERLACED | 22},
      {"/V4 a", 25},
      {"/V5 a", 0},
      {"/V1 /O a", 24},
      {"/V4 /O a", 24},
      {"/O a", 24},
  };
  for (const Type& t : types) {
    PlayerSettings s;
    std::string line = t.line;
    ASSERT_TRUE(ParseSwitches(s, line)) << t.line;
    EXPECT_EQ(s.windowFlags, t.expected) << t.line;
  }
}

TEST_F(ParseSwitchesTest, QuickPlayFromTheProfile) {
  char path[] = "/tmp/vexo_quickXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "w");
  // The /S under [Other] must not be picked up, which the showSummary check below proves.
  std::fputs("[Other]\nVexoQuickPlay=/S\n[KOB Video Tools]\nVexoQuickPlay= /L3/P\n", f);
  std::fclose(f);
  setenv("VEXO_PROFILE", path, 1);
  Run({"/! a", true, " a", [](const PlayerSettings& s) {
         EXPECT_EQ(s.loopCount, 3);
         EXPECT_TRUE(s.openFlags & VEXO_PRELOAD);
         EXPECT_FALSE(s.showSummary);
       }});
  f = std::fopen(path, "w");
  // Section and key are in lower case here. If they were not found, /! would read as empty text
  // and the line would parse, so the refusal below also shows that names match in either case.
  std::fputs("[kob video tools]\nvexoquickplay=/-P\n", f);
  std::fclose(f);
  Run({"/P /! a", false, nullptr, nullptr});  // a cancel read from the profile is not processed
  std::remove(path);
  setenv("VEXO_PROFILE", "/nonexistent/win.ini", 1);
  Run({"/! a", true, " a", nullptr});  // no profile: empty text
}

// A run leaves both records changed (the closing animation, a paused file); the reset
// brings back the values before parsing, the arrow cursor included.
TEST_F(ParseSwitchesTest, ResetPutsBothRecordsBack) {
  // These switches change the global record, /I1000 its cursor too, so there is something for the
  // reset to undo.
  std::string line = "/L3 /S /I1000 /U4 a";
  ASSERT_TRUE(ParseSwitches(playerSettings, line));
  playback.currentName = "a";
  playback.paused = 255;
  playback.soundActive = false;
  playback.closingMode = true;
  playback.sleepCredit = -100;
  ResetPlayerState();
  EXPECT_EQ(playerSettings.loopCount, 1);
  EXPECT_FALSE(playerSettings.showSummary);
  EXPECT_EQ(playerSettings.disabledControls, 0u);
  EXPECT_EQ(playerSettings.openFlags, 0x000FE000u);
  // Loading the predefined arrow again gives the same shared handle, so the two can be compared.
  // The next check rules out that both are null.
  EXPECT_EQ(playerSettings.classCursor, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_NE(playerSettings.classCursor, nullptr);
  EXPECT_EQ(playback.currentName, "");
  EXPECT_EQ(playback.paused, 0);
  EXPECT_TRUE(playback.soundActive);
  EXPECT_FALSE(playback.closingMode);
  EXPECT_EQ(playback.sleepCredit, 0);
  EXPECT_EQ(playback.sourceHandle, INVALID_HANDLE_VALUE);
}

}  // namespace
