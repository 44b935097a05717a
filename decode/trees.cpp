// Building the word trees of a video from its tree block, with lookups and recent-value slots.
#include "decode/trees.h"

#include <cstring>

namespace {

constexpr uint32_t kMaxStorage = 0xFFFFFF;      // lookup entries hold 24-bit offsets
constexpr uint32_t kMaxSecondBits = 12;         // widest second-level table
constexpr uint32_t kMaxLongEntries = 1u << 18;  // long entries address 18-bit table starts

uint32_t Capacity(uint32_t size) { return size < 12 ? 0 : (size - 12) / 4; }

uint32_t* Lookup(TreeStorage* s, int k) {
  uint32_t* tables[4] = {s->lookup0, s->lookup1, s->lookup2, s->lookup3};
  return tables[k];
}

uint32_t NodeOffset(TreeStorage* s, int k) {
  return uint32_t(reinterpret_cast<uint8_t*>(TreeNodes(s, k)) - reinterpret_cast<uint8_t*>(s));
}

// An 8-bit lookup over a ByteTree: bits 0-7 the value and 8-11 the length of a code of up
// to 8 bits; for a longer code ByteLookupInner and the node index where the walk goes on.
constexpr uint32_t ByteLookupInner = 0x8000;

void FillByteLookup(const uint32_t* nodes, uint16_t* lookup) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t node = 0, used = 0;
    while (used < 8 && !(nodes[node] & 0x80000000u)) {
      node += (i >> used) & 1 ? nodes[node] / 4 : 1;
      ++used;
    }
    lookup[i] = uint16_t(nodes[node] & 0x80000000u ? (nodes[node] & 0xFF) | (used << 8) : ByteLookupInner | node);
  }
}

uint32_t DecodeByteLookup(BitReader* r, const uint32_t* nodes, const uint16_t* lookup) {
  const uint32_t e = lookup[PeekBits(r, 8)];
  if (!(e & ByteLookupInner)) {
    SkipBits(r, e >> 8);
    return e & 0xFF;
  }
  SkipBits(r, 8);
  return DecodeByteTree(r, nodes + (e & 0x1FF));
}

struct Builder {
  BitReader r;
  uint32_t* lowTree;  // ByteTree slots of the work area
  uint32_t* highTree;
  uint16_t lowLookup[256];
  uint16_t highLookup[256];
  bool haveLow = false;
  bool haveHigh = false;
  const char* failure = nullptr;

  bool Fail(const char* why) {
    failure = why;
    return false;
  }

  // Reads WordTree k into its node storage. During building a leaf is (value << 16) | 1
  // and an internal node (offset / 8) << 16.
  bool ReadWordTree(TreeStorage* s, int k) {
    TreeDescriptor& d = s->tree[k];
    uint32_t base = NodeOffset(s, k);
    d = TreeDescriptor{0, {base, base, base}};
    s->nodeCount[k] = 0;
    if (!ReadBit(&r)) return true;
    if (base % 4) return Fail("malformed tree sizes: a tree's storage does not start on a 4-byte boundary");

    if (ReadBit(&r)) {
      if (!ReadByteTree(&r, lowTree)) return Fail("malformed tree: a byte tree has more than 511 nodes");
      FillByteLookup(lowTree, lowLookup);
      haveLow = true;
    }
    if (ReadBit(&r)) {
      if (!ReadByteTree(&r, highTree)) return Fail("malformed tree: a byte tree has more than 511 nodes");
      FillByteLookup(highTree, highLookup);
      haveHigh = true;
    }
    if (!haveLow || !haveHigh) return Fail("malformed tree: it uses a byte tree that was never sent");
    uint32_t escape[3];
    for (uint32_t& e : escape) e = ReadBits(&r, 16);

    uint32_t* nodes = TreeNodes(s, k);
    uint32_t size = s->size[k];
    uint32_t capacity = size < 12 ? 0 : (size - 12) / 4;
    int32_t slotLeaf[3] = {-1, -1, -1};
    uint32_t n = 0;
    uint32_t pending = 0;  // 1 + innermost unfinished node, chained through the node words
    for (;;) {
      if (n >= capacity) return Fail("malformed tree: it needs more storage than its declared size");
      if (ReadBit(&r)) {
        nodes[n] = pending;
        pending = ++n;
        continue;
      }
      uint32_t value = DecodeByteLookup(&r, lowTree, lowLookup);
      value |= DecodeByteLookup(&r, highTree, highLookup) << 8;
      for (int j = 0; j < 3; ++j) {
        if (value == escape[j]) {
          slotLeaf[j] = int32_t(n);
          value = 0;
          break;
        }
      }
      nodes[n++] = (value << 16) | 1;
      if (pending == 0) break;
      uint32_t p = pending - 1;
      pending = nodes[p];
      uint32_t eighths = (n - p) / 2;  // (4 bytes x (n - p)) / 8
      if (eighths > 0xFFFF) return Fail("malformed tree: a right child lies too far from its parent");
      nodes[p] = eighths << 16;
    }
    ReadBit(&r);  // end bit

    for (int j = 0; j < 3; ++j) {
      uint32_t word = slotLeaf[j] >= 0 ? uint32_t(slotLeaf[j]) : n + j;
      if (slotLeaf[j] < 0) nodes[word] = 0;
      d.slot[j] = base + 4 * word;
    }
    s->nodeCount[k] = n;
    return true;
  }
};

