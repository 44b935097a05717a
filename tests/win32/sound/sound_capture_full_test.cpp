// The sound capture on a full disk: one line, the capture stops, and the WAV file holds
// exactly the whole frames written before, its header saying so.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/sound/sound_capture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/win32/sound_test_support.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(SoundCaptureFull, StopsWithOneLineAndLeavesAConsistentFile) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string path = temp.File("capture.wav");
  const std::vector<int16_t> noise = soundtest::Noise(2 * 30000, 5);
  testing::internal::CaptureStderr();
  {
    FileSizeLimit full(65536);
    ASSERT_TRUE(full.ok());
    ASSERT_TRUE(OpenSoundCapture(path.c_str(), 22050));
    for (size_t at = 0; at < 30000; at += 1000) WriteSoundCapture(noise.data() + 2 * at, 1000);
  }
  WriteSoundCapture(noise.data(), 1000);  // stopped: no more, even with room again
  EXPECT_EQ(SoundCaptureRate(), 22050u);  // and the device does not open it afresh
  const std::string err = testing::internal::GetCapturedStderr();
  CloseSoundCapture();
  EXPECT_EQ(err, "vexo: VEXO_CAPTURE_AUDIO " + path + ": File too large; the sound capture stops after 0.73 s\n");

  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_LE(bytes.size(), 65536u);
  EXPECT_EQ((bytes.size() - 44) % 4, 0u);
  EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(Le32(bytes, 40), bytes.size() - 44);
  const soundtest::Wav wav = soundtest::ReadWav(path);
  EXPECT_EQ(wav.rate, 22050);
  ASSERT_EQ(wav.samples.size(), (bytes.size() - 44) / 2);
  EXPECT_TRUE(std::equal(wav.samples.begin(), wav.samples.end(), noise.begin()));
}

}  // namespace
