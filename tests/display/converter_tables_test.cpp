// Converter records and tables: kinds, allocation, lookup and blend tables, palette intake,
// format changes and names.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "converter_reference.h"
#include "display/pixel_converter.h"
#include "platform/cpu_features.h"

namespace {

// Checks converter records and tables by creating converters for many format words, feeding them
// palettes and switching their format. Results are compared with hand-worked values, or with whole
// tables computed by the slow reference rules. Tables are filled when a palette arrives or a
// format change needs them, so the table tests set a palette before reading. The version counters
// and the blend depth show which tables were rebuilt and which were left stale. A smart pointer
// owns each converter and hands it to FreeConverter when the test leaves its scope, even by way of
// a failed assertion.
struct ConverterDeleter {
  void operator()(PixelConverter* c) const { FreeConverter(c); }
};
using ConverterPtr = std::unique_ptr<PixelConverter, ConverterDeleter>;
ConverterPtr Make(uint32_t format) { return ConverterPtr(CreateConverter(format)); }

// All 256 entries get one colour, so that entries changed afterwards with Put are the only ones
// that differ.
ref::Palette Filled(uint8_t r, uint8_t g, uint8_t b) {
  ref::Palette p(768);
  for (int i = 0; i < 256; ++i) p[3 * i] = r, p[3 * i + 1] = g, p[3 * i + 2] = b;
  return p;
}
// The index must be 0 to 255, since the vector access is not bounds checked.
void Put(ref::Palette& p, int i, uint8_t r, uint8_t g, uint8_t b) { p[3 * i] = r, p[3 * i + 1] = g, p[3 * i + 2] = b; }

// Smoothing outranks interlacing, which outranks doubling, and no size bit at all means plain
// size. Either 16-bit packing adds 6 to the 8-bit kind: smoothing is 3, so FORMAT_555 with
// smoothing is 9.
TEST(ConverterKind, FollowsTheFormatWord) {
  const struct {
    uint32_t format;
    int kind;
  } cases[] = {
      {0, 0},
      {FORMAT_1X, 0},
      {FORMAT_2X, 1},
      {FORMAT_INTERLACE, 2},
      {FORMAT_2X | FORMAT_INTERLACE, 2},
      {FORMAT_SMOOTH, 3},
      {FORMAT_2X | FORMAT_SMOOTH | FORMAT_INTERLACE, 3},
      {FORMAT_565 | FORMAT_1X, 6},
      {FORMAT_555, 6},
      {FORMAT_565 | FORMAT_2X, 7},
      {FORMAT_555 | FORMAT_2X | FORMAT_INTERLACE, 8},
      {FORMAT_565 | FORMAT_SMOOTH | FORMAT_2X, 9},
      {FORMAT_555 | FORMAT_SMOOTH, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConverterKind(c.format), c.kind) << std::hex << c.format;
    ConverterPtr conv = Make(c.format);
    ASSERT_TRUE(conv);
    EXPECT_EQ(conv->kind, c.kind);
    EXPECT_EQ(conv->format, c.format);
  }
}

// 8-bit smoothing needs the palette to find nearest colours but no lookup, as its output stays
// palette indices. A blend table has 256 x 256 entries, one byte each for 8-bit output (65536) and
// two for 16-bit (131072).
TEST(CreateConverter, AllocatesOnlyTheTablesTheFormatNeedsInsideOneBlock) {
  const struct {
    uint32_t format;
    bool palette, blend, lookup;
    uint32_t blendBytes;
  } cases[] = {
      {FORMAT_1X, false, false, false, 0},
      {FORMAT_2X, false, false, false, 0},
      {FORMAT_INTERLACE, false, false, false, 0},
      {FORMAT_SMOOTH, true, true, false, 65536},
      {FORMAT_565 | FORMAT_1X, true, false, true, 0},
      {FORMAT_555 | FORMAT_2X, true, false, true, 0},
      {FORMAT_565 | FORMAT_SMOOTH, true, true, true, 131072},
  };
  for (const auto& c : cases) {
    ConverterPtr conv = Make(c.format);
    ASSERT_TRUE(conv);
    EXPECT_EQ(conv->palette != nullptr, c.palette) << std::hex << c.format;
    EXPECT_EQ(conv->blend != nullptr, c.blend) << std::hex << c.format;
    EXPECT_EQ(conv->lookup16 != nullptr, c.lookup) << std::hex << c.format;
    EXPECT_EQ(conv->forceNextPalette, 1);
    // The OR is zero only if all three counters are zero, meaning that nothing has been taken in
    // or built yet.
    EXPECT_EQ(conv->paletteVersion | conv->lookupVersion | conv->blendVersion, 0u);
    EXPECT_EQ(conv->blendDepth, 0);
    const auto* base = reinterpret_cast<const uint8_t*>(conv.get());
    for (const void* t : {static_cast<const void*>(conv->palette),
                          static_cast<const void*>(conv->blend),
                          static_cast<const void*>(conv->lookup16)}) {
      if (!t) continue;
      // A table may start no earlier than the end of the record, or filling it would overwrite the
      // record's own fields.
      EXPECT_GE(static_cast<const uint8_t*>(t), base + sizeof(PixelConverter));
      EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 32, 0u);
    }
    if (c.blend) {  // the blend table is last and the whole table is writable
      std::memset(conv->blend, 0x5A, c.blendBytes);
    }
    // 768 bytes are 256 entries of three components; the lookup's 512 are 256 pixels of two bytes.
    if (c.palette) std::memset(conv->palette, 0x5A, 768);
    if (c.lookup) std::memset(conv->lookup16, 0x5A, 512);
  }
}