bool Inner(const TreeStorage* s, const uint32_t* node) { return (*node & 0xFFFF) == s->marker; }

const uint32_t* RightChild(const uint32_t* node) { return node + 2 * (*node >> 16); }

// The entry for reaching node with `bits` bits: its word itself for a leaf that no slot
// rewrites and whose two halves are equal, else the node's offset.
uint32_t NodeEntry(TreeStorage* s, int k, const uint32_t* node, uint32_t bits) {
  const uint32_t offset = uint32_t(reinterpret_cast<const uint8_t*>(node) - reinterpret_cast<uint8_t*>(s));
  const TreeDescriptor& d = s->tree[k];
  const uint32_t w = *node;
  const bool slot = offset == d.slot[0] || offset == d.slot[1] || offset == d.slot[2];
  if (Inner(s, node) || slot || (w >> 16) != (w & 0xFFFF)) return (offset << 8) | bits;
  return (w & 0xFFFF0000u) | LookupLeaf | bits;
}

// 1 when entry e leads to a leaf that no slot rewrites: its word does not change while decoding.
bool StaticLeaf(TreeStorage* s, int k, uint32_t e) {
  if (e & LookupLeaf) return true;
  const uint32_t offset = e >> 8;
  const TreeDescriptor& d = s->tree[k];
  return !Inner(s, TreeWord(s, offset)) && offset != d.slot[0] && offset != d.slot[1] && offset != d.slot[2];
}

// The word of a static leaf's entry.
uint32_t StaticWord(TreeStorage* s, uint32_t e) { return e & LookupLeaf ? LeafEntryWord(e) : *TreeWord(s, e >> 8); }

// Entries over `width` bits from node, depth of them used so far with the bits `prefix`.
void FillTable(TreeStorage* s, int k, uint32_t* table, uint32_t width, const uint32_t* node, uint32_t depth,
               uint32_t prefix) {
  if (depth == width || !Inner(s, node)) {
    const uint32_t e = NodeEntry(s, k, node, depth);
    for (uint32_t j = prefix; j < (1u << width); j += 1u << depth) table[j] = e;
    return;
  }
  FillTable(s, k, table, width, node + 1, depth + 1, prefix);
  FillTable(s, k, table, width, RightChild(node), depth + 1, prefix | (1u << depth));
}

// The long-code areas start at the first 4-byte boundary after the node storage.
uint64_t LongCodeAreasStart(const uint32_t* sizes) {
  return (uint64_t(TreeStorageSize()) + sizes[0] + sizes[1] + sizes[2] + sizes[3] + 3) & ~uint64_t(3);
}

