// Palette chunks: component expansion, keep, copy and new-colour commands, and their bounds.
#include <gtest/gtest.h>

#include "tests/support/block_writer.h"
#include "decode/palette.h"
#include "decode/remap.h"
#include "vexo/remap_colours.h"

namespace {

using Palette = std::array<uint8_t, 768>;

// Colour i comes out as (22i, 22i + 7, 22i + 14) modulo 256, so colour 1 is (22, 29, 36). Two
// colours are equal only when their indices differ by 128, which lets a keep or copy from a nearby
// wrong index show up.
Palette Numbered() {
  Palette p;
  for (int i = 0; i < 768; ++i) p[i] = uint8_t(i * 7 + i / 3);
  return p;
}

std::array<uint8_t, 3> ColourAt(const Palette& p, int i) { return {p[3 * i], p[3 * i + 1], p[3 * i + 2]}; }

// A chunk from its commands: the length byte, the commands, padding to 4 bytes.
std::vector<uint8_t> Chunk(std::vector<uint8_t> commands) {
  std::vector<uint8_t> c = {0};
  c.insert(c.end(), commands.begin(), commands.end());
  while (c.size() % 4) c.push_back(0);
  // The length counts 4-byte units, itself included: two command bytes make 3 bytes, are padded to
  // 4 and give length 1. It has to be set after the padding, and one byte limits a chunk to 1020
  // bytes.
  c[0] = uint8_t(c.size() / 4);
  return c;
}

// The 6-bit value is shifted up by two and its own top two bits fill the gap: 48 gives 192 + 3 =
// 195. Full scale thus reaches 255 rather than 252.
TEST(PaletteChunk, ComponentsExpandTheirTopBitsIntoTheLowBits) {
  const std::pair<uint32_t, uint8_t> cases[] = {{0, 0}, {16, 65}, {32, 130}, {48, 195}, {63, 255}};
  for (auto [six, eight] : cases) EXPECT_EQ(ExpandComponent(six), eight) << six;
}

TEST(PaletteChunk, KeepCopyAndNewColourCommands) {
  const Palette old = Numbered();
  struct Case {
    const char* name;
    std::vector<uint8_t> commands;
    // Expected return value. A 0 does not mean the palette was left alone: the cases with 0 still
    // expect the colours that could be decoded.
    int wellFormed;
    std::vector<std::pair<int, std::array<uint8_t, 3>>> expect;  // index, colour
  };
  // Commands run from colour 0 upwards. 0x80 and above keeps (low 7 bits + 1) colours, so 0xFF
  // keeps 128; 0x40 to 0x7F copies (low 6 bits + 1) colours from the index in the next byte; a
  // lower byte is the red of a new colour, with green and blue after it. A last keep may run past
  // colour 255 and still count as well formed. In the copy case, 0x40 0x01 yields old colour 1
  // although colour 1 has by then been replaced by old colour 16 + 1.
  const Case cases[] = {
      {"two keeps cover everything", {0xFF, 0xFF}, 1, {{0, ColourAt(old, 0)}, {255, ColourAt(old, 255)}}},
      {"keep 129 colours, then new ones",
       {0xFF, 0x80, 0x01, 0x02, 0x03, 0xFF},
       1,
       {{128, ColourAt(old, 128)}, {129, {4, 8, 12}}, {130, ColourAt(old, 130)}}},
      {"first colour green", {0x00, 0x3F, 0x00, 0xFF, 0xFF}, 1, {{0, {0, 255, 0}}, {1, ColourAt(old, 1)}}},
      {"copy reads the previous palette",
       {0x41, 0x10, 0x00, 0x00, 0x00, 0x40, 0x01, 0xFF, 0xFF},
       1,
       {{0, ColourAt(old, 16)}, {1, ColourAt(old, 17)}, {2, {0, 0, 0}}, {3, ColourAt(old, 1)}}},
      {"a copy source past colour 255 keeps those colours",
       {0x42, 0xFE, 0xFF, 0xFF},
       0,
       {{0, ColourAt(old, 254)}, {1, ColourAt(old, 255)}, {2, ColourAt(old, 2)}}},
      {"green and blue are taken as 6 bits", {0x01, 0x7F, 0x40, 0xFF, 0xFF}, 0, {{0, {4, 255, 0}}}},
      {"a chunk that ends early keeps the rest",
       {0xBF, 0x05, 0x05, 0x05, 0x81, 0x81, 0x81},
       0,
       {{63, ColourAt(old, 63)}, {64, {20, 20, 20}}, {65, ColourAt(old, 65)}, {100, ColourAt(old, 100)}}},
  };
  for (const Case& c : cases) {
    Palette p = old;
    std::vector<uint8_t> chunk = Chunk(c.commands);
    EXPECT_EQ(ApplyPaletteChunk(p.data(), chunk.data(), chunk.size()), c.wellFormed) << c.name;
    for (auto [index, colour] : c.expect) EXPECT_EQ(ColourAt(p, index), colour) << c.name << " colour " << index;
  }
}

TEST(PaletteChunk, NeverReadsPastTheBytesItIsGiven) {
  Palette p = Numbered();
  // The length byte promises 40 bytes; only 3 are there.
  std::vector<uint8_t> chunk = {10, 0x00, 0x3F};
  // The new colour has red and green but its blue is beyond the given size, so no part of it may
  // be stored.
  EXPECT_EQ(ApplyPaletteChunk(p.data(), chunk.data(), chunk.size()), 0);
  EXPECT_EQ(p, Numbered());
}

TEST(Palette16, FiveFiveFiveAndFiveSixFive) {
  struct Case {
    std::array<uint8_t, 3> rgb;
    uint16_t v555, v565;
  };
  // Low bits are dropped, not rounded: 7 becomes 0 in five bits. Green 4 tells the formats apart,
  // as 4 >> 3 is 0 in 555 while 4 >> 2 is 1 in 565.
  const Case cases[] = {
      {{255, 255, 255}, 0x7FFF, 0xFFFF},
      {{8, 4, 8}, 0x0401, (1 << 11) | (1 << 5) | 1},
      {{0, 0, 0}, 0, 0},
      {{255, 0, 7}, 0x7C00, 0xF800},
  };
  for (const Case& c : cases) {
    uint8_t palette[768] = {};
    std::memcpy(palette + 3 * 9, c.rgb.data(), 3);
    uint16_t out555[256], out565[256];
    PaletteTo555(out555, palette);
    PaletteTo565(out565, palette);
    EXPECT_EQ(out555[9], c.v555);
    EXPECT_EQ(out565[9], c.v565);
  }
}

// The video palette laid out as a target palette of the given layout bits.
std::vector<uint8_t> Laid(const Palette& p, uint32_t layout, uint32_t count) {
  // Bit 4 selects four-byte entries, bit 8 together with it puts the spare byte first, bit 2 swaps
  // red and blue, and bit 1 doubles every component to two bytes with the value in the first.
  // Layout 14 is therefore spare, blue, green, red.
  uint32_t size = layout & 4 ? 4 : 3, r = 0, g = 1, b = 2;
  if ((layout & 12) == 12) r = 1, g = 2, b = 3;
  if (layout & 2) std::swap(r, b);
  if (layout & 1) size *= 2, r *= 2, g *= 2, b *= 2;
  // Bytes that carry no component stay 0xAA, so a reader that takes one into the distance finds no
  // exact match.
  std::vector<uint8_t> out(size * count, 0xAA);
  for (uint32_t i = 0; i < count; ++i) {
    out[i * size + r] = p[3 * i];
    out[i * size + g] = p[3 * i + 1];
    out[i * size + b] = p[3 * i + 2];
  }
  return out;
}

TEST(RemapTable, SamePaletteInEveryLayoutIsTheIdentity) {
  Palette p;
  for (int i = 0; i < 256; ++i) p[3 * i] = uint8_t(i), p[3 * i + 1] = uint8_t(255 - i), p[3 * i + 2] = uint8_t(i * 3);
  for (uint32_t layout : {0u, 1u, 2u, 4u, 6u, 12u, 13u, 14u}) {
    std::vector<uint8_t> target = Laid(p, layout, 256);
    uint8_t table[256];
    // The 256 colours differ in red, so each has one exact match. The last argument is the
    // reserved index; 1000 lies outside the table and reserves nothing.
    BuildRemapTable(table, p.data(), target.data(), 256, layout, 1000);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i) << "layout " << layout;
  }
}

