// The block coder: the codings each 4x4 block allows, the search for the fewest bits, and the tokens.
#include "tools/vexotool/encode/block_coder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/vexotool/encode/symbols.h"

namespace {

// Turns a palette picture into tokens, 4x4 block by 4x4 block, after SetUpBlockCoder has sized the
// arrays in BlockCoder. FindOptions records in found which codings each block allows and brings
// the decoded picture up to date. CodeFound then picks one coding per block into choice, by a path
// search when the costs are valid and by a fixed preference otherwise, and EmitTokens groups equal
// neighbours into runs and appends their tokens. ReplayPicture skips the picking and takes the
// choices from its caller. The costs come from MakeBlockCosts (symbol counts) or MakeCodeCosts
// (finished code lengths).
enum : uint8_t { kMono = 0, kFull = 1, kSkip = 2, kFill = 3 };
// Block codings: skip, fill, mono, full blocks in mode 0, 1 or 2.
enum : uint8_t { kOptSkip, kOptFill, kOptMono, kOptFull0, kOptFull1, kOptFull2, kOptions };
constexpr int kMonoMaskTree = 0, kMonoColourTree = 1, kFullTree = 2, kTypeTree = 3;
constexpr float kNewValueBits = 2;  // on top of log2(total) for a value not seen yet
// Run lengths by entry number. A type value holds the block kind in bits 0-1, the entry in bits
// 2-7 and a fill's colour in bits 8-15: a fill of colour 0x20 over 59 blocks (entry 58) is 3 | 58
// << 2 | 0x20 << 8 = 0x20EB. The lengths must stay ascending, since RunIndex and PlanRun stop at
// the first one that is too long.
const int kRunLength[64] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,  15,   16,
                            17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,  29,  30,  31,   32,
                            33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,  45,  46,  47,   48,
                            49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048};

// Four pixels as one word, copied because p need not be aligned. On a little-endian machine the
// leftmost pixel is the low byte, which the shifts in BlockValues count on.
inline uint32_t Row(const uint8_t* p) {
  uint32_t r;
  std::memcpy(&r, p, 4);
  return r;
}

// Largest colour component difference between two palette entries.
inline int Distance(const uint8_t* palette, uint8_t a, uint8_t b) {
  const uint8_t* x = palette + 3 * a;
  const uint8_t* y = palette + 3 * b;
  int d = std::abs(x[0] - y[0]);
  int g = std::abs(x[1] - y[1]);
  int e = std::abs(x[2] - y[2]);
  return d > g ? (d > e ? d : e) : (g > e ? g : e);
}

bool Close(const uint8_t* palette, const uint8_t a[16], const uint8_t b[16], int limit) {
  for (int i = 0; i < 16; ++i)
    if (a[i] != b[i] && Distance(palette, a[i], b[i]) > limit) return false;
  return true;
}

// The run-length entry for the next piece of a run of n blocks; a run that ends the
// picture may overshoot it.
int RunIndex(int n, bool endsPicture) {
  if (n <= 59) return n - 1;
  int index = 59;
  // Picks the shortest entry that covers the rest: 100 blocks take entry 59 (128), and EmitTokens
  // stops at the picture's end.
  if (endsPicture && n <= 2048) {
    while (kRunLength[index] < n) ++index;
    return index;
  }
  // Elsewhere a piece must not be longer than the run, so 100 blocks take entry 58 (59 blocks) and
  // leave 41 for the next call.
  index = 63;
  while (kRunLength[index] > n) --index;
  return index;
}

