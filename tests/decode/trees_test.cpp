// Byte trees, word trees and their recent values, and building trees from malformed or random blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "tests/support/bit_writer.h"
#include "tests/support/tree_writer.h"
#include "tests/support/built_trees.h"
#include "decode/byte_tree.h"
#include "decode/blocks.h"
#include "decode/trees.h"

namespace {

TEST(ByteTree, TwoLeavesAreTwentyBitsAndDecodeByOneBit) {
  BitWriter w;
  WriteByteTree(w, CodeTree::Balanced({0x41, 0x42}));
  ASSERT_EQ(w.bitCount, 20u);
  // 1, 0, 0x41, 0, 0x42, 0 least significant bit first.
  BitWriter expected;
  expected.Put(0b01, 2);
  expected.Put(0x41, 8);
  expected.Put(0, 1);
  expected.Put(0x42, 8);
  expected.Put(0, 1);
  EXPECT_EQ(w.bytes, expected.bytes);

  w.Bit(0);
  w.Bit(1);
  std::vector<uint8_t> data = w.Finish();
  uint32_t nodes[ByteTreeWords];
  BitReader r;
  BitReaderStart(&r, data.data(), data.size());
  ASSERT_TRUE(ReadByteTree(&r, nodes));
  EXPECT_EQ(DecodeByteTree(&r, nodes), 0x41u);
  EXPECT_EQ(DecodeByteTree(&r, nodes), 0x42u);
  EXPECT_FALSE(BitReaderOverrun(&r));
}

TEST(ByteTree, TreeOf256LeavesFitsAndLongerShapesAreRefused) {
  std::vector<uint16_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(uint16_t(i));
  BitWriter w;
  WriteByteTree(w, CodeTree::Skewed(all));
  std::vector<uint8_t> data = w.Finish();
  uint32_t nodes[ByteTreeWords];
  BitReader r;
  BitReaderStart(&r, data.data(), data.size());
  EXPECT_TRUE(ReadByteTree(&r, nodes));

  // 600 internal-node bits in a row: more than 512 words.
  BitWriter deep;
  for (int i = 0; i < 600; ++i) deep.Bit(1);
  data = deep.Finish();
  BitReaderStart(&r, data.data(), data.size());
  EXPECT_FALSE(ReadByteTree(&r, nodes));
}

// Trees with one WordTree k; values are decoded with a fresh stream.
struct OneTree {
  VideoTrees t;
  BuiltTrees built;
  explicit OneTree(int k, CodeTree tree, std::array<uint16_t, 3> escapes = {0xFFF0, 0xFFF1, 0xFFF2}) {
    t.tree[k] = tree;
    t.escapes[k] = escapes;
    built = BuildTreesFrom(t);
  }
};

TEST(WordTree, SingleLeafDecodesWithZeroBits) {
  OneTree one(2, CodeTree::Balanced({0x1234}));
  ASSERT_TRUE(one.built.ok) << one.built.reason;
  TreeStorage* s = one.built.storage();
  for (uint32_t e : s->lookup2) ASSERT_EQ(e & 0xFF, 0u);
  ResetRecentValues(s);
  // Two bytes: with one, GCC 12 for i686 warns of the reader's pair load, which that size skips.
  std::vector<uint8_t> data = {0xFF, 0x00};
  BitReader r;
  BitReaderStart(&r, data.data(), data.size());
  WordTreeCursor c = TreeCursor(s, 2);
  EXPECT_EQ(DecodeTreeValue(&r, c, 2), 0x1234u);
  EXPECT_EQ(ReadBits(&r, 8), 0xFFu);  // nothing was consumed
}

TEST(WordTree, CodesLongerThanTheLookupContinueBitByBit) {
  std::vector<uint16_t> values;
  for (uint16_t i = 0; i < 20; ++i) values.push_back(uint16_t(0x100 + i));
  CodeTree tree = CodeTree::Skewed(values);  // codes of 1 to 19 bits
  for (int k : {2, 3}) {
    OneTree one(k, tree);
    ASSERT_TRUE(one.built.ok) << one.built.reason;
    TreeStorage* s = one.built.storage();
    ResetRecentValues(s);
    BitWriter w;
    std::vector<uint16_t> order = {0x113, 0x100, 0x10E, 0x10A, 0x112, 0x101};
    for (uint16_t v : order) WriteCode(w, tree, v);
    w.Put(0x2A5, 10);  // a marker after the last code
    std::vector<uint8_t> data = w.Finish();
    WordTreeCursor c = TreeCursor(s, k);
    BitReader r;
    BitReaderMmx m;
    BitReaderStart(&r, data.data(), data.size());
    BitReaderStart(&m, data.data(), data.size());
    for (uint16_t v : order) {
      EXPECT_EQ(DecodeTreeValue(&r, c, k), v);
    }
    ResetRecentValues(s);
    for (uint16_t v : order) {
      EXPECT_EQ(DecodeTreeValue(&m, c, k), v);
    }
    EXPECT_EQ(ReadBits(&r, 10), 0x2A5u);
    EXPECT_EQ(ReadBits(&m, 10), 0x2A5u);
  }
}

// A tree over values whose every inner node splits its leaves at a random point: codes of
// very different lengths, many far longer than the lookups.
int RandomSplits(CodeTree& t, const std::vector<uint16_t>& v, size_t lo, size_t hi, std::mt19937& rng) {
  const int index = int(t.nodes.size());
  t.nodes.push_back({hi - lo == 1, hi - lo == 1 ? v[lo] : uint16_t(0), -1, -1});
  if (hi - lo == 1) return index;
  const size_t mid = lo + 1 + rng() % (hi - lo - 1);
  const int left = RandomSplits(t, v, lo, mid, rng);
  const int right = RandomSplits(t, v, mid, hi, rng);
  t.nodes[index].left = left;
  t.nodes[index].right = right;
  return index;
}

// Decodes like the tree walk from the root: one bit per node, then the slot update.
uint32_t WalkFromRoot(BitReader* r, TreeStorage* s, int k) {
  const uint32_t* node = TreeNodes(s, k);
  while ((*node & 0xFFFF) == s->marker) node = ReadBit(r) ? node + 2 * (*node >> 16) : node + 1;
  const uint32_t w = *node;
  uint32_t* slot[3];
  for (int j = 0; j < 3; ++j) slot[j] = TreeWord(s, s->tree[k].slot[j]);
  if (w != *slot[0]) {
    *slot[2] = *slot[1];
    *slot[1] = *slot[0];
    *slot[0] = w;
  }
  return w >> 16;
}

// Trees of thousands of leaves (second-level tables, uniform or not, narrowed to fit, and
// walks below them), with escape leaves, before and after a rewrite of the leaf values
// like remapping's: both readers decode what the walk from the root decodes.
TEST(WordTree, LongCodesDecodeAsTheWalkFromTheRoot) {
  struct Case {
    const char* name;
    uint32_t leaves;
    int shape;  // 0 balanced, 1 random splits, 2 skewed
  };
  const Case cases[] = {{"balanced", 5000, 0}, {"random splits", 3000, 1}, {"skewed", 60, 2}};
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    std::vector<uint16_t> values;
    for (uint32_t i = 0; i < c.leaves; ++i) values.push_back(uint16_t(0x0100 + 7 * i));
    std::shuffle(values.begin(), values.end(), rng);
    CodeTree tree = c.shape == 0 ? CodeTree::Balanced(values) : c.shape == 2 ? CodeTree::Skewed(values) : CodeTree();
    if (c.shape == 1) RandomSplits(tree, values, 0, values.size(), rng);
    const std::map<uint16_t, std::vector<int>> codes = tree.Codes();
    BitWriter w;
    for (int i = 0; i < 6000; ++i) {
      // Mostly the first leaves (escapes among them), as coded data repeats values.
      const uint16_t v = values[rng() % 4 ? rng() % 8 : rng() % values.size()];
      for (int b : codes.at(v)) w.Bit(b);
    }
    w.Put(0x2A5, 10);
    const std::vector<uint8_t> data = w.Finish();
    for (int k : {2, 3}) {
      OneTree one(k, tree, {values[1], values[3], values[c.leaves - 1]});
      ASSERT_TRUE(one.built.ok) << c.name << ": " << one.built.reason;
      TreeStorage* s = one.built.storage();
      for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
          uint32_t* nodes = TreeNodes(s, k);
          for (uint32_t i = 0; i < s->nodeCount[k]; ++i) {
            if ((nodes[i] & 0xFFFF) != s->marker && i % 3) nodes[i] ^= 0x01010000;
          }
          RefillLookups(s);
        }
        ResetRecentValues(s);
        BitReader walk;
        BitReaderStart(&walk, data.data(), data.size());
        std::vector<uint32_t> expected;
        for (int i = 0; i < 6000; ++i) expected.push_back(WalkFromRoot(&walk, s, k));
        ASSERT_EQ(ReadBits(&walk, 10), 0x2A5u) << c.name;

        const WordTreeCursor cursor = TreeCursor(s, k);
        auto decodeAll = [&](auto* r) {
          ResetRecentValues(s);
          BitReaderStart(r, data.data(), data.size());
          std::vector<uint32_t> got;
          for (int i = 0; i < 6000; ++i) got.push_back(DecodeTreeValue(r, cursor, k));
          EXPECT_EQ(got, expected) << c.name << ", tree " << k << ", pass " << pass;
          EXPECT_EQ(ReadBits(r, 10), 0x2A5u) << c.name << ", tree " << k << ", pass " << pass;
        };
        BitReader plain;
        BitReaderMmx wide;
        decodeAll(&plain);
        decodeAll(&wide);
        if (k == 2) {
          // In pairs, as full runs decode them: the wide reader looks ahead of its fills.
          ResetRecentValues(s);
          BitReaderStart(&wide, data.data(), data.size());
          FullRunStart(&wide);
          RecentValues recent = LoadRecentValues(cursor);
          std::vector<uint32_t> got;
          for (int i = 0; i < 3000; ++i) {
            const uint32_t pair = FullPair<true>(&wide, cursor, recent);
            got.push_back(pair >> 16);
            got.push_back(pair & 0xFFFF);
          }
          EXPECT_EQ(got, expected) << c.name << ", pass " << pass << ", in pairs";
          EXPECT_EQ(ReadBits(&wide, 10), 0x2A5u) << c.name << ", pass " << pass << ", in pairs";
        }
      }
    }
  }
}

