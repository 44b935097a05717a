// The decoder against a slow, straightforward one: bit by bit, trees walked node by node,
// the ring written byte by byte. Random streams of every layout, deep and single-leaf trees,
// odd ring sizes, cut chunks and plain noise.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decode/dpcm.h"
#include "tests/support/dpcm_writer.h"

namespace {

// Gives a second answer to compare the fast decoder with. SlowBits hands out single bits, SlowTree
// reads a tree from them and walks it, and SlowDecode turns the resulting differences into samples
// in a ring. The test runs both decoders from the same position over rings with equal contents,
// then compares the returned byte count and the whole ring. SlowDecode returns 0 before it touches
// the ring, so a rejected chunk must leave the fast decoder's ring unchanged too.
struct SlowBits {
  const std::vector<uint8_t>& data;
  size_t bit = 0;
  // Takes the lowest bit of a byte first. Past the end it yields 0 and still advances, so a cut
  // chunk decodes as if followed by zeros.
  uint32_t Bit() {
    const size_t byte = bit / 8;
    const uint32_t b = byte < data.size() ? data[byte] >> (bit % 8) & 1 : 0;
    ++bit;
    return b;
  }
  uint32_t Bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= Bit() << i;
    return v;
  }
};

// Children are indices into nodes, with the root at 0, because the vector moves its elements as it
// grows.
struct SlowTree {
  struct Node {
    int value = -1;  // a leaf's value, -1 for an inner node
    int left = -1, right = -1;
  };
  std::vector<Node> nodes;

  // Preorder shape, 1 inner, 0 leaf and its 8 bits; false beyond 511 nodes.
  bool Read(SlowBits& in) { return Node(in) >= 0; }
  // Returns the index of the node it read, or -1. The limit of 511 is a full tree of 256 leaves
  // and 255 inner nodes.
  int Node(SlowBits& in) {
    if (nodes.size() >= 511) return -1;
    const int i = int(nodes.size());
    nodes.push_back({});
    if (!in.Bit()) {
      nodes[i].value = int(in.Bits(8));
      return i;
    }
    const int l = Node(in);
    if (l < 0) return -1;
    const int r = Node(in);
    if (r < 0) return -1;
    // Indexed afresh, since a reference taken before the recursive calls could dangle after a
    // push_back.
    nodes[i].left = l;
    nodes[i].right = r;
    return i;
  }
  // A tree that is a single leaf returns its value without consuming a bit.
  uint32_t Decode(SlowBits& in) const {
    int i = 0;
    while (nodes[i].value < 0) i = in.Bit() ? nodes[i].right : nodes[i].left;
    return uint32_t(nodes[i].value);
  }
};

uint32_t SlowDecode(const std::vector<uint8_t>& data, uint32_t length, std::vector<uint8_t>& ring, size_t pos) {
  SlowBits in{data};
  if (!in.Bit()) return 0;
  const bool stereo = in.Bit(), sixteen = in.Bit();
  const int channels = stereo ? 2 : 1, trees = channels * (sixteen ? 2 : 1);
  std::vector<SlowTree> tree(trees);
  for (SlowTree& t : tree) {
    in.Bit();
    if (!t.Read(in)) return 0;
    in.Bit();
  }
  // The remainder is dropped: a length of 10 with 4 trees gives 2 frames and 8 bytes.
  const uint32_t frames = length / uint32_t(trees);  // a frame has as many bytes as trees
  if (frames == 0) return 0;
  uint32_t sample[2];  // left, right
  // The right channel's first sample precedes the left's, while the differences below come left
  // first.
  for (int c = channels - 1; c >= 0; --c) sample[c] = sixteen ? in.Bits(8) << 8 | in.Bits(8) : in.Bits(8);
  for (uint32_t f = 0; f < frames; ++f) {
    // The first frame is the starting samples themselves, so no difference is read for it.
    if (f > 0) {
      for (int c = 0; c < channels; ++c) {
        // In 16-bit streams a channel owns two trees, low byte then high: left 0 and 1, right 2
        // and 3.
        uint32_t d = tree[c * (trees / channels)].Decode(in);
        if (sixteen) d |= tree[c * 2 + 1].Decode(in) << 8;
        // Sums wrap at the sample width: in 8 bits, 0xF0 + 0x20 gives 0x10.
        sample[c] = (sample[c] + d) & (sixteen ? 0xFFFF : 0xFF);
      }
    }
    for (int c = 0; c < channels; ++c) {
      ring[pos] = uint8_t(sample[c]);
      // The wrap is tested after each byte, as an odd ring size can split a 16-bit sample across
      // the end.
      pos = (pos + 1) % ring.size();
      if (sixteen) {
        ring[pos] = uint8_t(sample[c] >> 8);
        pos = (pos + 1) % ring.size();
      }
    }
  }
  return frames * uint32_t(trees);
}

