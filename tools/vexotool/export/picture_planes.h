#pragma once
// RGB pictures as the planes the VP9 encoder takes.
#include <cstdint>

struct vpx_image;

// 4:2:0 YUV with the BT.601 matrix in studio range; each chroma sample is the mean of the
// 2 x 2 pixels it covers (the pixels that exist, at odd edges).
void RgbToI420(const uint8_t* rgb, uint32_t width, uint32_t height, vpx_image* image);
// 4:4:4 with the planes G, B, R: the lossless form of an RGB picture.
void RgbToGbr(const uint8_t* rgb, uint32_t width, uint32_t height, vpx_image* image);