// The values a block coded with `option` sends, and their trees.
int BlockValues(const uint32_t r[4], uint8_t option, uint16_t* values, uint8_t* trees) {
  // Mono sends a colour pair, then a mask with bit i set where pixel i has the higher colour. It
  // describes the block fully only if there are at most two colours, which FindOptions checks
  // before allowing it.
  if (option == kOptMono) {
    uint8_t px[16];
    std::memcpy(px, r, 16);
    uint8_t lo = px[0], hi = px[0];
    for (int i = 1; i < 16; ++i)
      if (px[i] != lo) {
        hi = px[i];
        break;
      }
    // Ordering the pair gives the same two colours one value whichever comes first: 9 and 5 become
    // 0x0905 either way. A single colour leaves the mask 0.
    if (lo > hi) {
      uint8_t t = lo;
      lo = hi;
      hi = t;
    }
    uint32_t mask = 0;
    if (hi != lo)
      for (int i = 0; i < 16; ++i)
        if (px[i] == hi) mask |= 1u << i;
    values[0] = uint16_t(lo | hi << 8);
    trees[0] = kMonoColourTree;
    values[1] = uint16_t(mask);
    trees[1] = kMonoMaskTree;
    return 2;
  }
  int n = 0;
  // Mode 1 stands for four 2x2 squares of one colour each, so pixels 0 and 2 of rows 0 and 2 are
  // enough: two values.
  if (option == kOptFull1) {
    values[n++] = uint16_t((r[0] & 0xFF) | ((r[0] >> 8) & 0xFF00));
    values[n++] = uint16_t((r[2] & 0xFF) | ((r[2] >> 8) & 0xFF00));
  } else {
    // Mode 0 sends all four rows as eight values, mode 2 only rows 0 and 2 as four. In each row
    // the right pair goes before the left one.
    for (int y = 0; y < 4; y += option == kOptFull2 ? 2 : 1) {
      values[n++] = uint16_t(r[y] >> 16);
      values[n++] = uint16_t(r[y]);
    }
  }
  std::memset(trees, kFullTree, n);
  return n;
}

// Keeps the three recent values of a tree, newest first. A value already in a later slot isn't
// taken out of it: {A, B, C} followed by B becomes {B, A, B}.
inline void Update(uint16_t* s, uint16_t v) {
  if (v == s[0]) return;
  s[2] = s[1];
  s[1] = s[0];
  s[0] = v;
}

// log2 to about 0.01, from the float's exponent and a quadratic in its mantissa.
inline float FastLog2(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, 4);
  const float exponent = float(int(bits >> 23) - 127);
  bits = (bits & 0x007FFFFF) | 0x3F800000;
  float m;
  std::memcpy(&m, &bits, 4);
  return exponent + (-0.34484843f * m + 2.02466578f) * m - 0.67487759f;
}

inline float LiteralBits(const BlockCosts& m, int tree, uint16_t v) {
  // Finished codes give exact lengths and take precedence over the counts. A value without a leaf
  // still gets a finite price, so a path through it stays comparable.
  if (m.codes) {
    const uint8_t length = m.codes[tree].literalLength[v];
    return length == kNoLeaf ? m.missingBits[tree] : float(length);
  }
  const uint64_t n = m.stats[tree].literal[v];
  return n ? m.log2Total[tree] - FastLog2(float(n)) : m.log2Total[tree] + kNewValueBits;
}

// A block's values under one coding, with their literal bits.
struct BlockWords {
  int count = 0;
  uint16_t values[8];
  uint8_t trees[8];
  float literalBits[8];
};

// The literal bits don't depend on recent values, so they are looked up once here and reused by
// both ValueBits calls that ChooseCodings may make for a coding.
void PrepareWords(const BlockCosts& m, const uint32_t r[4], uint8_t option, BlockWords* words) {
  words->count = 0;
  if (option == kOptSkip || option == kOptFill) return;
  words->count = BlockValues(r, option, words->values, words->trees);
  for (int i = 0; i < words->count; ++i) words->literalBits[i] = LiteralBits(m, words->trees[i], words->values[i]);
}

// Estimated bits of a block's values given the recent values of trees 0-2, which it
// updates.
float ValueBits(const BlockCosts& m, const BlockWords& words, uint16_t slots[3][3]) {
  float bits = 0;
  for (int i = 0; i < words.count; ++i) {
    const int t = words.trees[i];
    const uint16_t v = words.values[i];
    uint16_t* s = slots[t];
    float best = words.literalBits[i];
    // A value that sits in a recent slot may be sent as that slot's escape if this is cheaper than
    // the literal. The slots move on after each value, so a later value of the same block can
    // already match.
    for (int k = 0; k < 3; ++k)
      if (s[k] == v && m.escapeBits[t][k] < best) best = m.escapeBits[t][k];
    bits += best;
    Update(s, v);
  }
  return bits;
}

