// The block decoder against a reference in every output variant, with runs, trees and random data.
#include <gtest/gtest.h>

#include "platform/cpu_features.h"
#include "tests/support/block_writer.h"
#include "decode/frame_decode.h"
#include "decode/palette.h"

namespace {

// Decodes hand-made and random block frames and compares the output buffer and the change map with
// a reference or with worked-out positions. A test builds trees from the block types it needs,
// opens a movie, attaches an output buffer and then decodes, in that order. Trees are built for
// chosen types, so a frame can use only types and values that have a code. MmxLevel and the
// decoder's colour table are global and outlive a test.
constexpr uint32_t kMono = 0, kFull = 1, kSkip = 2, kFill = 3;
// These are run codes, not lengths. Small codes stand for one block more than their value, so 19
// is a run of 20, while 59 means 128 and 63 means 2048.
constexpr uint32_t kRun2048 = 63, kRun1 = 0;

// Restores the global level on scope exit, which covers the early return of a failed ASSERT.
struct MmxLevelGuard {
  int saved = MmxLevel;
  ~MmxLevelGuard() { MmxLevel = saved; }
};

// Placement of a decoded picture in the output buffer, for one output variant.
struct Placement {
  const char* name;
  uint32_t flags;   // VEXO_INTERLACED / VEXO_DOUBLED
  uint32_t format;  // OUTPUT_BOTTOM_UP, 16-bit format bits
  int32_t x, y;
};

const Placement kPlacements[] = {
    {"8-bit top-down", 0, 0, 3, 2},
    {"8-bit bottom-up", 0, OUTPUT_BOTTOM_UP, 5, 1},
    {"8-bit interlaced", VEXO_INTERLACED, 0, 0, 0},
    {"8-bit doubled bottom-up", VEXO_DOUBLED, OUTPUT_BOTTOM_UP, 8, 3},
    {"16-bit top-down", 0, 0x80000000u, 2, 4},
    {"16-bit interlaced bottom-up", VEXO_INTERLACED, 0xC0000000u | OUTPUT_BOTTOM_UP, 1, 1},
    {"16-bit doubled", VEXO_DOUBLED, 0x80000000u, 0, 0},
};

// The product stays below 0x8000 (255 * 37 = 9435), so the 256 colours are distinct and a wrong
// index shows up as a wrong pixel.
uint16_t Colour(uint8_t i) { return uint16_t(0x8000 | i * 37); }

// Every output variant, with both bit readers and both versions, draws the reference
// picture at the right place and nothing else.
TEST(BlockDecoder, MixedFramesMatchTheReferenceInEveryOutputVariant) {
  MmxLevelGuard guard;
  uint16_t colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = Colour(uint8_t(i));
  // The table has to match Colour(), from which the expected 16-bit pixels are computed.
  SetDecoderColours(colours);
  // 150 blocks do not divide into map groups of 16, so the last group is partial.
  const uint32_t bpr = 25, rows = 6;  // 100 x 24 pixels
  std::mt19937 rng(11);
  for (const char* signature : {"VXO2", "VXO4"}) {
    const bool v4 = signature[3] == '4';
    for (const Placement& p : kPlacements) {
      BlockFixture f;
      f.Build({BlockType(kMono, 2),
               BlockType(kFull, 4),
               BlockType(kSkip, 6),
               BlockType(kFill, 1, 0x77),
               BlockType(kMono, 30),
               BlockType(kFill, 59, 0x20),
               BlockType(kFull, kRun1),
               BlockType(kSkip, 0)});
      ASSERT_TRUE(f.built.ok) << f.built.reason;
      const bool tall = p.flags != 0;
      // Interlaced and doubled output spreads each decoded line over two, so the movie is twice as
      // high for the same blocks.
      f.Open(4 * bpr, tall ? 8 * rows : 4 * rows, p.flags, signature);
      const bool sixteen = p.format & OUTPUT_FORMAT_MASK;
      const int32_t lines = int32_t((tall ? 8 : 4) * rows);
      // Three spare columns on the right, and two spare lines below, give stray writes somewhere
      // to show. For x = 2 in 16-bit output this is (2 + 100 + 3) * 2 = 210 bytes.
      const int32_t pitch = (p.x + 4 * int32_t(bpr) + 3) * (sixteen ? 2 : 1);
      ASSERT_TRUE(f.Output(p.x, p.y, pitch, p.y + lines + 2, p.format)) << p.name;

      // Carried from frame to frame, because a skipped block keeps what earlier frames drew there.
      // kUntouched marks pixels not drawn so far.
      std::vector<uint8_t> picture(16 * bpr * rows, kUntouched);
      for (int frame = 0; frame < 3; ++frame) {
        std::vector<BlockRun> runs = RandomRuns(f, bpr * rows, v4, rng);
        picture = ReferencePicture(runs, bpr, rows, picture);
        std::vector<uint8_t> data = f.Write(runs, v4);
        std::vector<uint8_t> seen[2];
        for (int level : {1, 2}) {
          MmxLevel = level;
          // Both levels must start from the same output, since skips leave old pixels in place.
          // The buffer is put back after level 1 and keeps level 2's result for the next frame.
          std::vector<uint8_t> before = f.buffer;
          ASSERT_TRUE(f.Decode(data)) << p.name << ": " << f.reason;
          seen[level - 1] = f.buffer;
          if (level == 1) f.buffer = before;
        }
        ASSERT_EQ(seen[0], seen[1]) << p.name << ": the two bit readers differ";

        // Rebuilt in full from the accumulated picture, so the margins and the undrawn lines are
        // compared as well.
        std::vector<uint8_t> expected(f.buffer.size(), kUntouched);
        for (int32_t r = 0; r < int32_t(4 * rows); ++r) {
          std::vector<int32_t> outLines;
          if (p.flags == VEXO_INTERLACED)
            outLines = {p.y + 2 * r};
          else if (p.flags == VEXO_DOUBLED)
            outLines = {p.y + 2 * r, p.y + 2 * r + 1};
          else
            outLines = {p.y + r};
          for (int32_t line : outLines) {
            int32_t bufferRow = (p.format & OUTPUT_BOTTOM_UP) ? f.bufferHeight - 1 - line : line;
            for (int32_t c = 0; c < int32_t(4 * bpr); ++c) {
              uint8_t v = picture[r * 4 * bpr + c];
              if (v == kUntouched) continue;
              if (sixteen) {
                uint16_t px = Colour(v);
                std::memcpy(&expected[size_t(bufferRow) * pitch + 2 * (p.x + c)], &px, 2);
              } else {
                expected[size_t(bufferRow) * pitch + p.x + c] = v;
              }
            }
          }
        }
        ASSERT_EQ(f.buffer, expected) << p.name << " " << signature << " frame " << frame;
      }
    }
  }
}

TEST(BlockDecoder, OneFillRunCoversThePictureAndMarksEveryGroup) {
  BlockFixture f;
  f.Build({BlockType(kFill, kRun2048, 0x5A), BlockType(kSkip, kRun2048)});
  // 512 blocks make exactly 32 map groups, so entry 32 is the first one past the picture and has
  // to stay 0.
  f.Open(256, 32);  // 64 x 8 = 512 blocks: the run is clipped
  ASSERT_TRUE(f.Output(8, 4, 272, 40));
  std::vector<BlockRun> runs = {{BlockType(kFill, kRun2048, 0x5A), 512}};
  ASSERT_TRUE(f.Decode(f.Write(runs, false))) << f.reason;
  for (int32_t row = 0; row < 40; ++row) {
    for (int32_t col = 0; col < 272; ++col) {
      bool inside = row >= 4 && row < 36 && col >= 8 && col < 264;
      ASSERT_EQ(f.At(col, row), inside ? 0x5A : kUntouched) << col << "," << row;
    }
  }
  for (int g = 0; g < 32; ++g) EXPECT_EQ(f.Map()[g], 1) << g;
  EXPECT_EQ(f.Map()[32], 0);

  // A frame of skips only leaves the output alone and clears the map.
  std::vector<uint8_t> before = f.buffer;
  ASSERT_TRUE(f.Decode(f.Write({{BlockType(kSkip, kRun2048), 512}}, false))) << f.reason;
  EXPECT_EQ(f.buffer, before);
  for (int g = 0; g <= 32; ++g) EXPECT_EQ(f.Map()[g], 0) << g;
}

TEST(BlockDecoder, RunsCrossBlockRowsAndTheLastRunStopsAtThePictureEnd) {
  BlockFixture f;
  f.Build({BlockType(kSkip, 5), BlockType(kFill, 3, 9), BlockType(kFull, 59)});
  f.Open(32, 8);  // 8 x 2 blocks
  ASSERT_TRUE(f.Output(0, 0, 32, 8));
  // Starts at block 6 of an 8-block row, so two of its four blocks fall in the next row.
  BlockRun fill{BlockType(kFill, 3, 9), 4};
  BlockRun full{BlockType(kFull, 59), 6};  // a run of 128 clipped to the 6 blocks left
  std::mt19937 rng(3);
  for (uint32_t i = 0; i < 6; ++i) {
    std::array<uint16_t, 8> v;
    // Only leaves of this tree have a code, so values are drawn from it rather than made up.
    for (auto& x : v) x = f.trees.tree[2]->LeafValues()[rng() % 7];
    full.values.push_back(v);
  }
  std::vector<BlockRun> runs = {{BlockType(kSkip, 5), 6}, fill, full};
  std::vector<uint8_t> data = f.Write(runs, false);
  ASSERT_TRUE(f.Decode(data)) << f.reason;  // no bit past the 6 blocks is needed
  // Blocks 6, 7 end row 0; blocks 8, 9 start row 1.
  EXPECT_EQ(f.At(24, 0), 9);
  EXPECT_EQ(f.At(31, 3), 9);
  EXPECT_EQ(f.At(0, 4), 9);
  EXPECT_EQ(f.At(7, 7), 9);
  std::vector<uint8_t> picture = ReferencePicture(runs, 8, 2, std::vector<uint8_t>(256, kUntouched));
  EXPECT_EQ(f.buffer, picture);
  // One byte fewer and the frame is truncated.
  data.pop_back();
  EXPECT_FALSE(f.Decode(data));
  EXPECT_NE(std::string(f.reason).find("ends before"), std::string::npos);
}

TEST(BlockDecoder, Version4FullRunsReadTheirModeOnceAndVersion2ReadsNone) {
  for (const char* signature : {"VXO2", "VXO4"}) {
    const bool v4 = signature[3] == '4';
    BlockFixture f;
    f.Build({BlockType(kFull, 4), BlockType(kSkip, 0)});
    f.Open(20, 4, 0, signature);  // 5 blocks
    ASSERT_TRUE(f.Output(0, 0, 20, 4));
    BlockRun run{BlockType(kFull, 4), 5, v4 ? 1u : 0u};
    for (uint16_t i = 0; i < 5; ++i) {
      std::array<uint16_t, 8> v;
      for (int j = 0; j < 8; ++j) v[j] = f.trees.tree[2]->LeafValues()[(i + j) % 7];
      run.values.push_back(v);
    }
    // Coded by hand rather than with f.Write, which pins the bit layout: the type, then one mode
    // bit for the whole run in version 4, then the values.
    BitWriter w;
    f.trees.Code(w, 3, run.type);
    if (v4) w.Bit(1);  // mode 1: 2 values per block
    for (const auto& v : run.values) {
      // Five blocks take 10 value codes in version 4 with mode 1 and 40 in version 2. A mode bit
      // read per block, or read in version 2, would shift everything after it.
      for (int j = 0; j < (v4 ? 2 : 8); ++j) f.trees.Code(w, 2, v[j]);
    }
    ASSERT_TRUE(f.Decode(w.Finish())) << signature << ": " << f.reason;
    EXPECT_EQ(f.buffer, ReferencePicture({run}, 5, 1, std::vector<uint8_t>(80, kUntouched))) << signature;
  }
}

TEST(BlockDecoder, OutputLinesOfInterlacedDoubledAndBottomUpBuffers) {
  struct Case {
    const char* name;
    uint32_t flags, format;
    int32_t y, rows;
    std::vector<int32_t> decodedLine3Rows;  // buffer rows that decoded line 3 lands on
    std::vector<int32_t> untouchedRows;
  };
  const Case cases[] = {
      {"interlaced", VEXO_INTERLACED, 0, 0, 8, {6}, {1, 3, 5, 7}},
      {"doubled", VEXO_DOUBLED, 0, 0, 8, {6, 7}, {}},
      {"bottom-up", 0, OUTPUT_BOTTOM_UP, 10, 480, {466}, {479, 470, 465}},
  };
  for (const Case& c : cases) {
    BlockFixture f;
    f.Build({BlockType(kFill, 0, 0x33), BlockType(kSkip, 0)});
    f.Open(4, c.flags ? 8 : 4, c.flags);
    ASSERT_TRUE(f.Output(0, c.y, 4, c.rows, c.format)) << c.name;
    ASSERT_TRUE(f.Decode(f.Write({{BlockType(kFill, 0, 0x33), 1}}, false))) << c.name;
    for (int32_t row : c.decodedLine3Rows) EXPECT_EQ(f.At(0, row), 0x33) << c.name << " row " << row;
    for (int32_t row : c.untouchedRows) EXPECT_EQ(f.At(0, row), kUntouched) << c.name << " row " << row;
    if (c.format & OUTPUT_BOTTOM_UP) {
      EXPECT_EQ(f.vexo.output->firstPixel, f.buffer.data() + 469 * 4);
    }
  }
}

TEST(BlockDecoder, SixteenBitOutputTakesFillColoursFromTheColourTable) {
  uint16_t colours[256] = {};
  // The other entries are 0, so a lookup with a wrong index cannot give the expected colour.
  colours[0x42] = 0x7C1F;
  SetDecoderColours(colours);
  BlockFixture f;
  f.Build({BlockType(kFill, 1, 0x42), BlockType(kSkip, 0)});
  f.Open(8, 4);
  // The pitch is in bytes: 8 pixels of 2 bytes.
  ASSERT_TRUE(f.Output(0, 0, 16, 4, 0x80000000u));
  ASSERT_TRUE(f.Decode(f.Write({{BlockType(kFill, 1, 0x42), 2}}, false)));
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t col = 0; col < 8; ++col) EXPECT_EQ(f.At16(col, row), 0x7C1F);
}

