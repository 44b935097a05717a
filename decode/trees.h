#pragma once
// The word trees of the video data: descriptors, storage, lookups and decoding.
#include <cstdint>

#include "decode/bit_reader.h"
#include "decode/bit_reader_mmx.h"
#include "decode/byte_tree.h"

// One WordTree's descriptor: the word written into its recent-value slots at every
// frame start, and the slots as byte offsets from the start of the TreeStorage.
struct TreeDescriptor {
  uint32_t resetWord;
  uint32_t slot[3];
};

// The four WordTrees of a video (0 mono mask, 1 mono colour, 2 full block, 3 block type).
// Fixed part of TreeStorageSize() bytes, then the node storage of trees 0 to 3, each as
// large as its size field, then (from the next 4-byte boundary) their long-code areas
// (LongCodeAreaBytes). Lookup entries: bits 8-31 byte offset of the node reached
// from the storage start, bits 0-7 bits consumed (or another form of entry, see
// LookupLeaf); all zero for an absent tree.
struct TreeStorage {
  uint32_t size[4];
  uint32_t lookup0[4096];
  uint32_t lookup1[4096];
  uint32_t lookup2[4096];
  uint32_t lookup3[1024];
  uint32_t marker;
  TreeDescriptor tree[4];
  uint32_t nodeCount[4];  // nodes of each tree (0 when absent), in the reserved space
  uint32_t reserved;
};
static_assert(sizeof(TreeStorage) == 53352, "fixed part of the tree storage");

constexpr uint32_t TreeWorkSize = 4096;  // work area before the trees block

// Bits of each tree's first lookup. The full-block tree uses the first 1024 entries of
// lookup2: its codes are often long, and a smaller first table stays in the first-level
// cache beside the second-level tables.
inline constexpr uint32_t TreeLookupBits[4] = {12, 12, 10, 10};

inline uint32_t TreeStorageSize() { return 53352; }

// Bytes of a TreeStorage for the four node-storage sizes: the fixed part, the node
// storage, then each tree's long-code area (LongCodeAreaBytes). 0 when the node storage
// would end past the 24-bit offsets of the lookup entries.
uint32_t TreeStorageBytes(uint32_t size0, uint32_t size1, uint32_t size2, uint32_t size3);

// Lookup entries, in the L-bit lookups and the second-level tables; bits 0-7 the bits
// consumed. Four forms, told apart by bits 8-9:
// - 0: bits 8-31 the byte offset, from the storage start, of the node reached (an escape
//   leaf, a leaf whose value was remapped, or an inner node below a second-level table);
// - LookupLeaf: bits 16-31 the value of a leaf whose word is value * 0x10001;
// - LookupLong (L-bit lookups only): the L bits end on an inner node; bits 10-13 the
//   width S of its second-level table, bits 14-31 the table's first entry in the tree's
//   long-code area;
// - LookupWords (L-bit lookups only): as LookupLong, but every code below the node is
//   L + S bits long (bits 0-7) and ends on a leaf that no slot rewrites; the table holds
//   their words.
// Bit 8 set: bits 0-7 are the whole length of the code.
constexpr uint32_t LookupLeaf = 0x100;
constexpr uint32_t LookupLong = 0x200;
constexpr uint32_t LookupWords = 0x300;

// Long-code area of a tree whose nodes may lie deeper than its L-bit lookup: the
// second-level tables, at most 2^L + (leaves it can hold) entries in all, each as wide as
// the subtree below its inner node up to 12 bits (narrower when they would not fit); a
// code longer than L + S bits goes on bit by bit. 0 bytes for a tree too small to be
// deeper than L.
uint32_t LongCodeAreaBytes(uint32_t size, uint32_t lookupBits);

// Reads the four WordTrees from the trees block at work + TreeWorkSize (treesSize bytes;
// the block is never read past its end) into storage, which holds TreeStorageBytes(...)
// bytes. The first TreeWorkSize bytes of work hold the two ByteTrees while building.
// Returns 1, or 0 with a one-line reason in *reason (when reason is not null) for a
// malformed block: a tree larger than its declared size or a ByteTree over 512 words,
// a leaf decoded with a ByteTree that was never sent, no free marker value.
int BuildTrees(uint8_t* work, TreeStorage* storage, uint32_t size0, uint32_t size1, uint32_t size2, uint32_t size3,
               uint32_t treesSize, const char** reason);

// Fills the lookups and second-level tables again after leaf values changed (remapping).
void RefillLookups(TreeStorage* storage);

// 1 when tree k was present in the trees block.
inline int TreePresent(const TreeStorage* storage, int k) { return storage->nodeCount[k] != 0; }

// Node words of tree k.
inline uint32_t* TreeNodes(TreeStorage* storage, int k) {
  uint8_t* p = reinterpret_cast<uint8_t*>(storage) + sizeof(TreeStorage);
  for (int i = 0; i < k; ++i) p += storage->size[i];
  return reinterpret_cast<uint32_t*>(p);
}

inline uint32_t* TreeWord(TreeStorage* storage, uint32_t offset) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(storage) + offset);
}

// Writes each tree's reset word into its three recent-value slots (every frame start).
void ResetRecentValues(TreeStorage* storage);

// A present WordTree resolved for decoding: its lookup table, the storage base that the
// lookup offsets count from, its long-code area and its recent-value slots.
struct WordTreeCursor {
  const uint32_t* lookup;
  const uint8_t* base;
  const uint32_t* longCodes;  // null when the tree has none
  uint32_t* slot0;
  uint32_t* slot1;
  uint32_t* slot2;
  uint32_t marker;
  bool escapes;  // a leaf of the tree gives a recent value
};

WordTreeCursor TreeCursor(TreeStorage* storage, int k);

