#pragma once
// The bit reader of the transform codec.
#include <cstddef>
#include <cstdint>

// Bit reader of the transform codec: 32-bit little-endian words, least significant bit
// first, bounded by the end of the chunk. Bits past the end read as 0.
struct TransformBits {
  const uint8_t* data;
  size_t size;    // bytes available from data
  size_t loaded;  // bytes taken into the buffer so far, a multiple of 4
  uint64_t buffer;
  uint32_t count;  // bits in buffer
};

inline TransformBits StartTransformBits(const uint8_t* data, const uint8_t* end) {
  return TransformBits{data, static_cast<size_t>(end - data), 0, 0, 0};
}

inline void LoadTransformWord(TransformBits& r) {
  uint32_t word = 0;
  if (r.loaded + 4 <= r.size) {
    const uint8_t* p = r.data + r.loaded;
    word = p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
  } else {
    for (size_t i = 0; r.loaded + i < r.size; ++i) word |= uint32_t{r.data[r.loaded + i]} << (8 * i);
  }
  r.loaded += 4;
  r.buffer |= uint64_t{word} << r.count;
  r.count += 32;
}

// n = 1..32 bits.
inline uint32_t ReadTransformBits(TransformBits& r, uint32_t n) {
  if (r.count < n) LoadTransformWord(r);
  uint32_t v = static_cast<uint32_t>(r.buffer & ((uint64_t{1} << n) - 1));
  r.buffer >>= n;
  r.count -= n;
  return v;
}

// The word after the last word any bit was read from, never past the end of the data.
inline const uint8_t* TransformBitsNextWord(const TransformBits& r) {
  size_t usedBits = r.loaded * 8 - r.count;
  size_t next = (usedBits + 31) / 32 * 4;
  return r.data + (next < r.size ? next : r.size);
}