TEST(BlockDecoder, MapGroupSpansTheEndOfABlockRow) {
  BlockFixture f;
  // Block 20 is the only one drawn. Groups are 16 consecutive blocks regardless of rows, so it
  // marks group 20 / 16 = 1, which holds blocks 16-24 of the first row and 25-31 of the second.
  f.Build({BlockType(kSkip, 19), BlockType(kFill, 0, 1), BlockType(kSkip, 59)});
  f.Open(100, 8);  // 25 blocks per row, 50 blocks
  ASSERT_TRUE(f.Output(0, 0, 100, 8));
  ASSERT_TRUE(
      f.Decode(f.Write({{BlockType(kSkip, 19), 20}, {BlockType(kFill, 0, 1), 1}, {BlockType(kSkip, 59), 29}}, false)));
  EXPECT_EQ(f.Map()[0], 0);
  EXPECT_EQ(f.Map()[1], 1);
  EXPECT_EQ(f.Map()[2], 0);
  EXPECT_EQ(f.Map()[3], 0);
}

// A held map (changes of a late frame not drawn yet) gains the next frame's changes and
// keeps its own, also in the partial last group and past a fault.
TEST(BlockDecoder, HeldMapAddsTheFramesChanges) {
  BlockFixture f;
  f.Build({BlockType(kSkip, 19), BlockType(kFill, 0, 1), BlockType(kSkip, 59), BlockType(kMono, 0)});
  f.Open(100, 8);  // 25 blocks per row, 50 blocks: groups 0-3, group 3 partial
  ASSERT_TRUE(f.Output(0, 0, 100, 8));
  const std::vector<uint8_t> held = {1, 0, 0, 1};
  std::memcpy(f.Map(), held.data(), held.size());
  // With this set, a decode adds to the map instead of starting from a cleared one.
  f.vexo.output->mapHeld = 1;
  ASSERT_TRUE(
      f.Decode(f.Write({{BlockType(kSkip, 19), 20}, {BlockType(kFill, 0, 1), 1}, {BlockType(kSkip, 59), 29}}, false)));
  EXPECT_EQ(std::vector<uint8_t>(f.Map(), f.Map() + 5), (std::vector<uint8_t>{1, 1, 0, 1, 0}));

  // Removes the mask tree after the movie was opened, so the open movie must be pointed at the
  // rebuilt storage.
  f.trees.tree[0].reset();
  f.built = BuildTreesFrom(f.trees);
  f.vexo.trees = f.built.storage();
  // The first decode added group 1, so the starting map is put back. mapHeld is not set again and
  // still applies.
  std::memcpy(f.Map(), held.data(), held.size());
  BitWriter w;
  // Puts the failing block at 20, in group 1. That group has no drawn block and stays 0, while the
  // held groups 0 and 3 survive the fault.
  f.trees.Code(w, 3, BlockType(kSkip, 19));
  f.trees.Code(w, 3, BlockType(kMono, 0));  // needs the absent mask tree
  EXPECT_FALSE(f.Decode(w.Finish()));
  EXPECT_EQ(std::vector<uint8_t>(f.Map(), f.Map() + 5), (std::vector<uint8_t>{1, 0, 0, 1, 0}));
}

