#pragma once
// The four block routines (mono, full, fill, skip), each over a whole run, for the four
// ways of writing a decoded row: 8-bit, 8-bit doubled, 16-bit, 16-bit doubled.
#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "decode/trees.h"

// Mono-block routine table: for each mask byte, the select masks of the two rows it
// draws (row 0 from bits 0-3, row 1 from bits 4-7), one byte (8-bit) or one 16-bit
// lane (16-bit output) of all ones per pixel that takes the high colour.
struct MonoRowMasks {
  uint32_t row8[2];
  uint64_t row16[2];
};
extern const std::array<MonoRowMasks, 256> MonoRoutines;

// The decoder's 16-bit colour table.
extern uint16_t DecoderColours[256];

// RunLength[i]: blocks in a run of run index i.
extern const uint32_t RunLength[64];

// Where the next block goes.
struct BlockCursor {
  uint8_t* p;       // top-left output pixel of the current block
  uint32_t column;  // its column in the block row
  uint32_t blocksPerRow;
  int32_t lineStep;     // between written output lines
  int32_t rowStep;      // between the rows of a block (two lines when doubled)
  int32_t nextRowStep;  // end of a block row to the start of the next
};

template <int BytesPerPixel, bool Doubled>
struct RowWriter {
  static constexpr int kBlockBytes = 4 * BytesPerPixel;

  // pixels: 4 palette indices, pixel 0 in the low byte.
  static inline void Row(uint8_t* p, int32_t lineStep, uint32_t pixels) {
    if constexpr (BytesPerPixel == 1) {
      Store(p, lineStep, pixels);
    } else {
      uint64_t v = uint64_t(DecoderColours[pixels & 0xFF]) | uint64_t(DecoderColours[(pixels >> 8) & 0xFF]) << 16 |
                   uint64_t(DecoderColours[(pixels >> 16) & 0xFF]) << 32 | uint64_t(DecoderColours[pixels >> 24]) << 48;
      Store(p, lineStep, v);
    }
  }

  // Two rows of a mono block from the colours and one mask byte.
  static inline void MonoRows(uint8_t* p, int32_t lineStep, int32_t rowStep, uint32_t high, uint32_t low,
                              uint32_t maskByte) {
    const MonoRowMasks& m = MonoRoutines[maskByte];
    if constexpr (BytesPerPixel == 1) {
      uint32_t lo = low * 0x01010101u, diff = (high * 0x01010101u) ^ lo;
      Store(p, lineStep, lo ^ (diff & m.row8[0]));
      Store(p + rowStep, lineStep, lo ^ (diff & m.row8[1]));
    } else {
      uint64_t lo = DecoderColours[low] * 0x0001000100010001ull;
      uint64_t diff = (DecoderColours[high] * 0x0001000100010001ull) ^ lo;
      Store(p, lineStep, lo ^ (diff & m.row16[0]));
      Store(p + rowStep, lineStep, lo ^ (diff & m.row16[1]));
    }
  }

  // One line of `blocks` blocks in one colour.
  static inline void FillLine(uint8_t* p, int32_t lineStep, uint32_t colour, uint32_t blocks) {
    if constexpr (BytesPerPixel == 1) {
      std::memset(p, int(colour), 4 * blocks);
      if constexpr (Doubled) std::memset(p + lineStep, int(colour), 4 * blocks);
    } else {
      uint64_t v = DecoderColours[colour] * 0x0001000100010001ull;
      uint32_t i = 0;
#if defined(__SSE2__)
      const __m128i pair = _mm_set1_epi64x(int64_t(v));
      for (; i + 2 <= blocks; i += 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8 * i), pair);
        if constexpr (Doubled) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8 * i + lineStep), pair);
      }
#endif
      for (; i < blocks; ++i) Store(p + 8 * i, lineStep, v);
    }
  }

 private:
  template <class T>
  static inline void Store(uint8_t* p, int32_t lineStep, T v) {
    std::memcpy(p, &v, sizeof v);
    if constexpr (Doubled) std::memcpy(p + lineStep, &v, sizeof v);
  }
};

