#pragma once
// Coding every frame of a video several ways and writing the way that makes the smallest file.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/vexotool/encode/block_coder.h"
#include "tools/vexotool/encode/palette_chunk.h"
#include "tools/vexotool/encode/token_classes.h"
#include "tools/vexotool/encode/word_tree.h"

// One way of coding every frame: the block codings it chose and the statistics of its
// tokens. The tokens themselves are made again from the kept pictures when needed.
struct VideoCoding {
  bool search = false;               // block codings chosen by estimated bits (else block by block)
  bool redrawUnchanged = false;      // the search may also draw unchanged blocks
  std::optional<TreeSet> costTrees;  // set: chosen with these trees' code lengths
  std::vector<uint8_t> choices;      // per stored frame and block: the coding chosen
  std::vector<uint8_t> noSkip;       // per stored frame
  std::vector<TreeStats> stats = std::vector<TreeStats>(kTreeCount);
  TokenClasses classes;                              // of the tokens, until the trees are built
  std::vector<std::pair<uint32_t, uint32_t>> swaps;  // full-block values replaced, in order
  TreeSet trees;
  uint64_t replaced = 0;  // pixel pairs changed to leave a marker value free
};

// The picture side of a Vexo file, in two passes: every frame is first coded (counting
// the statistics and keeping the picture), then the trees are built from the statistics
// and each frame's video data is coded again and written with them. Frames are coded in
// three ways at once (block by block, and by searches that keep or may redraw unchanged
// blocks), and the one that gives the smallest file is kept. While the stored pictures
// are few enough, more searches over them, with the code lengths of the whole video's
// trees, may do better still.
struct VideoEncoder {
  BlockCoder coder;
  size_t frames = 0;                                // stored frames added
  std::vector<uint8_t> decoded;                     // what the decoder shows after the last frame
  std::vector<uint8_t> first;                       // frame 0's picture, for the ring frame
  uint8_t palette[kPaletteBytes] = {};              // current palette, 6-bit
  uint8_t firstPalette[kPaletteBytes] = {};         // frame 0's
  std::vector<std::vector<uint8_t>> paletteChunks;  // per stored frame; empty: none
  VideoCoding codings[3];
  VideoCoding refined;
  bool refining = true;                 // the kept pictures are few enough for more searches
  std::vector<uint8_t> kept;            // every stored picture
  std::vector<uint8_t> keptPalettes;    // and its palette (8-bit components)
  std::vector<uint8_t> keptExact;       // 1 where lossy merging was off (the ring frame)
  const VideoCoding* chosen = nullptr;  // set by BuildVideoTrees
  // A coding's frames made again in order: the next frame, and the decoder's picture
  // before it.
  const VideoCoding* replayed = nullptr;
  size_t replayNext = 0;
  std::vector<uint8_t> replayDecoded;
  BlockCosts replayCosts;
  std::vector<uint32_t> tokens;  // scratch: one frame's tokens
};

void SetUpVideoEncoder(VideoEncoder* v, int width, int height, int version, int lossy);
// Makes room for `frames` stored frames in all (optional: the pictures are kept, and
// growing the room as they come costs up to twice their size for a moment).
void ReserveVideoFrames(VideoEncoder* v, size_t frames);
// Adds the next regular frame: its stored picture and its palette (6-bit components).
void AddVideoFrame(VideoEncoder* v, const uint8_t* picture, const uint8_t* palette6);
// Adds the ring frame that turns the last frame back into frame 0.
void AddRingFrame(VideoEncoder* v);
bool BuildVideoTrees(VideoEncoder* v, std::string* error);
// After BuildVideoTrees: appends stored frame k's video data, padded to a multiple of 4
// bytes; whether the frame has no skip block; the trees block and sizes. Frames are
// fastest written in order.
bool WriteVideoData(VideoEncoder* v, size_t k, std::vector<uint8_t>* out);
inline bool FrameHasNoSkip(const VideoEncoder& v, size_t k) { return v.chosen->noSkip[k]; }
inline const TreeSet& VideoTrees(const VideoEncoder& v) { return v.chosen->trees; }
