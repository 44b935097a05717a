#pragma once
// ByteTrees: the Huffman codes over byte values that DPCM chunks and the trees block send.

#include <cstddef>
#include <cstdint>

#include "tools/vexotool/encode/code_writer.h"
#include "tools/vexotool/encode/huffman.h"

// A ByteTree: a Huffman code over 8-bit values, sent in preorder (1 internal node,
// 0 leaf followed by its 8-bit value, then one 0 bit that ends the tree).
struct ByteCode {
  bool present = false;
  bool has[256] = {};
  uint64_t code[256] = {};
  uint8_t length[256] = {};
  HuffmanCode tree;
  std::vector<uint8_t> values;  // symbol index -> byte value
};

// counts: how often each byte value is coded; at least one must be non-zero.
ByteCode BuildByteCode(const uint64_t counts[256]);
// Bits that WriteByteTree takes.
uint64_t ByteTreeBits(const ByteCode& code);
void WriteByteTree(CodeWriter* w, const ByteCode& code);
inline void PutByte(CodeWriter* w, const ByteCode& code, uint8_t value) {
  PutLongBits(w, code.code[value], code.length[value]);
}
