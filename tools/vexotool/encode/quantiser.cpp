// Median cut and k-means over a colour histogram, and pictures mapped to the palette, optionally dithered.
#include "tools/vexotool/encode/quantiser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tools/vexotool/encode/palette_chunk.h"

namespace {

// Reduces RGB pictures to 256 colours, with colours keyed by 18 bits, six a component. Pixels are
// counted by key in a histogram, from which MakePalette cuts boxes of colours and refines their
// means into a palette. SetMapperPalette loads a palette into a mapper, whose table of nearest
// entries fills as pixels are looked up, so it has to run before mapping and again after a palette
// changes, AlignPalette's reordering included. The weights multiply a channel's difference before
// it is squared, so green counts 4 times as much as red.
constexpr int kWeight[3] = {2, 4, 3};

struct Bin {
  uint8_t c[3];  // 8-bit expansion of the 6-bit colour
  uint32_t count;
};

struct Box {
  std::vector<Bin> bins;
  double error;  // weighted squared error around the mean
  int axis;
  double mean[3];
};

// Works from running sums: the sum of squares less the squared sum over n, for each channel. The
// box needs at least one bin, or n is 0 in the division. Two single pixels with red 10 and 20 give
// 500 - 900 / 2 = 50, times 4 for the weight, so 200.
void Measure(Box* b) {
  double sum[3] = {}, sq[3] = {}, n = 0;
  for (const Bin& x : b->bins) {
    for (int k = 0; k < 3; ++k) {
      sum[k] += double(x.c[k]) * x.count;
      sq[k] += double(x.c[k]) * x.c[k] * x.count;
    }
    n += x.count;
  }
  b->error = 0;
  double widest = -1;
  for (int k = 0; k < 3; ++k) {
    b->mean[k] = sum[k] / n;
    double var = (sq[k] - sum[k] * sum[k] / n) * kWeight[k] * kWeight[k];
    b->error += var;
    if (var > widest) {
      widest = var;
      b->axis = k;
    }
  }
  // A single colour cannot be split, and rounding in the sums could otherwise leave a tiny error
  // that gets the box picked.
  if (b->bins.size() < 2) b->error = 0;
}

inline int Distance(const uint8_t* a, const uint8_t* b) {
  int d0 = (a[0] - b[0]) * kWeight[0], d1 = (a[1] - b[1]) * kWeight[1], d2 = (a[2] - b[2]) * kWeight[2];
  return d0 * d0 + d1 * d1 + d2 * d2;
}

// Six-bit red 1, green 2 and blue 3 give 1 << 12 | 2 << 6 | 3 = 4227.
inline int Key(const uint8_t* rgb) {
  return NearestSixBit(rgb[0]) << 12 | NearestSixBit(rgb[1]) << 6 | NearestSixBit(rgb[2]);
}

int Lookup(ColourMapper* m, const uint8_t* rgb) {
  int key = Key(rgb);
  int16_t& slot = m->nearest[key];
  if (slot < 0) {
    // The search starts from the key's own colour, not the pixel's, so the cached answer does not
    // depend on which pixel of that key came first.
    uint8_t c[3] = {ExpandSixBit(key >> 12), ExpandSixBit((key >> 6) & 63), ExpandSixBit(key & 63)};
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
      int d = Distance(c, m->palette8 + 3 * i);
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    slot = static_cast<int16_t>(best);
  }
  return slot;
}

}  // namespace

void AddToHistogram(ColourHistogram* h, const uint8_t* rgb, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i) ++h->count[Key(rgb + 3 * i)];
}