// Tree 1 with leaves 0x0101.. and three escape leaves; codes written per test.
struct SlotTree {
  CodeTree tree = CodeTree::Balanced({0x0A0A, 0x0B0B, 0x0C0C, 0x0D0D, 0xE000, 0xE001, 0xE002, 0x0F0F});
  OneTree one{1, tree, {0xE000, 0xE001, 0xE002}};
  TreeStorage* s() { return one.built.storage(); }

  std::vector<uint32_t> Decode(const std::vector<uint16_t>& leaves) {
    BitWriter w;
    for (uint16_t v : leaves) WriteCode(w, tree, v);
    std::vector<uint8_t> data = w.Finish();
    BitReader r;
    BitReaderStart(&r, data.data(), data.size());
    WordTreeCursor c = TreeCursor(s(), 1);
    std::vector<uint32_t> out;
    for (size_t i = 0; i < leaves.size(); ++i) out.push_back(DecodeWordTree<12>(&r, c));
    return out;
  }
  std::array<uint32_t, 3> Slots() {
    std::array<uint32_t, 3> v;
    for (int j = 0; j < 3; ++j) v[j] = *TreeWord(s(), s()->tree[1].slot[j]) >> 16;
    return v;
  }
};

TEST(RecentValues, EscapesProduceZeroAfterTheResetAndFollowTheDecodedValues) {
  SlotTree t;
  ASSERT_TRUE(t.one.built.ok) << t.one.built.reason;
  ResetRecentValues(t.s());
  EXPECT_EQ(t.Decode({0xE000, 0xE001, 0xE002}), (std::vector<uint32_t>{0, 0, 0}));
  ResetRecentValues(t.s());
  // Slot 0 takes the first value; (a, b, c) then v, v, w gives (w, v, a).
  EXPECT_EQ(t.Decode({0x0A0A, 0x0B0B, 0x0C0C}), (std::vector<uint32_t>{0x0A0A, 0x0B0B, 0x0C0C}));
  EXPECT_EQ(t.Slots(), (std::array<uint32_t, 3>{0x0C0C, 0x0B0B, 0x0A0A}));
  EXPECT_EQ(t.Decode({0x0D0D, 0x0D0D, 0x0F0F}), (std::vector<uint32_t>{0x0D0D, 0x0D0D, 0x0F0F}));
  EXPECT_EQ(t.Slots(), (std::array<uint32_t, 3>{0x0F0F, 0x0D0D, 0x0C0C}));
  // The slot-1 leaf with slots (a, b): produces b, leaves (b, a, b).
  EXPECT_EQ(t.Decode({0xE001}), (std::vector<uint32_t>{0x0D0D}));
  EXPECT_EQ(t.Slots(), (std::array<uint32_t, 3>{0x0D0D, 0x0F0F, 0x0D0D}));
  EXPECT_EQ(t.Decode({0xE000, 0xE002}), (std::vector<uint32_t>{0x0D0D, 0x0D0D}));
  ResetRecentValues(t.s());
  EXPECT_EQ(t.Slots(), (std::array<uint32_t, 3>{0, 0, 0}));
}