inline float ModeBits(int version, uint8_t option) {
  // Has to agree with the mode tokens in EmitTokens: in version 4, one bit for mode 1 and two for
  // modes 0 and 2. Other versions send no mode, and FindOptions leaves them only mode 0.
  return option == kOptFull1 ? 1 : option == kOptFull0 ? (version == 4 ? 2 : 0) : option >= kOptFull2 ? 2 : 0;
}

// Estimated bits of the type values (and mode bits) of a run of n blocks.
float CountRunBits(const BlockCosts& m, int version, uint8_t option, uint8_t colour, int n) {
  static const uint8_t kKindOf[kOptions] = {kSkip, kFill, kMono, kFull, kFull, kFull};
  const uint32_t type = kKindOf[option] | (option == kOptFill ? uint32_t(colour) << 8 : 0);
  const float modeBits = ModeBits(version, option);
  float bits = 0;
  // Splits greedily as RunIndex does inside a picture: 100 blocks cost two entries, 59 and 41,
  // each with its own mode bits.
  while (n > 0) {
    const int index = RunIndex(n, false);
    bits += LiteralBits(m, kTypeTree, uint16_t(type | uint32_t(index) << 2)) + modeBits;
    n -= kRunLength[index];
  }
  return bits;
}

// Splits the last `left` blocks (at most kPlanLimit) of a run of type value `type` into
// run-length entries for the fewest estimated bits: a search over every entry, where a
// run that ends the picture may overshoot it. Returns the number of entries in `plan`.
constexpr int kPlanLimit = 256;
// best[r] is the cheapest price of the last r blocks and first[r] the entry that starts them,
// built up from r = 1. Every entry covers at least one block, so the plan never has more than
// `left` entries and fits a buffer of kPlanLimit.
int PlanRun(const BlockCosts& m, uint32_t type, float modeBits, int left, bool endsPicture, uint8_t* plan) {
  float entryBits[64];
  for (int i = 0; i < 64; ++i) entryBits[i] = LiteralBits(m, kTypeTree, uint16_t(type | uint32_t(i) << 2)) + modeBits;
  float best[kPlanLimit + 1];
  uint8_t first[kPlanLimit + 1];
  best[0] = 0;
  for (int r = 1; r <= left; ++r) {
    best[r] = 1e30f;
    for (int i = 0; i < 64; ++i) {
      const int length = kRunLength[i];
      // Lengths ascend, so all later entries are too long as well. At the picture's end they stay
      // in play, and one that overshoots leaves nothing more to pay for.
      if (length > r && !endsPicture) break;
      const float bits = entryBits[i] + (length >= r ? 0 : best[r - length]);
      if (bits < best[r]) {
        best[r] = bits;
        first[r] = uint8_t(i);
      }
    }
  }
  int count = 0;
  for (int r = left; r > 0; r -= kRunLength[first[r]]) plan[count++] = first[r];
  return count;
}

inline float RunBits(const BlockCosts& m, int version, uint8_t option, uint8_t colour, int n) {
  // The table holds no fill prices that can be used, because a fill's type value depends on its
  // colour; fills and runs over 64 blocks are counted afresh.
  return option != kOptFill && n <= 64 ? m.runBits[option][n] : CountRunBits(m, version, option, colour, n);
}

