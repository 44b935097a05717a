#pragma once

#include <cstdint>
#include <vector>

// Turns one stored picture (8-bit indices, width and height multiples of 4) into the
// tokens of its video data: runs of skip, fill, mono and full blocks in raster order.
struct BlockCoder {
  int width = 0, height = 0;
  int version = 4;             // 4: full-block runs may use modes 1 and 2
  int lossy = 0;               // 0 lossless; N merges blocks within N per component
  std::vector<uint8_t> kind;   // per block: 0 mono, 1 full, 2 skip, 3 fill
  std::vector<uint8_t> aux;    // fill colour or full-block mode
};

void SetUpBlockCoder(BlockCoder* c, int width, int height, int version, int lossy);

// Codes `picture` against `decoded`, the picture the decoder shows before this frame
// (null: every block is drawn). On return `decoded` holds what the decoder shows
// after it. palette (768 bytes, 8-bit components) is used by lossy merging only.
// Appends tokens; returns true when the frame has no skip block.
bool CodePicture(BlockCoder* c, const uint8_t* picture, uint8_t* decoded, bool haveDecoded,
                 const uint8_t* palette, std::vector<uint32_t>* tokens);
