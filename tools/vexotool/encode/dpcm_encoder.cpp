// DPCM coding: sample differences split into byte streams, one ByteTree each, after the first frame.
#include "tools/vexotool/encode/dpcm_encoder.h"

#include "tools/vexotool/encode/code_writer.h"
#include "tools/vexotool/encode/byte_tree.h"

namespace {

inline uint16_t Sample(const int16_t* s, int bits) {
  return bits == 8 ? static_cast<uint16_t>(((*s >> 8) + 128) & 255) : static_cast<uint16_t>(*s);
}

}  // namespace

void EncodeDpcm(const int16_t* samples, size_t frames, int channels, int bits, std::vector<uint8_t>* out) {
  const int trees = (bits == 16 ? 2 : 1) * channels;
  // Byte streams per tree: tree t codes channel t / (bits / 8), byte t % (bits / 8).
  std::vector<uint8_t> streams[4];
  uint64_t counts[4][256] = {};
  for (int t = 0; t < trees; ++t) streams[t].reserve(frames);
  for (size_t f = 1; f < frames; ++f)
    for (int ch = 0; ch < channels; ++ch) {
      uint16_t d = static_cast<uint16_t>(Sample(samples + f * channels + ch, bits) -
                                         Sample(samples + (f - 1) * channels + ch, bits));
      if (bits == 8) {
        streams[ch].push_back(static_cast<uint8_t>(d));
      } else {
        streams[2 * ch].push_back(static_cast<uint8_t>(d));
        streams[2 * ch + 1].push_back(static_cast<uint8_t>(d >> 8));
      }
    }
  ByteCode codes[4];
  for (int t = 0; t < trees; ++t) {
    for (uint8_t b : streams[t]) ++counts[t][b];
    if (streams[t].empty()) counts[t][0] = 1;
    codes[t] = BuildByteCode(counts[t]);
  }
  CodeWriter w;
  StartBits(&w, out);
  PutBits(&w, 1, 1);
  PutBits(&w, channels == 2, 1);
  PutBits(&w, bits == 16, 1);
  for (int t = 0; t < trees; ++t) {
    PutBits(&w, 1, 1);
    WriteByteTree(&w, codes[t]);
  }
  if (frames) {
    // First frame, most significant byte first; stereo right channel first.
    for (int ch = channels - 1; ch >= 0; --ch) {
      uint16_t s = Sample(samples + ch, bits);
      if (bits == 16) PutBits(&w, s >> 8, 8);
      PutBits(&w, s & 255, 8);
    }
  }
  for (size_t i = 0; i + 1 < frames; ++i)
    for (int t = 0; t < trees; ++t) PutByte(&w, codes[t], streams[t][i]);
  FinishBits(&w, 4);
}
