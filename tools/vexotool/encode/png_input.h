#pragma once
// The PNG pictures an encode reads, and the PNG files of a directory in natural order.

#include <cstdint>
#include <string>
#include <vector>

// A picture read from a PNG file: palette indices with their palette for indexed
// files, otherwise 8-bit RGB (alpha composited over black).
struct InputImage {
  int width = 0, height = 0;
  bool indexed = false;
  std::vector<uint8_t> pixels;  // indices (w*h) or RGB (3*w*h)
  uint8_t palette[768] = {};    // indexed only; entries past the file's palette are 0
};

bool LoadPng(const std::string& path, InputImage* image, std::string* error);
// The PNG files of a directory, sorted by name, numbers in names by value.
bool ListPngFiles(const std::string& directory, std::vector<std::string>* files, std::string* error);