TEST(BlockDecoder, FramesNeedingAnAbsentTreeStopThere) {
  struct Case {
    const char* name;
    int absent;
    uint16_t type;
  };
  // Trees 0 and 1 hold the masks and colours of mono blocks, tree 2 the values of full blocks, and
  // tree 3 the block types.
  for (const Case& c : {Case{"mono without masks", 0, BlockType(kMono, 0)},
                        Case{"mono without colours", 1, BlockType(kMono, 0)},
                        Case{"full without its tree", 2, BlockType(kFull, 0)}}) {
    BlockFixture f;
    f.Build({BlockType(kFill, 0, 7), c.type, BlockType(kSkip, 0)});
    // The type keeps its code in tree 3, so the frame can still name a block whose own tree is
    // gone.
    f.trees.tree[c.absent].reset();
    f.built = BuildTreesFrom(f.trees);
    ASSERT_TRUE(f.built.ok) << f.built.reason;
    f.Open(16 * 4 * 2, 4);  // 32 blocks, two groups
    ASSERT_TRUE(f.Output(0, 0, 128, 4));
    // The map is not held here, so the fault must not leave this old mark behind: group 1 ends as
    // 0, while group 0 keeps the mark of the block drawn before the fault.
    f.Map()[1] = 1;  // left over from an earlier frame
    BitWriter w;
    f.trees.Code(w, 3, BlockType(kFill, 0, 7));
    f.trees.Code(w, 3, c.type);
    EXPECT_FALSE(f.Decode(w.Finish())) << c.name;
    EXPECT_NE(std::string(f.reason).find("absent"), std::string::npos) << c.name;
    EXPECT_EQ(f.At(0, 0), 7) << c.name;
    EXPECT_EQ(f.At(4, 0), kUntouched) << c.name;
    EXPECT_EQ(f.Map()[0], 1) << c.name;
    EXPECT_EQ(f.Map()[1], 0) << c.name;
  }
  BlockFixture noTypes;
  noTypes.Build({BlockType(kSkip, 0)});
  // Without the type tree not even the first block can be read, so nothing may be drawn.
  noTypes.trees.tree[3].reset();
  noTypes.built = BuildTreesFrom(noTypes.trees);
  noTypes.Open(8, 8);
  ASSERT_TRUE(noTypes.Output(0, 0, 8, 8));
  EXPECT_FALSE(noTypes.Decode({0xFF, 0xFF}));
  EXPECT_EQ(noTypes.buffer, std::vector<uint8_t>(64, kUntouched));
}

