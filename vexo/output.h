#pragma once
// Attaching an output buffer to a video: the descriptor's size and VexoSetOutputBuffer.
#include <cstdint>

#include "decode/output_descriptor.h"

struct Vexo;

// Descriptor bytes for a picture (stored height), with the 512-byte colour table when
// sixteenBit; 0 when the picture is too large to describe.
uint32_t OutputDescriptorSize(uint32_t width, uint32_t storedHeight, int sixteenBit);

// Where and how frames are drawn (format: the OUTPUT_ word of decode/output_descriptor.h); a null buffer releases
// the descriptor. Returns 1, or 0 when the buffer is released or the picture does not
// fit inside it (then no descriptor remains and no pictures are decoded).
int VexoSetOutputBuffer(Vexo* vexo, int32_t x, int32_t y, int32_t pitch, int32_t bufferHeight, void* buffer,
                        uint32_t format);
