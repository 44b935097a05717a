// Encoded videos decode to their pictures and palettes, in every mode and at the edges.
#include <gtest/gtest.h>

#include "tests/tools/encode_fixture.h"

namespace {

// Expected output of frame k: the input picture, with every second output line taken
// from the stored (even) input lines for interlaced and doubled files.
std::vector<uint8_t> Expected(const TestPicture& p, int mode, const std::vector<uint8_t>& before) {
  std::vector<uint8_t> out = before;
  for (int y = 0; y < p.height; ++y) {
    const bool written = mode == 0 || mode == 2 || y % 2 == 0;
    if (!written) continue;
    const int source = mode == 0 ? y : y & ~1;
    std::memcpy(&out[size_t(y) * p.width], &p.indices[size_t(source) * p.width], p.width);
  }
  return out;
}

struct VideoCase {
  const char* name;
  int version;
  bool ring;
  int mode;  // 0 plain, 1 interlaced, 2 doubled
  int width, height, frames;
};

class EncodeVideoRoundTrip : public ::testing::TestWithParam<VideoCase> {};

TEST_P(EncodeVideoRoundTrip, DecodesToTheInputPicturesAndPalettes) {
  const VideoCase& c = GetParam();
  std::vector<TestPicture> pictures;
  for (int k = 0; k < c.frames; ++k) pictures.push_back(ShapesPicture(c.width, c.height, k, k >= c.frames / 2 ? 1 : 0));
  EncodeOptions options;
  options.version = c.version;
  options.ring = c.ring;
  options.interlace = c.mode == 1;
  options.doubled = c.mode == 2;
  EncodeSummary summary;
  std::string error, path = TempPath(std::string(c.name) + ".vxo");
  ASSERT_TRUE(EncodeVexo(options, SourceOf(pictures), path, &summary, &error)) << error;
  DecodedFile d = DecodeFile(path);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(std::string(d.header.signature, 4), c.version == 2 ? "VXO2" : "VXO4");
  EXPECT_EQ(d.header.frameCount, uint32_t(c.frames));
  ASSERT_EQ(d.pictures.size(), size_t(c.frames + (c.ring ? 1 : 0)));
  std::vector<uint8_t> shown(size_t(c.width) * c.height, 0);
  for (int k = 0; k < c.frames; ++k) {
    shown = Expected(pictures[k], c.mode, shown);
    ASSERT_EQ(d.pictures[k], shown) << "frame " << k;
    ASSERT_EQ(0, std::memcmp(d.palettes[k].data(), pictures[k].palette, 768)) << "palette of frame " << k;
  }
  if (c.ring) {
    // The ring frame shows frame 0 again, with frame 0's palette.
    EXPECT_EQ(d.pictures.back(), Expected(pictures[0], c.mode, shown));
    EXPECT_EQ(0, std::memcmp(d.palettes.back().data(), pictures[0].palette, 768));
  }
  EXPECT_EQ(d.sizeEntries[0] & 1, 1u) << "frame 0 draws every block";
}

const VideoCase kVideoCases[] = {
    {"v4", 4, false, 0, 96, 64, 12},
    {"v2", 2, false, 0, 96, 64, 12},
    {"ring", 4, true, 0, 64, 48, 9},
    {"interlaced", 4, false, 1, 64, 48, 6},
    {"doubled", 4, true, 2, 64, 48, 6},
};

INSTANTIATE_TEST_SUITE_P(Cases, EncodeVideoRoundTrip, ::testing::ValuesIn(kVideoCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Pictures whose blocks are all of one kind, or sizes that are not whole blocks.
struct EdgeCase {
  const char* name;
  int width, height, frames;
  int content;  // 0 noise, 1 one colour per frame, 2 two colours, 3 shapes, 4 one pixel changes
};

class EncodeVideoEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EncodeVideoEdges, RoundTripsExactly) {
  const EdgeCase& c = GetParam();
  std::vector<TestPicture> pictures;
  uint32_t seed = 12345;
  for (int k = 0; k < c.frames; ++k) {
    TestPicture p = ShapesPicture(c.width, c.height, c.content == 4 ? 0 : k);
    if (c.content == 4) p.indices[size_t(k * 53 % c.height) * c.width + k * 37 % c.width] = uint8_t(k);
    for (size_t i = 0; i < p.indices.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      if (c.content == 0) p.indices[i] = uint8_t(seed >> 16);
      if (c.content == 1) p.indices[i] = uint8_t(k * 40 + 3);
      if (c.content == 2) p.indices[i] = (seed >> 20) & 1 ? 7 : 9;
    }
    pictures.push_back(p);
  }
  EncodeSummary summary;
  std::string error, path = TempPath(std::string("edge_") + c.name + ".vxo");
  ASSERT_TRUE(EncodeVexo(EncodeOptions(), SourceOf(pictures), path, &summary, &error)) << error;
  DecodedFile d = DecodeFile(path);
  ASSERT_EQ(d.error, "");
  ASSERT_EQ(d.pictures.size(), size_t(c.frames));
  const int stored = int(d.header.width);
  EXPECT_EQ(stored % 4, 0);
  EXPECT_EQ(d.header.height % 4, 0u);
  for (int k = 0; k < c.frames; ++k)
    for (int y = 0; y < c.height; ++y)
      ASSERT_EQ(0, std::memcmp(&d.pictures[k][size_t(y) * stored], &pictures[k].indices[size_t(y) * c.width], c.width))
          << "frame " << k << " line " << y;
}

const EdgeCase kEdgeCases[] = {
    {"noise", 64, 32, 3, 0},
    {"uniform", 32, 32, 4, 1},
    {"two_colours", 32, 16, 3, 2},
    {"odd_size", 66, 50, 4, 3},
    {"one_block", 4, 4, 2, 3},
    {"long_runs", 320, 240, 5, 4},  // skip runs past 256 and 2048 blocks, split in several entries
};

INSTANTIATE_TEST_SUITE_P(Cases, EncodeVideoEdges, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A picture whose horizontal pixel pairs take all 65536 values: the full-block tree
// would hold every value, leaving the decoder no marker. The least used pair is
// replaced by a neighbour, changing one pixel per use, and the summary says so.
TEST(EncodeVideoMarker, PicturesUsingEveryValueLoseOnePixelPerReplacedPair) {
  TestPicture p;
  p.width = 512;
  p.height = 256;
  TestPalette(p.palette, 0);
  p.indices.resize(512 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 512; x += 2) {
      const int n = y * 256 + x / 2;
      p.indices[y * 512 + x] = uint8_t(n);
      p.indices[y * 512 + x + 1] = uint8_t(n >> 8);
    }
  std::vector<TestPicture> pictures = {p};
  EncodeSummary summary;
  std::string error, path = TempPath("every_value.vxo");
  ASSERT_TRUE(EncodeVexo(EncodeOptions(), SourceOf(pictures), path, &summary, &error)) << error;
  DecodedFile d = DecodeFile(path);
  ASSERT_EQ(d.error, "");
  size_t differences = 0;
  for (size_t i = 0; i < p.indices.size(); ++i) differences += d.pictures[0][i] != p.indices[i];
  EXPECT_GE(differences, 1u);
  EXPECT_LE(differences, 4u);
  ASSERT_FALSE(summary.notes.empty());
  EXPECT_NE(summary.notes.back().find("pixel pairs changed"), std::string::npos);
}

}  // namespace
