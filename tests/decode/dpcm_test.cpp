// The DPCM decoder on hand-made chunks: worked examples, byte orders, trees, the ring's bounds.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decode/dpcm.h"
#include "tests/support/dpcm_writer.h"

namespace {

constexpr uint8_t kUntouched = 0xA5;

struct Ring {
  std::vector<uint8_t> bytes;
  explicit Ring(size_t size) : bytes(size, kUntouched) {}
  uint8_t* start() { return bytes.data(); }
  uint8_t* end() { return bytes.data() + bytes.size(); }
};

// Decodes payload (held in a buffer of exactly its size) into ring at offset.
uint32_t Decode(const std::vector<uint8_t>& payload, uint32_t length, Ring& ring, size_t offset = 0) {
  static std::vector<uint32_t> scratch(DPCM_SCRATCH_SIZE / 4);
  std::vector<uint8_t> data(payload);
  return DpcmDecode(
      data.data(), data.data() + data.size(), length, scratch.data(), ring.start(), ring.end(), ring.start() + offset);
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& v, size_t n) { return {v.begin(), v.begin() + n}; }

TEST(DpcmDecode, WorkedExampleMono8) {
  DpcmStream s;
  s.trees = {CodeTree::Balanced({0, 1, 255})};
  s.first = {128};
  s.differences = {{1}, {1}, {255}, {0}};
  Ring ring(16);
  EXPECT_EQ(Decode(s.Payload(), 5, ring), 5u);
  EXPECT_EQ(Prefix(ring.bytes, 6), (std::vector<uint8_t>{128, 129, 130, 129, 129, kUntouched}));
}

TEST(DpcmDecode, FirstFrameByteOrdersAndCarries) {
  const struct {
    const char* name;
    bool stereo, sixteen;
    std::vector<uint32_t> first;      // left first
    std::vector<uint8_t> difference;  // tree order
    std::vector<uint8_t> expected;    // two frames
  } cases[] = {
      // Read 0x12 then 0x34: sample 0x1234. 0x00FF + 0x0001 carries into the high byte.
      {"mono 16", false, true, {0x1234}, {0x01, 0x00}, {0x34, 0x12, 0x35, 0x12}},
      {"mono 16 carry", false, true, {0x00FF}, {0x01, 0x00}, {0xFF, 0x00, 0x00, 0x01}},
      {"mono 16 wrap", false, true, {0xFFFF}, {0x02, 0x00}, {0xFF, 0xFF, 0x01, 0x00}},
      {"mono 16 minus one", false, true, {0x0100}, {0xFF, 0xFF}, {0x00, 0x01, 0xFF, 0x00}},
      // Read 0x10 then 0x20: right 0x10, left 0x20. Channels never carry into each other.
      {"stereo 8", true, false, {0x20, 0x10}, {0x01, 0x00}, {0x20, 0x10, 0x21, 0x10}},
      {"stereo 8 no carry", true, false, {0xFF, 0x10}, {0x01, 0x00}, {0xFF, 0x10, 0x00, 0x10}},
      {"stereo 8 right", true, false, {0x00, 0xFF}, {0x00, 0x02}, {0x00, 0xFF, 0x00, 0x01}},
      // Read right high, right low, left high, left low.
      {"stereo 16", true, true, {0x3344, 0x1122}, {0, 0, 0, 0}, {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11}},
      {"stereo 16 carries",
       true,
       true,
       {0x00FF, 0xFFFF},
       {0x01, 0x00, 0x01, 0x00},
       {0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00}},
      {"stereo 16 high bytes",
       true,
       true,
       {0x0000, 0x0000},
       {0x00, 0x80, 0x05, 0x01},
       {0, 0, 0, 0, 0x00, 0x80, 0x05, 0x01}},
      {"mono 8", false, false, {0xFF}, {0x01}, {0xFF, 0x00}},
  };
  for (const auto& c : cases) {
    DpcmStream s;
    s.stereo = c.stereo;
    s.sixteen = c.sixteen;
    for (uint8_t d : c.difference) s.trees.push_back(CodeTree::Balanced({uint16_t(d), uint16_t(d ^ 0x5A)}));
    s.first = c.first;
    s.differences = {c.difference};
    Ring ring(32);
    EXPECT_EQ(Decode(s.Payload(), uint32_t(c.expected.size()), ring), c.expected.size()) << c.name;
    EXPECT_EQ(Prefix(ring.bytes, c.expected.size() + 1), [&] {
      auto e = c.expected;
      e.push_back(kUntouched);
      return e;
    }()) << c.name;
  }
}

TEST(DpcmDecode, SingleLeafTreesReadNoBits) {
  DpcmStream s;
  s.trees = {CodeTree::Balanced({3})};
  s.first = {10};
  s.differences.assign(4, {3});
  std::vector<uint8_t> payload = s.Payload();
  // present, stereo, 16-bit, ignored bit, leaf (0, 8 bits), end bit, first byte: 22 bits.
  EXPECT_EQ(payload.size(), 4u);
  Ring ring(8);
  EXPECT_EQ(Decode(payload, 5, ring), 5u);
  EXPECT_EQ(Prefix(ring.bytes, 5), (std::vector<uint8_t>{10, 13, 16, 19, 22}));
}

TEST(DpcmDecode, WrapsAtRingEndAndStopsAfterLength) {
  std::vector<uint32_t> samples;
  for (uint32_t i = 0; i < 2 * 6; ++i) samples.push_back(1000 * i + 7 * (i % 2));
  DpcmStream s = DpcmEncode(true, true, samples);
  const std::vector<uint8_t> pcm = PcmBytes(true, samples);  // 24 bytes
  Ring ring(32);
  EXPECT_EQ(Decode(s.Payload(), 24, ring, 16), 24u);
  for (size_t i = 0; i < 24; ++i) EXPECT_EQ(ring.bytes[(16 + i) % 32], pcm[i]) << i;
  for (size_t i = 8; i < 16; ++i) EXPECT_EQ(ring.bytes[i], kUntouched) << i;
}

TEST(DpcmDecode, NothingWrittenWithoutSound) {
  Ring ring(16);
  EXPECT_EQ(Decode({0x00, 0xFF, 0xFF, 0xFF}, 8, ring), 0u);  // present bit 0
  DpcmStream s;
  s.trees = {CodeTree::Balanced({1, 2})};
  s.first = {9};
  EXPECT_EQ(Decode(s.Payload(), 0, ring), 0u);  // present, L = 0: only the trees are read
  EXPECT_EQ(Decode({}, 8, ring), 0u);           // no data at all
  EXPECT_EQ(ring.bytes, std::vector<uint8_t>(16, kUntouched));
}

TEST(DpcmDecode, LengthIsCutToWholeFrames) {
  std::vector<uint32_t> samples = {100, 200, 300, 400, 500, 600};
  DpcmStream s = DpcmEncode(true, true, samples);
  const std::vector<uint8_t> pcm = PcmBytes(true, samples);
  for (uint32_t length : {0u, 3u, 4u, 7u, 10u, 11u}) {
    Ring ring(32);
    uint32_t whole = length / 4 * 4;
    EXPECT_EQ(Decode(s.Payload(), length, ring), whole) << length;
    EXPECT_EQ(Prefix(ring.bytes, whole), Prefix(pcm, whole)) << length;
    EXPECT_EQ(ring.bytes[whole], kUntouched) << length;
  }
}

TEST(DpcmDecode, FrameAcrossRingEndWraps) {
  // A payload layout that disagrees with the ring's frame size leaves a frame across the end.
  std::vector<uint32_t> samples = {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C};
  DpcmStream s = DpcmEncode(true, true, samples);
  const std::vector<uint8_t> pcm = PcmBytes(true, samples);
  Ring ring(10);
  EXPECT_EQ(Decode(s.Payload(), 8, ring, 7), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(ring.bytes[(7 + i) % 10], pcm[i]) << i;
  EXPECT_EQ(ring.bytes[5], kUntouched);
  EXPECT_EQ(ring.bytes[6], kUntouched);
}

TEST(DpcmDecode, OversizedTreeIsRefused) {
  BitWriter w;
  w.Put(1, 1);
  w.Put(0, 2);
  w.Put(0, 1);
  for (int i = 0; i < 600; ++i) w.Put(1, 1);  // more inner nodes than an area holds
  Ring ring(16);
  EXPECT_EQ(Decode(w.Finish(4), 8, ring), 0u);
  EXPECT_EQ(ring.bytes, std::vector<uint8_t>(16, kUntouched));
}

// Signals of every layout, long codes included.
TEST(DpcmDecode, RoundTripsEveryLayout) {
  std::mt19937 random(11);
  for (int layout = 0; layout < 4; ++layout) {
    const bool stereo = layout & 1, sixteen = layout & 2;
    const size_t channels = stereo ? 2 : 1, frameBytes = channels * (sixteen ? 2 : 1);
    std::vector<uint32_t> samples;
    uint32_t mask = sixteen ? 0xFFFF : 0xFF;
    std::vector<uint32_t> value(channels, sixteen ? 0x8000 : 0x80);
    for (int f = 0; f < 3000; ++f)
      for (size_t c = 0; c < channels; ++c) {
        // Mostly small steps, now and then a jump: skewed histograms with long codes.
        int step = random() % 50 == 0 ? int(random() % 60000) : int(random() % 9) - 4;
        value[c] = (value[c] + step) & mask;
        samples.push_back(value[c]);
      }
    DpcmStream s = DpcmEncode(stereo, sixteen, samples);
    std::vector<uint8_t> payload = s.Payload();
    const std::vector<uint8_t> pcm = PcmBytes(sixteen, samples);
    Ring ring(4096);  // smaller than the output: wraps
    ASSERT_EQ(Decode(payload, uint32_t(pcm.size()), ring, 4096 - 8 * frameBytes), pcm.size());
    for (size_t i = pcm.size() - 4096; i < pcm.size(); ++i)
      ASSERT_EQ(ring.bytes[(4096 - 8 * frameBytes + i) % 4096], pcm[i]) << layout << " " << i;
  }
}

TEST(DpcmDecode, TruncatedChunkReadsZerosPastItsEnd) {
  // A chunk cut short decodes like the chunk with zero bytes from the cut on; the data
  // buffer is exactly the cut size, so a read past it would be caught by the sanitizers.
  std::vector<uint32_t> samples;
  for (int i = 0; i < 400; ++i) samples.push_back((i * 37) & 0xFF);
  std::vector<uint8_t> payload = DpcmEncode(false, false, samples).Payload();
  for (size_t cut : {size_t{1}, size_t{5}, payload.size() / 2, payload.size() - 1}) {
    std::vector<uint8_t> padded = Prefix(payload, cut);
    padded.resize(payload.size() + 64, 0);
    Ring cutRing(512), paddedRing(512);
    EXPECT_EQ(Decode(Prefix(payload, cut), 400, cutRing), Decode(padded, 400, paddedRing)) << cut;
    EXPECT_EQ(cutRing.bytes, paddedRing.bytes) << cut;
  }
}

}  // namespace
