// The DPCM decoder: the chunk's byte trees read, then deltas decoded into the ring.
#include "decode/dpcm.h"

#include <cstring>

#include "decode/byte_tree.h"

namespace {

constexpr uint32_t kLookupBits = 10;
constexpr uint32_t kInner = 1u << 7;

// Per tree, a lookup of up to 10 bits (the tree's depth if smaller): the node reached by the
// next bits. Bits 0-5 the bits used, bits 8-15 the leaf value; for a longer code kInner and
// in bits 16-24 the node where the walk goes on.
struct DpcmTrees {
  const uint32_t* nodes[4];
  uint32_t mask[4];  // 2^width - 1
  uint32_t lookup[4][1u << kLookupBits];
};

// The chunk's bit stream in a 64-bit buffer that holds at least 56 bits after each Refill.
// Bytes past the end read as 0.
struct ChunkBits {
  const uint8_t* base;
  size_t size;
  size_t at;  // next byte to load
  uint64_t bits;
  uint32_t count;

  inline void Refill() {
    if (at + 8 <= size) {
      uint64_t v;
      std::memcpy(&v, base + at, 8);  // little-endian host
      bits |= v << count;
      at += (63 - count) >> 3;
      count |= 56;
      return;
    }
    while (count <= 56) {
      bits |= uint64_t{at < size ? base[at] : uint8_t{0}} << count;
      ++at;
      count += 8;
    }
  }
  inline void Skip(uint32_t n) {
    bits >>= n;
    count -= n;
  }
  inline uint32_t Bit() {
    if (count == 0) Refill();
    uint32_t b = bits & 1;
    Skip(1);
    return b;
  }
  inline uint32_t Byte() {
    if (count < 8) Refill();
    uint32_t v = bits & 0xFF;
    Skip(8);
    return v;
  }
};

// The rest of a code longer than the lookup, bit by bit from node; leaves at least 56 bits
// buffered. Out of line, taking and giving the reader's state by value, so that the frame
// loop keeps it in registers.
struct Walked {
  uint64_t bits;
  size_t at;
  uint32_t count, value;
};
[[gnu::noinline, gnu::cold]] Walked WalkLongCode(const uint8_t* base, size_t size, size_t at, uint64_t bits,
                                                 uint32_t count, const uint32_t* node) {
  ChunkBits r{base, size, at, bits, count};
  while (!(*node & 0x80000000u)) node = r.Bit() ? node + (*node >> 2) : node + 1;
  r.Refill();
  return {r.bits, r.at, r.count, *node & 0xFF};
}

// The byte of lookup entry e of tree k, taken at the current position.
inline uint32_t Take(ChunkBits& r, const DpcmTrees& t, int k, uint32_t e) {
  r.Skip(e & 63);
  if (!(e & kInner)) [[likely]]
    return e >> 8 & 0xFF;
  const Walked w = WalkLongCode(r.base, r.size, r.at, r.bits, r.count, t.nodes[k] + (e >> 16));
  r.bits = w.bits;
  r.at = w.at;
  r.count = w.count;
  return w.value;
}

// One tree-coded byte; needs 10 buffered bits.
inline uint32_t Decode(ChunkBits& r, const DpcmTrees& t, int k) {
  return Take(r, t, k, t.lookup[k][r.bits & t.mask[k]]);
}

// Lookup entries gathered while a tree is read, by depth: at most 2^d at depth d, and at
// most ByteTreeWords at the deepest, so depth d starts at 2^d - 1.
constexpr uint32_t EntriesFirst(uint32_t depth) { return (1u << depth) - 1; }
struct DepthEntries {
  uint32_t count[kLookupBits + 1];
  uint16_t code[EntriesFirst(kLookupBits) + ByteTreeWords];
  uint32_t value[EntriesFirst(kLookupBits) + ByteTreeWords];
};

// Reads one ByteTree (shape bits, 8-bit leaf values, end bit) into nodes, in the node layout
// of vexo/byte_tree.h, and fills its lookup as wide as its deepest leaf up to kLookupBits.
// Returns 0 when the tree needs more than ByteTreeWords words.
int ReadTree(ChunkBits& r, uint32_t* nodes, uint32_t* lookup, uint32_t& mask) {
  struct Open {
    uint32_t node, code, depth;  // an inner node whose right subtree comes next
  };
  Open open[ByteTreeWords];
  DepthEntries e;
  std::memset(e.count, 0, sizeof e.count);
  uint32_t n = 0, top = 0, deepest = 0, code = 0, depth = 0;
  for (;;) {
    if (n >= ByteTreeWords) return 0;
    if (r.count < 9) r.Refill();
    if (r.bits & 1) {
      r.Skip(1);
      if (depth == kLookupBits) {
        const uint32_t slot = EntriesFirst(depth) + e.count[depth]++;
        e.code[slot] = static_cast<uint16_t>(code);
        e.value[slot] = n << 16 | kInner | depth;
      }
      open[top++] = {n, depth < kLookupBits ? code | 1u << depth : code, depth + 1};
      nodes[n++] = 0;
      ++depth;
      continue;
    }
    const uint32_t value = static_cast<uint32_t>(r.bits >> 1) & 0xFF;
    r.Skip(9);
    nodes[n++] = 0x80000000u | value;
    if (depth <= kLookupBits) {
      const uint32_t slot = EntriesFirst(depth) + e.count[depth]++;
      e.code[slot] = static_cast<uint16_t>(code);
      e.value[slot] = value << 8 | depth;
    }
    if (depth > deepest) deepest = depth;
    if (top == 0) break;
    const Open& p = open[--top];
    nodes[p.node] = (n - p.node) * 4;
    code = p.code;
    depth = p.depth;
  }
  r.Bit();  // end bit

  // Depth by depth: the table so far repeats into its upper half, then the entries of the
  // new depth take their own places.
  const uint32_t width = deepest < kLookupBits ? deepest : kLookupBits;
  mask = (1u << width) - 1;
  for (uint32_t d = 0; d <= width; ++d) {
    if (d > 0) std::memcpy(lookup + (1u << (d - 1)), lookup, sizeof(uint32_t) << (d - 1));
    const uint32_t first = EntriesFirst(d);
    for (uint32_t i = first; i < first + e.count[d]; ++i) lookup[e.code[i]] = e.value[i];
  }
  return 1;
}

// The sample frame of a layout from its channels' samples, as written to the ring.
template <bool kStereo, bool k16>
inline uint32_t FrameWord(uint32_t left, uint32_t right) {
  if (k16) return kStereo ? left | right << 16 : left;
  return kStereo ? left | right << 8 : left;
}

template <bool kStereo, bool k16>
uint32_t DecodeFrames(ChunkBits bits, const DpcmTrees& t, uint8_t* ringStart, uint8_t* ringEnd, uint8_t* pos,
                      uint32_t length) {
  constexpr uint32_t kFrame = (kStereo ? 2 : 1) * (k16 ? 2 : 1);  // also the number of trees
  ChunkBits r = bits;
  const uint32_t frames = length / kFrame;
  if (frames == 0) return 0;

  // The first frame, most significant byte first: right channel before left.
  uint32_t left = 0, right = 0;
  if (kStereo) {
    right = r.Byte();
    if (k16) right = right << 8 | r.Byte();
  }
  left = r.Byte();
  if (k16) left = left << 8 | r.Byte();

  // Adds the next frame's differences. Each frame starts with at least 16 bits buffered, so
  // its first lookup goes ahead of the refill; then at most 4 x 10 bits come from the
  // lookups, and longer codes refill on their own.
  r.Refill();
  auto next = [&] {
    const uint32_t first = t.lookup[0][r.bits & t.mask[0]];
    r.Refill();
    if (k16) {
      uint32_t low = Take(r, t, 0, first);
      left = (left + (Decode(r, t, 1) << 8 | low)) & 0xFFFF;
      if (kStereo) {
        low = Decode(r, t, 2);
        right = (right + (Decode(r, t, 3) << 8 | low)) & 0xFFFF;
      }
    } else {
      left = (left + Take(r, t, 0, first)) & 0xFF;
      if (kStereo) right = (right + Decode(r, t, 1)) & 0xFF;
    }
  };

  for (uint32_t remaining = frames;;) {
    // The frames that lie whole before ringEnd.
    const uint32_t room = static_cast<uint32_t>(ringEnd - pos) / kFrame;
    const uint32_t run = room < remaining ? room : remaining;
    for (uint32_t i = 0; i < run; ++i) {
      const uint32_t word = FrameWord<kStereo, k16>(left, right);
      std::memcpy(pos, &word, kFrame);  // little-endian host
      pos += kFrame;
      if (--remaining == 0) return frames * kFrame;
      next();
    }
    if (pos != ringEnd) {
      // A frame across ringEnd (a ring that is not a whole number of frames): byte by byte.
      const uint32_t word = FrameWord<kStereo, k16>(left, right);
      for (uint32_t i = 0; i < kFrame; ++i) {
        *pos++ = static_cast<uint8_t>(word >> 8 * i);
        if (pos == ringEnd) pos = ringStart;
      }
      if (--remaining == 0) return frames * kFrame;
      next();
    } else {
      pos = ringStart;
    }
  }
}

}  // namespace

