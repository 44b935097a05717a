#pragma once
// Byte trees: reading one from the bits and decoding a byte through it.
#include <cstdint>

// ByteTree: up to 512 32-bit node words in preorder. A leaf has bit 31 set and its
// value in bits 0-7; an internal node holds the byte offset to its right child, its
// left child being the next word.
constexpr uint32_t ByteTreeWords = 512;

// Reads one ByteTree (shape bits, 8-bit leaf values, end bit) into nodes.
// Returns 0, leaving nodes unusable, when the tree would need more than 512 words.
template <class Reader>
int ReadByteTree(Reader* r, uint32_t* nodes) {
  uint32_t n = 0;
  uint32_t pending = 0;  // 1 + index of the innermost unfinished node, chained through the nodes
  for (;;) {
    if (n >= ByteTreeWords) return 0;
    if (ReadBit(r)) {
      nodes[n] = pending;
      pending = ++n;
      continue;
    }
    nodes[n++] = 0x80000000u | ReadBits(r, 8);
    if (pending == 0) break;
    uint32_t p = pending - 1;
    pending = nodes[p];
    nodes[p] = (n - p) * 4;
  }
  ReadBit(r);  // end bit
  return 1;
}

// Decodes one value with a tree that ReadByteTree accepted.
template <class Reader>
inline uint32_t DecodeByteTree(Reader* r, const uint32_t* nodes) {
  const uint32_t* node = nodes;
  while (!(*node & 0x80000000u)) node = ReadBit(r) ? node + (*node >> 2) : node + 1;
  return *node & 0xFF;
}
