#pragma once
// Writes 8-bit PNG pictures for the build's generators: indexed with a 256-colour palette, or RGBA.
#include <png.h>

#include <cstdint>
#include <string>

// width x height palette indices, rows top-down; palette holds 256 colours.
bool SavePalettePng(const std::string& path, int width, int height, const uint8_t* pixels, const png_color* palette);
// width x height RGBA pixels, rows top-down.
bool SaveRgbaPng(const std::string& path, int width, int height, const uint8_t* rgba);