// Picks each block's coding for the fewest estimated bits: a search over the block
// sequence whose states are the coding of the last block, each carrying the length of
// its run and the recent values that its best path leaves. A run is charged, block by
// block, what its growing length adds to its type values.
void ChooseCodings(BlockCoder* c, const uint8_t* picture, const BlockCosts& m, const uint8_t* fillColour) {
  const int w = c->width, bpr = w / 4, blocks = bpr * (c->height / 4);
  struct State {
    float bits;
    int run;
    uint16_t slots[3][3];
  };
  // Only the entries whose bits are set in `previous` hold a real path in cur; the others must not
  // be read, so each use below tests the mask first.
  State cur[kOptions], next[kOptions];
  uint8_t previous = 0;  // options of the block before
  for (int i = 0; i < blocks; ++i) {
    const uint8_t* p = picture + size_t(i / bpr) * 4 * w + (i % bpr) * 4;
    const uint32_t r[4] = {Row(p), Row(p + w), Row(p + 2 * w), Row(p + 3 * w)};
    const uint8_t allowed = c->options[i];
    for (int o = 0; o < kOptions; ++o) {
      if (!(allowed & (1 << o))) continue;
      const uint8_t option = uint8_t(o), colour = fillColour[i];
      BlockWords words;
      PrepareWords(m, r, option, &words);
      const float startBits = RunBits(m, c->version, option, colour, 1);
      // The first block has no way in: each allowed coding starts a run of 1 with all recent
      // values 0. Its back entry is never used for a choice.
      if (i == 0) {
        next[o] = State{startBits, 1, {}};
        next[o].bits += ValueBits(m, words, next[o].slots);
        c->back[o] = option;
        continue;
      }
      // The cheapest way into this block's coding from another one, and staying in the
      // same coding.
      int from = -1;
      float fromBits = 0;
      // Entries are compared by their bits so far, not by how well their recent values suit this
      // block, so the result is a good path but not provably the cheapest.
      for (int q = 0; q < kOptions; ++q) {
        if (q == o || !(previous & (1 << q))) continue;
        if (from < 0 || cur[q].bits < fromBits) {
          from = q;
          fromBits = cur[q].bits;
        }
      }
      State best{};
      if (from >= 0) {
        best = cur[from];
        best.bits = fromBits + startBits + ValueBits(m, words, best.slots);
        best.run = 1;
      }
      if (previous & (1 << o)) {
        State same = cur[o];
        // A fill of another colour needs a new type value, so it starts a new run though the
        // coding is the same.
        if (o != kOptFill || fillColour[i - 1] == colour) {
          // Charging the difference makes the sum come out right: after three blocks, RunBits(1)
          // plus the two steps add up to RunBits(3).
          same.bits +=
              RunBits(m, c->version, option, colour, same.run + 1) - RunBits(m, c->version, option, colour, same.run);
          ++same.run;
        } else {
          same.bits += startBits;
          same.run = 1;
        }
        same.bits += ValueBits(m, words, same.slots);
        if (from < 0 || same.bits < best.bits) {
          best = same;
          from = o;
        }
      }
      next[o] = best;
      c->back[size_t(i) * kOptions + o] = uint8_t(from);
    }
    std::memcpy(cur, next, sizeof cur);
    previous = allowed;
  }
  // Starts from the cheapest state of the last block and follows back towards the first; back
  // holds, for each block and coding, the coding of the block before it.
  int o = -1;
  for (int q = 0; q < kOptions; ++q)
    if ((previous & (1 << q)) && (o < 0 || cur[q].bits < cur[o].bits)) o = q;
  for (int i = blocks - 1; i >= 0; --i) {
    c->choice[i] = uint8_t(o);
    o = c->back[size_t(i) * kOptions + o];
  }
}

// Has to run last when costs are made, because CountRunBits reads the totals or code lengths set
// before it.
void FillRunBits(int version, BlockCosts* m) {
  for (uint8_t o = 0; o < kOptions; ++o)
    for (int n = 1; n <= 64; ++n) m->runBits[o][n] = CountRunBits(*m, version, o, 0, n);
}

}  // namespace

void MakeBlockCosts(const TreeStats* stats, int version, BlockCosts* m) {
  m->stats = stats;
  // Without any counted type value there is nothing to estimate from, and CodeFound falls back to
  // its fixed order.
  m->valid = stats[kTypeTree].total > 0;
  for (int t = 0; t < kTreeCount; ++t) {
    // The added 1 keeps the logarithm defined for a tree with no counts.
    m->log2Total[t] = std::log2(float(stats[t].total + 1));
    // An escape not seen yet is priced at 1e9, so ValueBits keeps the literal instead.
    for (int k = 0; k < 3; ++k)
      m->escapeBits[t][k] = stats[t].escape[k] ? m->log2Total[t] - std::log2(float(stats[t].escape[k])) : 1e9f;
  }
  FillRunBits(version, m);
}

