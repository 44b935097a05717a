// Building Huffman codes from weights, flattening the weights until no code exceeds 56 bits.
#include "tools/vexotool/encode/huffman.h"

#include <algorithm>
#include <queue>

namespace {

// Merges the two lightest trees on a heap until one is left, then walks it with an explicit stack
// to give each leaf its code, length and place in the preorder. BuildHuffman repeats both steps
// with flatter weights until the walk meets no internal node at depth 56 or more.
constexpr int kMaxLength = 56;

struct Node {
  uint64_t weight;
  int32_t left, right;  // children, -1 for a leaf
  int32_t symbol;
};

// Returns the tree's nodes with the root last.
std::vector<Node> Merge(const std::vector<uint64_t>& weights) {
  std::vector<Node> nodes;
  nodes.reserve(weights.size() * 2);
  using Entry = std::pair<uint64_t, int32_t>;  // weight, node (ties: older node first)
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  for (size_t i = 0; i < weights.size(); ++i) {
    nodes.push_back({weights[i], -1, -1, static_cast<int32_t>(i)});
    // Leaves go in first, so a leaf's node index equals its symbol, and every merged node comes
    // after its children.
    heap.push({weights[i], static_cast<int32_t>(i)});
  }
  while (heap.size() > 1) {
    Entry a = heap.top();
    heap.pop();
    Entry b = heap.top();
    heap.pop();
    nodes.push_back({a.first + b.first, a.second, b.second, -1});
    heap.push({a.first + b.first, static_cast<int32_t>(nodes.size() - 1)});
  }
  return nodes;
}

}  // namespace

HuffmanCode BuildHuffman(const std::vector<uint64_t>& weights) {
  std::vector<uint64_t> w = weights;
  for (;;) {
    std::vector<Node> nodes = Merge(w);
    HuffmanCode code;
    code.codes.assign(w.size(), 0);
    code.lengths.assign(w.size(), 0);
    code.preorder.reserve(nodes.size());
    struct Item {
      int32_t node;
      uint64_t bits;
      int depth;
    };
    std::vector<Item> stack{{static_cast<int32_t>(nodes.size() - 1), 0, 0}};
    bool tooDeep = false;
    while (!stack.empty()) {
      Item it = stack.back();
      stack.pop_back();
      const Node& n = nodes[it.node];
      if (n.left < 0) {
        code.preorder.push_back(n.symbol);
        code.codes[n.symbol] = it.bits;
        code.lengths[n.symbol] = static_cast<uint8_t>(it.depth);
        continue;
      }
      if (it.depth >= kMaxLength) tooDeep = true;
      code.preorder.push_back(-1);
      // The right child is pushed first so that the left one is popped next, as preorder needs.
      // The path right, left, right sets bits 0 and 2: code 5, length 3.
      stack.push_back({n.right, it.bits | (uint64_t{1} << it.depth), it.depth + 1});
      stack.push_back({n.left, it.bits, it.depth + 1});
    }
    if (!tooDeep) return code;
    // Weights 1000, 10, 1 become 501, 5, 1: ratios shrink while none falls to 0.
    for (uint64_t& x : w) x = (x >> 1) | 1;  // flatten the distribution and retry
  }
}