std::vector<int> ColoursOf(const uint8_t* rgb, size_t pixels) {
  std::vector<int> keys(pixels);
  for (size_t i = 0; i < pixels; ++i) keys[i] = Key(rgb + 3 * i);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

bool PaletteHoldsAll(const std::vector<int>& colours, const uint8_t* palette6) {
  int held[256];
  // Packed as Key packs them, so that they compare with the colours; components must stay below 64
  // or they run into each other.
  for (int i = 0; i < 256; ++i) held[i] = palette6[3 * i] << 12 | palette6[3 * i + 1] << 6 | palette6[3 * i + 2];
  std::sort(held, held + 256);
  for (const int c : colours)
    if (!std::binary_search(held, held + 256, c)) return false;
  return true;
}

// The indices must have been made with the palette the mapper holds now.
int LargestColourError(const ColourMapper& m, const uint8_t* rgb, const uint8_t* indices, size_t pixels) {
  int largest = 0;
  for (size_t i = 0; i < pixels; ++i)
    for (int c = 0; c < 3; ++c)
      largest = std::max(largest, std::abs(int(rgb[3 * i + c]) - m.palette8[3 * indices[i] + c]));
  return largest;
}

int MakePalette(const ColourHistogram& h, uint8_t* palette6) {
  std::memset(palette6, 0, kPaletteBytes);
  std::vector<Bin> all;
  for (int key = 0; key < (1 << 18); ++key)
    if (h.count[key])
      all.push_back({{ExpandSixBit(key >> 12), ExpandSixBit((key >> 6) & 63), ExpandSixBit(key & 63)}, h.count[key]});
  if (all.empty()) return 0;
  if (all.size() <= 256) {
    for (size_t i = 0; i < all.size(); ++i)
      for (int k = 0; k < 3; ++k) palette6[3 * i + k] = NearestSixBit(all[i].c[k]);
    return static_cast<int>(all.size());
  }
  std::vector<Box> boxes(1);
  boxes[0].bins = all;
  Measure(&boxes[0]);
  while (boxes.size() < 256) {
    size_t worst = 0;
    for (size_t i = 1; i < boxes.size(); ++i)
      if (boxes[i].error > boxes[worst].error) worst = i;
    if (boxes[worst].error <= 0) break;
    Box& b = boxes[worst];
    const int axis = b.axis;
    const double split = b.mean[axis];
    Box low, high;
    for (const Bin& x : b.bins) (x.c[axis] <= split ? low : high).bins.push_back(x);
    // Should rounding of the mean leave one side empty, a zero error keeps the box whole and out
    // of later picks, so the loop still ends.
    if (low.bins.empty() || high.bins.empty()) {
      b.error = 0;
      continue;
    }
    Measure(&low);
    Measure(&high);
    // b refers into boxes, so it is overwritten before push_back, which may move the vector's
    // storage.
    b = std::move(low);
    boxes.push_back(std::move(high));
  }
  // k-means refinement on the histogram.
  const size_t k = boxes.size();
  std::vector<double> centre(3 * k);
  for (size_t i = 0; i < k; ++i)
    for (int c = 0; c < 3; ++c) centre[3 * i + c] = boxes[i].mean[c];
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<uint8_t> cur(3 * k);
    // Distances are measured from centres rounded to 8 bits, while the means themselves keep their
    // fractions.
    for (size_t i = 0; i < 3 * k; ++i) cur[i] = static_cast<uint8_t>(std::clamp(centre[i] + 0.5, 0.0, 255.0));
    std::vector<double> sum(3 * k, 0), n(k, 0);
    for (const Bin& x : all) {
      size_t best = 0;
      int bestDistance = 1 << 30;
      for (size_t i = 0; i < k; ++i) {
        int d = Distance(x.c, &cur[3 * i]);
        if (d < bestDistance) {
          bestDistance = d;
          best = i;
        }
      }
      for (int c = 0; c < 3; ++c) sum[3 * best + c] += double(x.c[c]) * x.count;
      n[best] += x.count;
    }
    // A centre that drew no colours keeps its place, which also avoids a division by 0.
    for (size_t i = 0; i < k; ++i)
      if (n[i] > 0)
        for (int c = 0; c < 3; ++c) centre[3 * i + c] = sum[3 * i + c] / n[i];
  }
  for (size_t i = 0; i < k; ++i)
    for (int c = 0; c < 3; ++c)
      palette6[3 * i + c] = NearestSixBit(static_cast<uint8_t>(std::clamp(centre[3 * i + c] + 0.5, 0.0, 255.0)));
  return static_cast<int>(k);
}

