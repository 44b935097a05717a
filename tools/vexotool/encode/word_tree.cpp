// Building the four WordTrees from statistics: escape values, ByteTrees for the leaves, the trees block.
#include "tools/vexotool/encode/word_tree.h"

#include <algorithm>

#include "tools/vexotool/encode/code_writer.h"
#include "tools/vexotool/encode/byte_tree.h"
#include "tools/vexotool/encode/huffman.h"

namespace {

// True when every right-child offset of the tree, 4 x (1 + nodes of the left subtree),
// is at most 65535 x 8 bytes, as the node words store it.
bool OffsetsFit(const std::vector<int32_t>& preorder) {
  // Walk the preorder with a stack of open internal nodes: (start index, children done).
  std::vector<std::pair<size_t, int>> open;
  for (size_t i = 0; i < preorder.size(); ++i) {
    if (preorder[i] < 0) {
      open.push_back({i, 0});
      continue;
    }
    // A leaf completes subtrees upwards.
    size_t end = i + 1;
    while (!open.empty()) {
      auto& top = open.back();
      if (top.second == 0) {
        if (4 * (end - top.first) > 65535u * 8) return false;  // end - start = 1 + left nodes
        top.second = 1;
        break;
      }
      open.pop_back();
    }
  }
  return true;
}

// Picks escape values for the slots: values that no literal leaf holds, made of bytes
// that the leaves use most so that their leaves cost little in the ByteTrees.
bool ChooseEscapes(const TreeStats& s, const std::vector<bool>& isLeaf, uint16_t out[3]) {
  uint64_t low[256] = {}, high[256] = {};
  for (int v = 0; v < 65536; ++v)
    if (isLeaf[v]) {
      ++low[v & 255];
      ++high[v >> 8];
    }
  auto top = [](const uint64_t* f) {
    std::vector<int> order(256);
    for (int i = 0; i < 256; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [f](int a, int b) { return f[a] > f[b]; });
    order.resize(16);
    return order;
  };
  std::vector<int> lows = top(low), highs = top(high);
  std::vector<std::pair<uint64_t, int>> pairs;
  for (int lo : lows)
    for (int hi : highs) pairs.push_back({low[lo] + high[hi], hi * 256 + lo});
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<bool> taken = isLeaf;
  for (int k = 0; k < 3; ++k) {
    int chosen = -1;
    if (s.escape[k])
      for (const auto& p : pairs)
        if (!taken[p.second]) {
          chosen = p.second;
          break;
        }
    for (int v = 0; chosen < 0 && v < 65536; ++v)
      if (!taken[v]) chosen = v;
    if (chosen < 0) return false;
    out[k] = static_cast<uint16_t>(chosen);
    taken[chosen] = true;
  }
  return true;
}

// Sends the low or high ByteTree when that is shorter than reusing the slot's tree.
void ChooseByteTree(CodeWriter* w, const uint64_t counts[256], ByteCode* slot) {
  ByteCode fresh = BuildByteCode(counts);
  uint64_t freshBits = ByteTreeBits(fresh), reuseBits = 0;
  bool reusable = slot->present;
  for (int b = 0; b < 256; ++b) {
    if (!counts[b]) continue;
    freshBits += counts[b] * fresh.length[b];
    if (!slot->has[b])
      reusable = false;
    else
      reuseBits += counts[b] * slot->length[b];
  }
  if (reusable && reuseBits <= freshBits) {
    PutBits(w, 0, 1);
    return;
  }
  PutBits(w, 1, 1);
  WriteByteTree(w, fresh);
  *slot = std::move(fresh);
}

}  // namespace

bool BuildTreeSet(const TreeStats stats[kTreeCount], TreeSet* set, std::string* error) {
  std::vector<uint8_t> block;
  CodeWriter w;
  StartBits(&w, &block);
  ByteCode lowSlot, highSlot;
  std::vector<bool> held(65536, false);  // values held by leaves of all trees (marker)
  for (int k = 0; k < kTreeCount; ++k) {
    const TreeStats& s = stats[k];
    WordTreeCode& t = set->tree[k];
    t = WordTreeCode();
    std::vector<bool> isLeaf(65536, false);
    std::vector<uint16_t> values;  // symbol -> leaf value
    std::vector<uint64_t> weights;
    for (int v = 0; v < 65536; ++v)
      if (s.literal[v]) {
        isLeaf[v] = true;
        values.push_back(static_cast<uint16_t>(v));
        weights.push_back(s.literal[v]);
      }
    size_t literals = values.size();
    if (!ChooseEscapes(s, isLeaf, t.escapeValue)) {
      *error = "too many distinct values in one tree";
      return false;
    }
    for (int e = 0; e < 3; ++e)
      if (s.escape[e]) {
        values.push_back(t.escapeValue[e]);
        weights.push_back(s.escape[e]);
      }
    if (values.empty()) {
      PutBits(&w, 0, 1);
      set->storageSize[k] = 12;
      continue;
    }
    t.present = true;
    HuffmanCode code = BuildHuffman(weights);
    if (!OffsetsFit(code.preorder)) {
      *error = "a tree is too large for its node offsets";
      return false;
    }
    t.nodes = static_cast<uint32_t>(code.preorder.size());
    set->storageSize[k] = 4 * t.nodes + 12;
    for (size_t i = 0; i < values.size(); ++i) {
      if (i < literals) {
        t.literalLength[values[i]] = code.lengths[i];
        t.literalCode[values[i]] = code.codes[i];
        held[values[i]] = true;
      } else {
        held[0] = true;  // escape leaves hold 0
      }
    }
    for (int e = 0, i = static_cast<int>(literals); e < 3; ++e)
      if (s.escape[e]) {
        t.escapeLength[e] = code.lengths[i];
        t.escapeCode[e] = code.codes[i];
        ++i;
      }
    uint64_t low[256] = {}, high[256] = {};
    for (uint16_t v : values) {
      ++low[v & 255];
      ++high[v >> 8];
    }
    PutBits(&w, 1, 1);
    ChooseByteTree(&w, low, &lowSlot);
    ChooseByteTree(&w, high, &highSlot);
    for (int e = 0; e < 3; ++e) PutBits(&w, t.escapeValue[e], 16);
    for (int32_t node : code.preorder) {
      if (node < 0) {
        PutBits(&w, 1, 1);
        continue;
      }
      PutBits(&w, 0, 1);
      PutByte(&w, lowSlot, values[node] & 255);
      PutByte(&w, highSlot, values[node] >> 8);
    }
    PutBits(&w, 0, 1);
  }
  if (std::find(held.begin(), held.end(), false) == held.end()) {
    *error = "every 16-bit value is used, no marker value is left";
    return false;
  }
  FinishBits(&w, 4);
  set->block = std::move(block);
  return true;
}
