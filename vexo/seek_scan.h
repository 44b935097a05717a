#pragma once
// Pictures for seeking made ahead of playing: the frames decoded once more, in the
// caller's idle time, into a picture of the scan's own, and a snapshot taken at every
// point of the grid that playing has not reached.
#include <cstdint>

#include "decode/output_descriptor.h"
#include "vexo/seek_state.h"

struct SeekScan {
  uint32_t frame;  // the scan holds the state before this frame
  // The scan started at frame 0, or went back there after the end.
  int32_t fromStart;
  uint8_t palette[768];
  int32_t paletteReceived;
  uint16_t colours[256];  // the palette in the output's 16-bit format
  uint8_t* picture;       // stored lines, one after another, in the output's format
  OutputDescriptor* output;
  uint8_t* frameBytes;  // one frame read from the file (the ring's own buffer is playing's)
  uint32_t pictureBytes, outputBytes, frameBufferBytes;
};

// Bytes a scan holds for the video's picture of lines x lineBytes.
uint64_t SeekScanBytes(const Vexo* vexo, uint32_t lineBytes, uint32_t lines);
// Frees the scan; the next one starts again from frame 0 (a new grid).
void ReleaseSeekScan(Vexo* vexo, VexoSeekState* state);
