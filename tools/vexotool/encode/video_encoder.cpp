// The video encoder's passes: frames coded several ways, trees for each, the smallest coded again and written.
#include "tools/vexotool/encode/video_encoder.h"

#include <cstring>

#include "tools/vexotool/encode/code_writer.h"
#include "tools/vexotool/encode/symbols.h"

namespace {

constexpr int kRefinePasses = 2;
constexpr size_t kKeepLimit = size_t(512) << 20;  // bytes of pictures searched again

// Codes stored frame k with coding c again into v->tokens, its full-block values
// replaced as c->swaps says. Frames after the last one made are cheapest.
void ReplayFrame(VideoEncoder* v, const VideoCoding& c, size_t k) {
  const size_t size = v->decoded.size();
  if (v->replayed != &c || k < v->replayNext) {
    v->replayed = &c;
    v->replayNext = 0;
    v->replayDecoded.assign(size, 0);
    v->replayCosts = BlockCosts();
    if (c.costTrees) MakeCodeCosts(*c.costTrees, v->coder.version, &v->replayCosts);
    v->replayCosts.redrawUnchanged = c.redrawUnchanged;
  }
  const int lossy = v->coder.lossy;
  const size_t blocks = v->coder.choice.size();
  for (; v->replayNext <= k; ++v->replayNext) {
    const size_t n = v->replayNext;
    v->coder.lossy = v->keptExact[n] ? 0 : lossy;
    v->tokens.clear();
    ReplayPicture(&v->coder,
                  &v->kept[n * size],
                  v->replayDecoded.data(),
                  n > 0,
                  &v->keptPalettes[n * kPaletteBytes],
                  v->replayCosts,
                  &c.choices[n * blocks],
                  n == k ? &v->tokens : nullptr);
  }
  v->coder.lossy = lossy;
  if (c.swaps.empty()) return;
  for (uint32_t& token : v->tokens)
    for (const auto& [from, to] : c.swaps)
      if (token == TreeToken(2, from)) token = TreeToken(2, to);
}

// Counts a frame's tokens for coding c.
void CountFrame(VideoCoding* c, const std::vector<uint32_t>& tokens) {
  CountTokens(tokens.data(), tokens.size(), c->stats.data());
  AddTokenClasses(tokens.data(), tokens.size(), &c->classes);
}

// Bits of all frames' video data (without the padding of each frame) and the trees block
// when coded with `trees`.
uint64_t TotalBits(const VideoCoding& c, const TreeSet& trees) {
  const uint64_t bits = ClassBits(c.classes, c.stats.data(), trees);
  return bits == UINT64_MAX ? bits : 8 * ((bits + 7) / 8 + trees.block.size());
}

// The decoder tells leaves from internal nodes by a 16-bit value that no leaf holds, and
// each tree needs three values that none of its leaves hold for its recent-value
// escapes. When the full-block values leave too few, the least used full-block pairs
// are replaced by pairs already in use that repeat one of their pixels. Returns the
// values replaced.
uint64_t FreeValues(VideoEncoder* v, VideoCoding* c) {
  std::vector<uint64_t> full = c->stats[2].literal;  // as the replacements change it
  const std::vector<TreeStats>& s = c->stats;
  bool anyEscape = false;
  for (const TreeStats& t : s) anyEscape |= t.escape[0] || t.escape[1] || t.escape[2];
  uint64_t replaced = 0;
  std::vector<std::pair<uint32_t, uint32_t>> swaps;
  auto replace = [&](int x) {
    const uint32_t lo = x & 255, hi = x >> 8;
    const uint32_t candidates[3] = {lo * 0x101, hi * 0x101, lo | (lo ^ 1) << 8};
    uint32_t y = candidates[0] != uint32_t(x) ? candidates[0] : candidates[2];
    for (uint32_t cand : candidates)
      if (cand != uint32_t(x) && full[cand]) {
        y = cand;
        break;
      }
    replaced += full[x];
    full[y] += full[x];
    full[x] = 0;
    swaps.push_back({uint32_t(x), y});
  };
  for (;;) {  // three values free in the full-block tree
    int free = 0, rarest = -1;
    for (int v = 0; v < 65536; ++v) {
      if (!full[v])
        ++free;
      else if (rarest < 0 || full[v] < full[rarest])
        rarest = v;
    }
    if (free >= 3 || rarest < 0) break;
    replace(rarest);
  }
  int spare = -1;  // a marker value free in every tree
  for (int v = anyEscape ? 1 : 0; v < 65536; ++v) {
    if (s[0].literal[v] || s[1].literal[v] || s[3].literal[v]) continue;
    if (!full[v]) {
      spare = -1;
      break;
    }
    if (spare < 0 || full[v] < full[spare]) spare = v;
  }
  if (spare >= 0) replace(spare);
  if (swaps.empty()) return 0;
  // Count every frame again with the values replaced.
  c->swaps.insert(c->swaps.end(), swaps.begin(), swaps.end());
  c->stats.assign(kTreeCount, TreeStats());
  c->classes = TokenClasses();
  for (size_t k = 0; k < v->frames; ++k) {
    ReplayFrame(v, *c, k);
    CountFrame(c, v->tokens);
  }
  return replaced;
}

// Builds the trees of a coding. Values first counted as recent-value hits may be cheaper
// as literals and the other way round: count again with the codes just built and
// rebuild while that is shorter. Returns the total bits, 0 on failure.
uint64_t BuildCodingTrees(VideoEncoder* v, VideoCoding* c, std::string* error) {
  c->replaced += FreeValues(v, c);
  uint64_t best = 0;
  if (BuildTreeSet(c->stats.data(), &c->trees, error)) {
    best = TotalBits(*c, c->trees);
    for (int pass = 0; pass < 3; ++pass) {
      std::vector<TreeStats> stats(kTreeCount);
      TreeSet next;
      std::string ignored;
      if (!RecountClasses(c->classes, c->stats.data(), c->trees, stats.data()) ||
          !BuildTreeSet(stats.data(), &next, &ignored))
        break;
      uint64_t bits = TotalBits(*c, next);
      if (bits >= best) break;
      best = bits;
      c->trees = std::move(next);
    }
  }
  c->classes = TokenClasses();
  v->replayed = nullptr;  // c may move
  return best;
}

void Keep(VideoEncoder* v, const uint8_t* picture, const uint8_t* palette8) {
  const size_t size = v->decoded.size();
  v->kept.insert(v->kept.end(), picture, picture + size);
  v->keptPalettes.insert(v->keptPalettes.end(), palette8, palette8 + kPaletteBytes);
  v->keptExact.push_back(v->coder.lossy == 0);
  if (v->kept.size() > kKeepLimit) v->refining = false;
}

// Codes the kept pictures again with the code lengths of a whole coding's trees.
void Refine(VideoEncoder* v, const VideoCoding& from, VideoCoding* out) {
  const size_t size = v->decoded.size();
  std::vector<uint8_t> decoded(size, 0);
  out->search = true;
  out->redrawUnchanged = from.redrawUnchanged;
  out->costTrees = from.trees;
  out->choices.reserve(v->frames * v->coder.choice.size());
  BlockCosts costs;
  MakeCodeCosts(*out->costTrees, v->coder.version, &costs);
  costs.redrawUnchanged = from.redrawUnchanged;
  const int lossy = v->coder.lossy;
  for (size_t k = 0; k < v->frames; ++k) {
    v->coder.lossy = v->keptExact[k] ? 0 : lossy;
    v->tokens.clear();
    out->noSkip.push_back(CodePicture(
        &v->coder, &v->kept[k * size], decoded.data(), k > 0, &v->keptPalettes[k * kPaletteBytes], costs, &v->tokens));
    out->choices.insert(out->choices.end(), v->coder.choice.begin(), v->coder.choice.end());
    CountFrame(out, v->tokens);
  }
  v->coder.lossy = lossy;
}

void AddCoded(VideoEncoder* v, const uint8_t* picture, const uint8_t* palette6) {
  const bool firstFrame = v->frames == 0;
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
  Keep(v, picture, palette8);
  FindOptions(&v->coder, picture, v->decoded.data(), !firstFrame, palette8);
  for (VideoCoding& c : v->codings) {
    BlockCosts costs;
    if (c.search) MakeBlockCosts(c.stats.data(), v->coder.version, &costs);
    costs.redrawUnchanged = c.redrawUnchanged;
    v->tokens.clear();
    c.noSkip.push_back(CodeFound(&v->coder, picture, costs, &v->tokens));
    c.choices.insert(c.choices.end(), v->coder.choice.begin(), v->coder.choice.end());
    CountFrame(&c, v->tokens);
  }
  ++v->frames;
}

}  // namespace

