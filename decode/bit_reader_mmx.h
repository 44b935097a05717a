#pragma once
// The wide bit reader of the video data, delivering the same bits as the plain one.
#include <cstddef>
#include <cstdint>
#include <cstring>

// LSB-first bit reader keeping a 64-bit buffer (the "MMX" variant). It delivers the
// same bits as BitReader; it refills with one unaligned 8-byte load while the data
// lasts and byte by byte (zeros past the end) near the end.
// The buffered bits start at bit 2 (bits 0 and 1 hold spent bits): masked, the buffer is
// the byte offset of the entry of the next bits in a table of 4-byte entries.
struct BitReaderMmx {
  const uint8_t* base;
  size_t at;
  size_t size;
  size_t loadEnd;  // 8-byte loads start below it: size - 7, or 0 for fewer than 8 bytes
  uint64_t bits;
  uint32_t end;  // the buffer bit past the buffered ones: 2 + their count, at most 63

  static constexpr uint32_t kFillLeast = 54;  // bits buffered after BitReaderFill
  static constexpr uint32_t kPeekReach = 32;  // bits that PeekBits makes available
};

inline void BitReaderStart(BitReaderMmx* r, const uint8_t* data, size_t size) {
  r->base = data;
  r->at = 0;
  r->size = size;
  r->loadEnd = size >= 8 ? size - 7 : 0;
  r->bits = 0;
  r->end = 2;
}

// Near the end of the data: byte by byte, zeros past the end. Out of line, taking and
// giving the reader by value, so that callers keep it in registers.
[[gnu::noinline]] inline BitReaderMmx BitReaderRefillTail(BitReaderMmx r) {
  while (r.end < 2 + BitReaderMmx::kFillLeast) {
    uint64_t byte = r.at < r.size ? r.base[r.at] : 0;
    r.bits |= byte << r.end;
    r.at += 1;
    r.end += 8;
  }
  return r;
}

// Fills the buffer to at least kFillLeast bits (bits past its end are zeros or the next
// bits of the data, so loading them again changes nothing).
[[gnu::always_inline]] inline void BitReaderFill(BitReaderMmx* r) {
  if (r->at < r->loadEnd) [[likely]] {
    uint64_t v;
    std::memcpy(&v, r->base + r->at, 8);
    r->bits |= v << r->end;
    r->at += (63 - r->end) >> 3;
    r->end |= 56;
    return;
  }
  *r = BitReaderRefillTail(*r);
}

[[gnu::always_inline]] inline void BitReaderRefill(BitReaderMmx* r) {
  if (r->end < 2 + BitReaderMmx::kPeekReach) BitReaderFill(r);
}

// Next n bits of the buffer, of the kPeekReach bits that the last PeekBits made available.
[[gnu::always_inline]] inline uint32_t PeekBuffered(const BitReaderMmx* r, uint32_t n) {
  return uint32_t(r->bits >> 2) & ((1u << n) - 1);
}

[[gnu::always_inline]] inline uint32_t PeekBits(BitReaderMmx* r, uint32_t n) {
  BitReaderRefill(r);
  return PeekBuffered(r, n);
}

// The entry at the next n buffered bits of a table of 2^n 4-byte entries.
[[gnu::always_inline]] inline uint32_t BufferedEntry(const BitReaderMmx* r, const uint32_t* table, uint32_t n) {
  uint32_t e;
  std::memcpy(&e, reinterpret_cast<const uint8_t*>(table) + (uint32_t(r->bits) & (((1u << n) - 1) << 2)), 4);
  return e;
}

[[gnu::always_inline]] inline uint32_t PeekEntry(BitReaderMmx* r, const uint32_t* table, uint32_t n) {
  BitReaderRefill(r);
  return BufferedEntry(r, table, n);
}

[[gnu::always_inline]] inline void SkipBits(BitReaderMmx* r, uint32_t n) {
  r->bits >>= n;
  r->end -= n;
}

[[gnu::always_inline]] inline uint32_t ReadBits(BitReaderMmx* r, uint32_t n) {
  uint32_t v = PeekBits(r, n);
  SkipBits(r, n);
  return v;
}

[[gnu::always_inline]] inline uint32_t ReadBit(BitReaderMmx* r) { return ReadBits(r, 1); }

// Bits consumed from the start of the data.
inline size_t BitReaderPosition(const BitReaderMmx* r) { return r->at * 8 - (r->end - 2); }

inline int BitReaderOverrun(const BitReaderMmx* r) { return BitReaderPosition(r) > r->size * 8; }