// The block routines skip the recent values of a tree that no leaf escapes to.
TEST(RecentValues, ACursorTellsWhetherALeafEscapes) {
  const CodeTree tree = CodeTree::Balanced({0x0A0A, 0x0B0B, 0xE000, 0x0F0F});
  const struct {
    std::array<uint16_t, 3> escapes;
    bool expected;
  } cases[] = {{{0xFFF0, 0xFFF1, 0xFFF2}, false}, {{0xE000, 0xFFF1, 0xFFF2}, true}, {{0xFFF0, 0xFFF1, 0xE000}, true}};
  for (const auto& c : cases) {
    for (int k : {1, 2}) {
      OneTree one(k, tree, c.escapes);
      ASSERT_TRUE(one.built.ok) << one.built.reason;
      EXPECT_EQ(TreeCursor(one.built.storage(), k).escapes, c.expected) << "tree " << k << ", " << c.escapes[0];
    }
  }
}

TEST(RecentValues, EqualEscapesGiveTheLowerSlotAndAPrivateWordForTheOther) {
  CodeTree tree = CodeTree::Balanced({0x0505, 0x7777, 0x0606});
  OneTree one(1, tree, {0x7777, 0x7777, 0x1234});
  ASSERT_TRUE(one.built.ok) << one.built.reason;
  TreeStorage* s = one.built.storage();
  uint32_t* nodes = TreeNodes(s, 1);
  uint32_t base = uint32_t(reinterpret_cast<uint8_t*>(nodes) - reinterpret_cast<uint8_t*>(s));
  // Slot 0 is the leaf (word 3 of 5 nodes); slots 1 and 2 live after the tree.
  EXPECT_EQ(s->tree[1].slot[0], base + 4 * 3);
  EXPECT_EQ(s->tree[1].slot[1], base + 4 * 6);
  EXPECT_EQ(s->tree[1].slot[2], base + 4 * 7);
}

