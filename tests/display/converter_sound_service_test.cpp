// Blend table builds let the sound output refill its buffers right before and right after.
#include <gtest/gtest.h>

#include <vector>

#include "vexo/sound_driver.h"
#include "vexo/sound_feed.h"
#include "converter_reference.h"
#include "display/pixel_converter.h"

namespace {

const PixelConverter* watched = nullptr;
std::vector<uint16_t> seenAtService;  // a blend entry as each service call found it

void RecordService() { seenAtService.push_back(static_cast<const uint16_t*>(watched->blend)[1]); }

class BlendBuildService : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDriver = InstalledSoundDriver;
    savedCount = openTrackCount;
    InstalledSoundDriver = SoundDriver{};
    InstalledSoundDriver.service = RecordService;
    openTrackCount = 1;
    seenAtService.clear();
  }
  void TearDown() override {
    InstalledSoundDriver = savedDriver;
    openTrackCount = savedCount;
  }
  SoundDriver savedDriver{};
  uint32_t savedCount = 0;
};

TEST_F(BlendBuildService, RunsAroundEveryBlendBuildAndNowhereElse) {
  ref::Palette white(768, 255), grey(768, 128);
  PixelConverter* c = CreateConverter(FORMAT_565 | FORMAT_SMOOTH);
  watched = c;
  SetConverterPalette(c, white.data(), 0);
  ASSERT_EQ(seenAtService, (std::vector<uint16_t>{0, 0xFFFF}));  // before and after the build

  SetConverterPalette(c, white.data(), 0);  // equal palette: no build
  EXPECT_EQ(seenAtService.size(), 2u);

  ASSERT_EQ(SetConverterFormat(c, FORMAT_565 | FORMAT_2X), 1);
  SetConverterPalette(c, grey.data(), 0);  // only the lookup is rebuilt
  EXPECT_EQ(seenAtService.size(), 2u);

  ASSERT_EQ(SetConverterFormat(c, FORMAT_565 | FORMAT_SMOOTH), 1);
  const uint16_t grey565 = ref::Pack16(FORMAT_565, 128, 128, 128);
  EXPECT_EQ(seenAtService, (std::vector<uint16_t>{0, 0xFFFF, 0xFFFF, grey565}));
  FreeConverter(c);
}

}  // namespace
