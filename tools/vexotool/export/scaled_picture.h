#pragma once
// The decoded picture through its palette as RGB, enlarged by a whole number with
// nearest-neighbour so that pixel art stays sharp.
#include <cstdint>
#include <vector>

struct ScaledPicture {
  uint32_t width = 0, height = 0;  // after scaling
  std::vector<uint8_t> rgb;        // width x height x 3, top-down
};

// indices: width x height palette indices, top-down; palette: 256 x RGB.
void ScalePicture(const uint8_t* indices, uint32_t width, uint32_t height, const uint8_t* palette, uint32_t scale,
                  ScaledPicture* out);