// The three recent values of a tree while a run decodes, kept out of memory.
struct RecentValues {
  uint32_t v0, v1, v2;
};

inline RecentValues LoadRecentValues(const WordTreeCursor& t) { return RecentValues{*t.slot0, *t.slot1, *t.slot2}; }

inline void StoreRecentValues(const WordTreeCursor& t, const RecentValues& v) {
  *t.slot0 = v.v0;
  *t.slot1 = v.v1;
  *t.slot2 = v.v2;
}

// The leaf word at node, walking on bit by bit while the node is inner; a slot's word
// from the recent values.
template <class Reader>
[[gnu::always_inline]] inline uint32_t WalkOn(Reader* r, const WordTreeCursor& t, const RecentValues& v,
                                              const uint32_t* node) {
  uint32_t w = *node;
  while ((w & 0xFFFF) == t.marker) [[unlikely]] {
      node = ReadBit(r) ? node + 2 * (w >> 16) : node + 1;
      w = *node;
    }
  if (node == t.slot0) return v.v0;
  if (node == t.slot1) return v.v1;
  return node == t.slot2 ? v.v2 : w;
}

// The word of a LookupLeaf entry's leaf.
inline uint32_t LeafEntryWord(uint32_t e) { return (e & 0xFFFF0000u) | (e >> 16); }

// The leaf word that a leaf or node entry leads to (its bits already consumed).
template <class Reader>
[[gnu::always_inline]] inline uint32_t EntryWord(Reader* r, const WordTreeCursor& t, const RecentValues& v,
                                                 uint32_t e) {
  if (e & LookupLeaf) return LeafEntryWord(e);
  return WalkOn(r, t, v, reinterpret_cast<const uint32_t*>(t.base + (e >> 8)));
}

// The value of leaf word w, after moving it to the front of the recent values (Recent).
template <bool Recent>
[[gnu::always_inline]] inline uint32_t TakeWord(RecentValues& v, uint32_t w) {
  if (Recent && w != v.v0) {
    v.v2 = v.v1;
    v.v1 = v.v0;
    v.v0 = w;
  }
  return w >> 16;
}

// Decodes one value from its first-level entry e (the entry of the reader's next L bits)
// and updates the recent values; Filled: the reader holds at least L + 12 bits (a wide
// reader after BitReaderFill), and keeps at least kPeekReach after a code that went past
// the second-level tables; Recent: false for a tree without escapes, whose recent values
// nothing reads.
template <uint32_t L, bool Filled, bool Recent, class Reader>
[[gnu::always_inline]] inline uint32_t DecodeWordFrom(Reader* r, const WordTreeCursor& t, RecentValues& v, uint32_t e) {
  if ((e & (LookupLeaf | LookupLong)) == LookupLeaf) [[likely]] {
    SkipBits(r, e & 0xFF);
    return TakeWord<Recent>(v, LeafEntryWord(e));
  }
  if (e & LookupLeaf) {
    const uint32_t width = (e >> 10) & 15;
    uint32_t second;
    if constexpr (Reader::kPeekReach >= L + 12) {
      // The whole length is known before the word arrives: the next code can start meanwhile.
      second = (PeekBuffered(r, L + 12) >> L) & ((1u << width) - 1);
      SkipBits(r, e & 0xFF);
    } else {
      SkipBits(r, L);
      second = PeekBits(r, width);
      SkipBits(r, width);
    }
    return TakeWord<Recent>(v, t.longCodes[(e >> 14) + second]);
  }
  uint32_t w;
  if (e & LookupLong) {
    SkipBits(r, L);
    const uint32_t next = t.longCodes[(e >> 14) + PeekBits(r, (e >> 10) & 15)];
    SkipBits(r, next & 0xFF);
    w = EntryWord(r, t, v, next);
  } else {
    SkipBits(r, e & 0xFF);
    w = EntryWord(r, t, v, e);
  }
  if constexpr (Filled) BitReaderRefill(r);
  return TakeWord<Recent>(v, w);
}

// Decodes one value with an L-bit lookup (see DecodeWordFrom).
template <uint32_t L, bool Filled, bool Recent = true, class Reader>
[[gnu::always_inline]] inline uint32_t DecodeWord(Reader* r, const WordTreeCursor& t, RecentValues& v) {
  if constexpr (Filled) {
    return DecodeWordFrom<L, true, Recent>(r, t, v, BufferedEntry(r, t.lookup, L));
  } else {
    return DecodeWordFrom<L, false, Recent>(r, t, v, PeekEntry(r, t.lookup, L));
  }
}

template <uint32_t L, class Reader>
[[gnu::always_inline]] inline uint32_t DecodeWordTree(Reader* r, const WordTreeCursor& t, RecentValues& v) {
  return DecodeWord<L, false>(r, t, v);
}

// Decodes one value with the recent values in their slots.
template <uint32_t L, class Reader>
[[gnu::always_inline]] inline uint32_t DecodeWordTree(Reader* r, const WordTreeCursor& t) {
  RecentValues v = LoadRecentValues(t);
  const uint32_t value = DecodeWordTree<L>(r, t, v);
  StoreRecentValues(t, v);
  return value;
}

// Decodes one value of tree k (0 to 3) with its lookup.
template <class Reader>
inline uint32_t DecodeTreeValue(Reader* r, const WordTreeCursor& t, int k) {
  static_assert(TreeLookupBits[0] == TreeLookupBits[1]);
  if (k == 2) return DecodeWordTree<TreeLookupBits[2]>(r, t);
  if (k == 3) return DecodeWordTree<TreeLookupBits[3]>(r, t);
  return DecodeWordTree<TreeLookupBits[0]>(r, t);
}
