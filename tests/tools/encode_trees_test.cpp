// The encoder's trees as the decoder sees them, and the refusal when no marker value is left.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/vexotool/encode/word_tree.h"
#include "decode/trees.h"

namespace {

// Reads a trees block back with the decoder's tree builder.
std::vector<uint32_t> Build(const TreeSet& set, const char** reason) {
  std::vector<uint8_t> work(TreeWorkSize + set.block.size() + 8, 0);
  std::memcpy(work.data() + TreeWorkSize, set.block.data(), set.block.size());
  const uint32_t bytes =
      TreeStorageBytes(set.storageSize[0], set.storageSize[1], set.storageSize[2], set.storageSize[3]);
  std::vector<uint32_t> storage(bytes / 4 + 1, 0);
  if (!BuildTrees(work.data(),
                  reinterpret_cast<TreeStorage*>(storage.data()),
                  set.storageSize[0],
                  set.storageSize[1],
                  set.storageSize[2],
                  set.storageSize[3],
                  uint32_t(set.block.size()),
                  reason))
    storage.clear();
  return storage;
}

TEST(EncodeTrees, SizesMarkerAndAbsentTreesAsTheDecoderSeesThem) {
  std::vector<TreeStats> stats(kTreeCount);
  for (uint16_t v : {1, 2, 3, 0x0302}) stats[0].literal[v] = 10 + v % 7;
  stats[1].escape[1] = 4;  // a recent-value leaf: holds 0 for the marker
  stats[1].literal[0x0506] = 9;
  stats[3].literal[5] = 1;  // one leaf
  TreeSet set;
  std::string error;
  ASSERT_TRUE(BuildTreeSet(stats.data(), &set, &error)) << error;
  EXPECT_EQ(set.block.size() % 4, 0u);
  EXPECT_EQ(set.storageSize[0], 4u * 7 + 12);
  EXPECT_EQ(set.storageSize[1], 4u * 3 + 12);
  EXPECT_EQ(set.storageSize[2], 12u);  // absent
  EXPECT_EQ(set.storageSize[3], 4u * 1 + 12);
  EXPECT_FALSE(set.tree[2].present);
  const char* reason = nullptr;
  std::vector<uint32_t> storage = Build(set, &reason);
  ASSERT_FALSE(storage.empty()) << (reason ? reason : "");
  const TreeStorage* ts = reinterpret_cast<const TreeStorage*>(storage.data());
  EXPECT_EQ(ts->marker, 4u);  // 0 to 3 are held
  EXPECT_TRUE(TreePresent(ts, 0));
  EXPECT_FALSE(TreePresent(ts, 2));
  EXPECT_EQ(set.tree[3].literalLength[5], 0) << "a one-leaf tree codes with no bits";
}

TEST(EncodeTrees, RefusesWhenNoValueIsLeftForTheMarker) {
  std::vector<TreeStats> stats(kTreeCount);
  for (uint32_t v = 0; v < 65536; ++v) stats[v & 1 ? 2 : 0].literal[v] = 1 + v % 3;
  TreeSet set;
  std::string error;
  EXPECT_FALSE(BuildTreeSet(stats.data(), &set, &error));
  EXPECT_NE(error.find("marker"), std::string::npos) << error;
}

}  // namespace
