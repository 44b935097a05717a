// Transform decoding of hand-made blocks: constants, crossfade, rounding and clamping.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decode/transform_bands.h"
#include "decode/transform_decoder.h"
#include "decode/transform_samples.h"
#include "tests/support/transform_block_writer.h"

namespace {

struct Decoded {
  std::vector<int16_t> samples;
  const uint8_t* next;
};

Decoded Decode(TransformDecoder* d, const std::vector<uint8_t>& block) {
  const int16_t* samples = nullptr;
  uint32_t bytes = 0;
  const uint8_t* next = nullptr;
  TransformDecodeBlock(d, &samples, &bytes, block.data(), block.data() + block.size(), &next);
  return {std::vector<int16_t>(samples, samples + bytes / 2), next};
}

// A DCT block of 22050 Hz mono whose only coefficient is c0.
std::vector<uint8_t> DcBlock(int32_t c0) {
  TransformChannelCode code;
  code.c0Bits = CodedInteger(c0);
  code.quantisers.assign(23, 0);
  return TransformBlock(true, {code}, 1024);
}

TEST(TransformDecoder, ConstantBlocksAndTheCrossfade) {
  TransformDecoder* d = TransformOpen(22050, 1, 1);
  ASSERT_NE(d, nullptr);
  Decoded first = Decode(d, DcBlock(16000));
  ASSERT_EQ(first.samples.size(), 960u);
  // The first block is not crossfaded.
  for (int16_t s : first.samples) ASSERT_EQ(s, 1000);

  Decode(d, DcBlock(-16000));
  Decoded third = Decode(d, DcBlock(5328));  // 5328 / 16 = 333
  const int16_t fade[] = {-1000, -980, -959, -938};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(third.samples[i], fade[i]) << i;
  for (size_t i = 4; i < 64; ++i) EXPECT_LT(third.samples[i], 333) << i;
  for (size_t i = 64; i < third.samples.size(); ++i) ASSERT_EQ(third.samples[i], 333) << i;
  TransformClose(d);
}

TEST(TransformDecoder, RoundsHalfToEvenAndClamps) {
  // Constant blocks of c0 * 0.0625.
  const struct {
    int32_t c0;
    int16_t sample;
  } cases[] = {{40, 2},
               {56, 4},
               {-40, -2},
               {-56, -4},
               {24, 2},
               {41, 3},
               {640010, 32767},
               {-640010, -32768},
               {524272, 32767},
               {-524288, -32768}};
  for (const auto& c : cases) {
    TransformDecoder* d = TransformOpen(22050, 1, 1);
    Decoded out = Decode(d, DcBlock(c.c0));
    EXPECT_EQ(out.samples[0], c.sample) << c.c0;
    EXPECT_EQ(out.samples[959], c.sample) << c.c0;
    TransformClose(d);
  }
}

TEST(TransformSamples, RoundSampleTable) {
  const struct {
    float x, scale;
    int16_t sample;
  } cases[] = {// 5 * 0.1f is a little above 0.5 as an exact product
               {2.5f, 1, 2},
               {3.5f, 1, 4},
               {-2.5f, 1, -2},
               {-3.5f, 1, -4},
               {40000.6f, 1, 32767},
               {-40000.6f, 1, -32768},
               {32767.4f, 1, 32767},
               {-32768.4f, 1, -32768},
               {65535.0f, 0.5f, 32767},
               {1e30f, 1e8f, 32767},
               {0.49999997f, 1, 0},
               {5.0f, 0.1f, 1}};
  for (const auto& c : cases) EXPECT_EQ(RoundSample(c.x, c.scale), c.sample) << c.x << " * " << c.scale;
}

TEST(TransformSamples, CrossfadeRoundsDown) {
  std::vector<int16_t> tail(64, -1000), out(64, 333);
  CrossfadeBlock(out.data(), tail.data(), 64);
  EXPECT_EQ(out[0], -1000);
  EXPECT_EQ(out[1], -980);
  EXPECT_EQ(out[2], -959);
  EXPECT_EQ(out[3], -938);
  EXPECT_EQ(out[63], (-1000 + 333 * 63) / 64);  // positive sum: plain division
  std::vector<int16_t> rising(32, 32767), from(32, -32768);
  CrossfadeBlock(rising.data(), from.data(), 32);
  EXPECT_EQ(rising[0], -32768);
  EXPECT_EQ(rising[16], -1);  // (-32768 * 16 + 32767 * 16) / 32 = -0.5 rounds down
}

TEST(TransformCoefficients, CodedFloats) {
  const struct {
    uint32_t bits;
    float value;
  } cases[] = {{CodedFloatBits(23, 16000), 16000.0f},
               {CodedFloatBits(23, 16000, true), -16000.0f},
               {CodedFloatBits(0, 1), 0x1p-23f},
               {CodedFloatBits(31, 0x7FFFFF), 0x7FFFFFp8f},
               {CodedFloatBits(24, 3), 6.0f},
               {CodedFloatBits(5, 0), 0.0f}};
  for (const auto& c : cases) EXPECT_EQ(DecodeCodedFloat(c.bits), c.value) << std::hex << c.bits;
}

TEST(TransformCoefficients, StepsFollowBandStarts) {
  // 22050 Hz mono DCT: band 0 covers 2-7, band 1 8-17, band 2 18-25, band 3 26-35.
  TransformLayout layout = DescribeTransform(22050, 1, true);
  uint32_t starts[26];
  ComputeBandStarts(layout, starts);
  BitWriter w;
  w.Put(0, 29);
  w.Put(0, 29);
  for (uint32_t k = 0; k < layout.bandCount; ++k) w.Put(10 * k + 5, 8);
  // Zero run 2-9 crosses the starts of bands 0 and 1: band 1's step is current after it.
  w.Put(0, 1);
  w.Put(0, 4);
  // Coded run 10-17 inside band 1: values 1, 0 (no sign bit), 3 (negative), then 5 x 32767.
  w.Put(0, 1);
  w.Put(15, 4);
  w.Put(1, 15);
  w.Put(0, 1);
  w.Put(0, 15);
  w.Put(3, 15);
  w.Put(1, 1);
  for (int i = 0; i < 5; ++i) {
    w.Put(32767, 15);
    w.Put(0, 1);
  }
  // Coded run 18-25 begins at band 2's start and uses its step from the first coefficient.
  w.Put(0, 1);
  w.Put(2, 4);
  for (int i = 0; i < 8; ++i) {
    w.Put(2, 2);
    w.Put(0, 1);
  }
  // A run of 16 * 8 (index 13) of zeros from 26 to 154 crosses many starts; a coded
  // coefficient at 154 lies in band 11 (2 * 68 = 136 .. 157).
  w.Put(1, 1);
  w.Put(13, 4);
  w.Put(0, 4);
  w.Put(0, 1);
  w.Put(1, 4);
  for (int i = 0; i < 8; ++i) w.Put(i == 0, 1), i == 0 ? w.Put(0, 1) : void();
  // Runs 162-1023: one long zero run to the end.
  w.Put(1, 1);
  w.Put(15, 4);
  w.Put(0, 4);
  w.Put(1, 1);
  w.Put(15, 4);
  w.Put(0, 4);
  std::vector<uint8_t> bytes = w.Finish(4);

  TransformBits bits = StartTransformBits(bytes.data(), bytes.data() + bytes.size());
  std::vector<float> c(1024, -1.0f);
  ReadTransformChannel(bits, starts, layout.bandCount, 1024, c.data());
  for (int i = 2; i < 10; ++i) EXPECT_EQ(c[i], 0.0f) << i;
  const float step1 = QuantiserStep(15), step2 = QuantiserStep(25), step11 = QuantiserStep(115);
  EXPECT_EQ(c[10], step1);
  EXPECT_EQ(c[11], 0.0f);
  EXPECT_EQ(c[12], -3.0f * step1);
  EXPECT_EQ(c[13], 32767.0f * step1);
  EXPECT_EQ(c[17], 32767.0f * step1);
  for (int i = 18; i < 26; ++i) EXPECT_EQ(c[i], 2.0f * step2) << i;
  for (int i = 26; i < 154; ++i) EXPECT_EQ(c[i], 0.0f) << i;
  EXPECT_EQ(c[154], step11);
  for (int i = 155; i < 1024; ++i) ASSERT_EQ(c[i], 0.0f) << i;
  EXPECT_EQ(TransformBitsNextWord(bits), bytes.data() + bytes.size());
}

TEST(TransformCoefficients, StepValues) {
  EXPECT_EQ(QuantiserStep(0), 1.0f);
  EXPECT_NEAR(QuantiserStep(15), 9.9083f, 1e-3);
  EXPECT_NEAR(QuantiserStep(1) / QuantiserStep(0), 1.165f, 1e-3);
}

TEST(TransformDecoder, RunIsLimitedAtTheBlockEnd) {
  // 8000 Hz mono DCT (N = 512): a run of 64 * 8 from coefficient 2 would end at 514; only
  // 510 coded values are read, and the block ends in the word holding the last of them.
  BitWriter w;
  w.Put(0, 2);
  w.Put(CodedInteger(0), 29);
  w.Put(CodedInteger(0), 29);
  for (int k = 0; k < 18; ++k) w.Put(0, 8);
  w.Put(1, 1);
  w.Put(15, 4);
  w.Put(1, 4);
  for (int i = 0; i < 510; ++i) w.Put(1, 2);  // value 1, sign 1
  std::vector<uint8_t> block = w.Finish(4);
  const size_t blockBytes = block.size();
  const uint32_t bitsUsed = w.bitCount;
  block.resize(blockBytes + 64, 0xFF);  // the next block's bits must not be taken

  TransformDecoder* d = TransformOpen(8000, 1, 1);
  Decoded out = Decode(d, block);
  EXPECT_EQ(out.next, block.data() + (bitsUsed + 31) / 32 * 4);
  EXPECT_EQ(static_cast<size_t>(out.next - block.data()), blockBytes);
  TransformClose(d);
}

// Random blocks through the decoder against the definitions of the transforms.
void CheckAgainstDefinition(uint32_t rate, uint32_t channels, bool dct, uint32_t seed) {
  SCOPED_TRACE(testing::Message() << rate << " Hz x" << channels << (dct ? " DCT" : " DFT"));
  TransformDecoder* d = TransformOpen(rate, channels, dct);
  ASSERT_NE(d, nullptr);
  const uint32_t n = d->transformLength, transforms = d->transformChannels;
  std::mt19937 random(seed);
  for (int block = 0; block < 3; ++block) {
    std::vector<TransformChannelCode> codes(transforms);
    for (TransformChannelCode& code : codes) {
      code.c0Bits = CodedFloatBits(10 + random() % 8, random() & 0x7FFFFF, random() & 1);
      code.c1Bits = CodedFloatBits(10 + random() % 8, random() & 0x7FFFFF, random() & 1);
      for (uint32_t k = 0; k < d->bandCount; ++k) code.quantisers.push_back(random() % 12);
      code.values.resize(n - 2);
      // Loud low frequencies, quiet high ones, silent stretches.
      for (uint32_t i = 2; i < n; ++i) {
        int32_t limit = i < n / 16 ? 4000 : i < n / 2 ? 300 : (i / 64) % 3 ? 0 : 20;
        code.values[i - 2] = limit ? static_cast<int32_t>(random() % (2 * limit + 1)) - limit : 0;
      }
    }
    std::vector<uint8_t> bytes = TransformBlock(dct, codes, n);
    const int16_t* samples;
    uint32_t byteCount;
    const uint8_t* next;
    TransformDecodeBlock(d, &samples, &byteCount, bytes.data(), bytes.data() + bytes.size(), &next);
    EXPECT_EQ(next, bytes.data() + bytes.size());

    std::vector<std::vector<double>> x;
    for (const TransformChannelCode& code : codes) {
      std::vector<float> c = ExpectedCoefficients(code, d->bandStarts, n);
      x.push_back(dct ? SlowInverseDct(c) : SlowInverseRealDft(c));
    }
    // Past the crossfade, every sample of the block; the withheld tail via overlapTail.
    const uint32_t m = d->overlapBytes / 2, total = d->blockBytes / 2;
    int worst = 0, clamped = 0, peak = 0;
    for (uint32_t s = block ? m : 0; s < total; ++s) {
      double value = x[s % transforms][s / transforms];
      int expected = SlowSample(value, d->outputScale);
      int got = s < total - m ? samples[s] : d->overlapTail[s - (total - m)];
      worst = std::max(worst, std::abs(got - expected));
      clamped += expected == 32767 || expected == -32768;
      peak = std::max(peak, std::abs(expected));
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(peak, 4000);
    EXPECT_LT(clamped, static_cast<int>(total / 4));
  }
  TransformClose(d);
}

TEST(TransformDecoder, FastTransformsMatchTheDefinitions) {
  CheckAgainstDefinition(8000, 1, true, 1);
  CheckAgainstDefinition(22050, 1, true, 2);
  CheckAgainstDefinition(44100, 2, true, 3);
  CheckAgainstDefinition(8000, 1, false, 4);
  CheckAgainstDefinition(22050, 1, false, 5);
  CheckAgainstDefinition(22050, 2, false, 6);
  CheckAgainstDefinition(44100, 2, false, 7);
}

TEST(TransformDecoder, TruncatedInputReadsAsZeros) {
  // A block cut anywhere decodes like the block with zeros from the cut on, and never
  // reports a next block past the data it was given.
  TransformChannelCode code;
  code.c0Bits = CodedInteger(12345);
  code.quantisers.assign(25, 3);
  for (int i = 0; i < 300; ++i) code.values.push_back((i * 37) % 61 - 30);
  std::vector<uint8_t> block = TransformBlock(false, {code}, 2048);
  for (size_t cut : {size_t{0}, size_t{1}, size_t{7}, block.size() / 2, block.size() - 1}) {
    std::vector<uint8_t> padded(block.begin(), block.begin() + cut);
    padded.resize(block.size() + 16, 0);
    TransformDecoder* a = TransformOpen(22050, 2, 0);
    TransformDecoder* b = TransformOpen(22050, 2, 0);
    const int16_t *sa, *sb;
    const uint8_t* next;
    TransformDecodeBlock(a, &sa, nullptr, block.data(), block.data() + cut, &next);
    TransformDecodeBlock(b, &sb, nullptr, padded.data(), padded.data() + padded.size(), nullptr);
    EXPECT_LE(next, block.data() + cut);
    EXPECT_EQ(std::vector<int16_t>(sa, sa + 1920), std::vector<int16_t>(sb, sb + 1920)) << cut;
    TransformClose(a);
    TransformClose(b);
  }
}

}  // namespace
