#pragma once
// The kernels that convert the rows of a rectangle, plain, smoothed and vectorised.
#include <cstddef>
#include <cstdint>

#include "display/pixel_converter.h"

// One kernel per converter kind (ConvertKernel, display/pixel_converter.h).

// kernels_plain.cpp
void CopyKernel8(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);
void DoubleKernel8(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);
void InterlaceKernel8(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);
void LookupKernel16(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);
void DoubleKernel16(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);
void InterlaceKernel16(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);

// kernels_smooth.cpp
void SmoothKernel8(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);
void SmoothKernel16(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);

// kernels_sse2.cpp: vector variants of kinds 1, 2, 7 and 8 (SSE2 on x86-64, the plain kernels elsewhere).
void DoubleKernel8Mmx(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);
void InterlaceKernel8Mmx(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);
void DoubleKernel16Mmx(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);
void InterlaceKernel16Mmx(const PixelConverter*, uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, int32_t, int32_t);