void MakeCodeCosts(const TreeSet& trees, int version, BlockCosts* m) {
  m->stats = nullptr;
  // Only the pointer is kept, so the trees have to outlive m.
  m->codes = trees.tree;
  m->valid = trees.tree[kTypeTree].present;
  for (int t = 0; t < kTreeCount; ++t) {
    const WordTreeCode& code = trees.tree[t];
    uint8_t longest = 0;
    for (int v = 0; v < 65536; ++v)
      if (code.literalLength[v] != kNoLeaf && code.literalLength[v] > longest) longest = code.literalLength[v];
    // A value with no leaf costs two bits more than the longest literal code: 16 if that is 14.
    m->missingBits[t] = float(longest) + kNewValueBits;
    for (int k = 0; k < 3; ++k)
      m->escapeBits[t][k] = code.escapeLength[k] != kNoLeaf ? float(code.escapeLength[k]) : 1e9f;
  }
  FillRunBits(version, m);
}

void SetUpBlockCoder(BlockCoder* c, int width, int height, int version, int lossy) {
  c->width = width;
  c->height = height;
  c->version = version;
  c->lossy = lossy;
  // Counts whole blocks only, so width and height should be multiples of 4. 320x200 gives 80 x 50
  // = 4000 blocks and 28,000 back entries, seven per block.
  size_t blocks = size_t(width / 4) * (height / 4);
  c->found.assign(blocks, 0);
  c->options.assign(blocks, 0);
  c->choice.assign(blocks, 0);
  c->back.assign(blocks * kOptions, 0);
  c->fillColour.assign(blocks, 0);
}

