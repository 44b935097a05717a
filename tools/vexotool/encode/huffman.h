#pragma once
// Huffman codes built from symbol weights, with the tree in preorder.

#include <cstdint>
#include <vector>

// A Huffman code over symbols 0..n-1, with the tree in preorder (root, left subtree,
// right subtree). A code's first bit is its bit 0: 0 takes the left child, 1 the right.
struct HuffmanCode {
  std::vector<int32_t> preorder;  // -1 for an internal node, else the symbol of a leaf
  std::vector<uint64_t> codes;    // per symbol
  std::vector<uint8_t> lengths;   // per symbol; 0 for the only symbol of a one-leaf tree
};

// Builds a code for weights (all at least 1, at least one symbol). Codes are at most
// 56 bits long.
HuffmanCode BuildHuffman(const std::vector<uint64_t>& weights);