void SetUpVideoEncoder(VideoEncoder* v, int width, int height, int version, int lossy) {
  SetUpBlockCoder(&v->coder, width, height, version, lossy);
  v->decoded.assign(size_t(width) * height, 0);
  v->codings[1].search = true;
  v->codings[2].search = true;
  v->codings[2].redrawUnchanged = true;
}

void ReserveVideoFrames(VideoEncoder* v, size_t frames) {
  v->kept.reserve(frames * v->decoded.size());
  v->keptPalettes.reserve(frames * kPaletteBytes);
  for (VideoCoding& c : v->codings) c.choices.reserve(frames * v->coder.choice.size());
}

void AddVideoFrame(VideoEncoder* v, const uint8_t* picture, const uint8_t* palette6) {
  AddCoded(v, picture, palette6);
  if (v->frames == 1) {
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
  uint64_t best = 0;
  for (VideoCoding& c : v->codings) {
    std::string why;
    const uint64_t bits = BuildCodingTrees(v, &c, &why);
    if (bits && (!v->chosen || bits < best)) {
      best = bits;
      v->chosen = &c;
    }
    if (!bits) *error = why;
  }
  // Searches again over the kept pictures with the codes of the best coding, and again
  // with the codes of that refined coding while each pass gives a smaller file.
  if (v->chosen && v->refining) {
    std::string why;
    Refine(v, v->chosen->search ? *v->chosen : v->codings[1], &v->refined);
    uint64_t bits = BuildCodingTrees(v, &v->refined, &why);
    for (int pass = 1; bits && bits < best; ++pass) {
      best = bits;
      v->chosen = &v->refined;
      if (pass == kRefinePasses) break;
      VideoCoding next;
      Refine(v, v->refined, &next);
      bits = BuildCodingTrees(v, &next, &why);
      if (bits && bits < best) v->refined = std::move(next);
    }
  }
  return v->chosen != nullptr;
}

bool WriteVideoData(VideoEncoder* v, size_t k, std::vector<uint8_t>* out) {
  const VideoCoding& c = *v->chosen;
  ReplayFrame(v, c, k);
  CodeWriter w;
  StartBits(&w, out);
  if (!WriteTokens(v->tokens.data(), v->tokens.size(), c.trees, &w)) return false;
  FinishBits(&w, 4);
  return true;
}
