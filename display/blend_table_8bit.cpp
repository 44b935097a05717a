// Nearest palette entry to the average of every pair: a walk over the entries sorted by red
// that stops once red alone is at least as far as the best match.
#include <algorithm>

#include "display/blend_tables.h"

namespace {

struct SortedEntry {
  int32_t red, green, blue;
  uint8_t index;
};

uint8_t Nearest(const SortedEntry* entries, int32_t red, int32_t green, int32_t blue) {
  int32_t best = 262144;  // beyond any distance: the first entry always wins at first
  uint8_t chosen = 0;
  for (int i = 0; i < 256; ++i) {
    const SortedEntry& e = entries[i];
    const int32_t dR = red - e.red, dR2 = dR * dR;
    if (dR2 < best) {
      const int32_t dG = green - e.green, dB = blue - e.blue;
      const int32_t distance = dR2 + dG * dG + dB * dB;
      if (distance < best) {
        best = distance;
        chosen = e.index;
      }
    } else if (e.red >= red) {
      break;  // every later entry is at least as far in red
    }
  }
  return chosen;
}

}  // namespace

void BuildBlendTable8(uint8_t* table, const uint8_t* palette) {
  uint16_t keys[256];
  for (int i = 0; i < 256; ++i) keys[i] = static_cast<uint16_t>(palette[3 * i] * 256 + i);
  std::sort(keys, keys + 256);
  SortedEntry entries[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t index = keys[i] & 0xFF;
    const uint8_t* rgb = palette + 3 * index;
    entries[i] = {rgb[0], rgb[1], rgb[2], index};
  }

  for (int a = 0; a < 256; ++a) {
    const uint8_t* ca = palette + 3 * a;
    for (int b = a + 1; b < 256; ++b) {
      const uint8_t* cb = palette + 3 * b;
      table[a * 256 + b] = Nearest(entries, (ca[0] + cb[0]) / 2, (ca[1] + cb[1]) / 2, (ca[2] + cb[2]) / 2);
    }
  }
  for (int a = 0; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) table[b * 256 + a] = table[a * 256 + b];
    table[a * 257] = static_cast<uint8_t>(a);
  }
}