TEST(OutputBuffer, RefusesPicturesThatDoNotFitAndReusesLargeEnoughDescriptors) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t x, y, pitch, rows;
    uint32_t format;
    int fits;
  };
  const Case cases[] = {
      {"exact", 0, 0, 0, 64, 32, 0, 1},
      {"one column short", 0, 1, 0, 64, 32, 0, 0},
      {"one line short", 0, 0, 1, 64, 32, 0, 0},
      {"16-bit needs twice the pitch", 0, 0, 0, 64, 32, 0x80000000u, 0},
      {"16-bit exact", 0, 0, 0, 128, 32, 0x80000000u, 1},
      {"interlaced leaves its last line", VEXO_INTERLACED, 0, 1, 64, 64, 0, 1},
      {"doubled needs every line", VEXO_DOUBLED, 0, 1, 64, 64, 0, 0},
      {"negative position", 0, -1, 0, 64, 32, 0, 0},
      {"bit 30 without bit 31 is 8-bit output", 0, 0, 0, 64, 32, 0x40000000u, 1},
  };
  for (const Case& c : cases) {
    BlockFixture f;
    f.Build({BlockType(kSkip, 0)});
    f.Open(64, c.flags ? 64 : 32, c.flags);
    EXPECT_EQ(f.Output(c.x, c.y, c.pitch, c.rows, c.format), c.fits) << c.name;
    // A refused picture leaves no descriptor attached, and the memory count has to agree with the
    // recorded size either way.
    EXPECT_EQ(f.vexo.output != nullptr, c.fits == 1) << c.name;
    EXPECT_EQ(f.vexo.memoryUsed, f.vexo.outputSize) << c.name;
  }
  BlockFixture f;
  f.Build({BlockType(kSkip, 0)});
  f.Open(640, 480);
  ASSERT_TRUE(f.Output(0, 0, 1280, 480, 0x80000000u));
  // 640 * 480 / 256 = 1200, plus 67 and rounded down to a multiple of 4, is 1264; the 16-bit
  // palette adds 512, giving 1776.
  EXPECT_EQ(f.vexo.outputSize, ((640u * 480 / 256 + 32 + 35) & ~3u) + 512);
  // The palette is the tail of the same allocation, 256 entries of 2 bytes, so it has no lifetime
  // of its own.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(f.vexo.palette16) + 512,
            reinterpret_cast<uint8_t*>(f.vexo.output) + f.vexo.outputSize);
  f.vexo.palette16[5] = 0x1234;
  OutputDescriptor* first = f.vexo.output;
  ASSERT_TRUE(f.Output(0, 0, 640, 480));  // 8-bit needs less: reused
  EXPECT_EQ(f.vexo.output, first);
  // Reusing the descriptor for 8-bit output must still drop the palette pointer.
  EXPECT_EQ(f.vexo.palette16, nullptr);
  // A null buffer detaches the output and gives its memory back to the count.
  VexoSetOutputBuffer(&f.vexo, 0, 0, 0, 0, nullptr, 0);
  EXPECT_EQ(f.vexo.output, nullptr);
  EXPECT_EQ(f.vexo.memoryUsed, 0u);
}

