// Building a ByteTree from byte counts, and its size and preorder form in bits.
#include "tools/vexotool/encode/byte_tree.h"

// Builds a Huffman code over the byte values that occur and writes its tree in preorder, where
// c.values maps a symbol index back to its byte.
ByteCode BuildByteCode(const uint64_t counts[256]) {
  ByteCode c;
  std::vector<uint64_t> weights;
  for (int v = 0; v < 256; ++v)
    if (counts[v]) {
      c.values.push_back(static_cast<uint8_t>(v));
      weights.push_back(counts[v]);
    }
  c.tree = BuildHuffman(weights);
  for (size_t i = 0; i < c.values.size(); ++i) {
    uint8_t v = c.values[i];
    c.has[v] = true;
    c.code[v] = c.tree.codes[i];
    c.length[v] = c.tree.lengths[i];
  }
  c.present = true;
  return c;
}

uint64_t ByteTreeBits(const ByteCode& code) {
  // With 3 leaves that is 2 internal bits, 27 leaf bits and the end bit, 30 in all.
  uint64_t leaves = code.values.size();
  return (leaves - 1) + 9 * leaves + 1;
}

void WriteByteTree(CodeWriter* w, const ByteCode& code) {
  for (int32_t node : code.tree.preorder) {
    if (node < 0) {
      PutBits(w, 1, 1);
    } else {
      PutBits(w, 0, 1);
      PutBits(w, code.values[node], 8);
    }
  }
  // ByteTreeBits counts this closing bit too, so both must change together.
  PutBits(w, 0, 1);
}
