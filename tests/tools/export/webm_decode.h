/*
 * Turns the raw blocks of a WebM track into pictures and samples that a test can compare. Both
 * decoders take the blocks in the order given, since each codec carries state from one block to
 * the next, and they report trouble through a failed flag rather than an exception. What was
 * decoded before a failure stays in the result.
 */
#pragma once
// Decoding the tracks of a WebM file read back: VP9 with libvpx into RGB pictures, Opus
// with libopus into 48 kHz samples with the pre-skip and the end's padding dropped.
#include <opus/opus.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/tools/export/webm_file.h"

struct RgbPicture {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

inline uint8_t Clamp(double v) { return uint8_t(std::clamp(v + 0.5, 0.0, 255.0)); }

// GBR planes (lossless) taken as they are; 4:2:0 studio-range BT.601 converted back.
inline RgbPicture ToRgb(const vpx_image_t* img) {
  RgbPicture p;
  p.width = img->d_w;
  p.height = img->d_h;
  p.rgb.resize(size_t(p.width) * p.height * 3);
  const bool gbr = img->cs == VPX_CS_SRGB;
  for (unsigned y = 0; y < p.height; ++y)
    for (unsigned x = 0; x < p.width; ++x) {
      // 4:2:0 chroma has one sample per 2x2 block, so pixels 6 and 7 both read column 3.
      const unsigned cx = gbr ? x : x / 2, cy = gbr ? y : y / 2;
      const int a = img->planes[0][y * img->stride[0] + x];
      const int b = img->planes[1][cy * img->stride[1] + cx];
      const int c = img->planes[2][cy * img->stride[2] + cx];
      uint8_t* out = p.rgb.data() + 3 * (size_t(y) * p.width + x);
      if (gbr) {
        // Plane 0 holds green, plane 1 blue and plane 2 red.
        out[0] = uint8_t(c);
        out[1] = uint8_t(a);
        out[2] = uint8_t(b);
      } else {
        // Studio-range luma runs from 16 to 235: 16 gives 0 and 235 gives 1.164383 * 219, about
        // 255.
        const double yy = 1.164383 * (a - 16), u = b - 128, v = c - 128;
        out[0] = Clamp(yy + 1.596027 * v);
        out[1] = Clamp(yy - 0.391762 * u - 0.812968 * v);
        out[2] = Clamp(yy + 2.017232 * u);
      }
    }
  return p;
}

struct Vp9Decoded {
  std::vector<RgbPicture> pictures;
  int profile = -1;
  bool lossless444 = false;  // every picture 4:4:4 in the sRGB colour space
  bool failed = false;
};

inline Vp9Decoded DecodeVp9(const std::vector<const WebmBlock*>& blocks) {
  Vp9Decoded out;
  vpx_codec_ctx_t codec;
  if (vpx_codec_dec_init(&codec, vpx_codec_vp9_dx(), nullptr, 0) != VPX_CODEC_OK) {
    out.failed = true;
    return out;
  }
  // The loop can only clear this, so a track that yields no picture leaves it true.
  out.lossless444 = true;
  for (const WebmBlock* b : blocks) {
    if (vpx_codec_decode(&codec, b->data.data(), unsigned(b->data.size()), nullptr, 0) != VPX_CODEC_OK) {
      out.failed = true;
      break;
    }
    vpx_codec_iter_t iter = nullptr;
    // The iterator is drained before the next decode call, because the images belong to the codec
    // and may not outlast that call.
    while (vpx_image_t* img = vpx_codec_get_frame(&codec, &iter)) {
      out.lossless444 = out.lossless444 && img->fmt == VPX_IMG_FMT_I444 && img->cs == VPX_CS_SRGB;
      out.pictures.push_back(ToRgb(img));
    }
  }
  vpx_codec_destroy(&codec);
  return out;
}

struct OpusDecoded {
  unsigned channels = 0;
  std::vector<float> samples;  // interleaved, 48 kHz
  bool failed = false;
};

inline OpusDecoded DecodeOpus(const WebmTrack& track, const std::vector<const WebmBlock*>& blocks) {
  OpusDecoded out;
  out.channels = unsigned(track.channels);
  int error = 0;
  OpusDecoder* decoder = opus_decoder_create(48000, int(out.channels), &error);
  if (!decoder) {
    out.failed = true;
    return out;
  }
  // 5760 samples a channel are 120 ms at 48 kHz, the longest Opus packet, so a valid packet fits.
  std::vector<float> packet(5760 * out.channels);
  int64_t dropAtEnd = 0;
  for (const WebmBlock* b : blocks) {
    const int n = opus_decode_float(decoder, b->data.data(), opus_int32(b->data.size()), packet.data(), 5760, 0);
    if (n < 0) {
      out.failed = true;
      break;
    }
    out.samples.insert(out.samples.end(), packet.begin(), packet.begin() + n * out.channels);
    // Nanoseconds to samples, rounded to nearest: 6500000 ns give 312. Each block overwrites the
    // value, so only the last block's padding counts.
    dropAtEnd = (b->discardPadding * 48000 + 500000000) / 1000000000;
  }
  opus_decoder_destroy(decoder);
  // The pre-skip from the identification header ("OpusHead", version, channels, pre-skip).
  const std::vector<uint8_t>& head = track.codecPrivate;
  // A little-endian count per channel: bytes 0x38 0x01 are 312, or 624 floats in stereo. A shorter
  // header means no pre-skip.
  const size_t preSkip = head.size() >= 12 ? size_t(head[10] | head[11] << 8) * out.channels : 0;
  const size_t tail = size_t(dropAtEnd) * out.channels;
  // Checked before either erase, which would otherwise run past the ends of the vector.
  if (out.samples.size() < preSkip + tail) {
    out.failed = true;
    return out;
  }
  out.samples.erase(out.samples.end() - ptrdiff_t(tail), out.samples.end());
  out.samples.erase(out.samples.begin(), out.samples.begin() + ptrdiff_t(preSkip));
  return out;
}