uint32_t* LongCodeArea(TreeStorage* s, int k) {
  if (!LongCodeAreaBytes(s->size[k], TreeLookupBits[k])) return nullptr;
  uint8_t* p = reinterpret_cast<uint8_t*>(s) + LongCodeAreasStart(s->size);
  for (int j = 0; j < k; ++j) p += LongCodeAreaBytes(s->size[j], TreeLookupBits[j]);
  return reinterpret_cast<uint32_t*>(p);
}

// Depth of the subtree at node, at most limit.
uint32_t SubtreeDepth(const TreeStorage* s, const uint32_t* node, uint32_t limit) {
  if (limit == 0 || !Inner(s, node)) return 0;
  uint32_t left = SubtreeDepth(s, node + 1, limit - 1);
  if (left + 1 == limit) return limit;
  uint32_t right = SubtreeDepth(s, RightChild(node), limit - 1);
  return 1 + (left > right ? left : right);
}

// A second-level table for every lookup entry that ends on an inner node, each as wide as
// the subtree below it, all narrowed to one cap when they would not fit the area.
void FillLongCodes(TreeStorage* s, int k) {
  uint32_t* area = LongCodeArea(s, k);
  if (!area) return;
  const uint32_t bits = TreeLookupBits[k];
  uint32_t* table = Lookup(s, k);
  uint8_t width[4096];
  uint64_t tables[kMaxSecondBits + 1] = {};
  for (uint32_t i = 0; i < (1u << bits); ++i) {
    const uint32_t* node = TreeWord(s, table[i] >> 8);
    width[i] = uint8_t(table[i] & LookupLeaf || !Inner(s, node) ? 0 : SubtreeDepth(s, node, kMaxSecondBits));
    ++tables[width[i]];
  }
  const uint32_t entries = LongCodeAreaBytes(s->size[k], bits) / 4;
  uint32_t cap = kMaxSecondBits;
  for (;; --cap) {
    uint64_t used = 0;
    for (uint32_t d = 1; d <= kMaxSecondBits; ++d) used += tables[d] << (d < cap ? d : cap);
    if (used <= entries || cap == 1) break;
  }
  uint32_t next = 0;
  for (uint32_t i = 0; i < (1u << bits); ++i) {
    if (!width[i]) continue;
    const uint32_t w = width[i] < cap ? width[i] : cap;
    uint32_t* second = area + next;
    FillTable(s, k, second, w, TreeWord(s, table[i] >> 8), 0, 0);
    // A table whose codes all end on static leaves after w bits holds their words.
    bool words = true;
    for (uint32_t j = 0; j < (1u << w) && words; ++j) words = (second[j] & 0xFF) == w && StaticLeaf(s, k, second[j]);
    if (words) {
      for (uint32_t j = 0; j < (1u << w); ++j) second[j] = StaticWord(s, second[j]);
    }
    table[i] = (next << 14) | (w << 10) | (words ? LookupWords | (bits + w) : LookupLong | bits);
    next += 1u << w;
  }
}

void FillLookups(TreeStorage* s, int k) {
  FillTable(s, k, Lookup(s, k), TreeLookupBits[k], TreeNodes(s, k), 0, 0);
  FillLongCodes(s, k);
}

}  // namespace

uint32_t LongCodeAreaBytes(uint32_t size, uint32_t lookupBits) {
  // A leaf deeper than L needs at least 2L + 3 nodes.
  const uint32_t n = Capacity(size);
  if (n < 2 * lookupBits + 3) return 0;
  const uint32_t entries = (1u << lookupBits) + (n + 1) / 2;  // 2^L + at most one per leaf
  return 4 * (entries < kMaxLongEntries ? entries : kMaxLongEntries);
}

void RefillLookups(TreeStorage* storage) {
  for (int k = 0; k < 4; ++k) {
    if (storage->nodeCount[k]) FillLookups(storage, k);
  }
}

