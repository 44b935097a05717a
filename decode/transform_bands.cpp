// Block and transform sizes of a transform-coded track, and its critical band starts.
#include "decode/transform_bands.h"

namespace {

// Critical band edges in Hz.
const uint32_t kBandEdges[TransformMaxBands] = {0,    100,  200,  300,  400,  510,   630,  770,  920,
                                                1080, 1270, 1480, 1720, 2000, 2320,  2700, 3150, 3700,
                                                4400, 5300, 6400, 7700, 9500, 12000, 15500};

}  // namespace

const uint8_t TransformRunLengths[16] = {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32, 64};

// Without useDct the channels share one transform: stereo at 44100 Hz gets length 4096 and, from
// the effective rate 88200, nyquist 44100. Bands count only while their lower edge is below
// nyquist: mono at 11025 Hz has nyquist 5513 and 20 bands.
TransformLayout DescribeTransform(uint32_t rate, uint32_t channels, bool useDct) {
  TransformLayout l{};
  l.frameLength = rate >= 44100 ? 2048 : rate >= 22050 ? 1024 : 512;
  l.transformLength = useDct ? l.frameLength : l.frameLength * channels;
  l.transformChannels = useDct ? channels : 1;
  uint64_t effectiveRate = useDct ? uint64_t{rate} : uint64_t{rate} * channels;
  l.nyquist = static_cast<uint32_t>((effectiveRate + 1) / 2);
  while (l.bandCount < TransformMaxBands && kBandEdges[l.bandCount] < l.nyquist) ++l.bandCount;
  return l;
}

void ComputeBandStarts(const TransformLayout& layout, uint32_t* bandStarts) {
  uint32_t half = layout.transformLength / 2;
  for (uint32_t i = 0; i < layout.bandCount; ++i) {
    uint32_t start = static_cast<uint32_t>(uint64_t{kBandEdges[i]} * half / layout.nyquist);
    // Pair 0 is never in a band, because ReadTransformChannel reads coefficients 0 and 1 as coded
    // floats and begins its runs at 2. Low edges may therefore share a start.
    bandStarts[i] = start ? start : 1;
  }
  bandStarts[layout.bandCount] = half;
}
