// Placing one track's decoded chunks on the frame timeline as float samples, silence filling the gaps.
#include "tools/vexotool/export/sound_layout.h"

#include <algorithm>

#include "vexo/header.h"
#include "vexo/vexo.h"

bool OpenSoundLayout(SoundLayout* s, const Vexo* v, int t) {
  const uint32_t info = v->trackInfo[t];
  s->rate = TrackRate(info);
  s->channels = info & TRACK_STEREO ? 2 : 1;
  s->frameTime = v->frameTime;
  return OpenTrackAudio(&s->track, v, t);
}

void CloseSoundLayout(SoundLayout* s) { CloseTrackAudio(&s->track); }

uint64_t FrameSoundStart(const SoundLayout& s, uint64_t k) {
  // Computed from k each time, so rounding down never adds up to a drift; 128 bits keep the
  // product from overflowing. With a frame time of 6667 and a rate of 22050, frame 3 starts at
  // 4410.
  return uint64_t((unsigned __int128)k * s.frameTime * s.rate / 100000);
}

void PlaceSoundChunk(SoundLayout* s, uint64_t k, const uint8_t* chunk) {
  if (!chunk) return;
  DecodeTrackChunk(&s->track, chunk);
  if (s->track.output.empty()) return;
  const uint64_t end = s->start + s->samples.size() / s->channels;
  // Sound that outlasts its frames pushes the next chunk back instead of being overlapped. If it
  // ends at 1000 and the frame starts at 1470, 470 sample frames of silence go between.
  const uint64_t at = std::max(end, FrameSoundStart(*s, k));
  s->samples.resize(size_t(at - s->start) * s->channels, 0.0f);
  // The chunks' PCM is one byte stream: a sample frame may continue in the next chunk.
  s->pending.insert(s->pending.end(), s->track.output.begin(), s->track.output.end());
  const bool wide = s->track.info & TRACK_16BIT;
  const size_t sampleBytes = wide ? 2 : 1;
  // With 4-byte sample frames and 10 bytes pending, 8 are converted and 2 wait.
  const size_t whole = s->pending.size() - s->pending.size() % s->track.frameBytes;
  for (size_t i = 0; i < whole; i += sampleBytes) {
    const uint8_t* p = s->pending.data() + i;
    // 16-bit samples are signed, low byte first; 8-bit ones are unsigned with silence at 128.
    s->samples.push_back(wide ? float(int16_t(uint16_t(p[0] | p[1] << 8))) / 32768.0f
                              : (float(p[0]) - 128.0f) / 128.0f);
  }
  s->pending.erase(s->pending.begin(), s->pending.begin() + ptrdiff_t(whole));
}

void TakeSound(SoundLayout* s, uint64_t end, std::vector<float>* out) {
  out->clear();
  if (end <= s->start) return;
  const size_t count = size_t(end - s->start) * s->channels;
  if (s->samples.size() < count) s->samples.resize(count, 0.0f);
  out->assign(s->samples.begin(), s->samples.begin() + ptrdiff_t(count));
  s->samples.erase(s->samples.begin(), s->samples.begin() + ptrdiff_t(count));
  // Moves together with the erasure, so that samples[0] stays the sound at `start`.
  s->start = end;
}
