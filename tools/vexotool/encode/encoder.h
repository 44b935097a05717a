#pragma once
// Encoding a Vexo file: the options, where the pictures come from, and a summary of what was written.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/vexotool/encode/png_input.h"
#include "tools/vexotool/encode/sound_track.h"

struct EncodeOptions {
  int version = 4;
  int32_t frameRate = -6667;  // header field: > 0 milliseconds, < 0 10-microsecond units
  bool ring = false;
  bool interlace = false;
  bool doubled = false;
  int lossy = 0;
  bool adaptivePalette = false;
  bool dither = false;
  bool progress = false;  // progress line on stderr for long jobs (the command sets it for a terminal)
  std::vector<TrackRequest> tracks;
};

// Where the pictures come from: `count` pictures of one size, loaded on demand (a
// picture may be asked for more than once).
struct FrameSource {
  size_t count = 0;
  std::function<bool(size_t index, InputImage* image, std::string* error)> load;
  std::vector<std::string> names;  // optional, for messages
};

struct TrackSummary {
  int index = 0;
  SoundCodec codec = SoundCodec::kPcm;
  uint32_t rate = 0;
  int channels = 0, bits = 0;
  uint64_t chunkBytes = 0, decodedBytes = 0;
};

struct EncodeSummary {
  size_t frames = 0;
  int width = 0, height = 0;  // input picture
  int storedWidth = 0, storedHeight = 0;
  uint64_t fileBytes = 0, videoBytes = 0, paletteBytes = 0;
  double seconds = 0;  // playing time
  std::vector<TrackSummary> tracks;
  std::vector<std::string> notes;  // adjustments made to the input
};

bool EncodeVexo(const EncodeOptions& options, const FrameSource& source, const std::string& outPath,
                EncodeSummary* summary, std::string* error);