// Random video data over random trees: every output variant writes only inside the
// picture, and the map only inside itself.
TEST(BlockDecoder, RandomDataStaysInsideThePicture) {
  MmxLevelGuard guard;
  std::mt19937 rng(23);
  for (int round = 0; round < 300; ++round) {
    BlockFixture f;
    std::vector<uint16_t> types;
    for (int i = 0; i < 1 + int(rng() % 12); ++i) types.push_back(uint16_t(rng()));
    f.Build(types);
    // May drop one of the value trees, but not the type tree, so that decoding gets as far as the
    // blocks.
    if (rng() % 4 == 0) f.trees.tree[rng() % 3].reset();
    f.built = BuildTreesFrom(f.trees);
    ASSERT_TRUE(f.built.ok) << f.built.reason;
    const Placement& p = kPlacements[rng() % (sizeof kPlacements / sizeof kPlacements[0])];
    const uint32_t bpr = 1 + rng() % 20, rows = 1 + rng() % 6;
    // The width may exceed the whole blocks by up to 3 pixels. The spare columns in the pitch make
    // room for it, and the check below expects those pixels to stay untouched.
    f.Open(4 * bpr + rng() % 4, (p.flags ? 8 : 4) * rows, p.flags, rng() % 2 ? "VXO2" : "VXO4");
    const bool sixteen = p.format & OUTPUT_FORMAT_MASK;
    const int32_t lines = int32_t((p.flags ? 8 : 4) * rows);
    const int32_t pitch = (p.x + 4 * int32_t(bpr) + 3) * (sixteen ? 2 : 1);
    ASSERT_TRUE(f.Output(p.x, p.y, pitch, p.y + lines + 1, p.format));
    // What remains of the allocation after the fields before the map and, for 16-bit output, the
    // palette at its end.
    const uint32_t mapSize = f.vexo.outputSize - uint32_t(OutputMapOffset) - (sixteen ? 512 : 0);
    std::vector<uint8_t> data(rng() % 300);
    for (auto& b : data) b = uint8_t(rng());
    MmxLevel = 1 + int(rng() % 2);
    std::vector<uint8_t> mapBefore(f.Map(), f.Map() + mapSize);
    // The result is ignored: random data may decode or fail, and the bounds must hold in both
    // cases.
    f.Decode(data);
    for (int32_t row = 0; row < f.bufferHeight; ++row) {
      const int32_t line = (p.format & OUTPUT_BOTTOM_UP) ? f.bufferHeight - 1 - row : row;
      // Interlaced output skips every second line, so those lines count as outside the picture.
      const bool pictureLine = line >= p.y && line < p.y + lines && !(p.flags == VEXO_INTERLACED && (line - p.y) % 2);
      for (int32_t byte = 0; byte < pitch; ++byte) {
        const int32_t column = byte / (sixteen ? 2 : 1);
        if (pictureLine && column >= p.x && column < p.x + int32_t(4 * bpr)) continue;
        ASSERT_EQ(f.buffer[size_t(row) * pitch + byte], kUntouched) << p.name << " row " << row << " byte " << byte;
      }
    }
    const uint32_t groups = (bpr * rows + 15) / 16;
    // Starts one entry beyond the first unused one, so a write to entry number groups is
    // tolerated. With 120 blocks there are 8 groups and checking begins at entry 9.
    for (uint32_t g = groups + 1; g < mapSize; ++g) ASSERT_EQ(f.Map()[g], mapBefore[g]);
  }
}

}  // namespace
