// The vector and plain kernels give the same bytes, and neither writes outside its rectangle.
#include <gtest/gtest.h>

#include "converter_reference.h"
#include "display/pixel_converter.h"
#include "platform/cpu_features.h"

namespace {

// Bytes of the destination surface that the rules let the kind write.
std::vector<bool> WrittenBytes(int kind, const ref::RectCase& rc, size_t surfaceSize) {
  std::vector<bool> written(surfaceSize, false);
  // Kinds 0 and 6 keep the size, the others double it; from 6 on, a pixel takes two bytes.
  const int scale = kind % 6 == 0 ? 1 : 2, bytes = kind >= 6 ? 2 : 1;
  const bool interlaced = kind == 2 || kind == 8;
  for (int oy = 0; oy < rc.height * scale; ++oy) {
    if (interlaced && oy % 2 == 1) continue;
    // The rectangle's position is in unscaled pixels, so it is scaled like its size. For kind 8,
    // dstX 3 and width 4 mark 16 bytes from byte 12 of the row.
    const size_t row = ref::Surface::kGuard + size_t(rc.dstY * scale + oy) * rc.dstPitch;
    for (int ob = 0; ob < rc.width * scale * bytes; ++ob) written[row + size_t(rc.dstX) * scale * bytes + ob] = true;
  }
  return written;
}

class KernelParity : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Without a vector unit both converters would run the plain kernels and the comparison would
    // prove nothing.
    if (SetMmxUse(1) != 1) GTEST_SKIP() << "no vector unit on this processor";
  }
  // The setting outlives a converter, so it is put back for the tests that follow.
  void TearDown() override { SetMmxUse(1); }
};

TEST_P(KernelParity, VectorAndPlainKernelsWriteTheSameBytesInsideTheRectangleOnly) {
  const int kind = GetParam();
  // A fixed seed for each kind makes a failing trial repeat.
  std::mt19937 rng(1234 + kind);
  for (uint32_t depth16 : {FORMAT_565, FORMAT_555}) {
    // One-byte output has no 565 or 555 layout, so one pass is enough.
    if (kind < 6 && depth16 == FORMAT_555) continue;
    // Each converter takes its kernels when it is created.
    SetMmxUse(0);
    PixelConverter* c = CreateConverter(ref::FormatForKind(kind, depth16));
    SetMmxUse(1);
    PixelConverter* v = CreateConverter(ref::FormatForKind(kind, depth16));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(v, nullptr);
    for (int trial = 0; trial < 400; ++trial) {
      // Eight palettes in 400 trials, the first at trial 0 before anything is converted; both
      // converters get the same one.
      if (trial % 50 == 0) {
        ref::Palette palette = ref::RandomPalette(rng, trial % 100 == 0);
        SetConverterPalette(c, palette.data(), 0);
        SetConverterPalette(v, palette.data(), 0);
      }
      const ref::RectCase rc = ref::RandomRect(rng, kind);
      const std::vector<uint8_t> frame = ref::RandomBytes(rng, size_t(rc.srcPitch) * rc.frameHeight);
      // Both outputs start as copies of one random surface, so stray writes show up against
      // before.
      ref::Surface before = ref::RandomSurface(rng, rc), plain = before, vector = before;

      ref::ConvertCase(c, plain, rc, frame);
      ref::ConvertCase(v, vector, rc, frame);

      ASSERT_EQ(plain.bytes, vector.bytes)
          << "kind " << kind << " trial " << trial << " width " << rc.width << " srcX " << rc.srcX;
      const std::vector<bool> written = WrittenBytes(kind, rc, before.bytes.size());
      // Checking plain covers vector as well, since the two were just found equal. The guard bytes
      // count as unwritten.
      for (size_t i = 0; i < before.bytes.size(); ++i) {
        if (!written[i]) {
          ASSERT_EQ(plain.bytes[i], before.bytes[i]) << "kind " << kind << " byte " << i;
        }
      }
    }
    FreeConverter(c);
    FreeConverter(v);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, KernelParity, ::testing::ValuesIn(ref::kKinds),
                         [](const auto& info) { return "Kind" + std::to_string(info.param); });

}  // namespace
