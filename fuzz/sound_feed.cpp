// Opens any input as a Vexo file with every sound track and drives the feed, the clock
// tests, sound off/on and rewinds through a driver that plays by script.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexo/sound_driver.h"
#include "vexo/sound_track.h"
#include "vexo/vexo.h"

namespace {

constexpr uint32_t kMostFrames = 200;
uint32_t played;

// The device takes whatever is queued and reports a played count that runs ahead.
SoundDriver ScriptedDriver() {
  return SoundDriver{[] {},
                     [](SoundTrack*, uint32_t) { return true; },
                     [](SoundTrack*) {},
                     [](SoundTrack* s) {
                       s->queuedBytes = 0;
                       s->readPos = s->writePos;
                       return played += 997;
                     },
                     [](SoundTrack*) { played = 0; },
                     [](SoundTrack*) {},
                     [](SoundTrack*) { return true; },
                     [](SoundTrack*, uint32_t, uint32_t) {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFF0u || size < 2) return 0;
  static const bool installed = (InstalledSoundDriver = ScriptedDriver(), true);
  (void)installed;
  played = 0;
  std::vector<uint8_t> image(data, data + size);
  Vexo* v = VexoOpenMemory(image.data(), uint32_t(image.size()), VEXO_TRACK_BITS | VEXO_NEVER_SKIP, -1);
  if (!v) return 0;
  const uint32_t frames = (v->frameCount < kMostFrames ? v->frameCount : kMostFrames) * 2;  // loops once
  for (uint32_t k = 0; k < frames && !v->readFailed; ++k) {
    VexoDecodeFrame(v);
    if (k % 17 == 5) VexoSetSoundActive(v, 0);
    if (k % 17 == 7) VexoSetSoundActive(v, (k & 32) ? -1 : 1);
    VexoAdvanceFrame(v);
    VexoPollFrame(v);
  }
  VexoClose(v);
  return 0;
}
