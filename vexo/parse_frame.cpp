// Finding the chunks of the current frame.
#include "vexo/parse_frame.h"

#include <cstring>

#include "decode/palette.h"
#include "vexo/read_ahead.h"

namespace {

// Splits the current frame into an optional palette chunk, up to seven sound chunks and the video
// data that remains. ParseFrame wraps a frame number past the end first, which may read or seek,
// then walks the chunks in that order, checking each length against frameEnd. A failed read or bad
// length ends in RefuseFrame, which leaves no sound and no video data.
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A frame whose chunks do not fit inside it: nothing of it is used and decoding stops.
void RefuseFrame(Vexo* v, const char* reason) {
  std::memset(v->soundChunks, 0, sizeof v->soundChunks);
  v->videoData = v->frameEnd;
  v->videoOffset = uint32_t(v->frameEnd - v->frameData);
  v->paletteChanged = 0;
  StopDecoding(v, VEXO_MALFORMED_FRAME, reason);
}

}  // namespace

void ParseFrame(Vexo* v) {
  v->frameDue = 0;
  if (v->currentFrame >= v->frameCount) {
    if (v->videoFlags & VIDEO_RING_FRAME) {
      if (v->currentFrame == v->frameCount) {
        if (v->ringStart) {
          v->frameData = v->frameBuffer;
          v->currentFrameSize = FrameLength(v, v->currentFrame);
          ReadFrameBytes(v, v->frameBuffer, v->currentFrameSize);
        }
      } else {
        // The ring frame was played in place of frame 0, so the next round goes on at frame 1.
        v->currentFrame = 1;
        SeekToFrame(v);
      }
    } else {
      v->currentFrame = 0;
      SeekToFrame(v);
    }
  }
  const uint32_t length = FrameLength(v, v->currentFrame);
  v->frameEnd = v->frameData + length;
  if (v->readFailed) {
    RefuseFrame(v, v->frameError);
    return;
  }

  const uint8_t type = v->frameTypes[v->currentFrame];
  uint8_t* p = v->frameData;
  const uint8_t* palette = nullptr;
  uint32_t paletteSize = 0;
  if (type & 1) {
    // The first byte counts units of 4 bytes, itself included: 10 means 40 bytes.
    paletteSize = p < v->frameEnd ? 4u * p[0] : 0;
    if (paletteSize == 0 || paletteSize > uint32_t(v->frameEnd - p))
      return RefuseFrame(v, "its palette chunk runs past the end of the frame");
    palette = p;
    p += paletteSize;
  }
  for (int t = 0; t < 7; ++t) {
    v->soundChunks[t] = nullptr;
    // Bit 0 is the palette, so track t uses bit t + 1: type 5 means a palette and track 1.
    if (!(type & (2 << t))) continue;
    const uint32_t room = uint32_t(v->frameEnd - p);
    const uint32_t chunk = room >= 4 ? Le32(p) : 0;
    // The length includes its own 4-byte field.
    if (chunk < 4 || chunk > room) return RefuseFrame(v, "a sound chunk runs past the end of the frame");
    v->soundChunks[t] = p;
    p += chunk;
  }
  v->videoData = p;
  v->videoOffset = uint32_t(p - v->frameData);

  if (palette) {
    ApplyPaletteChunk(v->palette, palette, paletteSize);
    if (v->paletteFrame != int32_t(v->currentFrame)) {
      v->paletteChanged = 1;
      v->paletteReceived = 1;
    } else {
      v->paletteChanged = 0;
    }
  } else {
    v->paletteChanged = 0;
  }
}
