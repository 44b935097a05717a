#pragma once
// LSB-first bit writer for building coded test data.
#include <cstdint>
#include <vector>

struct BitWriter {
  std::vector<uint8_t> bytes;
  uint32_t bitCount = 0;

  // Writes the n low bits of value, least significant first.
  void Put(uint32_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) Bit((value >> i) & 1);
  }
  void Bit(uint32_t b) {
    if (bitCount % 8 == 0) bytes.push_back(0);
    if (b) bytes.back() |= uint8_t(1u << (bitCount % 8));
    ++bitCount;
  }
  // Pads with zero bits to a whole number of bytes, then to a multiple of `align` bytes.
  std::vector<uint8_t> Finish(size_t align = 1) const {
    std::vector<uint8_t> out = bytes;
    while (out.size() % align) out.push_back(0);
    return out;
  }
};
