#pragma once
// The plain bit reader of the video data.
#include <cstddef>
#include <cstdint>

// LSB-first bit reader with a 32-bit buffer refilled 16 bits at a time.
// Bytes at or past `size` read as zero: the reader never touches memory outside
// [base, base + size), however far a malformed stream runs.
struct BitReader {
  const uint8_t* base;
  size_t at;       // next byte to load (may pass size)
  size_t size;     // readable bytes from base
  uint32_t bits;   // buffered bits, the next one in bit 0
  uint32_t count;  // valid bits in `bits`

  static constexpr uint32_t kPeekReach = 16;  // bits that PeekBits makes available
};

inline void BitReaderStart(BitReader* r, const uint8_t* data, size_t size) {
  r->base = data;
  r->at = 0;
  r->size = size;
  r->bits = 0;
  r->count = 0;
}

[[gnu::always_inline]] inline void BitReaderRefill(BitReader* r) {
  if (r->count >= 16) return;
  uint32_t pair;
  if (r->size >= 2 && r->at <= r->size - 2) {
    pair = r->base[r->at] | (uint32_t(r->base[r->at + 1]) << 8);
  } else {
    pair = r->at < r->size ? r->base[r->at] : 0;
  }
  r->bits |= pair << r->count;
  r->count += 16;
  r->at += 2;
}

// Next n bits (n <= 16) without consuming them.
[[gnu::always_inline]] inline uint32_t PeekBits(BitReader* r, uint32_t n) {
  BitReaderRefill(r);
  return r->bits & ((1u << n) - 1);
}

// The entry at the next n bits (n <= 16) of a table of 2^n entries.
[[gnu::always_inline]] inline uint32_t PeekEntry(BitReader* r, const uint32_t* table, uint32_t n) {
  return table[PeekBits(r, n)];
}

// Consumes n bits (n <= 16) that a PeekBits of at least n made available.
[[gnu::always_inline]] inline void SkipBits(BitReader* r, uint32_t n) {
  r->bits >>= n;
  r->count -= n;
}

[[gnu::always_inline]] inline uint32_t ReadBits(BitReader* r, uint32_t n) {
  uint32_t v = PeekBits(r, n);
  SkipBits(r, n);
  return v;
}

[[gnu::always_inline]] inline uint32_t ReadBit(BitReader* r) { return ReadBits(r, 1); }

// Bits consumed from the start of the data.
inline size_t BitReaderPosition(const BitReader* r) { return r->at * 8 - r->count; }

// 1 when bits past the end of the data have been consumed.
inline int BitReaderOverrun(const BitReader* r) { return BitReaderPosition(r) > r->size * 8; }
