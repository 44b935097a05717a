// Transform layouts: sizes and band tables per rate and channels, and refused tracks.
#include <gtest/gtest.h>

#include <vector>

#include "decode/transform_bands.h"
#include "decode/transform_decoder.h"

namespace {

// The first row of fields is passed to TransformOpen and the rest is expected in the decoder it
// returns.
struct LayoutCase {
  uint32_t rate, channels, useDct;
  uint32_t n, transforms, bandCount, blockBytes, overlapBytes;
  float scale;
  std::vector<uint32_t> bandStarts;  // empty: not checked
};

TEST(TransformLayout, SizesAndBandTables) {
  // The sizes hang together: blockBytes is n * transforms * 2, overlapBytes is a sixteenth of
  // that, and scale is 2 / sqrt(n). For 44100 Hz stereo DCT this gives 2048 * 2 * 2 = 8192 and
  // 512. Stereo DFT uses one transform of twice the length where DCT uses one per channel.
  const LayoutCase cases[] = {
      {22050, 1, 1, 1024, 1, 23, 2048, 128, 0.0625f, {1,  4,  9,   13,  18,  23,  29,  35,  42,  50,  58,  68,
                                                      79, 92, 107, 125, 146, 171, 204, 246, 297, 357, 441, 512}},
      {22050, 2, 0, 2048, 1, 25, 4096, 256, 2 / 45.254834f, {1,   4,   9,   13,  18,  23,  29,  35,  42,
                                                             50,  58,  68,  79,  92,  107, 125, 146, 171,
                                                             204, 246, 297, 357, 441, 557, 719, 1024}},
      {8000,
       1,
       1,
       512,
       1,
       18,
       1024,
       64,
       2 / 22.627417f,
       {1, 6, 12, 19, 25, 32, 40, 49, 58, 69, 81, 94, 110, 128, 148, 172, 201, 236, 256}},
      {44100, 2, 1, 2048, 2, 25, 8192, 512, 2 / 45.254834f, {}},
      {44100, 2, 0, 4096, 1, 25, 8192, 512, 2 / 64.0f, {}},
      {11025, 2, 1, 512, 2, 20, 2048, 128, 2 / 22.627417f, {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz x" << c.channels << (c.useDct ? " DCT" : " DFT"));
    TransformDecoder* d = TransformOpen(c.rate, c.channels, c.useDct);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->transformLength, c.n);
    EXPECT_EQ(d->transformChannels, c.transforms);
    EXPECT_EQ(d->bandCount, c.bandCount);
    EXPECT_EQ(d->blockBytes, c.blockBytes);
    EXPECT_EQ(d->overlapBytes, c.overlapBytes);
    EXPECT_FLOAT_EQ(d->outputScale, c.scale);
    // Checked before any block is decoded, since a new decoder has no earlier tail to fade from.
    EXPECT_EQ(d->firstBlock, 1u);
    EXPECT_EQ(d->fftWork[0], 0u);
    if (!c.bandStarts.empty()) {
      // There is one more start than there are bands; the last one closes the final band at n / 2.
      // Starts count pairs of coefficients, so 1 to 4 means coefficients 2 to 7.
      EXPECT_EQ(std::vector<uint32_t>(d->bandStarts, d->bandStarts + d->bandCount + 1), c.bandStarts);
    }
    for (const void* p : {(const void*)d->bandStarts,
                          (const void*)d->fftWork,
                          (const void*)d->fftTables,
                          (const void*)d->overlapTail,
                          (const void*)d->outputBuffer})
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
    TransformClose(d);
  }
}

TEST(TransformLayout, BlockOutputSizes) {
  // Bytes each block yields: T - M samples of 16 bits.
  const struct {
    uint32_t rate, channels, useDct, bytes;
  } cases[] = {{22050, 1, 1, 1920}, {44100, 2, 1, 7680}, {22050, 2, 0, 3840}, {8000, 1, 0, 960}};
  // The withheld overlap is blockBytes less the output: 2048 - 128 = 1920 for the first case.
  for (const auto& c : cases) {
    TransformDecoder* d = TransformOpen(c.rate, c.channels, c.useDct);
    ASSERT_NE(d, nullptr);
    uint32_t bytes = 0;
    uint8_t empty[4] = {};
    // Four zero bytes are far less than a block, yet the full output size is reported. The sample
    // and next-block pointers are optional and may be null.
    TransformDecodeBlock(d, nullptr, &bytes, empty, empty + 4, nullptr);
    EXPECT_EQ(bytes, c.bytes) << c.rate;
    TransformClose(d);
  }
}

// Zero rate and three channels are refused with a null decoder, so there is nothing to close.
TEST(TransformLayout, RefusesImpossibleTracks) {
  EXPECT_EQ(TransformOpen(0, 1, 1), nullptr);
  EXPECT_EQ(TransformOpen(22050, 3, 0), nullptr);
}

TEST(TransformLayout, VeryHighRatesKeepBandsInside) {
  // Every band start collapses to 1 at a rate far above the band edges.
  TransformDecoder* d = TransformOpen(0xFFFFFF, 2, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->bandCount, 25u);
  for (uint32_t k = 0; k < d->bandCount; ++k) EXPECT_EQ(d->bandStarts[k], 1u);
  // The closing entry does not depend on the rate: it is half of the 4096-long stereo transform.
  // Bands 0 to 23 are therefore empty and band 24 spans everything from 1 to 2048.
  EXPECT_EQ(d->bandStarts[d->bandCount], 2048u);
  TransformClose(d);
}

}  // namespace