// On return, decoded holds what the chosen codings will show, lossy changes included, so it is the
// reference for the next picture. Mode 0 can draw any block and is the starting option.
void FindOptions(BlockCoder* c, const uint8_t* picture, uint8_t* decoded, bool haveDecoded, const uint8_t* palette) {
  const int w = c->width, bpr = w / 4, rows = c->height / 4;
  std::vector<uint8_t>& fillColour = c->fillColour;
  std::fill(fillColour.begin(), fillColour.end(), 0);
  for (int by = 0; by < rows; ++by) {
    for (int bx = 0; bx < bpr; ++bx) {
      const size_t offset = size_t(by) * 4 * w + bx * 4;
      const uint8_t* p = picture + offset;
      uint8_t* d = decoded + offset;
      const uint32_t r[4] = {Row(p), Row(p + w), Row(p + 2 * w), Row(p + 3 * w)};
      const int n = by * bpr + bx;
      uint8_t allowed = 1 << kOptFull0;
      int lossyFill = -1;
      bool lossySkip = false;
      if (haveDecoded && r[0] == Row(d) && r[1] == Row(d + w) && r[2] == Row(d + 2 * w) && r[3] == Row(d + 3 * w))
        allowed |= 1 << kOptSkip;
      uint8_t px[16];
      std::memcpy(px, r, 16);
      // All four rows are equal and the row is its first pixel repeated four times, as in
      // 0x07070707: the block has one colour and every drawn coding fits.
      if (r[0] == r[1] && r[1] == r[2] && r[2] == r[3] && r[0] == (r[0] & 0xFF) * 0x01010101u) {
        allowed |= 1 << kOptFill | 1 << kOptMono | 1 << kOptFull1 | 1 << kOptFull2;
        fillColour[n] = px[0];
      } else {
        uint8_t lo = px[0], hi = px[0];
        bool two = true;
        for (int i = 1; i < 16 && two; ++i) {
          if (px[i] == lo || px[i] == hi) continue;
          // hi equal to lo means that no second colour has turned up yet; after that, a third
          // colour rules mono out.
          if (hi == lo)
            hi = px[i];
          else
            two = false;
        }
        if (two) allowed |= 1 << kOptMono;
        if (r[0] == r[1] && r[2] == r[3]) {
          allowed |= 1 << kOptFull2;
          if ((r[0] & 0xFF) == ((r[0] >> 8) & 0xFF) && ((r[0] >> 16) & 0xFF) == (r[0] >> 24) &&
              (r[2] & 0xFF) == ((r[2] >> 8) & 0xFF) && ((r[2] >> 16) & 0xFF) == (r[2] >> 24))
            allowed |= 1 << kOptFull1;
        }
        // lossy is the largest colour component difference accepted; 0 turns this off. A near skip
        // is preferred, then a fill with the first of the block's own colours that is close to all
        // 16 pixels. The comparison is with the decoded picture, not the previous source, so
        // repeated skips under one palette can't drift past the limit.
        if (c->lossy && !(allowed & (1 << kOptSkip))) {
          uint8_t old[16];
          const uint32_t o[4] = {Row(d), Row(d + w), Row(d + 2 * w), Row(d + 3 * w)};
          std::memcpy(old, o, 16);
          if (haveDecoded && Close(palette, px, old, c->lossy)) lossySkip = true;
          for (int i = 0; i < 16 && !lossySkip && lossyFill < 0; ++i) {
            uint8_t f[16];
            std::memset(f, px[i], 16);
            if (Close(palette, px, f, c->lossy)) lossyFill = px[i];
          }
        }
      }
      // Must come before the choice of a drawn coding below, which could otherwise pick a mode
      // that this version doesn't send.
      if (c->version != 4) allowed &= ~(1 << kOptFull1 | 1 << kOptFull2);
      if (allowed & (1 << kOptSkip)) {
        // An unchanged block is skipped, or (when the search may redraw it) drawn in the
        // cheapest way its content allows.
        const uint8_t drawn = allowed & (1 << kOptFill)    ? 1 << kOptFill
                              : allowed & (1 << kOptMono)  ? 1 << kOptMono
                              : allowed & (1 << kOptFull1) ? 1 << kOptFull1
                              : allowed & (1 << kOptFull2) ? 1 << kOptFull2
                                                           : 1 << kOptFull0;
        allowed = uint8_t(1 << kOptSkip | drawn);
      }
      // A lossy block gets exactly one option, since any other coding would draw the source pixels
      // and no longer match decoded. A near skip leaves decoded as it is.
      if (lossySkip) {
        allowed = 1 << kOptSkip;
      } else if (lossyFill >= 0) {
        allowed = 1 << kOptFill;
        fillColour[n] = uint8_t(lossyFill);
        const uint32_t f = uint32_t(lossyFill) * 0x01010101u;
        for (int y = 0; y < 4; ++y) std::memcpy(d + y * w, &f, 4);
      } else {
        for (int y = 0; y < 4; ++y) std::memcpy(d + y * w, &r[y], 4);
      }
      c->found[n] = allowed;
    }
  }
}

