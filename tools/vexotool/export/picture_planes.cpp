#include "tools/vexotool/export/picture_planes.h"

#include <vpx/vpx_image.h>

#include <cstddef>
#include <initializer_list>

namespace {

uint8_t Luma(const uint8_t* p) { return uint8_t(((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) >> 8) + 16); }

}  // namespace

void RgbToI420(const uint8_t* rgb, uint32_t width, uint32_t height, vpx_image* image) {
  const size_t stride = size_t(width) * 3;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = rgb + y * stride;
    uint8_t* out = image->planes[VPX_PLANE_Y] + size_t(y) * image->stride[VPX_PLANE_Y];
    for (uint32_t x = 0; x < width; ++x) out[x] = Luma(in + 3 * x);
  }
  for (uint32_t cy = 0; cy < (height + 1) / 2; ++cy) {
    uint8_t* u = image->planes[VPX_PLANE_U] + size_t(cy) * image->stride[VPX_PLANE_U];
    uint8_t* v = image->planes[VPX_PLANE_V] + size_t(cy) * image->stride[VPX_PLANE_V];
    const uint32_t y0 = 2 * cy, y1 = y0 + 1 < height ? y0 + 1 : y0;
    for (uint32_t cx = 0; cx < (width + 1) / 2; ++cx) {
      const uint32_t x0 = 2 * cx, x1 = x0 + 1 < width ? x0 + 1 : x0;
      int sum[3] = {0, 0, 0};
      for (const uint32_t yy : {y0, y1})
        for (const uint32_t xx : {x0, x1}) {
          const uint8_t* p = rgb + yy * stride + 3 * xx;
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      // Four pixels summed: the coefficients' scale of 256 becomes 1024.
      u[cx] = uint8_t(((-38 * sum[0] - 74 * sum[1] + 112 * sum[2] + 512) >> 10) + 128);
      v[cx] = uint8_t(((112 * sum[0] - 94 * sum[1] - 18 * sum[2] + 512) >> 10) + 128);
    }
  }
}

void RgbToGbr(const uint8_t* rgb, uint32_t width, uint32_t height, vpx_image* image) {
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* in = rgb + size_t(y) * width * 3;
    uint8_t* g = image->planes[VPX_PLANE_Y] + size_t(y) * image->stride[VPX_PLANE_Y];
    uint8_t* b = image->planes[VPX_PLANE_U] + size_t(y) * image->stride[VPX_PLANE_U];
    uint8_t* r = image->planes[VPX_PLANE_V] + size_t(y) * image->stride[VPX_PLANE_V];
    for (uint32_t x = 0; x < width; ++x, in += 3) {
      r[x] = in[0];
      g[x] = in[1];
      b[x] = in[2];
    }
  }
}
