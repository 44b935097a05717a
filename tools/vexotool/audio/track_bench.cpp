// Timing the sound decoding of every usable track for vexotool bench.
#include "tools/vexotool/audio/track_bench.h"

#include <chrono>
#include <cstdio>

#include "tools/vexotool/audio/track_audio.h"
#include "vexo/header.h"
#include "vexo/vexo.h"

namespace {

// Seconds spent decoding track t and the bytes of sound it gave, over one pass of the video.
bool DecodePass(const std::vector<uint8_t>& image, int t, double* seconds, double* bytes) {
  Vexo* v = VexoOpenMemory(image.data(), uint32_t(image.size()), 0, -1);
  if (!v) return false;
  TrackAudio track;
  // On failure the loop is skipped, but the close calls below still run: a half-opened track and
  // the video have to be released either way.
  const bool opened = OpenTrackAudio(&track, v, t);
  for (uint32_t k = 0; opened && k < v->frameCount && !v->readFailed; ++k) {
    if (const uint8_t* chunk = v->soundChunks[t]) {
      // The clock covers DecodeTrackChunk alone; opening, advancing and summing stay outside it.
      const auto start = std::chrono::steady_clock::now();
      DecodeTrackChunk(&track, chunk);
      *seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      *bytes += double(track.output.size());
    }
    VexoAdvanceFrame(v);
  }
  CloseTrackAudio(&track);
  VexoClose(v);
  return opened;
}

}  // namespace

bool BenchTracks(const std::vector<uint8_t>& image, uint32_t repeat, std::string* json) {
  Vexo* v = VexoOpenMemory(image.data(), uint32_t(image.size()), 0, -1);
  if (!v) return false;
  // Copied out so that this first opening can be closed; each pass below opens the image afresh
  // and starts with a new decoder.
  uint32_t info[7];
  for (int t = 0; t < 7; ++t) info[t] = v->trackInfo[t];
  VexoClose(v);
  for (int t = 0; t < 7; ++t) {
    if (!TrackUsable(info[t])) continue;
    double seconds = 0, bytes = 0;
    for (uint32_t pass = 0; pass < repeat; ++pass)
      if (!DecodePass(image, t, &seconds, &bytes)) return false;
    // Seconds of sound over seconds of decoding: 1,764,000 bytes at 176,400 bytes per second are
    // 10 s of sound, and 0.05 s of decoding then gives 200.0. With nothing timed, as when repeat
    // is 0, the factor is 0.
    const double factor = seconds > 0 ? bytes / TrackBytesPerSecond(info[t]) / seconds : 0;
    char entry[128];
    std::snprintf(entry,
                  sizeof entry,
                  "%s{\"index\": %d, \"codec\": \"%s\", \"audioRealtimeFactor\": %.1f}",
                  json->empty() ? "" : ", ",
                  t,
                  TrackCodecName(info[t]),
                  factor);
    *json += entry;
  }
  return true;
}
