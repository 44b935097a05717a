#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vexotool/encode/block_coder.h"
#include "tools/vexotool/encode/palette_chunk.h"
#include "tools/vexotool/encode/word_tree.h"

// One way of coding every frame: its tokens and their statistics.
struct VideoCoding {
  bool search = false;           // block codings chosen by estimated bits (else block by block)
  bool redrawUnchanged = false;  // the search may also draw unchanged blocks
  std::vector<uint32_t> tokens;
  std::vector<size_t> tokenStart = std::vector<size_t>(1, 0);  // per stored frame, plus the end
  std::vector<uint8_t> noSkip;                                 // per stored frame
  std::vector<TreeStats> stats = std::vector<TreeStats>(kTreeCount);
  TreeSet trees;
  std::vector<TreeStats> treeStats;  // the statistics the trees were built from
  uint64_t replaced = 0;             // pixel pairs changed to leave a marker value free
};

// The picture side of a Vexo file, in two passes: every frame is first turned into
// tokens (counting the statistics), then the trees are built from the statistics and
// each frame's video data is written with them. Frames are coded in three ways at once
// (block by block, and by searches that keep or may redraw unchanged blocks), and the
// one that gives the smallest file is kept. While the stored pictures fit in memory they
// are kept, and more searches over them, with the code lengths of the whole video's
// trees, may do better still.
struct VideoEncoder {
  BlockCoder coder;
  size_t frames = 0;          // stored frames added
  std::vector<uint8_t> decoded;  // what the decoder shows after the last frame
  std::vector<uint8_t> before;   // the same before it (scratch)
  std::vector<uint8_t> first;    // frame 0's picture, for the ring frame
  uint8_t palette[kPaletteBytes] = {};       // current palette, 6-bit
  uint8_t firstPalette[kPaletteBytes] = {};  // frame 0's
  std::vector<std::vector<uint8_t>> paletteChunks;  // per stored frame; empty: none
  VideoCoding codings[3];
  VideoCoding refined;
  bool keeping = true;                // the pictures below are complete
  std::vector<uint8_t> kept;          // every stored picture
  std::vector<uint8_t> keptPalettes;  // and its palette (8-bit components)
  std::vector<uint8_t> keptExact;     // 1 where lossy merging was off (the ring frame)
  const VideoCoding* chosen = nullptr;  // set by BuildVideoTrees
};

void SetUpVideoEncoder(VideoEncoder* v, int width, int height, int version, int lossy);
// Adds the next regular frame: its stored picture and its palette (6-bit components).
void AddVideoFrame(VideoEncoder* v, const uint8_t* picture, const uint8_t* palette6);
// Adds the ring frame that turns the last frame back into frame 0.
void AddRingFrame(VideoEncoder* v);
bool BuildVideoTrees(VideoEncoder* v, std::string* error);
// After BuildVideoTrees: appends stored frame k's video data, padded to a multiple of 4
// bytes; whether the frame has no skip block; the trees block and sizes.
bool WriteVideoData(const VideoEncoder& v, size_t k, std::vector<uint8_t>* out);
inline bool FrameHasNoSkip(const VideoEncoder& v, size_t k) { return v.chosen->noSkip[k]; }
inline const TreeSet& VideoTrees(const VideoEncoder& v) { return v.chosen->trees; }
