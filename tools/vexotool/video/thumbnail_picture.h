#pragma once
// The picture of a thumbnail: a frame that is not one plain colour, scaled down.
#include <cstdint>
#include <string>
#include <vector>

#include "vexo/vexo.h"

// The frame a thumbnail shows: the one at a tenth of the video, or the first later one
// that is not one plain colour (the tenth's when every later one is). Decodes it into the
// video's 8-bit output (pixels, width by reported height); false when decoding stopped.
bool DecodeThumbnailFrame(Vexo* vexo, const uint8_t* pixels, uint32_t* frame);

// The decoded picture through the video's palette, its longer side scaled to `size`
// pixels (by the area each output pixel covers, or by repeating pixels when enlarging).
// An interlaced picture's unwritten lines take the line above. RGB rows, top-down.
std::vector<uint8_t> ScaleThumbnail(const Vexo* vexo, const uint8_t* pixels, uint32_t size, uint32_t* width,
                                    uint32_t* height);

// Writes RGB rows as a PNG file through a temporary file beside it; empty, or why not.
std::string WriteThumbnailPng(const std::string& path, const std::vector<uint8_t>& rgb, uint32_t width,
                              uint32_t height);
