#pragma once
// Writing 8-bit indexed pictures through a palette as PNG (RGB or indexed) or binary PPM files.
#include <cstdint>
#include <string>

// pixels: width x height indices, rows top-down, pitch bytes apart; palette: 256 x RGB.
// Answers an empty string, or why the file could not be written.
std::string WriteIndexedPng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                            uint32_t pitch, const uint8_t* palette);
// The indices themselves, with the palette as the PNG's own.
std::string WritePalettePng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                            uint32_t pitch, const uint8_t* palette);
std::string WriteIndexedPpm(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                            uint32_t pitch, const uint8_t* palette);
// rgb: width x height RGB pixels, rows top-down.
std::string WriteRgbPng(const std::string& path, const uint8_t* rgb, uint32_t width, uint32_t height);