// Leaves 0x7777 (code 00), 0x0505 (01), 0x7777 (10), 0x0606 (11), 0x7777 the slot-0 escape:
// the later 0x7777 leaf is slot 0, the earlier one produces 0 for good (and, like any
// leaf, becomes the most recent value).
TEST(RecentValues, OfLeavesSharingAnEscapeTheLastIsTheSlot) {
  OneTree one(1, CodeTree::Balanced({0x7777, 0x0505, 0x7777, 0x0606}), {0x7777, 0xFFF1, 0xFFF2});
  ASSERT_TRUE(one.built.ok) << one.built.reason;
  TreeStorage* s = one.built.storage();
  ResetRecentValues(s);
  BitWriter w;
  for (uint32_t leaf : {1, 0, 2, 3, 2, 0}) {  // leaf number i has the code of i's two bits, high first
    w.Bit(leaf >> 1);
    w.Bit(leaf & 1);
  }
  std::vector<uint8_t> data = w.Finish();
  BitReader r;
  BitReaderStart(&r, data.data(), data.size());
  WordTreeCursor c = TreeCursor(s, 1);
  std::vector<uint32_t> got;
  for (int i = 0; i < 6; ++i) got.push_back(DecodeWordTree<12>(&r, c));
  EXPECT_EQ(got, (std::vector<uint32_t>{0x0505, 0, 0, 0x0606, 0x0606, 0}));
}

