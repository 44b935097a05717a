#pragma once
// Writes DPCM payloads for tests: a Huffman ByteTree per difference byte, the first frame,
// then the tree-coded differences.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <queue>
#include <vector>

#include "tests/support/bit_writer.h"
#include "tests/support/tree_writer.h"

// A Huffman tree over the byte values with non-zero counts (a single leaf for one value).
inline CodeTree HuffmanTree(const std::array<uint64_t, 256>& counts) {
  struct Item {
    uint64_t weight;
    int id;
    bool operator>(const Item& o) const { return weight != o.weight ? weight > o.weight : id > o.id; }
  };
  std::vector<std::pair<int, int>> children;  // internal node ids >= 256
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  for (int v = 0; v < 256; ++v)
    if (counts[v]) queue.push({counts[v], v});
  if (queue.empty()) queue.push({1, 0});
  while (queue.size() > 1) {
    Item a = queue.top();
    queue.pop();
    Item b = queue.top();
    queue.pop();
    children.push_back({a.id, b.id});
    queue.push({a.weight + b.weight, 255 + int(children.size())});
  }
  CodeTree tree;
  auto build = [&](auto& self, int id) -> int {
    int index = int(tree.nodes.size());
    tree.nodes.push_back({id < 256, uint16_t(id < 256 ? id : 0), -1, -1});
    if (id >= 256) {
      int l = self(self, children[id - 256].first);
      int r = self(self, children[id - 256].second);
      tree.nodes[index].left = l;
      tree.nodes[index].right = r;
    }
    return index;
  };
  build(build, queue.top().id);
  return tree;
}

struct DpcmStream {
  bool stereo = false, sixteen = false;
  std::vector<CodeTree> trees;                    // 1, 2, 2 or 4
  std::vector<uint32_t> first;                    // first frame's samples, left first
  std::vector<std::vector<uint8_t>> differences;  // per later frame, one byte per tree

  std::vector<uint8_t> Payload() const {
    BitWriter w;
    w.Put(1, 1);
    w.Put(stereo, 1);
    w.Put(sixteen, 1);
    std::vector<std::map<uint16_t, std::vector<int>>> codes;
    for (const CodeTree& t : trees) {
      w.Put(0, 1);
      WriteByteTree(w, t);
      codes.push_back(t.Codes());
    }
    for (int c = int(first.size()) - 1; c >= 0; --c) {
      if (sixteen) w.Put(first[c] >> 8, 8);
      w.Put(first[c] & 0xFF, 8);
    }
    for (const auto& frame : differences)
      for (size_t k = 0; k < frame.size(); ++k)
        for (int b : codes[k].at(frame[k])) w.Bit(b);
    return w.Finish(4);
  }
};

// Codes interleaved samples (8-bit unsigned or 16-bit, as unsigned values) with Huffman
// trees built over the difference bytes.
inline DpcmStream DpcmEncode(bool stereo, bool sixteen, const std::vector<uint32_t>& samples) {
  const size_t channels = stereo ? 2 : 1, trees = channels * (sixteen ? 2 : 1);
  const uint32_t mask = sixteen ? 0xFFFF : 0xFF;
  DpcmStream s;
  s.stereo = stereo;
  s.sixteen = sixteen;
  std::vector<std::array<uint64_t, 256>> counts(trees, std::array<uint64_t, 256>{});
  s.first.assign(samples.begin(), samples.begin() + channels);
  for (size_t i = channels; i + channels <= samples.size(); i += channels) {
    std::vector<uint8_t> frame;
    for (size_t c = 0; c < channels; ++c) {
      uint32_t d = (samples[i + c] - samples[i + c - channels]) & mask;
      frame.push_back(d & 0xFF);
      if (sixteen) frame.push_back(d >> 8);
    }
    for (size_t k = 0; k < trees; ++k) ++counts[k][frame[k]];
    s.differences.push_back(frame);
  }
  for (size_t k = 0; k < trees; ++k) s.trees.push_back(HuffmanTree(counts[k]));
  return s;
}

// The PCM bytes that interleaved samples stand for (16-bit little-endian).
inline std::vector<uint8_t> PcmBytes(bool sixteen, const std::vector<uint32_t>& samples) {
  std::vector<uint8_t> out;
  for (uint32_t v : samples) {
    out.push_back(v & 0xFF);
    if (sixteen) out.push_back(v >> 8 & 0xFF);
  }
  return out;
}
