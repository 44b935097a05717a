#pragma once
// The frame a thumbnail shows: a tenth of the way in, or the first later one that is not
// one plain colour.
#include <cstdint>

#include "vexo/vexo.h"

// Seeks to the frame a tenth of the way in and decodes it into the video's 8-bit output
// (pixels, width by reported height); when it is one plain colour, the first later frame
// that is not (the tenth's picture and palette again when every later one is, or a later
// frame is damaged). False when a frame before the tenth is damaged: nothing is decoded.
bool DecodeThumbnailFrame(Vexo* vexo, uint8_t* pixels);