TEST(RemapTable, NearestEntryFirstMetFromTheScanPositionWinsTies) {
  Palette p{};
  p[3 * 5] = p[3 * 5 + 1] = p[3 * 5 + 2] = 100;
  std::vector<uint8_t> target(3 * 8, 255);
  target[3 * 3] = 90, target[3 * 3 + 1] = 100, target[3 * 3 + 2] = 100;
  target[3 * 7] = 110, target[3 * 7 + 1] = 100, target[3 * 7 + 2] = 100;
  uint8_t table[256];
  BuildRemapTable(table, p.data(), target.data(), 8, 0, 1000);
  // Entries 3 and 7 are both 10 away from colour 5, in red only. The scan for colour 5 meets 7
  // before 3, so the lower index does not win.
  EXPECT_EQ(table[5], 7);
  // Entry 7 reserved: the other one.
  BuildRemapTable(table, p.data(), target.data(), 8, 0, 7);
  EXPECT_EQ(table[5], 3);
  EXPECT_EQ(table[7], 7);  // the reserved colour keeps its index
  // No target entries: nothing moves.
  BuildRemapTable(table, p.data(), target.data(), 0, 0, 1000);
  EXPECT_EQ(table[5], 5);
}

struct RemapFixture : BlockFixture {
  RemapFixture() {
    Build({BlockType(3, 0, 0x05), BlockType(0, 0), BlockType(3, 0, 0x06), BlockType(2, 0)});
    Open(12, 4);
    // With a grey ramp, a colour's index is also its brightness, which makes the expected remap
    // easy to work out by hand.
    for (int i = 0; i < 256; ++i) vexo.palette[3 * i] = vexo.palette[3 * i + 1] = vexo.palette[3 * i + 2] = uint8_t(i);
  }
  // Fill (colour 5), mono (colours 0x03 / 0x04), fill (colour 6).
  std::vector<uint8_t> Pixels() {
    Output(0, 0, 12, 4);
    std::vector<BlockRun> runs = {
        BlockRun(BlockType(3, 0, 0x05), 1), BlockRun(BlockType(0, 0), 1), BlockRun(BlockType(3, 0, 0x06), 1)};
    // Set mask bits select 0x03 and clear ones 0x04. 0x00F0 sets the four bits of the second row,
    // so (4, 0) shows 4 and (4, 1) shows 3.
    runs[1].values.push_back({0x0304, 0x00F0});
    EXPECT_TRUE(Decode(Write(runs, false))) << reason;
    return {At(0, 0), At(4, 0), At(4, 1), At(8, 0)};
  }
};

