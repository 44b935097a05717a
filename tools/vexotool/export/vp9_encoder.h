#pragma once
// VP9 video through libvpx at real-time speed settings: one compressed frame for each
// picture, in order (no frames held back). Profile 0 (4:2:0, BT.601) by default; lossless
// is profile 1, 4:4:4 in the sRGB colour space with the planes G, B, R.
#include <cstdint>
#include <string>
#include <vector>

#include <vpx/vpx_encoder.h>

struct IndexedPicture;

struct Vp9Settings {
  uint32_t width = 0, height = 0;  // of the source picture
  uint32_t scale = 1;
  uint32_t frameTime = 0;  // 10-microsecond units
  int quality = 6;         // 1 to 10
  bool lossless = false;
  uint32_t keyInterval = 0;  // frames between key frames at most
};

struct Vp9Frame {
  std::vector<uint8_t> data;
  bool key = false;
};

struct Vp9Encoder {
  vpx_codec_ctx_t codec{};
  vpx_image_t* image = nullptr;
  bool lossless = false;
  bool open = false;
  uint32_t scale = 1;
  uint32_t frameTime = 0;
};

bool OpenVp9Encoder(Vp9Encoder* e, const Vp9Settings& settings, std::string* error);
// Compresses picture `index` (shown at index x frameTime), enlarged by the scale.
bool EncodeVp9Frame(Vp9Encoder* e, const IndexedPicture& picture, uint64_t index, Vp9Frame* frame, std::string* error);
void CloseVp9Encoder(Vp9Encoder* e);