TEST(WordTree, LaterTreesMayReuseTheByteTreesOfEarlierOnes) {
  CodeTree first = CodeTree::Balanced({0x0102, 0x0304});
  CodeTree second = CodeTree::Balanced({0x0302, 0x0104});
  BitWriter w;
  WordTreeWriter writer;
  writer.Write(w, first, {0xFFF0, 0xFFF1, 0xFFF2});
  writer.Write(w, second, {0xFFF0, 0xFFF1, 0xFFF2}, false, false);
  writer.Absent(w);
  writer.Absent(w);
  BuiltTrees b = BuildTreesFrom(w.Finish(4), {4 * 3 + 12, 4 * 3 + 12, 0, 0});
  ASSERT_TRUE(b.ok) << b.reason;
  BitWriter codes;
  WriteCode(codes, second, 0x0104);
  WriteCode(codes, second, 0x0302);
  std::vector<uint8_t> data = codes.Finish();
  ResetRecentValues(b.storage());
  BitReader r;
  BitReaderStart(&r, data.data(), data.size());
  WordTreeCursor c = TreeCursor(b.storage(), 1);
  EXPECT_EQ(DecodeWordTree<12>(&r, c), 0x0104u);
  EXPECT_EQ(DecodeWordTree<12>(&r, c), 0x0302u);
  EXPECT_FALSE(TreePresent(b.storage(), 2));
  EXPECT_FALSE(TreePresent(b.storage(), 3));
}

TEST(WordTree, MarkerIsTheSmallestValueNoLeafHolds) {
  VideoTrees t;
  t.tree[0] = CodeTree::Balanced({1, 2, 4});
  t.tree[3] = CodeTree::Balanced({3, 0xE000});
  t.escapes[3] = {0xE000, 0xE001, 0xE002};  // an escape leaf counts as holding 0
  BuiltTrees b = BuildTreesFrom(t);
  ASSERT_TRUE(b.ok) << b.reason;
  EXPECT_EQ(b.storage()->marker, 5u);
}

struct Refusal {
  const char* name;
  std::vector<uint8_t> block;
  std::array<uint32_t, 4> sizes;
  const char* reason;
};

std::vector<uint8_t> SingleTree(int k, const CodeTree& tree) {
  VideoTrees t;
  t.tree[k] = tree;
  return t.Block();
}

TEST(BuildTrees, RefusesMalformedBlocksWithAReason) {
  CodeTree five = CodeTree::Balanced({1, 2, 3});
  std::vector<uint8_t> shortBlock = SingleTree(0, five);
  shortBlock.resize(6);
  BitWriter noHigh;  // a tree that sends a low-byte tree but never a high-byte one
  noHigh.Put(0b011, 3);
  WriteByteTree(noHigh, CodeTree::Balanced({1}));
  noHigh.Bit(0);
  std::vector<uint8_t> deepBits(200, 0xFF);  // present, low tree sent, then 1-bits only
  const Refusal cases[] = {
      {"node storage too small", SingleTree(0, five), {4 * 5 + 8, 0, 0, 0}, "declared size"},
      {"no room for the private slots", SingleTree(3, five), {0, 0, 0, 4 * 5}, "declared size"},
      {"byte tree never sent", noHigh.Finish(), {100, 0, 0, 0}, "never sent"},
      {"byte tree over 512 words", deepBits, {100, 0, 0, 0}, "511 nodes"},
      {"block ends inside a tree", shortBlock, {4 * 5 + 12, 0, 0, 0}, "ends inside"},
      {"storage beyond 16 MB", SingleTree(0, five), {0x1000000, 0, 0, 0}, "16 MB"},
      {"storage off a 4-byte boundary", SingleTree(1, five), {2, 4 * 5 + 12, 0, 0}, "4-byte boundary"},
  };
  for (const Refusal& c : cases) {
    BuiltTrees b = BuildTreesFrom(c.block, c.sizes);
    EXPECT_FALSE(b.ok) << c.name;
    ASSERT_NE(b.reason, nullptr) << c.name;
    EXPECT_NE(std::string(b.reason).find(c.reason), std::string::npos) << c.name << ": " << b.reason;
  }
  // The exact declared size is enough.
  EXPECT_TRUE(BuildTreesFrom(SingleTree(0, five), {4 * 5 + 12, 0, 0, 0}).ok);
}

