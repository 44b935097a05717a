#pragma once
// Decoding of one frame's video data into the output descriptor's picture.
#include <cstddef>
#include <cstdint>

#include "decode/output_descriptor.h"
#include "decode/trees.h"

// The decoder's colour table for 16-bit output; VexoDecodeFrame loads palette16 into it.
void SetDecoderColours(const uint16_t* colours);

// Decodes one frame's video data (size bytes readable at data; bits past them read as
// zero) into the output and rewrites the changed-block map. Returns 1, or 0 with a
// one-line reason when the frame is malformed (it needs an absent tree, or its data ends
// before the picture is complete); decoding stops there and the map covers what was drawn.
int DecodeVideoFrame(const uint8_t* data, size_t size, TreeStorage* trees, OutputDescriptor* output,
                     const char** reason);
