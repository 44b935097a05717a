#pragma once
// The command line of vexotool export.
#include <string>

#include "tools/vexotool/video/video_source.h"

struct ExportArguments {
  VideoArguments video;   // FILE and --offset N
  std::string out;        // --out OUT.webm
  int track = -1;         // --track T; -1: the clock track
  int scale = 0;          // --scale K, 1 to 8; 0: chosen by the picture's width
  int quality = 6;        // --quality Q, 1 to 10
  bool lossless = false;  // --lossless
};

// Parses argv ("--name=value" too). Answers 0 to go on; otherwise 1, after one line naming
// the problem, or after the help was printed on stdout with *helpShown set.
int ParseExportArguments(const char* help, int argc, char** argv, ExportArguments* args, bool* helpShown);
