#pragma once
// x * b / c rounded down without overflow of the product, on 64- and 32-bit targets.
#include <cstdint>

inline uint64_t MulDivFloor(uint64_t x, uint64_t b, uint64_t c) {
#ifdef __SIZEOF_INT128__
  return static_cast<uint64_t>(static_cast<unsigned __int128>(x) * b / c);
#else
  // Exact while (c - 1) * b fits in 64 bits, as for every caller's scale.
  return x / c * b + x % c * b / c;
#endif
}
