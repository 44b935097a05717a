#pragma once
// The decoder of one transform-coded sound track.
#include <cstdint>

// Decoder of one transform-coded sound track. The record and its arrays are one block.
struct TransformDecoder {
  uint32_t transformLength;    // N
  float outputScale;           // 2 / sqrt(N)
  uint32_t blockBytes;         // bytes of one whole block of 16-bit output
  uint32_t overlapBytes;       // blockBytes / 16
  uint32_t transformChannels;  // transforms per block
  int16_t* outputBuffer;       // blockBytes bytes: the output of the last block
  uint32_t firstBlock;         // set until the first block has been decoded
  uint32_t bandCount;
  uint32_t* bandStarts;  // bandCount + 1 band boundaries, in pairs of coefficients
  uint32_t* fftWork;     // word 0: 0 until fftTables holds the transform's tables
  float* fftTables;      // quarter-wave cosine table of the fast transform
  int16_t* overlapTail;  // last overlapBytes / 2 samples of the previous block
  uint32_t useDct;
};

// rate in Hz (> 0), channels 1 or 2, useDct 0 (real DFT) or 1 (DCT). Null on failure.
TransformDecoder* TransformOpen(uint32_t rate, uint32_t channels, uint32_t useDct);

// Decodes the block at data (never reading at or past dataEnd; missing bits read as 0).
// samples receives outputBuffer, byteCount blockBytes - overlapBytes, next the word after
// the block (at most dataEnd). Any output address may be null.
void TransformDecodeBlock(TransformDecoder* d, const int16_t** samples, uint32_t* byteCount, const uint8_t* data,
                          const uint8_t* dataEnd, const uint8_t** next);

void TransformClose(TransformDecoder* d);