// Low bits are dropped, not rounded. In 565, (8, 4, 8) keeps 8 >> 3 = 1, 4 >> 2 = 1 and 8 >> 3 =
// 1, giving 0x0800 + 0x0020 + 0x0001 = 0x0821. In 555, a component of 7 is below the first step
// and becomes 0.
TEST(ColourLookup16, PacksTheHighBitsOfEachComponent) {
  const struct {
    uint32_t depth;
    uint8_t r, g, b;
    uint16_t pixel;
  } cases[] = {
      {FORMAT_565, 255, 0, 0, 0xF800},
      {FORMAT_555, 255, 0, 0, 0x7C00},
      {FORMAT_565, 0, 255, 0, 0x07E0},
      {FORMAT_555, 0, 255, 0, 0x03E0},
      {FORMAT_565, 0, 0, 255, 0x001F},
      {FORMAT_555, 0, 0, 255, 0x001F},
      {FORMAT_565, 255, 255, 255, 0xFFFF},
      {FORMAT_555, 255, 255, 255, 0x7FFF},
      {FORMAT_565, 8, 4, 8, 0x0821},
      {FORMAT_555, 7, 7, 7, 0x0000},
  };
  for (const auto& c : cases) {
    ConverterPtr conv = Make(c.depth | FORMAT_1X);
    // The filler (1, 2, 3) packs to 0 in both depths, so a non-zero answer at entry 77 can only
    // come from the colour put there.
    ref::Palette p = Filled(1, 2, 3);
    Put(p, 77, c.r, c.g, c.b);
    SetConverterPalette(conv.get(), p.data(), 0);
    EXPECT_EQ(conv->lookup16[77], c.pixel) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST(BlendTable16, HalvesLoseTheirFractionBeforeTheSum) {
  for (uint32_t depth : {FORMAT_565, FORMAT_555}) {
    ConverterPtr conv = Make(depth | FORMAT_SMOOTH);
    ref::Palette p = Filled(1, 1, 1);
    Put(p, 9, 255, 255, 255);
    SetConverterPalette(conv.get(), p.data(), 0);
    const uint16_t* blend = static_cast<const uint16_t*>(conv->blend);
    EXPECT_EQ(blend[0 * 256 + 1], 0);                                      // 1/2 + 1/2 = 0
    // White blended with itself must stay full white: 254 >> 3 is 31 and 254 >> 2 is 63, the
    // largest values of their fields.
    EXPECT_EQ(blend[9 * 256 + 9], depth == FORMAT_565 ? 0xFFFF : 0x7FFF);  // 127 + 127 = 254
    EXPECT_EQ(conv->blendDepth, 16);
  }
}

TEST(BlendTable16, MatchesTheRuleForRandomPalettes) {
  std::mt19937 rng(21);
  for (uint32_t depth : {FORMAT_565, FORMAT_555}) {
    ConverterPtr conv = Make(depth | FORMAT_SMOOTH);
    const ref::Palette p = ref::RandomPalette(rng, false);
    SetConverterPalette(conv.get(), p.data(), 0);
    const std::vector<uint16_t> expected = ref::BlendTable16(p, depth);
    EXPECT_EQ(std::memcmp(conv->blend, expected.data(), 65536 * 2), 0);
  }
}

// Unlike the 16-bit table, the sum is taken before halving: (1 + 1) / 2 = 1 matches entries 10 and
// 11 exactly, and the smaller index wins. Halving first would give 0 and pick black at index 0.
TEST(BlendTable8, AverageOfOneAndOneIsOne) {
  ConverterPtr conv = Make(FORMAT_SMOOTH);
  ref::Palette p = Filled(200, 200, 200);
  for (int i = 0; i < 10; ++i) Put(p, i, 0, 0, 0);
  Put(p, 10, 1, 0, 0);
  Put(p, 11, 1, 0, 0);
  SetConverterPalette(conv.get(), p.data(), 0);
  EXPECT_EQ(static_cast<const uint8_t*>(conv->blend)[10 * 256 + 11], 10);
}

// Distance is the sum of squared component differences, so (12, 0, 0) is 2 x 2 = 4 away from (10,
// 0, 0). Entry 4 beats entry 3 despite its larger index, which shows that red is compared before
// the index.
TEST(BlendTable8, TiesGoToTheSmallerRedThenTheSmallerIndex) {
  ref::Palette p = Filled(255, 255, 255);
  Put(p, 1, 0, 0, 0);
  Put(p, 2, 20, 0, 0);  // 1 and 2 average to (10, 0, 0)
  Put(p, 3, 12, 0, 0);  // distance 4
  Put(p, 4, 8, 0, 0);   // distance 4, smaller red: wins
  Put(p, 5, 10, 2, 0);  // distance 4
  Put(p, 20, 100, 0, 0);
  Put(p, 21, 120, 0, 0);  // 20 and 21 average to (110, 0, 0)
  Put(p, 23, 110, 0, 2);  // distance 4
  Put(p, 22, 110, 2, 0);  // distance 4, same red, smaller index: wins
  ConverterPtr conv = Make(FORMAT_SMOOTH);
  SetConverterPalette(conv.get(), p.data(), 0);
  const uint8_t* blend = static_cast<const uint8_t*>(conv->blend);
  EXPECT_EQ(blend[1 * 256 + 2], 4);
  // The same pair in the other order must give the same entry.
  EXPECT_EQ(blend[2 * 256 + 1], 4);
  EXPECT_EQ(blend[20 * 256 + 21], 22);
  EXPECT_EQ(blend[21 * 256 + 20], 22);
}

TEST(BlendTable8, MatchesAFullSearchAndIsSymmetricWithItselfOnTheDiagonal) {
  std::mt19937 rng(3);
  // Few component levels produce many duplicates and equal distances, which exercise the tie rules
  // far more than a full-range palette does.
  for (bool fewLevels : {false, true}) {
    ConverterPtr conv = Make(FORMAT_SMOOTH);
    const ref::Palette p = ref::RandomPalette(rng, fewLevels);
    SetConverterPalette(conv.get(), p.data(), 0);
    const std::vector<uint8_t> expected = ref::BlendTable8(p);
    const uint8_t* blend = static_cast<const uint8_t*>(conv->blend);
    for (int i = 0; i < 65536; ++i)
      ASSERT_EQ(blend[i], expected[i]) << "pair " << i / 256 << "," << i % 256 << " few " << fewLevels;
    // a * 257 is a * 256 + a, the pair of an entry with itself. It must give that very entry even
    // when an earlier one has the same colour: if 5 and 9 are equal, pair 9,9 is still 9.
    for (int a = 0; a < 256; ++a) EXPECT_EQ(blend[a * 257], a);
  }
}

TEST(SetConverterPalette, ReadsEveryLayout) {
  std::mt19937 rng(11);
  const ref::Palette rgb = ref::RandomPalette(rng, false);
  for (uint32_t layout : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 12u, 13u, 14u, 15u}) {
    // Bit 0 puts a gap after each byte, bit 1 swaps red and blue, and bit 2 makes entries four
    // components long. Bits 2 and 3 together also move the colour past the first component. Layout
    // 15 thus has 8-byte entries with blue at offset 2, green at 4 and red at 6.
    const bool spaced = layout & 1, swapped = layout & 2, four = layout & 4, skip = (layout & 12) == 12;
    const int step = spaced ? 2 : 1, entry = (four ? 4 : 3) * step, first = skip ? 1 : 0;
    std::vector<uint8_t> memory = ref::RandomBytes(rng, 256 * entry);  // skipped bytes are junk
    for (int i = 0; i < 256; ++i) {
      uint8_t* e = memory.data() + i * entry;
      e[(first + 0) * step] = rgb[3 * i + (swapped ? 2 : 0)];
      e[(first + 1) * step] = rgb[3 * i + 1];
      e[(first + 2) * step] = rgb[3 * i + (swapped ? 0 : 2)];
    }
    // The format must be one that keeps a palette copy, since that copy is what gets compared.
    ConverterPtr conv = Make(FORMAT_565 | FORMAT_1X);
    SetConverterPalette(conv.get(), memory.data(), layout);
    EXPECT_EQ(std::memcmp(conv->palette, rgb.data(), 768), 0) << "layout " << layout;
  }
}

TEST(SetConverterPalette, FirstPaletteIsTakenEvenWhenEqualAndAnEqualOneRebuildsNothing) {
  ConverterPtr conv = Make(FORMAT_565 | FORMAT_SMOOTH);
  const ref::Palette zero(768, 0);
  SetConverterPalette(conv.get(), zero.data(), 0);
  EXPECT_EQ(conv->paletteVersion, 1u);
  EXPECT_EQ(conv->lookupVersion, 1u);
  EXPECT_EQ(conv->blendVersion, 1u);
  EXPECT_EQ(conv->blendDepth, 16);
  // The flag is used up by the first palette; from then on an equal palette is ignored.
  EXPECT_EQ(conv->forceNextPalette, 0);

  conv->lookup16[3] = 0x1234;  // marks: a rebuild would overwrite them
  static_cast<uint16_t*>(conv->blend)[5] = 0x4321;
  SetConverterPalette(conv.get(), zero.data(), 0);
  EXPECT_EQ(conv->paletteVersion, 1u);
  EXPECT_EQ(conv->lookup16[3], 0x1234);
  EXPECT_EQ(static_cast<uint16_t*>(conv->blend)[5], 0x4321);

  ref::Palette changed = zero;
  // Byte 767 is the blue of entry 255, and 8 >> 3 = 1 is the smallest blue that shows in a 565
  // pixel. The marks vanishing below proves that whole tables are rebuilt, not just the changed
  // entry.
  changed[767] = 8;
  SetConverterPalette(conv.get(), changed.data(), 0);
  EXPECT_EQ(conv->paletteVersion, 2u);
  EXPECT_EQ(conv->lookup16[3], 0);
  EXPECT_EQ(conv->lookup16[255], 1);
  EXPECT_EQ(static_cast<uint16_t*>(conv->blend)[5], 0);
}

TEST(SetConverterPalette, IgnoredWithoutAPaletteCopy) {
  ConverterPtr conv = Make(FORMAT_2X);
  const ref::Palette p = Filled(9, 9, 9);
  SetConverterPalette(conv.get(), p.data(), 0);
  EXPECT_EQ(conv->paletteVersion, 0u);
  // The flag stays set because no palette was taken in.
  EXPECT_EQ(conv->forceNextPalette, 1);
}

// Doubling has no blend table, and 8-bit smoothing and interlacing have no 16-bit lookup. A
// refusal must leave format and kind as they were, so the converter stays usable.
TEST(SetConverterFormat, RefusesAFormatWhoseTableIsMissing) {
  const struct {
    uint32_t created, asked;
  } refused[] = {
      {FORMAT_2X, FORMAT_SMOOTH},
      {FORMAT_565 | FORMAT_2X, FORMAT_565 | FORMAT_SMOOTH},
      {FORMAT_SMOOTH, FORMAT_565 | FORMAT_SMOOTH},
      {FORMAT_INTERLACE, FORMAT_555 | FORMAT_1X},
  };
  for (const auto& c : refused) {
    ConverterPtr conv = Make(c.created);
    EXPECT_EQ(SetConverterFormat(conv.get(), c.asked), 0) << std::hex << c.asked;
    EXPECT_EQ(conv->format, c.created);
    EXPECT_EQ(conv->kind, ConverterKind(c.created));
  }
}

TEST(SetConverterFormat, MovesBetweenKindsAndRebuildsStaleTables) {
  std::mt19937 rng(17);
  const ref::Palette p = ref::RandomPalette(rng, false);
  // Created with 16-bit smoothing, the format that needs every table at its largest size, so each
  // later switch finds room. The steps below build on each other's state and must keep their
  // order.
  ConverterPtr conv = Make(FORMAT_565 | FORMAT_SMOOTH);
  SetConverterPalette(conv.get(), p.data(), 0);
  ASSERT_EQ(conv->blendDepth, 16);

  // Smoothing to 8-bit output: the blend table becomes a table of indices.
  ASSERT_EQ(SetConverterFormat(conv.get(), FORMAT_SMOOTH), 1);
  EXPECT_EQ(conv->kind, 3);
  EXPECT_EQ(conv->blendDepth, 8);
  // Only the first half of the block is compared, as indices take one byte where 16-bit pixels
  // take two.
  EXPECT_EQ(std::memcmp(conv->blend, ref::BlendTable8(p).data(), 65536), 0);

  // Back to 16-bit smoothing: rebuilt for that depth.
  ASSERT_EQ(SetConverterFormat(conv.get(), FORMAT_565 | FORMAT_SMOOTH), 1);
  EXPECT_EQ(conv->blendDepth, 16);
  // The palette has not changed since the last 16-bit build, so the depth alone has to reveal that
  // the table is stale.
  EXPECT_EQ(std::memcmp(conv->blend, ref::BlendTable16(p, FORMAT_565).data(), 131072), 0);

  // Plain size for the closing animation keeps the 16-bit bits.
  ASSERT_EQ(SetConverterFormat(conv.get(), FORMAT_565 | FORMAT_1X), 1);
  EXPECT_EQ(conv->kind, 6);

  // A palette arriving at a kind without blending leaves the blend table until it is needed.
  const ref::Palette q = ref::RandomPalette(rng, false);
  SetConverterPalette(conv.get(), q.data(), 0);
  // The palette is now at version 2 while the blend table still holds version 1, which marks it
  // for the next switch to smoothing.
  EXPECT_EQ(conv->blendVersion, 1u);
  ASSERT_EQ(SetConverterFormat(conv.get(), FORMAT_565 | FORMAT_SMOOTH), 1);
  EXPECT_EQ(conv->blendVersion, 2u);
  EXPECT_EQ(std::memcmp(conv->blend, ref::BlendTable16(q, FORMAT_565).data(), 131072), 0);

  // Another 16-bit packing: the lookup and blend tables follow it.
  ASSERT_EQ(SetConverterFormat(conv.get(), FORMAT_555 | FORMAT_SMOOTH), 1);
  EXPECT_EQ(conv->lookup16[0], ref::Pack16(FORMAT_555, q[0], q[1], q[2]));
  // Palette and depth are both the same as before this switch, so the change of packing by itself
  // must make the tables stale.
  EXPECT_EQ(std::memcmp(conv->blend, ref::BlendTable16(q, FORMAT_555).data(), 131072), 0);

  // ... also when the packing changes by way of an 8-bit format.
  ASSERT_EQ(SetConverterFormat(conv.get(), FORMAT_2X), 1);
  // The 8-bit format in between names no packing, so comparing only the previous format word with
  // the new one would miss that the tables still hold 555 pixels.
  ASSERT_EQ(SetConverterFormat(conv.get(), FORMAT_565 | FORMAT_SMOOTH), 1);
  EXPECT_EQ(conv->lookup16[0], ref::Pack16(FORMAT_565, q[0], q[1], q[2]));
  EXPECT_EQ(std::memcmp(conv->blend, ref::BlendTable16(q, FORMAT_565).data(), 131072), 0);
}

// Vector use is a global setting, so it is switched back on after the test, even if an assertion
// ended it early.
class DescribeConverterNames : public ::testing::Test {
 protected:
  void TearDown() override { SetMmxUse(1); }
};

TEST_F(DescribeConverterNames, NamesEveryKindAndAddsTheVectorSuffixOnlyWhereItApplies) {
  const struct {
    int kind;
    const char* name;
    bool vector;
  } cases[] = {
      {0, "8-bit 1x", false},
      {1, "8-bit 2x", true},
      {2, "8-bit 2x Interlaced", true},
      {3, "8-bit 2x Smoothing", false},
      {6, "16-bit 1x", false},
      {7, "16-bit 2x", true},
      {8, "16-bit 2x Interlaced", true},
      {9, "16-bit 2x Smoothing", false},
  };
  // The processor may lack the vector unit; the suffix is then expected nowhere and the test still
  // holds.
  const bool haveVector = SetMmxUse(1) == 1;
  for (const auto& c : cases) {
    ConverterPtr conv = Make(ref::FormatForKind(c.kind));
    // The longest name, "16-bit 2x Interlaced using MMX", has 30 characters and fills the buffer
    // exactly with its terminating zero. A longer name or suffix needs a larger buffer.
    char buffer[31];
    // One converter is described under both settings, so the suffix must follow the setting at the
    // time of the call, not at creation.
    SetMmxUse(0);
    EXPECT_STREQ(DescribeConverter(conv.get(), buffer), c.name);
    SetMmxUse(1);
    const std::string expected = std::string(c.name) + (c.vector && haveVector ? " using MMX" : "");
    EXPECT_EQ(DescribeConverter(conv.get(), buffer), expected);
  }
}

}  // namespace