// A random tree: Huffman over skewed counts (deep codes), a chain, or a single leaf.
CodeTree RandomTree(std::mt19937& random, std::vector<uint16_t>& leaves) {
  const int kind = random() % 8;
  std::array<uint64_t, 256> counts{};
  if (kind == 0) {
    counts[random() % 256] = 1;
  } else if (kind == 1) {
    std::vector<uint16_t> values;
    for (int i = 0, n = 2 + random() % 40; i < n; ++i) values.push_back(uint16_t(random() % 256));
    leaves = values;
    return CodeTree::Skewed(values);
  } else {
    const int used = kind == 2 ? 256 : 1 + random() % 256;
    // The random shift spreads the counts over many powers of two, which makes some codes long.
    // Draws can repeat, so used is only an upper limit on the number of leaves.
    for (int i = 0; i < used; ++i) counts[random() % 256] = 1 + (uint64_t(random()) >> (random() % 32));
  }
  CodeTree t = HuffmanTree(counts);
  leaves = t.LeafValues();
  return t;
}

TEST(DpcmDecode, MatchesSlowDecoder) {
  std::mt19937 random(2026);
  // Shared by all rounds and not cleared, so a decoder relying on clean scratch memory would fail
  // here.
  static std::vector<uint32_t> scratch(DPCM_SCRATCH_SIZE / 4);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> payload;
    if (round % 10 == 9) {
      for (int i = 0, n = random() % 300; i < n; ++i) payload.push_back(uint8_t(random()));
    } else {
      DpcmStream s;
      s.stereo = random() & 1;
      s.sixteen = random() & 1;
      const int trees = (s.stereo ? 2 : 1) * (s.sixteen ? 2 : 1);
      std::vector<std::vector<uint16_t>> leaves(trees);
      for (int k = 0; k < trees; ++k) s.trees.push_back(RandomTree(random, leaves[k]));
      for (int c = 0; c < (s.stereo ? 2 : 1); ++c) s.first.push_back(random() & 0xFFFF);
      for (int f = 0, n = random() % 2000; f < n; ++f) {
        std::vector<uint8_t> d;
        // Only values with a leaf in that tree can be coded.
        for (int k = 0; k < trees; ++k) d.push_back(uint8_t(leaves[k][random() % leaves[k].size()]));
        s.differences.push_back(d);
      }
      payload = s.Payload();
      // Cuts a quarter of the streams anywhere, possibly down to nothing.
      if (random() % 4 == 0) payload.resize(random() % (payload.size() + 1));
    }
    const uint32_t length = random() % 9000;
    // Lengths reach 8999, so the output can lap a small ring several times.
    const size_t ringSize = random() % 3 ? 4096 * (1 + random() % 3) : 1 + random() % 5000;
    const size_t pos = random() % ringSize;
    std::vector<uint8_t> expected(ringSize), ring(ringSize);
    // Equal starting contents let the final comparison catch writes outside the decoded range.
    for (size_t i = 0; i < ringSize; ++i) expected[i] = ring[i] = uint8_t(i * 7);
    const uint32_t written = SlowDecode(payload, length, expected, pos);
    // A shortened payload keeps its old capacity; the copy does not, so a read past the end leaves
    // the allocation.
    std::vector<uint8_t> data(payload);  // exactly the chunk's size
    ASSERT_EQ(DpcmDecode(data.data(),
                         data.data() + data.size(),
                         length,
                         scratch.data(),
                         ring.data(),
                         ring.data() + ring.size(),
                         ring.data() + pos),
              written)
        << round;
    ASSERT_EQ(ring, expected) << round;
  }
}

}  // namespace
