#pragma once
// Opening the video named on a vexotool command line, with one-line error messages.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/win32_types.h"
#include "vexo/vexo.h"

// FILE [--offset N] plus the flags a command accepts; unknown arguments are errors.
struct VideoArguments {
  std::string path;                // the first file named
  std::vector<std::string> paths;  // every file named (one unless the command takes several)
  uint32_t offset = 0;
  bool json = false;           // --json
  std::string outDir;          // --out DIR
  std::string format = "png";  // --format png|ppm
  uint32_t repeat = 1;         // --repeat N
  uint32_t first = 0;          // --first N
  uint32_t last = UINT32_MAX;  // --last N
  bool palette = false;        // --palette
  uint32_t size = 256;         // --size N
  bool helpShown = false;      // --help or -h: the help was printed, nothing else to do
};

// Parses argv ("--name=value" too); `accepted` lists the options the command takes
// ("--json", "--out", ...). On error prints one line naming the problem and answers false;
// when help is asked for, prints `help` on stdout, sets helpShown and answers false.
bool ParseVideoArguments(const char* command, const char* help, const std::vector<std::string>& accepted, int argc,
                         char** argv, VideoArguments* out, bool severalFiles = false);

// A video open from a file at an offset, through a file handle that it owns.
struct VideoSource {
  HANDLE file = nullptr;
  Vexo* vexo = nullptr;
  uint64_t fileBytes = 0;  // the size of the whole file
};

// Opens the video and checks that its picture can be decoded: the one validation every
// command makes. On failure prints "vexotool COMMAND: FILE: reason" and answers false.
bool OpenVideoSource(const char* command, const VideoArguments& args, uint32_t flags, VideoSource* source);
void CloseVideoSource(VideoSource* source);

// Reads the whole video (from the offset to the end of the file) once it has passed
// OpenVideoSource's checks; false with a message.
bool ReadVideoImage(const char* command, const VideoArguments& args, std::vector<uint8_t>* image);

// "truncated at frame N (...)" or "malformed frame N (...)" for a video that stopped decoding.
std::string DecodeStopReason(const Vexo* vexo);
// Prints "vexotool COMMAND: FILE: problem" on stderr and answers 1.
int ReportVideoError(const char* command, const VideoArguments& args, const std::string& problem);