template <class W>
[[gnu::always_inline]] inline void NextBlock(BlockCursor* c) {
  c->p += W::kBlockBytes;
  if (++c->column == c->blocksPerRow) {
    c->column = 0;
    c->p += c->nextRowStep;
  }
}

// Full-block sub-modes of "VXO4" videos.
enum FullMode { FULL_ROWS = 0, FULL_PAIRS = 1, FULL_QUADS = 2 };

// Reads the sub-mode of a "VXO4" full-block run.
template <class Reader>
[[gnu::always_inline]] inline FullMode ReadFullMode(Reader* r) {
  if (ReadBit(r)) return FULL_PAIRS;
  return ReadBit(r) ? FULL_QUADS : FULL_ROWS;
}

// The trees a frame decodes from.
struct FrameTrees {
  WordTreeCursor mask, colour, full, type;
};

template <class W, class Reader>
[[gnu::always_inline]] inline void MonoRun(Reader* r, const FrameTrees& t, BlockCursor* c, uint32_t blocks) {
  RecentValues colourValues = LoadRecentValues(t.colour), maskValues = LoadRecentValues(t.mask);
  for (; blocks; --blocks) {
    uint32_t colours = DecodeWordTree<TreeLookupBits[1]>(r, t.colour, colourValues);
    uint32_t mask = DecodeWordTree<TreeLookupBits[0]>(r, t.mask, maskValues);
    uint32_t high = colours >> 8, low = colours & 0xFF;
    W::MonoRows(c->p, c->lineStep, c->rowStep, high, low, mask & 0xFF);
    W::MonoRows(c->p + 2 * c->rowStep, c->lineStep, c->rowStep, high, low, mask >> 8);
    NextBlock<W>(c);
  }
  StoreRecentValues(t.colour, colourValues);
  StoreRecentValues(t.mask, maskValues);
}

// Before a full run: a wide reader holds at least kPeekReach bits, so that its first pair
// can look up ahead of its fill (see FullPair).
template <class Reader>
[[gnu::always_inline]] inline void FullRunStart(Reader* r) {
  if constexpr (Reader::kPeekReach >= 32) BitReaderRefill(r);
}

// Two values of the full-block tree, the first in the high half. A wide reader fills its
// buffer once for both, and looks the first value up in the bits it already holds while
// the fill is under way. A pair starts with at least L of them: a fill leaves kFillLeast,
// a code past the second-level tables kPeekReach, and any other code takes L + 12 or fewer.
template <bool Recent, class Reader>
[[gnu::always_inline]] inline uint32_t FullPair(Reader* r, const WordTreeCursor& t, RecentValues& v) {
  constexpr uint32_t L = TreeLookupBits[2];
  if constexpr (Reader::kPeekReach >= 32) {
    static_assert(Reader::kFillLeast - 2 * (L + 12) >= L && Reader::kPeekReach - (L + 12) >= L);
    const uint32_t e = BufferedEntry(r, t.lookup, L);
    BitReaderFill(r);
    const uint32_t a = DecodeWordFrom<L, true, Recent>(r, t, v, e);
    return a << 16 | DecodeWord<L, true, Recent>(r, t, v);
  } else {
    const uint32_t a = DecodeWord<L, false, Recent>(r, t, v);
    return a << 16 | DecodeWord<L, false, Recent>(r, t, v);
  }
}

