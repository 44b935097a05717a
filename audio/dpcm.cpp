#include "audio/dpcm.h"

#include <cstring>

#include "vexo/bit_reader_mmx.h"
#include "vexo/byte_tree.h"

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

// Depth of the deepest leaf of a tree, or limit when some leaf lies deeper.
uint32_t TreeDepth(const uint32_t* nodes, uint32_t limit) {
  uint32_t pending[ByteTreeWords];  // depths of the right subtrees still to come
  uint32_t open = 0, depth = 0, deepest = 0;
  for (uint32_t i = 0;; ++i) {
    if (!(nodes[i] & 0x80000000u)) {
      pending[open++] = ++depth;
      continue;
    }
    if (depth > deepest) deepest = depth;
    if (open == 0 || deepest >= limit) break;
    depth = pending[--open];
  }
  return deepest < limit ? deepest : limit;
}

// Fills the lookup of a tree, as wide as its deepest leaf up to kLookupBits, in one
// preorder pass over its nodes.
void BuildLookup(const uint32_t* nodes, uint32_t* lookup, uint32_t& mask) {
  struct Pending {
    uint32_t node, depth, code;
  };
  Pending pending[ByteTreeWords];
  uint32_t top = 0, node = 0, depth = 0, code = 0;
  const uint32_t width = TreeDepth(nodes, kLookupBits), size = 1u << width;
  mask = size - 1;
  for (;;) {
    const uint32_t w = nodes[node];
    if (w & 0x80000000u) {
      const uint32_t entry = (w & 0xFF) << 8 | depth;
      for (uint32_t i = code; i < size; i += 1u << depth) lookup[i] = entry;
    } else if (depth == width) {
      lookup[code] = node << 16 | kInner | depth;
    } else {
      pending[top++] = {node + (w >> 2), depth + 1, code | 1u << depth};
      ++node;
      ++depth;
      continue;
    }
    if (top == 0) break;
    const Pending& p = pending[--top];
    node = p.node;
    depth = p.depth;
    code = p.code;
  }
}

// The bit stream of the sample frames: the bit reader's position carried on in a 64-bit
// buffer that holds at least 32 bits after each Refill. Bytes past the end read as 0.
struct FrameBits {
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
  inline uint32_t Bit() {
    if (count == 0) Refill();
    uint32_t b = bits & 1;
    bits >>= 1;
    --count;
    return b;
  }
  inline uint32_t Byte() {
    if (count < 8) Refill();
    uint32_t v = bits & 0xFF;
    bits >>= 8;
    count -= 8;
    return v;
  }
  // One tree-coded byte; needs 10 buffered bits.
  inline uint32_t Decode(const DpcmTrees& t, int k) {
    uint32_t e = t.lookup[k][bits & t.mask[k]];
    bits >>= e & 63;
    count -= e & 63;
    if (!(e & kInner)) return e >> 8 & 0xFF;
    const uint32_t* node = t.nodes[k] + (e >> 16);
    while (!(*node & 0x80000000u)) node = Bit() ? node + (*node >> 2) : node + 1;
    if (count < 32) Refill();
    return *node & 0xFF;
  }
};

// Writes frames of F bytes at pos, wrapping at ringEnd (byte by byte for a frame that would
// lie across it).
struct RingCursor {
  uint8_t* start;
  uint8_t* end;
  uint8_t* pos;

  template <uint32_t F>
  inline void Put(const uint8_t* frame) {
    if (static_cast<uint32_t>(end - pos) >= F) {
      std::memcpy(pos, frame, F);
      pos += F;
      if (pos == end) pos = start;
    } else {
      for (uint32_t i = 0; i < F; ++i) {
        *pos++ = frame[i];
        if (pos == end) pos = start;
      }
    }
  }
};

template <bool kStereo, bool k16>
uint32_t DecodeFrames(FrameBits& r, const DpcmTrees& t, RingCursor ring, uint32_t length) {
  constexpr uint32_t kFrame = (kStereo ? 2 : 1) * (k16 ? 2 : 1);  // also the number of trees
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

  for (uint32_t f = 0;;) {
    uint8_t frame[kFrame];
    if (k16) {
      frame[0] = static_cast<uint8_t>(left);
      frame[1] = static_cast<uint8_t>(left >> 8);
      if (kStereo) {
        frame[2] = static_cast<uint8_t>(right);
        frame[3] = static_cast<uint8_t>(right >> 8);
      }
    } else {
      frame[0] = static_cast<uint8_t>(left);
      if (kStereo) frame[1] = static_cast<uint8_t>(right);
    }
    ring.Put<kFrame>(frame);
    if (++f == frames) break;

    // At most 4 x 10 bits from the lookups; longer codes refill on their own.
    r.Refill();
    if (k16) {
      uint32_t low = r.Decode(t, 0);
      left = (left + (r.Decode(t, 1) << 8 | low)) & 0xFFFF;
      if (kStereo) {
        low = r.Decode(t, 2);
        right = (right + (r.Decode(t, 3) << 8 | low)) & 0xFFFF;
      }
    } else {
      left = (left + r.Decode(t, 0)) & 0xFF;
      if (kStereo) right = (right + r.Decode(t, 1)) & 0xFF;
    }
  }
  return frames * kFrame;
}

}  // namespace

uint32_t DpcmDecode(const uint8_t* data, const uint8_t* dataEnd, uint32_t length, void* scratch,
                    uint8_t* ringStart, uint8_t* ringEnd, uint8_t* writePos) {
  if (dataEnd < data || writePos < ringStart || writePos >= ringEnd) return 0;
  const size_t size = static_cast<size_t>(dataEnd - data);
  BitReaderMmx r;
  BitReaderStart(&r, data, size);
  if (!ReadBit(&r)) return 0;
  const bool stereo = ReadBit(&r), sixteen = ReadBit(&r);
  const int trees = (stereo ? 2 : 1) * (sixteen ? 2 : 1);
  DpcmTrees t;
  for (int k = 0; k < trees; ++k) {
    ReadBit(&r);
    uint32_t* nodes = static_cast<uint32_t*>(scratch) + k * ByteTreeWords;
    if (!ReadByteTree(&r, nodes)) return 0;
    t.nodes[k] = nodes;
  }
  if (length < static_cast<uint32_t>(trees)) return 0;
  for (int k = 0; k < trees; ++k) BuildLookup(t.nodes[k], t.lookup[k], t.mask[k]);

  FrameBits bits{data, size, r.at, r.bits, r.count};
  RingCursor ring{ringStart, ringEnd, writePos};
  if (stereo)
    return sixteen ? DecodeFrames<true, true>(bits, t, ring, length) : DecodeFrames<true, false>(bits, t, ring, length);
  return sixteen ? DecodeFrames<false, true>(bits, t, ring, length) : DecodeFrames<false, false>(bits, t, ring, length);
}
