// Vector kernels of kinds 1, 2, 7 and 8: pixels duplicated with unpack instructions, 16 (8-bit),
// 8 (kind 7) or 4 (kind 8) source pixels per step, the rest of a row one pixel at a time.
// Hosts without SSE2 use the plain kernels.
#include "display/converter_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstring>

namespace {

inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Lookups of in[0..3] in words 0-3 of a vector (words 4-7 zero).
inline __m128i Look4(const uint16_t* lookup, const uint8_t* in) {
  __m128i v = _mm_cvtsi32_si128(lookup[in[0]]);
  v = _mm_insert_epi16(v, lookup[in[1]], 1);
  v = _mm_insert_epi16(v, lookup[in[2]], 2);
  return _mm_insert_epi16(v, lookup[in[3]], 3);
}

// Lookups of in[0..7], one per word.
inline __m128i Look8(const uint16_t* lookup, const uint8_t* in) {
  __m128i v = Look4(lookup, in);
  v = _mm_insert_epi16(v, lookup[in[4]], 4);
  v = _mm_insert_epi16(v, lookup[in[5]], 5);
  v = _mm_insert_epi16(v, lookup[in[6]], 6);
  return _mm_insert_epi16(v, lookup[in[7]], 7);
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

inline void DoubleTail16(uint8_t* out, ptrdiff_t outPitch, bool both, const uint16_t* lookup,
                         const uint8_t* in, int32_t x, int32_t width) {
  for (; x < width; ++x) {
    uint32_t p = lookup[in[x]];
    Store32(out + 4 * x, p | p << 16);
    if (both) Store32(out + outPitch + 4 * x, p | p << 16);
  }
}

}  // namespace

void DoubleKernel8Mmx(const PixelConverter*, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in,
                      ptrdiff_t inPitch, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch)
    DoubleRow8<true>(out, outPitch, in, width);
}

void InterlaceKernel8Mmx(const PixelConverter*, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in,
                         ptrdiff_t inPitch, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch)
    DoubleRow8<false>(out, outPitch, in, width);
}

void DoubleKernel16Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in,
                       ptrdiff_t inPitch, int32_t width, int32_t height) {
  const uint16_t* lookup = c->lookup16;
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch) {
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
      const __m128i v = Look8(lookup, in + x);
      __m128i lo = _mm_unpacklo_epi16(v, v), hi = _mm_unpackhi_epi16(v, v);
      uint8_t* o = out + 4 * x;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), hi);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + outPitch), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + outPitch + 16), hi);
    }
    DoubleTail16(out, outPitch, true, lookup, in, x, width);
  }
}

void InterlaceKernel16Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch,
                          const uint8_t* in, ptrdiff_t inPitch, int32_t width, int32_t height) {
  const uint16_t* lookup = c->lookup16;
  for (int32_t y = 0; y < height; ++y, out += 2 * outPitch, in += inPitch) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
      const __m128i v = Look4(lookup, in + x);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_unpacklo_epi16(v, v));
    }
    DoubleTail16(out, outPitch, false, lookup, in, x, width);
  }
}

#else

void DoubleKernel8Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in,
                      ptrdiff_t inPitch, int32_t width, int32_t height) {
  DoubleKernel8(c, out, outPitch, in, inPitch, width, height);
}
void InterlaceKernel8Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in,
                         ptrdiff_t inPitch, int32_t width, int32_t height) {
  InterlaceKernel8(c, out, outPitch, in, inPitch, width, height);
}
void DoubleKernel16Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch, const uint8_t* in,
                       ptrdiff_t inPitch, int32_t width, int32_t height) {
  DoubleKernel16(c, out, outPitch, in, inPitch, width, height);
}
void InterlaceKernel16Mmx(const PixelConverter* c, uint8_t* out, ptrdiff_t outPitch,
                          const uint8_t* in, ptrdiff_t inPitch, int32_t width, int32_t height) {
  InterlaceKernel16(c, out, outPitch, in, inPitch, width, height);
}

#endif
