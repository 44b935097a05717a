// Indexed pictures enlarged into 4:2:0 YUV or GBR planes through their palette.
#include "tools/vexotool/export/picture_planes.h"

#include <vpx/vpx_image.h>

#include <cstddef>
#include <initializer_list>

namespace {

// Black gives 16 and white 235, the ends of the studio range: 220 x 255 + 128 is 56228, which
// shifted by 8 is 219, plus 16.
int Luma(const uint8_t* p) { return ((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) >> 8) + 16; }

// One plane: each source pixel's value from `table`, repeated scale x scale times.
void FillPlane(const IndexedPicture& p, uint32_t scale, const uint8_t* table, uint8_t* plane, int stride) {
  for (uint32_t y = 0; y < p.height; ++y) {
    const uint8_t* in = p.indices + size_t(y) * p.width;
    // Rows are found through the stride, which may be wider than the picture.
    uint8_t* row = plane + size_t(y) * scale * stride;
    uint8_t* out = row;
    for (uint32_t x = 0; x < p.width; ++x)
      for (uint32_t i = 0; i < scale; ++i) *out++ = table[in[x]];
    // The first enlarged row is finished by now and is copied to the scale - 1 rows below it.
    for (uint32_t i = 1; i < scale; ++i)
      for (uint32_t x = 0; x < p.width * scale; ++x) row[size_t(i) * stride + x] = row[x];
  }
}

}  // namespace

void FillI420(const IndexedPicture& p, uint32_t scale, vpx_image* image) {
  uint8_t luma[256];
  for (int i = 0; i < 256; ++i) luma[i] = uint8_t(Luma(p.palette + 3 * i));
  FillPlane(p, scale, luma, image->planes[VPX_PLANE_Y], image->stride[VPX_PLANE_Y]);
  const uint32_t width = p.width * scale, height = p.height * scale;
  // Rounded up, so an odd last row or column still gets its chroma sample.
  for (uint32_t cy = 0; cy < (height + 1) / 2; ++cy) {
    uint8_t* u = image->planes[VPX_PLANE_U] + size_t(cy) * image->stride[VPX_PLANE_U];
    uint8_t* v = image->planes[VPX_PLANE_V] + size_t(cy) * image->stride[VPX_PLANE_V];
    // At an odd edge the last row stands in for the missing one and is counted twice, so the sum
    // always holds four pixels.
    const uint32_t y0 = 2 * cy, y1 = y0 + 1 < height ? y0 + 1 : y0;
    // Dividing by the scale leads back to the source row: at scale 3, enlarged rows 2 and 3 come
    // from source rows 0 and 1.
    const uint8_t* rows[2] = {p.indices + size_t(y0 / scale) * p.width, p.indices + size_t(y1 / scale) * p.width};
    for (uint32_t cx = 0; cx < (width + 1) / 2; ++cx) {
      const uint32_t x0 = 2 * cx, x1 = x0 + 1 < width ? x0 + 1 : x0;
      int sum[3] = {0, 0, 0};
      for (const uint8_t* row : rows)
        for (const uint32_t x : {x0 / scale, x1 / scale}) {
          const uint8_t* colour = p.palette + 3 * row[x];
          for (int c = 0; c < 3; ++c) sum[c] += colour[c];
        }
      // Four pixels summed: the coefficients' scale of 256 becomes 1024.
      u[cx] = uint8_t(((-38 * sum[0] - 74 * sum[1] + 112 * sum[2] + 512) >> 10) + 128);
      // The coefficients add up to 0, so any grey gives exactly 128.
      v[cx] = uint8_t(((112 * sum[0] - 94 * sum[1] - 18 * sum[2] + 512) >> 10) + 128);
    }
  }
}

void FillGbr(const IndexedPicture& p, uint32_t scale, vpx_image* image) {
  uint8_t component[3][256];
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) component[c][i] = p.palette[3 * i + c];
  // The palette is stored R, G, B, hence the component order 1, 2, 0. All three planes have full
  // size, so no colour is averaged.
  FillPlane(p, scale, component[1], image->planes[VPX_PLANE_Y], image->stride[VPX_PLANE_Y]);
  FillPlane(p, scale, component[2], image->planes[VPX_PLANE_U], image->stride[VPX_PLANE_U]);
  FillPlane(p, scale, component[0], image->planes[VPX_PLANE_V], image->stride[VPX_PLANE_V]);
}