TEST(RemapColours, RewritesTheTreesAndStartsAgainFromTheCodedColours) {
  RemapFixture f;
  EXPECT_EQ(f.Pixels(), (std::vector<uint8_t>{5, 4, 3, 6}));

  // A grey ramp target of 128 entries, twice as coarse: colour c maps to c / 2.
  Palette half{};
  // Odd colours fall midway between two entries: 5 lies between entry 2 (grey 4) and entry 3 (grey
  // 6) and is expected to take 2.
  for (int i = 0; i < 128; ++i) half[3 * i] = half[3 * i + 1] = half[3 * i + 2] = uint8_t(2 * i);
  std::vector<uint8_t> target(half.begin(), half.begin() + 3 * 128);
  VexoRemapColours(&f.vexo, target.data(), 128, 0, 1000);
  EXPECT_EQ(f.vexo.coloursRemapped, 1);
  EXPECT_EQ(f.vexo.usedColoursKnown, 1);
  EXPECT_EQ(f.vexo.usedColours[5], 1);
  EXPECT_EQ(f.vexo.usedColours[7], 0);
  EXPECT_EQ(f.Pixels(), (std::vector<uint8_t>{2, 2, 1, 3}));
  const std::vector<uint32_t> once = f.built.words;
  VexoRemapColours(&f.vexo, target.data(), 128, 0, 1000);
  // Remapping the already remapped values would take 5 to 2 and then to 1. No block is decoded
  // between the copy and this comparison, so the raw words can be compared directly.
  EXPECT_EQ(f.built.words, once);

  // Back to the video's own palette: the trees are as the file coded them.
  std::vector<uint8_t> same(f.vexo.palette, f.vexo.palette + 768);
  VexoRemapColours(&f.vexo, same.data(), 256, 0, 1000);
  EXPECT_EQ(f.vexo.coloursRemapped, 0);
  EXPECT_EQ(f.Pixels(), (std::vector<uint8_t>{5, 4, 3, 6}));
  BuiltTrees fresh = BuildTreesFrom(f.trees);
  // Pixels() has decoded through these trees and the fresh ones have not been used, so the recent
  // values are reset on both sides before the words are compared.
  ResetRecentValues(fresh.storage());
  ResetRecentValues(f.built.storage());
  EXPECT_EQ(f.built.words, fresh.words);
  // A null decoder must be tolerated; getting past the call is the whole check.
  VexoRemapColours(nullptr, same.data(), 256, 0, 1000);
}

}  // namespace
