// Vector kernels of kinds 1, 2, 7 and 8: pixels duplicated with unpack instructions, 16 (8-bit),
// 8 (kind 7) or 4 (kind 8) source pixels per step, the rest of a row one pixel at a time.
// Other hosts use the plain kernels.
#include "display/converter_kernels.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>

#include <cstring>

namespace {

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Lookups of the four indices in four (lowest byte first) in words 0-3 of a vector, words 4-7
// zero. One table lookup per pixel is the cost of these kernels, so the sequence is spelled out:
// the indices come out of the word through its low and high byte registers (one shift for the
// upper half) and every lookup is inserted straight from the table, ten instructions for four
// pixels; compilers turn the same lookups written as intrinsics into extra copies and shifts.
// The indices are bytes, so every read stays inside the 256-entry table.
inline __m128i Look4(const uint16_t* lookup, uint32_t four) {
  __m128i v;
  uint32_t a, b;
  asm("pxor %[v], %[v]\n\t"
      "movzbl %b[four], %[a]\n\t"
      "movzbl %h[four], %[b]\n\t"
      "pinsrw $0, (%[t],%q[a],2), %[v]\n\t"
      "pinsrw $1, (%[t],%q[b],2), %[v]\n\t"
      "shrl $16, %[four]\n\t"
      "movzbl %b[four], %[a]\n\t"
      "movzbl %h[four], %[b]\n\t"
      "pinsrw $2, (%[t],%q[a],2), %[v]\n\t"
      "pinsrw $3, (%[t],%q[b],2), %[v]"
      : [v] "=&x"(v), [a] "=&r"(a), [b] "=&R"(b), [four] "+Q"(four)
      : [t] "r"(lookup), "m"(*reinterpret_cast<const uint16_t(*)[256]>(lookup)));
  return v;
}

template <bool Both>
inline void DoubleRow8(uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, int32_t width) {
  int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    __m128i lo = _mm_unpacklo_epi8(v, v), hi = _mm_unpackhi_epi8(v, v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 16), hi);
    if (Both) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + outPitch + 2 * x), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + outPitch + 2 * x + 16), hi);
    }
  }
  for (; x < width; ++x) {
    out[2 * x] = out[2 * x + 1] = in[x];
    if (Both) out[outPitch + 2 * x] = out[outPitch + 2 * x + 1] = in[x];
  }
}

inline void DoubleTail16(uint8_t* out, ptrdiff_t outPitch, bool both, const uint16_t* lookup, const uint8_t* in,
                         int32_t x, int32_t width) {
  for (; x < width; ++x) {
    uint32_t p = lookup[in[x]];
    Store32(out + 4 * x, p | p << 16);
    if (both) Store32(out + outPitch + 4 * x, p | p << 16);
  }
}

}  // namespace

void DoubleKernel8Mmx(const PixelConverter*, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                      int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch) DoubleRow8<true>(out, outPitch, in, width);
}

void InterlaceKernel8Mmx(const PixelConverter*, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                         int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch) DoubleRow8<false>(out, outPitch, in, width);
}

void DoubleKernel16Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                       int32_t width, int32_t height) {
  const uint16_t* lookup = c->lookup16;
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch) {
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
      // Two independent halves: words 0-3 of each vector, doubled into 16 output bytes.
      __m128i lo = Look4(lookup, Load32(in + x)), hi = Look4(lookup, Load32(in + x + 4));
      lo = _mm_unpacklo_epi16(lo, lo);
      hi = _mm_unpacklo_epi16(hi, hi);
      uint8_t* o = out + 4 * x;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), hi);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + outPitch), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + outPitch + 16), hi);
    }
    DoubleTail16(out, outPitch, true, lookup, in, x, width);
  }
}

void InterlaceKernel16Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in,
                          ptrdiff_t inPitch, int32_t width, int32_t height) {
  const uint16_t* lookup = c->lookup16;
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
      const __m128i v = Look4(lookup, Load32(in + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_unpacklo_epi16(v, v));
    }
    DoubleTail16(out, outPitch, false, lookup, in, x, width);
  }
}

#else

void DoubleKernel8Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                      int32_t width, int32_t height) {
  DoubleKernel8(c, out, outPitch, in, inPitch, width, height);
}
void InterlaceKernel8Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in,
                         ptrdiff_t inPitch, int32_t width, int32_t height) {
  InterlaceKernel8(c, out, outPitch, in, inPitch, width, height);
}
void DoubleKernel16Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in, ptrdiff_t inPitch,
                       int32_t width, int32_t height) {
  DoubleKernel16(c, out, outPitch, in, inPitch, width, height);
}
void InterlaceKernel16Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in,
                          ptrdiff_t inPitch, int32_t width, int32_t height) {
  InterlaceKernel16(c, out, outPitch, in, inPitch, width, height);
}

#endif