uint32_t DpcmDecode(const uint8_t* data, const uint8_t* dataEnd, uint32_t length, void* scratch, uint8_t* ringStart,
                    uint8_t* ringEnd, uint8_t* writePos) {
  if (dataEnd < data || writePos < ringStart || writePos >= ringEnd) return 0;
  ChunkBits r{data, static_cast<size_t>(dataEnd - data), 0, 0, 0};
  r.Refill();
  if (!(r.bits & 1)) return 0;
  const bool stereo = r.bits >> 1 & 1, sixteen = r.bits >> 2 & 1;
  r.Skip(3);
  const int trees = (stereo ? 2 : 1) * (sixteen ? 2 : 1);
  DpcmTrees t;
  for (int k = 0; k < trees; ++k) {
    r.Bit();
    uint32_t* nodes = static_cast<uint32_t*>(scratch) + k * ByteTreeWords;
    if (!ReadTree(r, nodes, t.lookup[k], t.mask[k])) return 0;
    t.nodes[k] = nodes;
  }
  if (length < static_cast<uint32_t>(trees)) return 0;

  if (stereo)
    return sixteen ? DecodeFrames<true, true>(r, t, ringStart, ringEnd, writePos, length)
                   : DecodeFrames<true, false>(r, t, ringStart, ringEnd, writePos, length);
  return sixteen ? DecodeFrames<false, true>(r, t, ringStart, ringEnd, writePos, length)
                 : DecodeFrames<false, false>(r, t, ringStart, ringEnd, writePos, length);
}
