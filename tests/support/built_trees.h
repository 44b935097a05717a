#pragma once
// Builds a TreeStorage from a trees block made in the test.
#include <array>
#include <cstring>
#include <vector>

#include "tests/support/tree_writer.h"
#include "decode/trees.h"

struct BuiltTrees {
  std::vector<uint32_t> words;
  int ok = 0;
  const char* reason = nullptr;
  TreeStorage* storage() { return reinterpret_cast<TreeStorage*>(words.data()); }
};

inline BuiltTrees BuildTreesFrom(const std::vector<uint8_t>& block, std::array<uint32_t, 4> sizes) {
  BuiltTrees b;
  uint32_t bytes = TreeStorageBytes(sizes[0], sizes[1], sizes[2], sizes[3]);
  b.words.assign((bytes + 3) / 4, 0xDEADBEEF);
  // Exactly the work area and the block: the builder must not read beyond.
  std::vector<uint8_t> work(TreeWorkSize + block.size());
  std::memcpy(work.data() + TreeWorkSize, block.data(), block.size());
  b.ok =
      BuildTrees(work.data(), b.storage(), sizes[0], sizes[1], sizes[2], sizes[3], uint32_t(block.size()), &b.reason);
  return b;
}

inline BuiltTrees BuildTreesFrom(const VideoTrees& t) {
  return BuildTreesFrom(t.Block(), {t.Size(0), t.Size(1), t.Size(2), t.Size(3)});
}
