#pragma once
// The WordTrees of a video: value statistics, the codes built from them and the trees block.

#include <cstdint>
#include <string>
#include <vector>

// The four WordTrees of a video: 0 mono mask, 1 mono colours, 2 full-block values,
// 3 block types.
constexpr int kTreeCount = 4;
constexpr uint8_t kNoLeaf = 255;

// How often each value was coded in a tree: literally, or through recent-value slot k.
struct TreeStats {
  std::vector<uint64_t> literal = std::vector<uint64_t>(65536, 0);
  uint64_t escape[3] = {};
  uint64_t total = 0;  // all values counted
};

struct WordTreeCode {
  bool present = false;
  uint16_t escapeValue[3] = {};
  uint8_t escapeLength[3] = {kNoLeaf, kNoLeaf, kNoLeaf};
  uint64_t escapeCode[3] = {};
  std::vector<uint8_t> literalLength = std::vector<uint8_t>(65536, kNoLeaf);
  std::vector<uint64_t> literalCode = std::vector<uint64_t>(65536, 0);
  uint32_t nodes = 0;
};

struct TreeSet {
  WordTreeCode tree[kTreeCount];
  std::vector<uint8_t> block;             // the trees block, a multiple of 4 bytes
  uint32_t storageSize[kTreeCount] = {};  // 4 x nodes + 12
};

// Builds Huffman trees from the statistics, chooses the escape values and serialises
// the trees block. Fails (with a reason) when no value is left for the marker.
bool BuildTreeSet(const TreeStats stats[kTreeCount], TreeSet* set, std::string* error);
