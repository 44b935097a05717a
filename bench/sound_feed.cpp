// The per-frame cost of feeding a track's sound into its ring (PCM copy or DPCM decode),
// with a driver that plays nothing, against the frame's playing time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "vexo/sound_driver.h"
#include "vexo/sound_track.h"
#include "vexo/sound_feed.h"
#include "platform/aligned_alloc.h"
#include "tools/vexotool/encode/dpcm_encoder.h"
#include "vexo/header.h"
#include "vexo/vexo.h"

namespace {

// The track's rate sets the other sizes: 22050 sample frames a second over 15 video frames a
// second gives the 1470 of kFrameSamples.
constexpr uint32_t kRate = 22050;
constexpr uint32_t kFrameTime = 6667;     // 15 frames a second
constexpr uint32_t kFrameSamples = 1470;  // sample frames per video frame

// The entries are positional, so their order has to follow SoundDriver's fields. The stubs report
// success where a result is expected and 0 for the one numeric query, so setting up and feeding a
// track touch no device.
SoundDriver SilentDriver() {
  return SoundDriver{[] {},
                     [](SoundTrack*, uint32_t) { return true; },
                     [](SoundTrack*) {},
                     [](SoundTrack*) { return 0u; },
                     [](SoundTrack*) {},
                     [](SoundTrack*) {},
                     [](SoundTrack*) { return true; },
                     [](SoundTrack*, uint32_t, uint32_t) {}};
}

// Interleaved stereo with left at even indexes. The two amplitudes add up to at most 11000 on the
// left and 9000 on the right, so the conversion to int16_t stays in range.
std::vector<int16_t> Music(size_t frames) {
  std::vector<int16_t> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    double t = double(i) / kRate;
    s[2 * i] = int16_t(8000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 1375 * t));
    s[2 * i + 1] = int16_t(7000 * std::sin(2 * M_PI * 330 * t) + 2000 * std::sin(2 * M_PI * 2750 * t));
  }
  return s;
}

// One frame's chunk: length word, (decoded length,) payload.
std::vector<uint8_t> Chunk(bool dpcm) {
  std::vector<int16_t> samples = Music(kFrameSamples);
  std::vector<uint8_t> payload;
  if (dpcm) {
    EncodeDpcm(samples.data(), kFrameSamples, 2, 16, &payload);
  } else {
    payload.resize(samples.size() * 2);
    std::memcpy(payload.data(), samples.data(), payload.size());
  }
  std::vector<uint8_t> chunk(4 + (dpcm ? 4 : 0));
  // The size after decoding, in bytes: 1470 sample frames of 4 bytes are 5880.
  uint32_t decoded = kFrameSamples * 4;
  if (dpcm) std::memcpy(&chunk[4], &decoded, 4);
  chunk.insert(chunk.end(), payload.begin(), payload.end());
  // The length counts its own header too, 4 + 5880 = 5884 for PCM, and can only be filled in once
  // the payload is appended.
  uint32_t length = uint32_t(chunk.size());
  std::memcpy(chunk.data(), &length, 4);
  return chunk;
}

// The counter divides elapsed time by playing time: 1000 iterations stand for 66.67 s of sound, so
// if they take 0.06667 s it shows 0.1 percent.
void FeedOneTrack(benchmark::State& state, bool dpcm) {
  SoundDriver saved = InstalledSoundDriver;
  InstalledSoundDriver = SilentDriver();
  auto* v = static_cast<Vexo*>(AllocAligned(sizeof(Vexo)));
  std::memset(v, 0, sizeof(Vexo));
  v->clockTrack = -1;
  v->frameCount = 100000;
  v->frameTime = v->fileFrameTime = kFrameTime;
  // The sample rate shares this word with the flag bits.
  v->trackInfo[0] = TRACK_PRESENT | TRACK_STEREO | TRACK_16BIT | (dpcm ? TRACK_COMPRESSED : 0) | kRate;
  auto* s = static_cast<SoundTrack*>(AllocAligned(SoundTrackAllocSize()));
  std::memset(static_cast<void*>(s), 0, SoundTrackAllocSize());
  v->tracks[0] = s;
  SetUpTrack(v, 0, s);
  // The track is fed through a bare pointer into this vector, so it has to outlive the loop.
  std::vector<uint8_t> chunk = Chunk(dpcm);
  v->soundChunks[0] = chunk.data();
  for (auto _ : state) {
    FeedAudio(v);
    // Both lines empty the ring, so each pass finds the same free space. The write position is
    // left where it is, so the next chunk starts after the last one.
    s->queuedBytes = 0;  // the device took it all
    s->readPos = s->writePos;
  }
  // Percent of one core: feeding time per frame over the frame's playing time.
  state.counters["corePercent"] = benchmark::Counter(double(state.iterations()) * kFrameTime / 100000.0 / 100.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The tracks are closed while v still exists and the silent driver is still installed; the saved
  // driver comes back last.
  CloseSoundTracks(v);
  FreeAligned(v);
  InstalledSoundDriver = saved;
}

void BM_FeedPcmStereo16(benchmark::State& state) { FeedOneTrack(state, false); }
void BM_FeedDpcmStereo16(benchmark::State& state) { FeedOneTrack(state, true); }
BENCHMARK(BM_FeedPcmStereo16);
BENCHMARK(BM_FeedDpcmStereo16);

}  // namespace