void SetMapperPalette(ColourMapper* m, const uint8_t* palette6) {
  ExpandPalette(palette6, m->palette8);
  // Cached indices belong to the palette before; -1 makes Lookup search again.
  std::fill(m->nearest.begin(), m->nearest.end(), int16_t(-1));
}

void MapPicture(ColourMapper* m, const uint8_t* rgb, int width, int height, bool dither, uint8_t* indices) {
  if (!dither) {
    for (size_t i = 0; i < size_t(width) * height; ++i) indices[i] = static_cast<uint8_t>(Lookup(m, rgb + 3 * i));
    return;
  }
  // Floyd-Steinberg, serpentine, errors in 1/16 units.
  std::vector<int> err(size_t(width + 2) * 3 * 2, 0);
  // Each row has a spare column at both ends for error pushed past the picture's edges, which is
  // why pixel x uses column x + 1.
  int* cur = err.data();
  int* next = err.data() + size_t(width + 2) * 3;
  for (int y = 0; y < height; ++y) {
    // After the swap this buffer still holds the errors that the row before has used up.
    std::fill(next, next + size_t(width + 2) * 3, 0);
    const bool forward = (y & 1) == 0;
    for (int i = 0; i < width; ++i) {
      const int x = forward ? i : width - 1 - i;
      const int dir = forward ? 1 : -1;
      const uint8_t* p = rgb + (size_t(y) * width + x) * 3;
      uint8_t c[3];
      for (int k = 0; k < 3; ++k) c[k] = static_cast<uint8_t>(std::clamp(p[k] + cur[(x + 1) * 3 + k] / 16, 0, 255));
      int index = Lookup(m, c);
      indices[size_t(y) * width + x] = static_cast<uint8_t>(index);
      for (int k = 0; k < 3; ++k) {
        // The error is taken from the clamped colour, so what clamping cut off is not carried on.
        // The shares 7, 3, 5 and 1 add up to 16: an error of 8 adds 56 to the next pixel, read
        // there as 56 / 16 = 3.
        int e = c[k] - m->palette8[3 * index + k];
        cur[(x + 1 + dir) * 3 + k] += e * 7;
        next[(x + 1 - dir) * 3 + k] += e * 3;
        next[(x + 1) * 3 + k] += e * 5;
        next[(x + 1 + dir) * 3 + k] += e;
      }
    }
    std::swap(cur, next);
  }
}

double MappingError(ColourMapper* m, const uint8_t* rgb, size_t pixels) {
  double total = 0;
  size_t n = 0;
  // n counts the samples, not the pixels: 15 pixels give samples 0, 7 and 14, so the sum is
  // divided by 3.
  for (size_t i = 0; i < pixels; i += 7, ++n) {
    const uint8_t* p = rgb + 3 * i;
    total += Distance(p, m->palette8 + 3 * Lookup(m, p));
  }
  return n ? total / n : 0;
}

void AlignPalette(const uint8_t* previous, uint8_t* palette6) {
  uint8_t result[kPaletteBytes];
  bool placed[256] = {}, used[256] = {};
  // An entry takes one slot and a slot one entry, so equal colours, such as several blacks, do not
  // overwrite each other.
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j)
      if (!used[j] && !placed[i] && std::memcmp(palette6 + 3 * i, previous + 3 * j, 3) == 0) {
        std::memcpy(result + 3 * j, palette6 + 3 * i, 3);
        placed[i] = used[j] = true;
      }
  // As many slots are free as entries are left over, so the search for a free one ends within the
  // 256.
  int slot = 0;
  for (int i = 0; i < 256; ++i) {
    if (placed[i]) continue;
    while (used[slot]) ++slot;
    std::memcpy(result + 3 * slot, palette6 + 3 * i, 3);
    used[slot] = true;
  }
  // Copied back last, because both passes still read palette6.
  std::memcpy(palette6, result, kPaletteBytes);
}
