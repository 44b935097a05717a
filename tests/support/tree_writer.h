#pragma once
// Builds and serialises Huffman code trees for test data: ByteTrees, WordTrees and the
// trees block of a video, and writes values with them.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "tests/support/bit_writer.h"

// A binary code tree; nodes[0] is the root. Bit 0 goes left, 1 right.
struct CodeTree {
  struct Node {
    bool leaf;
    uint16_t value;
    int left, right;
  };
  std::vector<Node> nodes;

  // Leaves in the given order, as balanced as possible (codes of nearly equal length).
  static CodeTree Balanced(const std::vector<uint16_t>& values) {
    CodeTree t;
    t.Build(values, 0, values.size(), false);
    return t;
  }
  // Leaf i has code 1^i 0 (the last leaf 1^(n-1)): code lengths 1, 2, ..., n-1, n-1.
  static CodeTree Skewed(const std::vector<uint16_t>& values) {
    CodeTree t;
    t.Build(values, 0, values.size(), true);
    return t;
  }

  // Path bits (root first) of the last leaf in preorder holding each value.
  std::map<uint16_t, std::vector<int>> Codes() const {
    std::map<uint16_t, std::vector<int>> codes;
    std::vector<int> path;
    Walk(0, path, codes);
    return codes;
  }
  std::vector<uint16_t> LeafValues() const {
    std::vector<uint16_t> v;
    Preorder(0, [&](const Node& n) {
      if (n.leaf) v.push_back(n.value);
    });
    return v;
  }
  size_t NodeCount() const { return nodes.size(); }

  // Preorder shape: 1 internal node, 0 leaf followed by leafBits(value).
  template <class LeafFn>
  void WriteShape(BitWriter& w, LeafFn leafBits) const {
    Preorder(0, [&](const Node& n) {
      w.Bit(n.leaf ? 0 : 1);
      if (n.leaf) leafBits(n.value);
    });
    w.Bit(0);  // end bit
  }

 private:
  int Build(const std::vector<uint16_t>& v, size_t lo, size_t hi, bool skewed) {
    int index = int(nodes.size());
    nodes.push_back({hi - lo == 1, hi - lo == 1 ? v[lo] : uint16_t(0), -1, -1});
    if (hi - lo == 1) return index;
    size_t mid = skewed ? lo + 1 : lo + (hi - lo + 1) / 2;
    int l = Build(v, lo, mid, skewed);
    int r = Build(v, mid, hi, skewed);
    nodes[index].left = l;
    nodes[index].right = r;
    return index;
  }
  template <class Fn>
  void Preorder(int i, Fn fn) const {
    fn(nodes[i]);
    if (!nodes[i].leaf) {
      Preorder(nodes[i].left, fn);
      Preorder(nodes[i].right, fn);
    }
  }
  void Walk(int i, std::vector<int>& path, std::map<uint16_t, std::vector<int>>& codes) const {
    if (nodes[i].leaf) {
      codes[nodes[i].value] = path;
      return;
    }
    path.push_back(0);
    Walk(nodes[i].left, path, codes);
    path.back() = 1;
    Walk(nodes[i].right, path, codes);
    path.pop_back();
  }
};

// Writes the code of value (a leaf of tree) into w.
inline void WriteCode(BitWriter& w, const CodeTree& tree, uint16_t value) {
  const std::map<uint16_t, std::vector<int>> codes = tree.Codes();
  for (int b : codes.at(value)) w.Bit(b);
}

// ByteTree: shape with raw 8-bit leaf values.
inline void WriteByteTree(BitWriter& w, const CodeTree& tree) {
  tree.WriteShape(w, [&](uint16_t v) { w.Put(v, 8); });
}

// Writes WordTrees in sequence, remembering the two ByteTrees the reader holds.
struct WordTreeWriter {
  std::optional<CodeTree> low, high;

  void Absent(BitWriter& w) { w.Bit(0); }

  // A present WordTree. sendLow/sendHigh: send a fresh ByteTree for the leaves' low or
  // high bytes (built over their distinct values); otherwise the held one is used.
  void Write(BitWriter& w, const CodeTree& tree, std::array<uint16_t, 3> escapes, bool sendLow = true,
             bool sendHigh = true) {
    w.Bit(1);
    std::vector<uint16_t> leaves = tree.LeafValues();
    w.Bit(sendLow ? 1 : 0);
    if (sendLow) {
      low = ByteTreeOver(leaves, 0);
      WriteByteTree(w, *low);
    }
    w.Bit(sendHigh ? 1 : 0);
    if (sendHigh) {
      high = ByteTreeOver(leaves, 8);
      WriteByteTree(w, *high);
    }
    for (uint16_t e : escapes) w.Put(e, 16);
    const std::map<uint16_t, std::vector<int>> lowCodes = low->Codes(), highCodes = high->Codes();
    tree.WriteShape(w, [&](uint16_t v) {
      for (int b : lowCodes.at(v & 0xFF)) w.Bit(b);
      for (int b : highCodes.at(v >> 8)) w.Bit(b);
    });
  }

  static CodeTree ByteTreeOver(const std::vector<uint16_t>& leaves, int shift) {
    std::set<uint16_t> bytes;
    for (uint16_t v : leaves) bytes.insert((v >> shift) & 0xFF);
    return CodeTree::Balanced(std::vector<uint16_t>(bytes.begin(), bytes.end()));
  }
};

// The four WordTrees of a video (0 mono mask, 1 mono colour, 2 full block, 3 block type)
// with their escape values; an absent tree is std::nullopt.
struct VideoTrees {
  std::array<std::optional<CodeTree>, 4> tree;
  std::array<std::array<uint16_t, 3>, 4> escapes{};

  // Default escape values that no test leaf uses.
  VideoTrees() {
    for (auto& e : escapes) e = {0xFFF0, 0xFFF1, 0xFFF2};
  }

  // Declared node storage of tree k: 4 bytes per node plus 12.
  uint32_t Size(int k) const { return uint32_t(4 * (tree[k] ? tree[k]->NodeCount() : 0) + 12); }

  // The trees block, padded to a multiple of 4 bytes.
  std::vector<uint8_t> Block() const {
    BitWriter w;
    WordTreeWriter writer;
    for (int k = 0; k < 4; ++k) {
      if (tree[k]) {
        writer.Write(w, *tree[k], escapes[k]);
      } else {
        writer.Absent(w);
      }
    }
    return w.Finish(4);
  }

  // Writes the code of a leaf value of tree k (codes are computed once; do not change
  // the trees after the first call).
  void Code(BitWriter& w, int k, uint16_t value) const {
    if (codes[k].empty()) codes[k] = tree[k]->Codes();
    for (int b : codes[k].at(value)) w.Bit(b);
  }

 private:
  mutable std::array<std::map<uint16_t, std::vector<int>>, 4> codes;
};

// Block-type values (tree 3): type 0 mono, 1 full, 2 skip, 3 fill; run index i gives
// RunIndexBlocks(i) blocks.
inline uint16_t BlockType(uint32_t type, uint32_t runIndex, uint32_t fillColour = 0) {
  return uint16_t(type | (runIndex << 2) | (fillColour << 8));
}
inline uint32_t RunIndexBlocks(uint32_t i) { return i < 59 ? i + 1 : 128u << (i - 59); }
