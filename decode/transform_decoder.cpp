// Opening, decoding blocks of, and closing a transform-coded track's decoder.
#include "decode/transform_decoder.h"

#include <cmath>
#include <cstring>

#include "decode/dct.h"
#include "decode/fft.h"
#include "decode/transform_bands.h"
#include "decode/transform_bits.h"
#include "decode/transform_coefficients.h"
#include "decode/transform_samples.h"
#include "platform/aligned_alloc.h"
#include "platform/planned_block.h"

namespace {

// Turns each coded block into interleaved 16-bit samples. Opening sizes and allocates one block of
// memory for the record and its arrays. Each decode call then reads coefficients channel by
// channel, runs an inverse DCT or real FFT, rounds the result into the output buffer and blends
// its start with the tail kept from the call before. That tail makes the decoder stateful, so a
// track's blocks must be decoded in order.
constexpr uint32_t kMaxCoefficients = 4096;

// Quarter of the cosine table: the DCT needs angles in steps of pi / 2N, the real DFT
// steps of 2 pi / N.
uint32_t TableQuarter(const TransformDecoder* d) { return d->useDct ? d->transformLength : d->transformLength / 4; }

void ConvertSamples(const TransformDecoder* d, const float* x) {
  const uint32_t n = d->transformLength, channels = d->transformChannels;
  // The transforms yield twice the defined values; halving the scale is exact.
  const float scale = d->outputScale * 0.5f;
  int16_t* out = d->outputBuffer;
  if (channels == 1) {
    for (uint32_t i = 0; i < n; ++i) out[i] = RoundSample(x[i], scale);
  } else {
    // The transforms lie one after the other in x and leave interleaved: value 3 of the second,
    // x[n + 3], goes to out[7].
    for (uint32_t i = 0; i < n; ++i) {
      out[2 * i] = RoundSample(x[i], scale);
      out[2 * i + 1] = RoundSample(x[n + i], scale);
    }
  }
}

}  // namespace

TransformDecoder* TransformOpen(uint32_t rate, uint32_t channels, uint32_t useDct) {
  if (rate == 0 || channels < 1 || channels > 2) return nullptr;
  TransformLayout layout = DescribeTransform(rate, channels, useDct != 0);
  const uint32_t n = layout.transformLength;
  const uint32_t blockBytes = 2 * layout.frameLength * channels;
  const uint32_t workWords = 2 + static_cast<uint32_t>(std::lround(std::sqrt(n / 2.0)));
  const uint32_t tableFloats = useDct ? 5 * n / 4 : n / 2;

  uint32_t* bandStarts;
  uint32_t* fftWork;
  float* fftTables;
  int16_t* overlapTail;
  int16_t* outputBuffer;
  // Locals collect the array addresses because the record that will keep them is part of the same
  // allocation. They are read only after AllocPlannedBlock has succeeded.
  PlanSubBlock(reinterpret_cast<void**>(&bandStarts), (layout.bandCount + 1) * 4);
  PlanSubBlock(reinterpret_cast<void**>(&fftWork), workWords * 4);
  PlanSubBlock(reinterpret_cast<void**>(&fftTables), tableFloats * 4);
  PlanSubBlock(reinterpret_cast<void**>(&overlapTail), blockBytes / 2);
  PlanSubBlock(reinterpret_cast<void**>(&outputBuffer), blockBytes);
  auto* d = static_cast<TransformDecoder*>(AllocPlannedBlock(sizeof(TransformDecoder)));
  if (!d) return nullptr;

  std::memset(d, 0, sizeof *d);
  d->transformLength = n;
  d->outputScale = static_cast<float>(2.0 / std::sqrt(static_cast<double>(n)));
  d->blockBytes = blockBytes;
  d->overlapBytes = blockBytes / 16;
  d->transformChannels = layout.transformChannels;
  d->outputBuffer = outputBuffer;
  d->firstBlock = 1;
  d->bandCount = layout.bandCount;
  d->bandStarts = bandStarts;
  d->fftWork = fftWork;
  d->fftTables = fftTables;
  d->overlapTail = overlapTail;
  d->useDct = useDct != 0;
  ComputeBandStarts(layout, bandStarts);
  // The memset clears the record but not its arrays, so this word needs its own zero to make the
  // first decode build the cosine table.
  fftWork[0] = 0;
  return d;
}

void TransformDecodeBlock(TransformDecoder* d, const int16_t** samples, uint32_t* byteCount, const uint8_t* data,
                          const uint8_t* dataEnd, const uint8_t** next) {
  const uint32_t n = d->transformLength, quarter = TableQuarter(d);
  if (d->fftWork[0] == 0) {
    BuildQuarterCosines(d->fftTables, quarter);
    d->fftWork[0] = quarter;
  }

  // Must hold transformChannels * N floats, as channel ch starts at ch * N.
  alignas(32) float coefficients[kMaxCoefficients];
  TransformBits bits = StartTransformBits(data, dataEnd);
  if (d->useDct) ReadTransformBits(bits, 2);
  for (uint32_t ch = 0; ch < d->transformChannels; ++ch) {
    float* c = coefficients + ch * n;
    ReadTransformChannel(bits, d->bandStarts, d->bandCount, n, c);
    if (d->useDct) {
      alignas(32) float work[kMaxCoefficients / 2];
      InverseDct(c, work, n, d->fftTables);
    } else {
      InverseRealFft(c, n, d->fftTables, quarter);
    }
  }
  ConvertSamples(d, coefficients);

  const uint32_t total = d->blockBytes / 2, m = d->overlapBytes / 2;
  // The first block has no predecessor, and overlapTail holds no samples yet.
  if (d->firstBlock)
    d->firstBlock = 0;
  else
    CrossfadeBlock(d->outputBuffer, d->overlapTail, m);
  // Saved only after the crossfade, which still needs the old tail.
  std::memcpy(d->overlapTail, d->outputBuffer + (total - m), m * sizeof(int16_t));

  if (samples) *samples = d->outputBuffer;
  // The last m samples are held back and come out blended into the next block: of 4096 bytes, 3840
  // are reported.
  if (byteCount) *byteCount = d->blockBytes - d->overlapBytes;
  if (next) *next = TransformBitsNextWord(bits);
}

// One call frees the arrays too, so sample pointers handed out earlier end here.
void TransformClose(TransformDecoder* d) { FreeAligned(d); }
