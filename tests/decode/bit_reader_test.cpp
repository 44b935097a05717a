// The bit readers: bit order, reads past the end, and the plain and wide readers agreeing.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/bit_writer.h"
#include "decode/bit_reader.h"
#include "decode/bit_reader_mmx.h"

namespace {

TEST(BitReader, FieldsAreReadLeastSignificantBitFirst) {
  const std::vector<uint8_t> data = {0xA5, 0x3C, 0x12, 0x34};
  BitReader r;
  BitReaderStart(&r, data.data(), data.size());
  EXPECT_EQ(ReadBit(&r), 1u);
  EXPECT_EQ(ReadBits(&r, 3), 0b010u);  // bits 1-3 of 0xA5
  EXPECT_EQ(ReadBits(&r, 8), 0xCAu);   // bits 4-7 of 0xA5, then 0-3 of 0x3C
  EXPECT_EQ(ReadBits(&r, 4), 0x3u);
  EXPECT_EQ(ReadBits(&r, 16), 0x3412u);  // a byte-aligned 16-bit field is low byte first
}

TEST(BitReader, BitsPastTheEndReadAsZeroAndCountAsOverrun) {
  const std::vector<uint8_t> data = {0xFF, 0xFF, 0xFF};
  BitReader r;
  BitReaderMmx m;
  BitReaderStart(&r, data.data(), data.size());
  BitReaderStart(&m, data.data(), data.size());
  EXPECT_EQ(ReadBits(&r, 16), 0xFFFFu);
  EXPECT_EQ(ReadBits(&m, 16), 0xFFFFu);
  EXPECT_EQ(ReadBits(&r, 8), 0xFFu);
  EXPECT_EQ(ReadBits(&m, 8), 0xFFu);
  EXPECT_FALSE(BitReaderOverrun(&r));
  EXPECT_FALSE(BitReaderOverrun(&m));
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(ReadBits(&r, 16), 0u);
    EXPECT_EQ(ReadBits(&m, 16), 0u);
  }
  EXPECT_TRUE(BitReaderOverrun(&r));
  EXPECT_TRUE(BitReaderOverrun(&m));
}

TEST(BitReader, PeekingPastTheEndIsNotAnOverrun) {
  const std::vector<uint8_t> data = {0x01};
  BitReader r;
  BitReaderMmx m;
  BitReaderStart(&r, data.data(), data.size());
  BitReaderStart(&m, data.data(), data.size());
  EXPECT_EQ(PeekBits(&r, 12), 1u);
  EXPECT_EQ(PeekBits(&m, 12), 1u);
  SkipBits(&r, 8);
  SkipBits(&m, 8);
  EXPECT_FALSE(BitReaderOverrun(&r));
  EXPECT_FALSE(BitReaderOverrun(&m));
  SkipBits(&r, 1);
  SkipBits(&m, 1);
  EXPECT_TRUE(BitReaderOverrun(&r));
  EXPECT_TRUE(BitReaderOverrun(&m));
}

// Both readers deliver the written fields, in random widths, over every data length
// (so that the 64-bit reader crosses from its fast to its byte-wise refill anywhere), and
// the same table entries; the wide reader also fills at random, at any buffer count.
TEST(BitReader, PlainAndWideReadersAgreeWithTheWriter) {
  std::mt19937 rng(7);
  std::vector<uint32_t> table(4096);
  for (uint32_t i = 0; i < table.size(); ++i) table[i] = i * 2654435761u;
  for (int length = 0; length < 40; ++length) {
    BitWriter w;
    std::vector<std::pair<uint32_t, uint32_t>> fields;
    while (w.bitCount < uint32_t(8 * length)) {
      uint32_t n = 1 + rng() % 16;
      uint32_t v = rng() & ((1u << n) - 1);
      fields.push_back({n, v});
      w.Put(v, n);
    }
    std::vector<uint8_t> data = w.Finish();
    BitReader r;
    BitReaderMmx m;
    BitReaderStart(&r, data.data(), data.size());
    BitReaderStart(&m, data.data(), data.size());
    for (auto [n, v] : fields) {
      if (rng() % 3 == 0) BitReaderFill(&m);
      ASSERT_EQ(PeekEntry(&r, table.data(), 12), PeekEntry(&m, table.data(), 12));
      ASSERT_EQ(PeekBits(&r, 12), PeekBits(&m, 12));
      ASSERT_EQ(ReadBits(&r, n), v);
      ASSERT_EQ(ReadBits(&m, n), v);
      ASSERT_EQ(BitReaderOverrun(&r), BitReaderOverrun(&m));
    }
    EXPECT_FALSE(BitReaderOverrun(&r));
  }
}

}  // namespace