template <class W, bool Recent, class Reader>
[[gnu::always_inline]] inline void FullBlocks(Reader* r, const WordTreeCursor& t, RecentValues& v, BlockCursor* c,
                                              uint32_t blocks, FullMode mode) {
  const int32_t step = c->rowStep;
  for (; blocks; --blocks) {
    uint8_t* p = c->p;
    if (mode == FULL_ROWS) {
#pragma GCC unroll 4
      for (int row = 0; row < 4; ++row) W::Row(p + row * step, c->lineStep, FullPair<Recent>(r, t, v));
    } else if (mode == FULL_PAIRS) {
      const uint32_t ab = FullPair<Recent>(r, t, v), a = ab >> 16, b = ab & 0xFFFF;
      uint32_t top = (a & 0xFF) * 0x0101u | ((a >> 8) * 0x0101u) << 16;
      uint32_t bottom = (b & 0xFF) * 0x0101u | ((b >> 8) * 0x0101u) << 16;
      W::Row(p, c->lineStep, top);
      W::Row(p + step, c->lineStep, top);
      W::Row(p + 2 * step, c->lineStep, bottom);
      W::Row(p + 3 * step, c->lineStep, bottom);
    } else {
      const uint32_t first = FullPair<Recent>(r, t, v), second = FullPair<Recent>(r, t, v);
      W::Row(p, c->lineStep, first);
      W::Row(p + step, c->lineStep, first);
      W::Row(p + 2 * step, c->lineStep, second);
      W::Row(p + 3 * step, c->lineStep, second);
    }
    NextBlock<W>(c);
  }
}

template <class W, class Reader>
[[gnu::always_inline]] inline void FullRun(Reader* r, const FrameTrees& t, BlockCursor* c, uint32_t blocks,
                                           FullMode mode) {
  RecentValues v = LoadRecentValues(t.full);
  FullRunStart(r);
  if (t.full.escapes) {
    FullBlocks<W, true>(r, t.full, v, c, blocks, mode);
    StoreRecentValues(t.full, v);
  } else {
    FullBlocks<W, false>(r, t.full, v, c, blocks, mode);
  }
}

// Fills whole lines of as many blocks as remain in the run and the block row at once.
template <class W>
[[gnu::always_inline]] inline void FillRun(BlockCursor* c, uint32_t colour, uint32_t blocks) {
  while (blocks) {
    uint32_t n = c->blocksPerRow - c->column;
    if (n > blocks) n = blocks;
    for (int row = 0; row < 4; ++row) W::FillLine(c->p + row * c->rowStep, c->lineStep, colour, n);
    blocks -= n;
    c->p += int32_t(n) * W::kBlockBytes;
    c->column += n;
    if (c->column == c->blocksPerRow) {
      c->column = 0;
      c->p += c->nextRowStep;
    }
  }
}

template <class W>
[[gnu::always_inline]] inline void SkipRun(BlockCursor* c, uint32_t blocks) {
  uint32_t column = c->column + blocks;
  uint32_t rows = column / c->blocksPerRow;
  column %= c->blocksPerRow;
  int32_t rowBytes = int32_t(c->blocksPerRow) * W::kBlockBytes + c->nextRowStep;
  c->p += int64_t(rows) * rowBytes + (int64_t(column) - c->column) * W::kBlockBytes;
  c->column = column;
}

// The changed-block map over runs: blocksCoded (C) and mapMark (M) as the decoder keeps them.
// With keep set, skip runs leave the map's groups as they were.
struct MapCursor {
  uint8_t* map;
  uint32_t blocksCoded;
  uint32_t mapMark;
  bool keep;
};

[[gnu::always_inline]] inline void MarkDrawn(MapCursor* m, uint32_t blocks) {
  m->blocksCoded += blocks;
  if (m->mapMark <= m->blocksCoded) {
    uint32_t end = (m->blocksCoded + 15) / 16;
    std::memset(m->map + m->mapMark / 16, 1, end - m->mapMark / 16);
    m->mapMark = end * 16;
  }
}

[[gnu::always_inline]] inline void MarkSkipped(MapCursor* m, uint32_t blocks) {
  m->blocksCoded += blocks;
  if (m->mapMark <= m->blocksCoded) {
    uint32_t end = m->blocksCoded / 16;
    if (!m->keep) std::memset(m->map + m->mapMark / 16, 0, end - m->mapMark / 16);
    m->mapMark = end * 16;
  }
}
