#pragma once
// The 8-bit output buffer the tools decode into: video width by reported height,
// top-down, index 0 to begin with.
#include <cstdint>
#include <string>

#include "vexo/vexo.h"

struct PictureBuffer {
  uint8_t* pixels = nullptr;
  uint32_t width = 0, height = 0;
};

// Why a video's picture cannot be decoded (empty, or too large to allocate), or empty.
std::string PictureSizeProblem(const Vexo* vexo);

// Allocates the buffer and makes it the video's output; on failure says why.
bool AttachPictureBuffer(Vexo* vexo, PictureBuffer* buffer, std::string* problem);
void DetachPictureBuffer(Vexo* vexo, PictureBuffer* buffer);
