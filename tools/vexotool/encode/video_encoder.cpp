#include "tools/vexotool/encode/video_encoder.h"

#include <cstring>

#include "tools/vexotool/encode/code_writer.h"
#include "tools/vexotool/encode/symbols.h"

namespace {

void AddCoded(VideoEncoder* v, const uint8_t* picture, const uint8_t* palette6) {
  const bool firstFrame = v->noSkip.empty();
  if (firstFrame || std::memcmp(palette6, v->palette, kPaletteBytes) != 0) {
    uint8_t previous[kPaletteBytes] = {};
    if (!firstFrame) std::memcpy(previous, v->palette, kPaletteBytes);
    v->paletteChunks.push_back(CodePaletteChunk(previous, palette6));
    std::memcpy(v->palette, palette6, kPaletteBytes);
  } else {
    v->paletteChunks.emplace_back();
  }
  uint8_t palette8[kPaletteBytes];
  ExpandPalette(palette6, palette8);
  if (v->tokenStart.empty()) v->tokenStart.push_back(0);
  const size_t before = v->tokens.size();
  bool noSkip = CodePicture(&v->coder, picture, v->decoded.data(), !firstFrame, palette8, &v->tokens);
  v->noSkip.push_back(noSkip);
  v->tokenStart.push_back(v->tokens.size());
  CountTokens(v->tokens.data() + before, v->tokens.size() - before, v->stats.data());
}

// Bits of all frames' video data and the trees block when coded with `trees`.
uint64_t TotalBits(const VideoEncoder& v, const TreeSet& trees) {
  std::vector<uint8_t> bytes;
  CodeWriter w;
  StartBits(&w, &bytes);
  for (size_t k = 0; k + 1 < v.tokenStart.size(); ++k)
    if (!WriteTokens(v.tokens.data() + v.tokenStart[k], v.tokenStart[k + 1] - v.tokenStart[k], trees, &w))
      return UINT64_MAX;
  FinishBits(&w, 1);
  return 8 * (bytes.size() + trees.block.size());
}

}  // namespace

void SetUpVideoEncoder(VideoEncoder* v, int width, int height, int version, int lossy) {
  v->width = width;
  v->height = height;
  SetUpBlockCoder(&v->coder, width, height, version, lossy);
  v->decoded.assign(size_t(width) * height, 0);
}

void AddVideoFrame(VideoEncoder* v, const uint8_t* picture, const uint8_t* palette6) {
  AddCoded(v, picture, palette6);
  if (v->noSkip.size() == 1) {
    v->first = v->decoded;  // frame 0 as decoded (lossy merging may have changed it)
    std::memcpy(v->firstPalette, palette6, kPaletteBytes);
  }
}

void AddRingFrame(VideoEncoder* v) {
  const int lossy = v->coder.lossy;
  v->coder.lossy = 0;  // the ring frame must restore frame 0 exactly
  std::vector<uint8_t> target = v->first;
  uint8_t palette[kPaletteBytes];
  std::memcpy(palette, v->firstPalette, kPaletteBytes);
  AddCoded(v, target.data(), palette);
  v->coder.lossy = lossy;
}

bool BuildVideoTrees(VideoEncoder* v, std::string* error) {
  if (!BuildTreeSet(v->stats.data(), &v->trees, error)) return false;
  // Values first counted as recent-value hits may be cheaper as literals and the other
  // way round: count again with the codes just built and rebuild while that is shorter.
  uint64_t best = TotalBits(*v, v->trees);
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<TreeStats> stats(kTreeCount);
    bool counted = true;
    for (size_t k = 0; k + 1 < v->tokenStart.size() && counted; ++k)
      counted = RecountTokens(v->tokens.data() + v->tokenStart[k], v->tokenStart[k + 1] - v->tokenStart[k],
                              v->trees, stats.data());
    if (!counted) break;
    TreeSet next;
    if (!BuildTreeSet(stats.data(), &next, error)) break;
    uint64_t bits = TotalBits(*v, next);
    if (bits >= best) break;
    best = bits;
    v->trees = std::move(next);
  }
  return true;
}

bool WriteVideoData(const VideoEncoder& v, size_t k, std::vector<uint8_t>* out) {
  CodeWriter w;
  StartBits(&w, out);
  const size_t begin = v.tokenStart[k], end = v.tokenStart[k + 1];
  if (!WriteTokens(v.tokens.data() + begin, end - begin, v.trees, &w)) return false;
  FinishBits(&w, 4);
  return true;
}
