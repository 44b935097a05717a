// Remapping a video's colours onto a target palette by rewriting its trees' leaves.
#include "decode/remap.h"

namespace {

// Matches 256 video colours to entries of a target palette and writes the result into the trees,
// so decoded blocks come out in target indices with no pass over the pixels. ReadLayout turns the
// layout bits into byte offsets for BuildRemapTable, whose table RewriteTreeColours then applies.
// Leaves are visited through ForEachLeaf, which skips nodes whose low half equals the marker. The
// coded colours stay in each leaf's low half, so trees can be rewritten again with another table.
struct Layout {
  uint32_t entrySize;
  uint32_t red, green, blue;
};

Layout ReadLayout(uint32_t layout) {
  Layout l{3, 0, 1, 2};
  if (layout & 4) l.entrySize = 4;
  if ((layout & 12) == 12) l = Layout{4, 1, 2, 3};
  if (layout & 2) {
    uint32_t red = l.red;
    l.red = l.blue;
    l.blue = red;
  }
  // Bit 0 doubles the sizes and offsets found so far, so it must come last: layout 5 gives 8-byte
  // entries with components at 0, 2 and 4.
  if (layout & 1) l = Layout{2 * l.entrySize, 2 * l.red, 2 * l.green, 2 * l.blue};
  return l;
}

template <class Fn>
void ForEachLeaf(TreeStorage* trees, int k, Fn fn) {
  uint32_t* nodes = TreeNodes(trees, k);
  for (uint32_t i = 0; i < trees->nodeCount[k]; ++i) {
    if ((nodes[i] & 0xFFFF) != trees->marker) fn(nodes[i]);
  }
}

bool IsFill(uint32_t word) { return (word & 3) == 3; }

}  // namespace

void BuildRemapTable(uint8_t* table, const uint8_t* palette, const uint8_t* target, uint32_t count, uint32_t layout,
                     uint32_t reservedIndex) {
  if (count > 256) count = 256;
  const Layout l = ReadLayout(layout);
  for (uint32_t i = 0; i < 256; ++i) {
    table[i] = uint8_t(i);
    // Must precede the remainder below, which would divide by zero when count is 0.
    if (i == reservedIndex || count == 0) continue;
    const int32_t R = palette[3 * i], G = palette[3 * i + 1], B = palette[3 * i + 2];
    const uint32_t scan = i % count;
    const uint8_t* e = target + scan * l.entrySize;
    // Equal top six bits are enough to skip the search: 200 and 203 both give 50.
    if (scan != reservedIndex && (e[l.red] >> 2) == (R >> 2) && (e[l.green] >> 2) == (G >> 2) &&
        (e[l.blue] >> 2) == (B >> 2)) {
      table[i] = uint8_t(scan);
      continue;
    }
    int32_t best = -1;
    for (uint32_t j = 0; j < count; ++j) {
      const uint32_t index = (scan + j) % count;
      if (index == reservedIndex) continue;
      e = target + index * l.entrySize;
      const int32_t dr = R - e[l.red], dg = G - e[l.green], db = B - e[l.blue];
      const int32_t d = dr * dr + dg * dg + db * db;
      // The strict comparison keeps the first of equally near entries, counting from the colour's
      // own index and wrapping at count.
      if (best < 0 || d < best) {
        best = d;
        table[i] = uint8_t(index);
        if (d == 0) break;
      }
    }
  }
}

void MarkUsedColours(const TreeStorage* trees, uint8_t* used) {
  TreeStorage* t = const_cast<TreeStorage*>(trees);
  for (int k = 1; k <= 2; ++k) {
    ForEachLeaf(t, k, [&](uint32_t& w) {
      used[w & 0xFF] = 1;
      used[(w >> 8) & 0xFF] = 1;
    });
  }
  ForEachLeaf(t, 3, [&](uint32_t& w) {
    if (IsFill(w)) used[(w >> 8) & 0xFF] = 1;
  });
}

void RewriteTreeColours(TreeStorage* trees, const uint8_t* table) {
  const uint32_t zero = table[0] | uint32_t(table[0]) << 8;
  for (int k = 1; k <= 2; ++k) {
    trees->tree[k].resetWord = zero << 16;
    ForEachLeaf(trees, k, [&](uint32_t& w) {
      uint32_t value = table[w & 0xFF] | uint32_t(table[(w >> 8) & 0xFF]) << 8;
      // With table[5] = 9 and table[7] = 2, leaf 0x0705 becomes 0x02090705.
      w = (value << 16) | (w & 0xFFFF);
    });
  }
  ForEachLeaf(trees, 3, [&](uint32_t& w) {
    // A fill keeps its coded colour in bits 8-15 and takes the mapped one in bits 24-31.
    if (IsFill(w)) w = (w & 0x00FFFFFFu) | uint32_t(table[(w >> 8) & 0xFF]) << 24;
  });
  // Runs last, once the leaves of all three trees hold their new words.
  RefillLookups(trees);
}
