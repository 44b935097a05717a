// Rounding to 6-bit components, and the shortest palette chunk of keep, copy and new-colour commands.
#include "tools/vexotool/encode/palette_chunk.h"

#include <array>
#include <cstdlib>
#include <cstring>

// Converts palette components between 8 and 6 bits and codes the step from one palette to the
// next. CodePaletteChunk works back from colour 255, choosing for each position the cheapest
// command given the known costs of the colours behind it, then follows those choices forward to
// emit the bytes.
uint8_t NearestSixBit(uint8_t value) {
  static const auto table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
      int best = 0;
      for (int v = 1; v < 64; ++v)
        if (std::abs(ExpandSixBit(v) - c) < std::abs(ExpandSixBit(best) - c)) best = v;
      t[c] = static_cast<uint8_t>(best);
    }
    return t;
  }();
  return table[value];
}

void ExpandPalette(const uint8_t* palette6, uint8_t* palette8) {
  for (int i = 0; i < kPaletteBytes; ++i) palette8[i] = ExpandSixBit(palette6[i]);
}

namespace {

inline bool Same(const uint8_t* a, int i, const uint8_t* b, int j) { return std::memcmp(a + 3 * i, b + 3 * j, 3) == 0; }

}  // namespace

std::vector<uint8_t> CodePaletteChunk(const uint8_t* previous, const uint8_t* next) {
  // cost[n]: fewest command bytes defining colours n..255; choice[n]: how.
  struct Choice {
    uint8_t kind;  // 0 new colour, 1 keep, 2 copy
    uint8_t length;
    uint8_t source;
  };
  int cost[257];
  Choice choice[256];
  // match[s]: for the current n, how many colours from n on equal previous[s...].
  static thread_local int match[257][257];
  for (int s = 0; s <= 256; ++s) match[256][s] = 0;
  for (int n = 0; n <= 256; ++n) match[n][256] = 0;
  cost[256] = 0;
  for (int n = 255; n >= 0; --n) {
    // A run grows along the diagonal from the row computed just before; the zeros in row and
    // column 256 end it at the palette's edge.
    for (int s = 255; s >= 0; --s) match[n][s] = Same(next, n, previous, s) ? 1 + match[n + 1][s + 1] : 0;
    cost[n] = 3 + cost[n + 1];
    choice[n] = {0, 1, 0};
    // The command holds length - 1 in seven bits, so a keep covers at most 128 colours; a copy has
    // six bits and covers 64.
    int keep = match[n][n] < 128 ? match[n][n] : 128;
    for (int len = 1; len <= keep; ++len)
      if (1 + cost[n + len] < cost[n]) {
        cost[n] = 1 + cost[n + len];
        choice[n] = {1, static_cast<uint8_t>(len), 0};
      }
    for (int s = 0; s < 256; ++s) {
      int m = match[n][s] < 64 ? match[n][s] : 64;
      for (int len = 1; len <= m; ++len)
        if (2 + cost[n + len] < cost[n]) {
          cost[n] = 2 + cost[n + len];
          choice[n] = {2, static_cast<uint8_t>(len), static_cast<uint8_t>(s)};
        }
    }
  }
  std::vector<uint8_t> chunk(1, 0);
  for (int n = 0; n < 256;) {
    const Choice& c = choice[n];
    if (c.kind == 1) {
      // Keeping 5 colours gives 0x84; copying 5 from entry 10 gives 0x44, 10.
      chunk.push_back(static_cast<uint8_t>(0x80 | (c.length - 1)));
    } else if (c.kind == 2) {
      chunk.push_back(static_cast<uint8_t>(0x40 | (c.length - 1)));
      chunk.push_back(c.source);
    } else {
      // With the top two bits clear, a red byte cannot be mistaken for a keep or copy command.
      chunk.push_back(next[3 * n] & 63);
      chunk.push_back(next[3 * n + 1] & 63);
      chunk.push_back(next[3 * n + 2] & 63);
    }
    n += c.length;
  }
  while (chunk.size() % 4) chunk.push_back(0);
  // The length counts 4-byte units, itself included. Equal palettes need two keeps, padded to 4
  // bytes: 1. With 256 new colours, 769 bytes pad to 772: 193, which still fits.
  chunk[0] = static_cast<uint8_t>(chunk.size() / 4);
  return chunk;
}
