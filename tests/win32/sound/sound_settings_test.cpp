// VEXO_SOUND and VEXO_CAPTURE_AUDIO.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/sound/sound_device.h"

namespace {

TEST(SoundSettings, ComeFromTheEnvironment) {
  struct Case {
    const char* value;
    SoundBackend backend;
  };
  // A null value stands for an unset variable. Both that and an unknown word such as "loud" select
  // the automatic backend.
  const Case cases[] = {{nullptr, SoundBackend::automatic},
                        {"sdl", SoundBackend::sdl},
                        {"virtual", SoundBackend::virtualDevice},
                        {"none", SoundBackend::none},
                        {"loud", SoundBackend::automatic}};
  const char* saved = std::getenv("VEXO_SOUND");
  // Copied because the pointer from getenv may no longer be valid once setenv or unsetenv changes
  // the variable.
  std::string savedSound = saved ? saved : "";
  for (const Case& c : cases) {
    if (c.value) {
      setenv("VEXO_SOUND", c.value, 1);
    } else {
      unsetenv("VEXO_SOUND");
    }
    // A failed expectation does not leave the test, so the environment is still restored at the
    // end.
    EXPECT_EQ(SoundSettingsFromEnvironment().backend, c.backend) << (c.value ? c.value : "unset");
  }
  unsetenv("VEXO_CAPTURE_AUDIO");
  EXPECT_EQ(SoundSettingsFromEnvironment().capturePath, "");
  setenv("VEXO_CAPTURE_AUDIO", "/tmp/played.wav", 1);
  EXPECT_EQ(SoundSettingsFromEnvironment().capturePath, "/tmp/played.wav");
  EXPECT_EQ(SoundSettingsFromEnvironment().rate, 0u);
  unsetenv("VEXO_CAPTURE_AUDIO");
  // Tests the pointer rather than the copy, since an unset and an empty variable both give an
  // empty string.
  if (saved) {
    setenv("VEXO_SOUND", savedSound.c_str(), 1);
  } else {
    unsetenv("VEXO_SOUND");
  }
}

}  // namespace
