// Vector kernels of kinds 1, 2, 7 and 8: pixels duplicated with unpack instructions, 16 (8-bit),
// 8 (kind 7) or 4 (kind 8) source pixels per step, the rest of a row one pixel at a time.
// Hosts without SSE2 use the plain kernels.
#include "display/converter_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstring>

namespace {

inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Four lookups packed into 64 bits, first pixel lowest.
inline uint64_t Look4(const uint16_t* lookup, uint32_t four) {
  return uint64_t{lookup[four & 0xFF]} | uint64_t{lookup[(four >> 8) & 0xFF]} << 16 |
         uint64_t{lookup[(four >> 16) & 0xFF]} << 32 | uint64_t{lookup[four >> 24]} << 48;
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
      uint64_t eight = Load64(in + x);
      __m128i v = _mm_set_epi64x(static_cast<long long>(Look4(lookup, static_cast<uint32_t>(eight >> 32))),
                                 static_cast<long long>(Look4(lookup, static_cast<uint32_t>(eight))));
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
      uint32_t four;
      std::memcpy(&four, in + x, 4);
      __m128i v = _mm_cvtsi64_si128(static_cast<long long>(Look4(lookup, four)));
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
