#pragma once
// Geometry of a transform-coded track: block size, transform length, critical bands.
#include <cstdint>

// Geometry of a transform-coded track: block size, transform length, critical bands.
struct TransformLayout {
  uint32_t frameLength;        // samples per channel per block
  uint32_t transformLength;    // N
  uint32_t transformChannels;  // transforms per block
  uint32_t nyquist;            // (effective rate + 1) / 2
  uint32_t bandCount;          // quantiser bands, at most TransformMaxBands
};

constexpr uint32_t TransformMaxBands = 25;

// Fills the layout for rate (Hz, > 0), channels (1 or 2) and the variant.
TransformLayout DescribeTransform(uint32_t rate, uint32_t channels, bool useDct);

// bandStarts[0..bandCount]: band boundaries in pairs of coefficients.
void ComputeBandStarts(const TransformLayout& layout, uint32_t* bandStarts);

// Run lengths of the run coding, in units of 8 coefficients.
extern const uint8_t TransformRunLengths[16];
