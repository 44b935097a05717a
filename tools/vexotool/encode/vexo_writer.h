#pragma once
// Writing a Vexo file: the header fields the encoder fills, the frames, the tables and trees at the end.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vexo/header.h"

// A header for "VXO4" (version 4) or "VXO2", every other field zero.
VexoHeader NewVexoHeader(int version);
// The four tree storage sizes, in the header's order of the trees.
void SetTreeSizes(VexoHeader* header, const uint32_t sizes[4]);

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
bool CloseVexoFile(VexoFileWriter* w, const VexoHeader& header, const std::vector<uint8_t>& trees, std::string* error);
// Serialises the header (104 bytes) for the given trees block size.
std::vector<uint8_t> HeaderBytes(const VexoHeader& header, uint32_t treesSize);