WordTreeCursor TreeCursor(TreeStorage* storage, int k) {
  const TreeDescriptor& d = storage->tree[k];
  // A slot is a leaf of the tree, or a word just past its nodes when no leaf escapes to it.
  const uint32_t end = NodeOffset(storage, k) + 4 * storage->nodeCount[k];
  const bool escapes = d.slot[0] < end || d.slot[1] < end || d.slot[2] < end;
  return WordTreeCursor{Lookup(storage, k),
                        reinterpret_cast<const uint8_t*>(storage),
                        LongCodeArea(storage, k),
                        TreeWord(storage, d.slot[0]),
                        TreeWord(storage, d.slot[1]),
                        TreeWord(storage, d.slot[2]),
                        storage->marker,
                        escapes};
}

uint32_t TreeStorageBytes(uint32_t size0, uint32_t size1, uint32_t size2, uint32_t size3) {
  uint64_t total = uint64_t(TreeStorageSize()) + size0 + size1 + size2 + size3;
  if (total > kMaxStorage) return 0;
  const uint32_t sizes[4] = {size0, size1, size2, size3};
  uint64_t areas = 0;
  for (int k = 0; k < 4; ++k) areas += LongCodeAreaBytes(sizes[k], TreeLookupBits[k]);
  return uint32_t(areas ? LongCodeAreasStart(sizes) + areas : total);
}

int BuildTrees(uint8_t* work, TreeStorage* storage, uint32_t size0, uint32_t size1, uint32_t size2, uint32_t size3,
               uint32_t treesSize, const char** reason) {
  uint32_t total = TreeStorageBytes(size0, size1, size2, size3);
  if (total == 0) {
    if (reason) *reason = "malformed tree sizes: the trees need more than 16 MB";
    return 0;
  }
  std::memset(storage, 0, total);
  storage->size[0] = size0;
  storage->size[1] = size1;
  storage->size[2] = size2;
  storage->size[3] = size3;

  Builder b;
  BitReaderStart(&b.r, work + TreeWorkSize, treesSize);
  b.lowTree = reinterpret_cast<uint32_t*>(work);
  b.highTree = b.lowTree + ByteTreeWords;
  for (int k = 0; k < 4; ++k) {
    if (!b.ReadWordTree(storage, k)) {
      if (reason) *reason = b.failure;
      return 0;
    }
  }
  if (BitReaderOverrun(&b.r)) {
    if (reason) *reason = "malformed tree: the trees block ends inside a tree";
    return 0;
  }

  // The marker: the smallest value that no leaf produces.
  uint64_t seen[1024] = {};
  for (int k = 0; k < 4; ++k) {
    const uint32_t* nodes = TreeNodes(storage, k);
    for (uint32_t i = 0; i < storage->nodeCount[k]; ++i) {
      if (nodes[i] & 0xFFFF) seen[nodes[i] >> 22] |= uint64_t(1) << ((nodes[i] >> 16) & 63);
    }
  }
  uint32_t marker = 0;
  while (marker < 65536 && (seen[marker >> 6] >> (marker & 63)) & 1) ++marker;
  if (marker == 65536) {
    if (reason) *reason = "malformed tree: every 16-bit value is a leaf, no marker is free";
    return 0;
  }
  storage->marker = marker;

  for (int k = 0; k < 4; ++k) {
    uint32_t* nodes = TreeNodes(storage, k);
    for (uint32_t i = 0; i < storage->nodeCount[k]; ++i) {
      nodes[i] = (nodes[i] & 0xFFFF) ? (nodes[i] & 0xFFFF0000u) | (nodes[i] >> 16) : nodes[i] | marker;
    }
  }
  RefillLookups(storage);
  return 1;
}

void ResetRecentValues(TreeStorage* storage) {
  for (int k = 0; k < 4; ++k) {
    if (!storage->nodeCount[k]) continue;
    const TreeDescriptor& d = storage->tree[k];
    for (uint32_t slot : d.slot) *TreeWord(storage, slot) = d.resetWord;
  }
}
