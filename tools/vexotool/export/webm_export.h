#pragma once
// Exporting an open video as a WebM file: every regular frame through its palette, VP9 at
// the video's frame rate, and one track's sound as Opus at 48 kHz laid out by frame time.
#include <string>

struct Vexo;
struct ExportProgress;

struct ExportSettings {
  int track = -1;      // the sound track, -1 for none
  unsigned scale = 1;  // 1 to 8
  int quality = 6;     // 1 to 10
  bool lossless = false;
  std::string writingApp;
  std::string outName;  // the output as messages name it
};

// v: open, paced, at frame 0. Writes `path`; on failure says why (the file is left to the caller).
// A damaged frame ends the video there: the frames before it are written, and *damage says
// which frame and why.
bool ExportWebm(Vexo* v, const ExportSettings& settings, const std::string& path, ExportProgress* progress,
                std::string* damage, std::string* error);