namespace {

// Appends the tokens of the picture coded with the block codings in c->choice; returns
// true when no block is skipped.
bool EmitTokens(BlockCoder* c, const uint8_t* picture, const BlockCosts& costs, std::vector<uint32_t>* tokens) {
  const int w = c->width, bpr = w / 4, blocks = bpr * (c->height / 4);
  const std::vector<uint8_t>& fillColour = c->fillColour;
  bool noSkip = true;
  // Runs: consecutive blocks of one coding (and one fill colour).
  static const uint8_t kKind[kOptions] = {kSkip, kFill, kMono, kFull, kFull, kFull};
  uint16_t values[8];
  uint8_t trees[8];
  for (int start = 0; start < blocks;) {
    const uint8_t option = c->choice[start], kind = kKind[option];
    int end = start + 1;
    while (end < blocks && c->choice[end] == option && (option != kOptFill || fillColour[end] == fillColour[start]))
      ++end;
    if (option == kOptSkip) noSkip = false;
    const uint32_t typeValue = kind | (kind == kFill ? uint32_t(fillColour[start]) << 8 : 0);
    uint8_t plan[kPlanLimit];
    int planned = 0, next = 0;
    const float modeBits = ModeBits(c->version, option);
    for (int block = start; block < end;) {
      const int left = end - block;
      int index;
      // Without finished codes every piece is greedy. With them, only runs over 256 blocks are cut
      // greedily until the rest can be planned: 300 blocks inside the picture give 256, then a
      // plan for 44.
      if (!costs.valid || !costs.codes || (left > kPlanLimit && next == planned)) {
        index = RunIndex(left, end == blocks);
      } else {
        if (next == planned) {
          planned = PlanRun(costs, typeValue, modeBits, left, end == blocks, plan);
          next = 0;
        }
        index = plan[next++];
      }
      // An entry may overshoot only at the picture's end, and no values are sent for blocks past
      // it.
      const int len = kRunLength[index] < end - block ? kRunLength[index] : end - block;
      tokens->push_back(TreeToken(kTypeTree, typeValue | (uint32_t(index) << 2)));
      // Every piece of a full run repeats the mode after its type value, even when the run was
      // only split for length.
      if (kind == kFull && c->version == 4)
        tokens->push_back(option == kOptFull1 ? RawToken(1, 1) : option == kOptFull2 ? RawToken(2, 2) : RawToken(0, 2));
      if (kind == kFull || kind == kMono)
        for (int i = block; i < block + len; ++i) {
          const uint8_t* p = picture + size_t(i / bpr) * 4 * w + (i % bpr) * 4;
          const uint32_t r[4] = {Row(p), Row(p + w), Row(p + 2 * w), Row(p + 3 * w)};
          const int n = BlockValues(r, option, values, trees);
          for (int v = 0; v < n; ++v) tokens->push_back(TreeToken(trees[v], values[v]));
        }
      block += len;
    }
    start = end;
  }
  return noSkip;
}

}  // namespace

// Needs FindOptions to have run on the same picture. It leaves found and fillColour untouched, so
// it can be called again with other costs; tokens are appended each time.
bool CodeFound(BlockCoder* c, const uint8_t* picture, const BlockCosts& costs, std::vector<uint32_t>* tokens) {
  for (size_t n = 0; n < c->found.size(); ++n) {
    const uint8_t a = c->found[n];
    // Unless redrawing is asked for, an unchanged block keeps skip as its only option.
    c->options[n] = costs.redrawUnchanged || !(a & (1 << kOptSkip)) ? a : uint8_t(1 << kOptSkip);
  }
  if (costs.valid) {
    ChooseCodings(c, picture, costs, c->fillColour.data());
  } else {
    // Takes the allowed coding that sends the fewest values: none for skip and fill, two for mono
    // and mode 1, four for mode 2, eight for mode 0.
    for (size_t n = 0; n < c->options.size(); ++n) {
      const uint8_t a = c->options[n];
      c->choice[n] = a & (1 << kOptSkip)    ? kOptSkip
                     : a & (1 << kOptFill)  ? kOptFill
                     : a & (1 << kOptMono)  ? kOptMono
                     : a & (1 << kOptFull1) ? kOptFull1
                     : a & (1 << kOptFull2) ? kOptFull2
                                            : kOptFull0;
    }
  }
  return EmitTokens(c, picture, costs, tokens);
}

bool CodePicture(BlockCoder* c, const uint8_t* picture, uint8_t* decoded, bool haveDecoded, const uint8_t* palette,
                 const BlockCosts& costs, std::vector<uint32_t>* tokens) {
  FindOptions(c, picture, decoded, haveDecoded, palette);
  return CodeFound(c, picture, costs, tokens);
}

bool ReplayPicture(BlockCoder* c, const uint8_t* picture, uint8_t* decoded, bool haveDecoded, const uint8_t* palette,
                   const BlockCosts& costs, const uint8_t* choice, std::vector<uint32_t>* tokens) {
  // Run even when no tokens are wanted, because it brings decoded up to date and finds the fill
  // colours that EmitTokens reads.
  FindOptions(c, picture, decoded, haveDecoded, palette);
  if (!tokens) return true;
  // The caller's choices, one per block, are not checked against found: each must be a coding that
  // its block allows.
  std::copy(choice, choice + c->choice.size(), c->choice.begin());
  return EmitTokens(c, picture, costs, tokens);
}
