// Decoding a frame's block runs into the picture, with the reason when it stops.
#include "decode/frame_decode.h"

#include <cstring>

#include "platform/cpu_features.h"
#include "decode/blocks.h"
#include "decode/output_descriptor.h"

namespace {

// Decodes one frame through nested choices made once per frame: DecodeVideoFrame resets the recent
// values and scan fields and picks a bit reader, DecodeWith picks a row writer from the output's
// doubled and 16-bit settings, and DecodeBlocks runs the loop built for that combination. The loop
// reads one type word per run, writes the run's blocks through a block cursor and records them in
// a map cursor. A failure travels back as a pointer to one of these strings, null meaning success,
// and the map is completed in both cases.
constexpr const char* kAbsentTree = "it uses a block type whose tree is absent";
constexpr const char* kTruncated = "the video data ends before the picture is complete";

template <class W, class Reader, bool Version4>
const char* DecodeBlocks(const uint8_t* data, size_t size, TreeStorage* trees, OutputDescriptor* out, MapCursor* map) {
  const uint32_t total = out->blocksPerRow * out->blockRows;
  if (total == 0) return nullptr;
  if (!TreePresent(trees, 3)) return kAbsentTree;
  // Mono runs need both trees 0 and 1. An absent tree is no failure yet: a frame that never uses
  // that block type still decodes.
  const bool haveMono = TreePresent(trees, 0) && TreePresent(trees, 1);
  const bool haveFull = TreePresent(trees, 2);
  FrameTrees t{};
  if (haveMono) {
    t.mask = TreeCursor(trees, 0);
    t.colour = TreeCursor(trees, 1);
  }
  if (haveFull) t.full = TreeCursor(trees, 2);
  t.type = TreeCursor(trees, 3);

  Reader r;
  BitReaderStart(&r, data, size);
  BlockCursor c{out->firstPixel,
                0,
                out->blocksPerRow,
                out->lineStep,
                out->doubled ? 2 * out->lineStep : out->lineStep,
                out->nextRowStep};
  uint32_t done = 0;
  while (done < total) {
    // Tested once per run, since bits past the end read as zero; the same test after the loop
    // catches an overrun within the last run.
    if (BitReaderOverrun(&r)) return kTruncated;
    uint32_t v = DecodeWordTree<TreeLookupBits[3]>(&r, t.type);
    uint32_t n = RunLength[(v >> 2) & 63];
    // A coded run may be longer than what is left: with 100 blocks in all and 98 done, a run of 8
    // is cut to 2, which keeps the cursor and the map inside the picture.
    if (n > total - done) n = total - done;
    switch (v & 3) {
      case 0:
        // Checked before MarkDrawn, so a run that cannot be drawn leaves no mark in the map.
        if (!haveMono) return kAbsentTree;
        MarkDrawn(map, n);
        MonoRun<W>(&r, t, &c, n);
        break;
      case 1: {
        if (!haveFull) return kAbsentTree;
        MarkDrawn(map, n);
        // Only version 4 data holds a mode here, between the type word and the run's blocks;
        // reading one from other data would consume block bits.
        FullMode mode = Version4 ? ReadFullMode(&r) : FULL_ROWS;
        FullRun<W>(&r, t, &c, n, mode);
        break;
      }
      case 2:
        MarkSkipped(map, n);
        SkipRun<W>(&c, n);
        break;
      default:
        MarkDrawn(map, n);
        FillRun<W>(&c, v >> 8, n);
        break;
    }
    done += n;
  }
  return BitReaderOverrun(&r) ? kTruncated : nullptr;
}

template <class Reader, bool Version4>
const char* DecodeWith(const uint8_t* data, size_t size, TreeStorage* trees, OutputDescriptor* out, MapCursor* map) {
  // Both 16-bit formats set this bit: the mode byte holds 0x80 for 5-5-5 and 0xC0 for 5-6-5.
  const bool sixteen = out->mode & OUTPUT_MODE_16BIT;
  if (out->doubled) {
    return sixteen ? DecodeBlocks<RowWriter<2, true>, Reader, Version4>(data, size, trees, out, map)
                   : DecodeBlocks<RowWriter<1, true>, Reader, Version4>(data, size, trees, out, map);
  }
  return sixteen ? DecodeBlocks<RowWriter<2, false>, Reader, Version4>(data, size, trees, out, map)
                 : DecodeBlocks<RowWriter<1, false>, Reader, Version4>(data, size, trees, out, map);
}

}  // namespace

void SetDecoderColours(const uint16_t* colours) { std::memcpy(DecoderColours, colours, sizeof DecoderColours); }

int DecodeVideoFrame(const uint8_t* data, size_t size, TreeStorage* trees, OutputDescriptor* output,
                     const char** reason) {
  ResetRecentValues(trees);
  output->scanFinished = output->scanWraps = output->scanStarted = 0;
  output->scanX = output->scanY = 0;
  output->scanPos = 0;
  output->scanByte = 0;

  uint8_t* mapBytes = OutputMap(output);
  MapCursor map{mapBytes, 0, 0, output->mapHeld != 0};
  if (MmxLevel == 0) DetectMmx();
  const bool version4 = output->mode & OUTPUT_MODE_VXO4;
  const char* failure;
  if (MmxLevel == 2) {
    failure = version4 ? DecodeWith<BitReaderMmx, true>(data, size, trees, output, &map)
                       : DecodeWith<BitReaderMmx, false>(data, size, trees, output, &map);
  } else {
    failure = version4 ? DecodeWith<BitReader, true>(data, size, trees, output, &map)
                       : DecodeWith<BitReader, false>(data, size, trees, output, &map);
  }
  // One map byte covers 16 blocks, rounded up: 20 x 15 = 300 blocks need 19 bytes.
  const uint32_t groups = (output->blocksPerRow * output->blockRows + 15) / 16;
  // Groups past the last drawing run are clear, unless they hold changes not drawn yet.
  if (!map.keep) std::memset(mapBytes + map.mapMark / 16, 0, groups - map.mapMark / 16);
  // Written after a failure too, so the map of a frame that stopped early still ends in its 0
  // byte.
  mapBytes[groups] = 0;
  if (failure && reason) *reason = failure;
  return failure ? 0 : 1;
}
