#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vexotool/encode/block_coder.h"
#include "tools/vexotool/encode/palette_chunk.h"
#include "tools/vexotool/encode/word_tree.h"

// The picture side of a Vexo file, in two passes: every frame is first turned into
// tokens (counting the statistics), then the trees are built from the statistics and
// each frame's video data is written with them.
struct VideoEncoder {
  BlockCoder coder;
  int width = 0, height = 0;  // as stored
  std::vector<uint8_t> decoded;  // what the decoder shows after the last frame
  std::vector<uint8_t> first;    // frame 0's picture, for the ring frame
  uint8_t palette[kPaletteBytes] = {};       // current palette, 6-bit
  uint8_t firstPalette[kPaletteBytes] = {};  // frame 0's
  std::vector<uint32_t> tokens;
  std::vector<size_t> tokenStart;  // per stored frame, plus the end
  std::vector<uint8_t> noSkip;     // per stored frame
  std::vector<std::vector<uint8_t>> paletteChunks;  // per stored frame; empty: none
  std::vector<TreeStats> stats = std::vector<TreeStats>(kTreeCount);
  TreeSet trees;
};

void SetUpVideoEncoder(VideoEncoder* v, int width, int height, int version, int lossy);
// Adds the next regular frame: its stored picture and its palette (6-bit components).
void AddVideoFrame(VideoEncoder* v, const uint8_t* picture, const uint8_t* palette6);
// Adds the ring frame that turns the last frame back into frame 0.
void AddRingFrame(VideoEncoder* v);
bool BuildVideoTrees(VideoEncoder* v, std::string* error);
// Appends stored frame k's video data, padded to a multiple of 4 bytes.
bool WriteVideoData(const VideoEncoder& v, size_t k, std::vector<uint8_t>* out);
inline size_t StoredFrames(const VideoEncoder& v) { return v.noSkip.size(); }
