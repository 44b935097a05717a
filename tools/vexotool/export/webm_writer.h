#pragma once
// A WebM file (Matroska with the "webm" document type) written with libmatroska and
// libebml: a VP9 video track, an optional Opus track, clusters that begin at key frames,
// cues to them and a seek head. Times count ticks, the file's timestamp unit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WebmTracks {
  uint32_t width = 0, height = 0;
  uint64_t frameNanoseconds = 0;       // the video's frame time
  bool lossless = false;               // GBR planes in the sRGB colour space; else BT.601 studio range
  uint64_t tickNanoseconds = 1000000;  // the timestamp unit, short enough for every frame to have its own
  double durationTicks = 0;
  bool sound = false;
  unsigned channels = 0;
  std::vector<uint8_t> opusHeader;
  uint64_t codecDelayNanoseconds = 0;
  std::string writingApp;
};

struct WebmWriter;  // the open file and the elements being written

// Writes the header, the segment's start and the tracks; null with a reason.
WebmWriter* OpenWebmWriter(const std::string& path, const WebmTracks& tracks, std::string* error);
// Blocks in time order; a key frame starts a new cluster.
bool WriteWebmVideo(WebmWriter* w, uint64_t time, const uint8_t* data, size_t size, bool key, std::string* error);
// discardNanoseconds: the end of the packet that a player drops (the last packet's padding).
bool WriteWebmSound(WebmWriter* w, uint64_t time, const uint8_t* data, size_t size, uint64_t discardNanoseconds,
                    std::string* error);
// Writes the last cluster, the cues and the seek head, and closes the file.
bool FinishWebmWriter(WebmWriter* w, std::string* error);
// Frees everything (the file closed as it is, if FinishWebmWriter was not called).
void CloseWebmWriter(WebmWriter* w);
