// Encoding RGB pictures: quantised frames stay close to the input, lossy merging shrinks the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/tools/encode_fixture.h"
#include "tools/vexotool/encode/palette_chunk.h"

namespace {

// RGB pictures: a colour wash that drifts, with a bright square moving across it; from
// frame `switchAt` on the wash changes hue completely.
std::vector<InputImage> RgbPictures(int frames, int switchAt) {
  std::vector<InputImage> out(frames);
  for (int k = 0; k < frames; ++k) {
    InputImage& p = out[k];
    p.width = 64;
    p.height = 48;
    p.pixels.resize(3 * 64 * 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        uint8_t* c = &p.pixels[3 * (y * 64 + x)];
        // Apart from this switch the wash depends on x and y alone, so neighbouring frames on the
        // same side of it differ only where the square moves.
        const bool late = k >= switchAt;
        c[0] = uint8_t(late ? 40 + y : 4 * x);
        c[1] = uint8_t(late ? 200 - x : 5 * y);
        c[2] = uint8_t(late ? 255 - 2 * y : 128);
        // The left edge steps 4 pixels a frame and wraps at 48, so the 12-pixel square reaches
        // column 55 at most and is never cut off.
        if (x >= 4 * k % 48 && x < 4 * k % 48 + 12 && y >= 10 && y < 22) c[0] = c[1] = c[2] = 250;
      }
  }
  return out;
}

FrameSource SourceOf(const std::vector<InputImage>& pictures) {
  FrameSource s;
  s.count = pictures.size();
  // The loader refers to the caller's vector and copies a picture out on each call, so the vector
  // must outlive the source.
  s.load = [&pictures](size_t k, InputImage* image, std::string*) {
    *image = pictures[k];
    return true;
  };
  return s;
}

// Looks each index up in the palette and averages the squared differences over all components. The
// input must hold three bytes per pixel. Without indices the result is 0 / 0, a NaN, which fails
// the tests' comparisons, so an empty picture cannot pass.
double RmsError(const InputImage& in, const std::vector<uint8_t>& indices, const std::vector<uint8_t>& palette) {
  double e = 0;
  for (size_t i = 0; i < indices.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      double d = double(in.pixels[3 * i + c]) - palette[3 * indices[i] + c];
      e += d * d;
    }
  return std::sqrt(e / (3.0 * indices.size()));
}

struct RgbCase {
  // Goes into both the output file's name and the test's name, so it must be unique and use only
  // letters, digits and underscores.
  const char* name;
  bool adaptive, dither;
  int lossy;
  double limit;  // largest RMS error of a frame, 8-bit units
};

class EncodeRgb : public ::testing::TestWithParam<RgbCase> {};

TEST_P(EncodeRgb, QuantisedFramesStayCloseToTheInput) {
  const RgbCase& c = GetParam();
  std::vector<InputImage> pictures = RgbPictures(10, 5);
  EncodeOptions options;
  options.adaptivePalette = c.adaptive;
  options.dither = c.dither;
  options.lossy = c.lossy;
  EncodeSummary summary;
  std::string error, path = TempPath(std::string("rgb_") + c.name + ".vxo");
  ASSERT_TRUE(EncodeVexo(options, SourceOf(pictures), path, &summary, &error)) << error;
  DecodedFile d = DecodeFile(path);
  ASSERT_EQ(d.error, "");
  ASSERT_EQ(d.pictures.size(), pictures.size());
  int paletteChanges = 0;
  for (size_t k = 0; k < pictures.size(); ++k) {
    EXPECT_LT(RmsError(pictures[k], d.pictures[k], d.palettes[k]), c.limit) << "frame " << k;
    if (k > 0 && d.palettes[k] != d.palettes[k - 1]) ++paletteChanges;
  }
  // The adaptive palette follows the change of colours at frame 5; one palette otherwise.
  EXPECT_EQ(paletteChanges, c.adaptive ? 1 : 0);
}

// A single palette has to share its 256 entries between both washes, hence a looser limit than the
// adaptive case. Error diffusion gives up closeness of single pixels for a closer local average,
// so it gets the widest limit.
const RgbCase kRgbCases[] = {
    {"per_video", false, false, 0, 8.0},
    {"adaptive", true, false, 0, 6.0},
    {"dither", false, true, 0, 14.0},
    {"lossy", true, false, 12, 8.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, EncodeRgb, ::testing::ValuesIn(kRgbCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 600 pictures that use 66 colours in all, those of odd frames never in even ones: every
// picture counts, so the video is exact in either palette mode, and says nothing.
TEST(EncodeRgbExact, SixtySixColoursComeBackExactly) {
  std::vector<InputImage> pictures(600);
  for (size_t k = 0; k < pictures.size(); ++k) {
    InputImage& p = pictures[k];
    p.width = p.height = 8;
    p.pixels.resize(3 * 64);
    for (int i = 0; i < 64; ++i) {
      // Each picture has two colours, 32 pixels of each: picture 5 gets 2 * 2 + 1 = 5 and 2 * 3 +
      // 1 = 7. The sequence repeats after 66 pictures.
      const int colour = 2 * int((k / 2 + size_t(i / 32)) % 33) + int(k % 2);  // 0 to 65
      // Colours 0 and 64 share their first component, but the second is 63 against 31, so all 66
      // stay distinct. Starting from 6-bit values lets a palette hold them exactly.
      const uint8_t rgb[3] = {ExpandSixBit(uint8_t(colour & 63)),
                              ExpandSixBit(uint8_t(63 - colour / 2)),
                              ExpandSixBit(uint8_t(colour % 7 * 9))};
      std::memcpy(&p.pixels[3 * i], rgb, 3);
    }
  }
  for (const bool adaptive : {false, true}) {
    SCOPED_TRACE(adaptive ? "adaptive" : "per-video");
    EncodeOptions options;
    options.adaptivePalette = adaptive;
    EncodeSummary summary;
    std::string error, path = TempPath("rgb_66.vxo");
    ASSERT_TRUE(EncodeVexo(options, SourceOf(pictures), path, &summary, &error)) << error;
    // The message is evaluated only on failure, when there is a first note to read.
    EXPECT_TRUE(summary.notes.empty()) << summary.notes[0];
    DecodedFile d = DecodeFile(path);
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.pictures.size(), pictures.size());
    for (size_t k = 0; k < pictures.size(); ++k) ASSERT_EQ(RmsError(pictures[k], d.pictures[k], d.palettes[k]), 0) << k;
  }
}

// More than 256 colours: the largest change of a colour is named.
TEST(EncodeRgbExact, ManyColoursSayHowFarTheyMoved) {
  const std::vector<InputImage> pictures = RgbPictures(3, 5);
  EncodeSummary summary;
  std::string error;
  ASSERT_TRUE(EncodeVexo(EncodeOptions(), SourceOf(pictures), TempPath("rgb_many.vxo"), &summary, &error)) << error;
  ASSERT_EQ(summary.notes.size(), 1u);
  EXPECT_EQ(summary.notes[0].rfind("colours changed by up to ", 0), 0u) << summary.notes[0];
}

TEST(EncodeRgbSize, LossyMergingShrinksTheFile) {
  std::vector<InputImage> pictures = RgbPictures(10, 5);
  // The noise runs 0, 2, 4, 1, 3 and repeats; the clamp keeps 252 + 4 from wrapping round to 0.
  for (auto& p : pictures)  // faint noise that lossless coding must keep
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = uint8_t(std::min(255, p.pixels[i] + int(i * 7 % 5)));
  uint64_t sizes[2];
  for (int lossy = 0; lossy < 2; ++lossy) {
    EncodeOptions options;
    options.adaptivePalette = true;
    options.lossy = lossy ? 16 : 0;
    EncodeSummary summary;
    std::string error;
    ASSERT_TRUE(EncodeVexo(options, SourceOf(pictures), TempPath("lossy.vxo"), &summary, &error)) << error;
    sizes[lossy] = summary.fileBytes;
  }
  // Both runs use adaptive palettes, so only the lossy setting differs; it must save more than a
  // quarter.
  EXPECT_LT(sizes[1], sizes[0] * 3 / 4);
}

}  // namespace

namespace {

TEST(EncodeRgbMixed, IndexedPicturesAmongRgbOnesAreQuantisedToo) {
  std::vector<InputImage> pictures = RgbPictures(4, 10);
  InputImage& indexed = pictures[0];  // the first picture indexed: 4 grey levels
  indexed.indexed = true;
  indexed.pixels.assign(64 * 48, 0);
  // Four vertical bars, each 16 pixels wide, now with one byte per pixel instead of three.
  for (size_t i = 0; i < indexed.pixels.size(); ++i) indexed.pixels[i] = uint8_t(i % 64 / 16);
  for (int c = 0; c < 4; ++c) std::memset(indexed.palette + 3 * c, 85 * c, 3);
  EncodeSummary summary;
  std::string error, path = TempPath("rgb_mixed.vxo");
  ASSERT_TRUE(EncodeVexo(EncodeOptions(), SourceOf(pictures), path, &summary, &error)) << error;
  DecodedFile d = DecodeFile(path);
  ASSERT_EQ(d.error, "");
  for (size_t i = 0; i < indexed.pixels.size(); ++i)
    ASSERT_NEAR(d.palettes[0][3 * d.pictures[0][i]], 85 * indexed.pixels[i], 3) << "pixel " << i;
  // Starts at 1 because picture 0 holds indices, while RmsError reads three bytes per pixel.
  for (size_t k = 1; k < pictures.size(); ++k) EXPECT_LT(RmsError(pictures[k], d.pictures[k], d.palettes[k]), 8.0);
}

}  // namespace
