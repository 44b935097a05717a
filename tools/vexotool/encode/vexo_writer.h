#pragma once
// Writing a Vexo file: the header fields the encoder fills, the frames, the tables and trees at the end.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The fields of the 104-byte file header that the encoder fills.
struct VexoFileHeader {
  int version = 4;  // "VXO4" or "VXO2"
  uint32_t width = 0, height = 0, frameCount = 0;
  int32_t frameRate = 0;
  uint32_t videoFlags = 0;
  uint32_t audioSize[7] = {};
  uint32_t treeSizes[4] = {};
  uint32_t trackInfo[7] = {};
};

// Writes a Vexo file: a placeholder for the header and tables, the frames one by one,
// then the header, both frame tables and the trees block.
struct VexoFileWriter {
  FILE* file = nullptr;
  std::string path;
  size_t storedFrames = 0;
  size_t treesSize = 0;
  std::vector<uint32_t> sizes;
  std::vector<uint8_t> types;
  uint64_t bytes = 0;  // file size so far
};

bool OpenVexoFile(VexoFileWriter* w, const std::string& path, size_t storedFrames, size_t treesSize,
                  std::string* error);
// data: the frame, a multiple of 4 bytes; type: the frame type byte; noSkip: the frame
// draws every block.
bool WriteVexoFrame(VexoFileWriter* w, const std::vector<uint8_t>& data, uint8_t type, bool noSkip, std::string* error);
bool CloseVexoFile(VexoFileWriter* w, const VexoFileHeader& header, const std::vector<uint8_t>& trees,
                   std::string* error);
// Serialises the header (104 bytes) for the given trees block size.
std::vector<uint8_t> HeaderBytes(const VexoFileHeader& header, uint32_t treesSize);
