#pragma once
// The transform sound encoder: block sizes and critical bands by rate and channels, one block at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

// Encoder of the transform sound codec: blocks of T interleaved samples that overlap by
// M = T / 16, coded as a forward DCT per channel (DCT variant) or one real DFT of the
// interleaved stream (real-DFT variant), with one quantiser index per critical band.
struct TransformEncoder {
  int rate = 0, channels = 0;
  bool useDct = true;
  int quality = 5;       // 1-10
  int frameLength = 0;   // FL, samples per channel per block
  int length = 0;        // N
  int transforms = 0;    // C
  int blockSamples = 0;  // T
  int overlap = 0;       // M
  int bandCount = 0;
  bool bandsDistinct = true;  // band starts strictly increasing
  std::vector<int> bandStarts;
};

void SetUpTransformEncoder(TransformEncoder* e, int rate, int channels, bool useDct, int quality);
// Bytes of sound one block adds to the output: 2 x (T - M).
inline int TransformBlockBytes(const TransformEncoder& e) { return 2 * (e.blockSamples - e.overlap); }
// Codes block number `block` of the interleaved samples (positions past `count` are
// silence) and appends it, padded to whole 32-bit words.
void EncodeTransformBlock(TransformEncoder* e, const int16_t* samples, size_t count, size_t block,
                          std::vector<uint8_t>* out);
