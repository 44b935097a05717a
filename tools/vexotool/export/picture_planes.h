#pragma once
// A decoded picture through its palette as the planes the VP9 encoder takes, enlarged by
// a whole number with nearest-neighbour so that pixel art stays sharp.
#include <cstdint>

struct vpx_image;

struct IndexedPicture {
  const uint8_t* indices = nullptr;  // width x height, top-down
  uint32_t width = 0, height = 0;
  const uint8_t* palette = nullptr;  // 256 x RGB
};

// 4:2:0 YUV with the BT.601 matrix in studio range; each chroma sample is the mean of the
// 2 x 2 enlarged pixels it covers (those that exist, at odd edges), so at an even scale it
// is exactly its source pixel's colour.
void FillI420(const IndexedPicture& picture, uint32_t scale, vpx_image* image);
// 4:4:4 with the planes G, B, R: the lossless form of the RGB picture.
void FillGbr(const IndexedPicture& picture, uint32_t scale, vpx_image* image);
