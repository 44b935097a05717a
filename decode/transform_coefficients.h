#pragma once
// Coefficients of a transform block: coded floats, quantiser steps, one channel read.
#include <cstdint>

#include "decode/transform_bits.h"

// 29-bit coded float: bits 0-4 exponent e, 5-27 mantissa m, 28 sign; m * 2^(e - 23).
float DecodeCodedFloat(uint32_t bits);

// Step of quantiser index q: 10^(0.0664 q), the constant in single precision, the power in
// double precision, the result rounded to single precision.
float QuantiserStep(uint32_t q);

// Reads one channel's fields (coefficients 0 and 1, the quantisers, the runs) into c[0..n-1].
void ReadTransformChannel(TransformBits& bits, const uint32_t* bandStarts, uint32_t bandCount, uint32_t n, float* c);
