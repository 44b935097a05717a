#include "tools/vexotool/video/video_facts.h"

#include <cstdio>
#include <vector>

#include "vexo/header.h"

namespace {

struct TrackFacts {
  int index;
  uint32_t rate, channels, bits;
  const char* codec;
};

std::vector<TrackFacts> UsableTracks(const Vexo* v) {
  std::vector<TrackFacts> tracks;
  for (int t = 0; t < 7; ++t) {
    const uint32_t info = v->trackInfo[t];
    if (!TrackUsable(info)) continue;
    tracks.push_back({t, TrackRate(info), info & TRACK_STEREO ? 2u : 1u, info & TRACK_16BIT ? 16u : 8u,
                      TrackCodecName(info)});
  }
  return tracks;
}

const char* Bool(bool b) { return b ? "true" : "false"; }

void PrintJson(const Vexo* v, uint32_t storedHeight) {
  std::printf("{\"signature\": \"%.4s\", \"width\": %u, \"height\": %u, \"reportedHeight\": %u, "
              "\"frameCount\": %u, \"frameRate\": %d, \"frameTime\": %u, \"ringFrame\": %s, "
              "\"interlaced\": %s, \"doubled\": %s, \"tracks\": [",
              v->signature, v->width, storedHeight, v->height, v->frameCount, v->frameRate, v->frameTime,
              Bool(v->videoFlags & VIDEO_RING_FRAME), Bool(v->flags & VEXO_INTERLACED), Bool(v->flags & VEXO_DOUBLED));
  const std::vector<TrackFacts> tracks = UsableTracks(v);
  for (size_t i = 0; i < tracks.size(); ++i) {
    const TrackFacts& t = tracks[i];
    std::printf("%s{\"index\": %d, \"rate\": %u, \"channels\": %u, \"bits\": %u, \"codec\": \"%s\"}", i ? ", " : "",
                t.index, t.rate, t.channels, t.bits, t.codec);
  }
  std::printf("], \"largestFrame\": %u, \"averageFrameSize\": %u, \"peakSecondBytes\": %u, "
              "\"peakSecondFrame\": %u}\n",
              v->largestFrame, v->averageFrameSize, v->peakSecondBytes, v->peakSecondFrame);
}

void PrintText(const Vexo* v, uint32_t storedHeight) {
  std::printf("signature        %.4s\n", v->signature);
  std::printf("picture          %u x %u", v->width, storedHeight);
  if (v->height != storedHeight) std::printf(" (shown %u x %u, %s)", v->width, v->height,
                                              v->flags & VEXO_INTERLACED ? "interlaced" : "doubled");
  std::printf("\nframes           %u%s\n", v->frameCount, v->videoFlags & VIDEO_RING_FRAME ? " and a ring frame" : "");
  if (v->frameTime) std::printf("frame time       %u x 10 us (%.3f frames a second)\n", v->frameTime, 100000.0 / v->frameTime);
  else std::printf("frame time       unpaced\n");
  const std::vector<TrackFacts> tracks = UsableTracks(v);
  if (tracks.empty()) std::printf("sound            none\n");
  for (const TrackFacts& t : tracks)
    std::printf("track %d          %u Hz, %s, %u-bit, %s\n", t.index, t.rate, t.channels == 2 ? "stereo" : "mono", t.bits,
                t.codec);
  std::printf("largest frame    %u bytes\naverage frame    %u bytes\n", v->largestFrame, v->averageFrameSize);
  std::printf("busiest second   %u bytes from frame %u\n", v->peakSecondBytes, v->peakSecondFrame);
}

}  // namespace

void PrintVideoFacts(const Vexo* v, bool json) {
  const uint32_t storedHeight = v->flags & (VEXO_INTERLACED | VEXO_DOUBLED) ? v->height / 2 : v->height;
  if (json) PrintJson(v, storedHeight);
  else PrintText(v, storedHeight);
}
