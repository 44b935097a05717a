#pragma once
// x * b / c rounded down without overflow of the product, on 64- and 32-bit targets.
#include <cstdint>

// Without a 128-bit type: exact while (c - 1) * b fits in 64 bits, as for every caller's scale.
inline uint64_t MulDivFloorSplit(uint64_t x, uint64_t b, uint64_t c) { return x / c * b + x % c * b / c; }

inline uint64_t MulDivFloor(uint64_t x, uint64_t b, uint64_t c) {
#ifdef __SIZEOF_INT128__
  return static_cast<uint64_t>(static_cast<unsigned __int128>(x) * b / c);
#else
  return MulDivFloorSplit(x, b, c);
#endif
}
