#include "tools/vexotool/encode/block_coder.h"

#include <cstdlib>
#include <cstring>

#include "tools/vexotool/encode/symbols.h"

namespace {

enum : uint8_t { kMono = 0, kFull = 1, kSkip = 2, kFill = 3 };
constexpr int kMonoMaskTree = 0, kMonoColourTree = 1, kFullTree = 2, kTypeTree = 3;
const int kRunLength[64] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  12,  13,
                            14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,  25,  26,
                            27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37,  38,  39,
                            40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50,  51,  52,
                            53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048};

inline uint32_t Row(const uint8_t* p) {
  uint32_t r;
  std::memcpy(&r, p, 4);
  return r;
}

inline void Pixels(const uint32_t rows[4], uint8_t px[16]) { std::memcpy(px, rows, 16); }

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
  if (endsPicture && n <= 2048) {
    while (kRunLength[index] < n) ++index;
    return index;
  }
  index = 63;
  while (kRunLength[index] > n) --index;
  return index;
}

void EmitBlockValues(const uint8_t* pic, int width, int block, int blocksPerRow, uint8_t kind,
                     uint8_t mode, std::vector<uint32_t>* tokens) {
  const uint8_t* p = pic + (block / blocksPerRow) * 4 * width + (block % blocksPerRow) * 4;
  uint32_t r[4] = {Row(p), Row(p + width), Row(p + 2 * width), Row(p + 3 * width)};
  if (kind == kMono) {
    uint8_t px[16];
    Pixels(r, px);
    uint8_t lo = px[0], hi = px[0];
    for (int i = 1; i < 16; ++i)
      if (px[i] != lo) {
        hi = px[i];
        break;
      }
    if (lo > hi) {
      uint8_t t = lo;
      lo = hi;
      hi = t;
    }
    uint32_t mask = 0;
    for (int i = 0; i < 16; ++i)
      if (px[i] == hi) mask |= 1u << i;
    tokens->push_back(TreeToken(kMonoColourTree, lo | (uint32_t(hi) << 8)));
    tokens->push_back(TreeToken(kMonoMaskTree, mask));
    return;
  }
  if (mode == 1) {
    tokens->push_back(TreeToken(kFullTree, (r[0] & 0xFF) | ((r[0] >> 8) & 0xFF00)));
    tokens->push_back(TreeToken(kFullTree, (r[2] & 0xFF) | ((r[2] >> 8) & 0xFF00)));
  } else if (mode == 2) {
    for (int y = 0; y < 4; y += 2) {
      tokens->push_back(TreeToken(kFullTree, r[y] >> 16));
      tokens->push_back(TreeToken(kFullTree, r[y] & 0xFFFF));
    }
  } else {
    for (int y = 0; y < 4; ++y) {
      tokens->push_back(TreeToken(kFullTree, r[y] >> 16));
      tokens->push_back(TreeToken(kFullTree, r[y] & 0xFFFF));
    }
  }
}

}  // namespace

void SetUpBlockCoder(BlockCoder* c, int width, int height, int version, int lossy) {
  c->width = width;
  c->height = height;
  c->version = version;
  c->lossy = lossy;
  size_t blocks = size_t(width / 4) * (height / 4);
  c->kind.assign(blocks, 0);
  c->aux.assign(blocks, 0);
}

bool CodePicture(BlockCoder* c, const uint8_t* picture, uint8_t* decoded, bool haveDecoded,
                 const uint8_t* palette, std::vector<uint32_t>* tokens) {
  const int w = c->width, bpr = w / 4, rows = c->height / 4, blocks = bpr * rows;
  bool noSkip = true;
  for (int by = 0; by < rows; ++by) {
    for (int bx = 0; bx < bpr; ++bx) {
      const size_t offset = size_t(by) * 4 * w + bx * 4;
      const uint8_t* p = picture + offset;
      uint8_t* d = decoded + offset;
      uint32_t r[4] = {Row(p), Row(p + w), Row(p + 2 * w), Row(p + 3 * w)};
      const int n = by * bpr + bx;
      uint8_t kind, aux = 0;
      if (haveDecoded && r[0] == Row(d) && r[1] == Row(d + w) && r[2] == Row(d + 2 * w) &&
          r[3] == Row(d + 3 * w)) {
        kind = kSkip;
      } else if (r[0] == r[1] && r[1] == r[2] && r[2] == r[3] && r[0] == (r[0] & 0xFF) * 0x01010101u) {
        kind = kFill;
        aux = r[0] & 0xFF;
      } else {
        uint8_t px[16];
        Pixels(r, px);
        kind = kMono;
        if (c->lossy) {
          uint8_t old[16];
          uint32_t o[4] = {Row(d), Row(d + w), Row(d + 2 * w), Row(d + 3 * w)};
          Pixels(o, old);
          if (haveDecoded && Close(palette, px, old, c->lossy)) {
            kind = kSkip;
          } else {
            for (int i = 0; i < 16 && kind == kMono; ++i) {
              uint8_t f[16];
              std::memset(f, px[i], 16);
              if (Close(palette, px, f, c->lossy)) {
                kind = kFill;
                aux = px[i];
              }
            }
          }
        }
        if (kind == kMono) {
          uint8_t lo = px[0], hi = px[0];
          for (int i = 1; i < 16 && kind == kMono; ++i) {
            if (px[i] == lo || px[i] == hi) continue;
            if (hi == lo) hi = px[i];
            else kind = kFull;
          }
          if (kind == kFull && c->version == 4 && r[0] == r[1] && r[2] == r[3]) {
            aux = 2;
            if ((r[0] & 0xFF) == ((r[0] >> 8) & 0xFF) && ((r[0] >> 16) & 0xFF) == (r[0] >> 24) &&
                (r[2] & 0xFF) == ((r[2] >> 8) & 0xFF) && ((r[2] >> 16) & 0xFF) == (r[2] >> 24))
              aux = 1;
          }
        }
      }
      c->kind[n] = kind;
      c->aux[n] = aux;
      if (kind == kSkip) {
        noSkip = false;
      } else if (kind == kFill) {
        uint32_t f = aux * 0x01010101u;
        for (int y = 0; y < 4; ++y) std::memcpy(d + y * w, &f, 4);
      } else {
        for (int y = 0; y < 4; ++y) std::memcpy(d + y * w, &r[y], 4);
      }
    }
  }
  // Runs: consecutive blocks of one type (and one fill colour or full-block mode).
  for (int start = 0; start < blocks;) {
    const uint8_t kind = c->kind[start], aux = c->aux[start];
    int end = start + 1;
    while (end < blocks && c->kind[end] == kind &&
           (c->aux[end] == aux || kind == kMono || kind == kSkip))
      ++end;
    const uint32_t typeValue = kind | (kind == kFill ? uint32_t(aux) << 8 : 0);
    for (int block = start; block < end;) {
      const int index = RunIndex(end - block, end == blocks);
      const int len = kRunLength[index] < end - block ? kRunLength[index] : end - block;
      tokens->push_back(TreeToken(kTypeTree, typeValue | (uint32_t(index) << 2)));
      if (kind == kFull && c->version == 4)
        tokens->push_back(aux == 1 ? RawToken(1, 1) : aux == 2 ? RawToken(2, 2) : RawToken(0, 2));
      if (kind == kFull || kind == kMono)
        for (int i = 0; i < len; ++i) EmitBlockValues(picture, w, block + i, bpr, kind, aux, tokens);
      block += len;
    }
    start = end;
  }
  return noSkip;
}
