// ConvertRect against a converter written straight from the rules.
#include <gtest/gtest.h>

#include <cstring>

#include "converter_reference.h"
#include "display/pixel_converter.h"
#include "platform/cpu_features.h"

namespace {

// One parameter of the suite. Kinds 0 to 3 have depth16 0 and write one byte per pixel; kinds 6 to
// 9 write two and carry the 16-bit layout to pack for. FormatForKind turns the pair into the flags
// that both the converter and the reference get.
struct Case {
  int kind;
  uint32_t depth16;
};

class ConvertRectRules : public ::testing::TestWithParam<Case> {
 protected:
  // The test turns the vector kernels off for its first converter, and a failed ASSERT there
  // leaves the body before they are turned on again. Restoring the setting here keeps that from
  // leaking into later tests.
  void TearDown() override { SetMmxUse(1); }
};

TEST_P(ConvertRectRules, MatchesTheRulesOnRandomFramesInBothVariants) {
  const auto [kind, depth16] = GetParam();
  const uint32_t format = ref::FormatForKind(kind, depth16);
  std::mt19937 rng(99 + kind + depth16 % 7);
  // Plain and vector kernels: each converter takes its kernels when it is created.
  PixelConverter* variants[2];
  for (int v = 0; v < 2; ++v) {
    SetMmxUse(v);
    variants[v] = CreateConverter(format);
    ASSERT_NE(variants[v], nullptr);
    ASSERT_EQ(variants[v]->kind, kind);
  }
  for (int round = 0; round < 3; ++round) {
    // Round 1 uses only four levels per channel, which forces duplicate colours and so ties in the
    // nearest-colour search.
    const ref::Palette palette = ref::RandomPalette(rng, round == 1);
    for (PixelConverter* c : variants) SetConverterPalette(c, palette.data(), 0);
    for (int trial = 0; trial < 60; ++trial) {
      const ref::RectCase rc = ref::RandomRect(rng, kind);
      const std::vector<uint8_t> frame = ref::RandomBytes(rng, size_t(rc.srcPitch) * rc.frameHeight);
      ref::Surface expected = ref::RandomSurface(rng, rc);
      // Both surfaces start from the same random bytes, so a write outside the rectangle shows up
      // as a difference too.
      ref::Surface got = expected;
      ref::ConvertCase(format, palette, expected, rc, frame);
      // Even trials take the plain converter and odd ones the vector one: 30 rectangles each per
      // round.
      ref::ConvertCase(variants[trial % 2], got, rc, frame);
      ASSERT_EQ(got.bytes, expected.bytes) << "round " << round << " trial " << trial;
    }
  }
  for (PixelConverter* c : variants) FreeConverter(c);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ConvertRectRules,
                         ::testing::Values(Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{6, FORMAT_565},
                                           Case{7, FORMAT_565}, Case{8, FORMAT_565}, Case{9, FORMAT_565},
                                           Case{6, FORMAT_555}, Case{7, FORMAT_555}, Case{8, FORMAT_555},
                                           Case{9, FORMAT_555}),
                         [](const auto& info) {
                           // Kinds 6 to 9 are listed for both layouts and test names must be
                           // unique, hence Kind6 and Kind6_555.
                           return "Kind" + std::to_string(info.param.kind) +
                                  (info.param.depth16 == FORMAT_555 ? "_555" : "");
                         });

TEST(ConvertRect, ZeroWidthOrHeightWritesNothing) {
  std::mt19937 rng(5);
  const ref::Palette palette = ref::RandomPalette(rng, false);
  const std::vector<uint8_t> frame = ref::RandomBytes(rng, 64 * 16);
  for (int kind : ref::kKinds) {
    PixelConverter* c = CreateConverter(ref::FormatForKind(kind));
    SetConverterPalette(c, palette.data(), 0);
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
      std::vector<uint8_t> surface = ref::RandomBytes(rng, 256 * 32), before = surface;
      ConvertRect(c, surface.data(), 256, 2, 2, frame.data(), 64, 3, 3, w, h);
      EXPECT_EQ(surface, before) << "kind " << kind << " " << w << "x" << h;
    }
    FreeConverter(c);
  }
}

// The pixel at (5, 4) has neighbours in the frame, but they lie outside the 1x1 rectangle.
// Smoothing must use the pixel itself in their place, so all four outputs blend a colour with
// itself.
TEST(ConvertRect, OnePixelSmoothingFillsItsBlockWithItsOwnColour) {
  std::mt19937 rng(8);
  const ref::Palette palette = ref::RandomPalette(rng, false);
  const std::vector<uint8_t> frame = ref::RandomBytes(rng, 16 * 16);
  for (uint32_t format : {FORMAT_SMOOTH, FORMAT_565 | FORMAT_SMOOTH, FORMAT_555 | FORMAT_SMOOTH}) {
    PixelConverter* c = CreateConverter(format);
    SetConverterPalette(c, palette.data(), 0);
    const int bytes = format & FORMAT_DEPTH_BITS ? 2 : 1, pitch = 32 * bytes;
    std::vector<uint8_t> out(pitch * 32, 0xEE);
    ConvertRect(c, out.data(), pitch, 5, 4, frame.data(), 16, 5, 4, 1, 1);
    const uint8_t s = frame[4 * 16 + 5];
    const uint16_t colour = bytes == 2 ? c->lookup16[s] : s;
    // Destination coordinates are in unscaled pixels: (5, 4) doubles to columns 10 and 11 of rows
    // 8 and 9.
    for (int oy : {8, 9}) {
      for (int ox : {10, 11}) {
        const uint8_t* at = out.data() + oy * pitch + ox * bytes;
        const uint16_t value = bytes == 2 ? uint16_t(at[0] | at[1] << 8) : at[0];
        EXPECT_EQ(value, colour) << "format " << std::hex << format << " at " << ox << "," << oy;
      }
    }
    FreeConverter(c);
  }
}

}  // namespace

namespace {

TEST(ConvertRect, UndeterminedKernelLevelIsDetectedWhenTheConverterIsMade) {
  MmxLevel = 0;
  PixelConverter* c = CreateConverter(FORMAT_2X);
  EXPECT_NE(MmxLevel, 0);
  // No palette is set because 8-bit doubling copies indexes. Four pixels become two rows of eight
  // bytes, which fill out exactly at pitch 8.
  const uint8_t frame[4] = {1, 2, 3, 4};
  uint8_t out[16] = {};
  ConvertRect(c, out, 8, 0, 0, frame, 4, 0, 0, 4, 1);
  const uint8_t expected[16] = {1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4};
  EXPECT_EQ(std::memcmp(out, expected, 16), 0);
  FreeConverter(c);
}

}  // namespace