// A root whose left subtree is l and right subtree r.
CodeTree Join(const CodeTree& l, const CodeTree& r) {
  CodeTree t;
  t.nodes.push_back({false, 0, 1, 0});
  for (const CodeTree* part : {&l, &r}) {
    const int offset = int(t.nodes.size());
    if (part == &r) t.nodes[0].right = offset;
    for (CodeTree::Node n : part->nodes) {
      if (!n.leaf) n.left += offset, n.right += offset;
      t.nodes.push_back(n);
    }
  }
  return t;
}

TEST(BuildTrees, RightChildOffsetsMustFitSixteenBitsOfEightByteUnits) {
  // A left subtree of 131069 nodes puts the right child 65535 x 8 bytes away; one more
  // pair of nodes is too far.
  for (uint32_t leaves : {65535u, 65536u}) {
    CodeTree tree = Join(CodeTree::Balanced(std::vector<uint16_t>(leaves, 7)), CodeTree::Balanced({9}));
    VideoTrees t;
    t.tree[2] = tree;
    BuiltTrees b = BuildTreesFrom(t);
    EXPECT_EQ(b.ok, leaves == 65535u) << leaves << ": " << (b.reason ? b.reason : "");
    if (!b.ok) {
      EXPECT_NE(std::string(b.reason).find("too far"), std::string::npos);
    }
  }
}

TEST(BuildTrees, AbsentTreesHaveEmptyLookupsAndSlotsAtTheirStorage) {
  VideoTrees t;
  t.tree[3] = CodeTree::Balanced({2, 6});
  BuiltTrees b = BuildTreesFrom(t);
  ASSERT_TRUE(b.ok) << b.reason;
  TreeStorage* s = b.storage();
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(TreePresent(s, k));
    uint32_t base = uint32_t(reinterpret_cast<uint8_t*>(TreeNodes(s, k)) - reinterpret_cast<uint8_t*>(s));
    for (uint32_t slot : s->tree[k].slot) EXPECT_EQ(slot, base);
    EXPECT_EQ(s->tree[k].resetWord, 0u);
  }
  for (uint32_t e : s->lookup0) ASSERT_EQ(e, 0u);
  EXPECT_TRUE(TreePresent(s, 3));
  EXPECT_EQ(TreeStorageSize(), 53352u);
}

// Random bit streams: each is refused or gives trees whose every link stays inside
// their own node storage (the storage and the block are sized exactly, so any stray
// access shows under the address sanitizer).
TEST(BuildTrees, RandomBlocksAreRefusedOrBuildSoundTrees) {
  std::mt19937 rng(17);
  int built = 0;
  for (int round = 0; round < 3000; ++round) {
    BitWriter w;
    // Mostly "present" trees with fresh byte trees of random shapes and values.
    const int bits = 8 + int(rng() % 600);
    for (int i = 0; i < bits; ++i) w.Bit(i < 3 ? 1 : (rng() % 5 < 2));
    std::vector<uint8_t> block = w.Finish();
    std::array<uint32_t, 4> sizes;
    for (auto& s : sizes) s = rng() % 3 ? 12 + 4 * (rng() % 64) : rng() % 20;
    BuiltTrees b = BuildTreesFrom(block, sizes);
    if (!b.ok) {
      ASSERT_NE(b.reason, nullptr);
      continue;
    }
    ++built;
    TreeStorage* s = b.storage();
    for (int k = 0; k < 4; ++k) {
      if (!TreePresent(s, k)) continue;
      const uint32_t start = uint32_t(reinterpret_cast<uint8_t*>(TreeNodes(s, k)) - reinterpret_cast<uint8_t*>(s));
      const uint32_t end = start + 4 * s->nodeCount[k];
      const uint32_t* nodes = TreeNodes(s, k);
      for (uint32_t i = 0; i < s->nodeCount[k]; ++i) {
        if ((nodes[i] & 0xFFFF) != s->marker) continue;
        ASSERT_LT(start + 4 * (i + 1), end);
        ASSERT_LT(start + 4 * i + 8 * (nodes[i] >> 16), end);
      }
      for (uint32_t slot : s->tree[k].slot) {
        ASSERT_GE(slot, start);
        ASSERT_LT(slot, start + sizes[k]);
      }
    }
  }
  EXPECT_GT(built, 0);
}

}  // namespace
