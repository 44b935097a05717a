#pragma once
// The wrap of a track's sound ring: every copy into, fill of, step along and copy out of
// the ring goes through these.
#include <cstdint>
#include <cstring>

#include "vexo/sound_track.h"

// The position n bytes after p (n at most the ring's size).
inline uint8_t* RingAdvance(const SoundTrack* s, uint8_t* p, uint32_t n) {
  p += n;
  if (p >= s->ringEnd) p -= s->ringSize;
  return p;
}

// Writes n bytes of silence from `from` on.
inline void FillRing(SoundTrack* s, uint8_t* from, uint32_t n) {
  while (n) {
    uint32_t part = static_cast<uint32_t>(s->ringEnd - from);
    if (part > n) part = n;
    std::memset(from, SilenceByte(s), part);
    n -= part;
    from = s->ringStart;
  }
}

// Copies n bytes into the ring from `to` on.
inline void CopyIntoRing(SoundTrack* s, uint8_t* to, const uint8_t* from, uint32_t n) {
  while (n) {
    uint32_t part = static_cast<uint32_t>(s->ringEnd - to);
    if (part > n) part = n;
    std::memcpy(to, from, part);
    from += part;
    n -= part;
    to = s->ringStart;
  }
}

// Fades in the sound of a track started again mid-stream (fadeIn: 1 + the sample frames
// already faded), over the bytes from `from` on, so that it does not start with a click.
inline void FadeInRing(SoundTrack* s, uint8_t* from, uint32_t bytes) {
  constexpr uint32_t kFadeFrames = 64;
  const uint32_t channels = s->isStereo ? 2 : 1;
  uint8_t* p = from;
  for (uint32_t frames = bytes / SampleFrameBytes(s); frames && s->fadeIn; --frames) {
    const int32_t i = int32_t(s->fadeIn - 1);
    for (uint32_t c = 0; c < channels; ++c) {
      if (s->is16Bit) {
        uint8_t* lo = p;
        uint8_t* hi = RingAdvance(s, p, 1);
        const int32_t sample = int16_t(uint16_t(*lo | *hi << 8)) * i / int32_t(kFadeFrames);
        *lo = uint8_t(sample & 0xFF);
        *hi = uint8_t((sample >> 8) & 0xFF);
        p = RingAdvance(s, p, 2);
      } else {
        *p = uint8_t(128 + (int32_t(*p) - 128) * i / int32_t(kFadeFrames));
        p = RingAdvance(s, p, 1);
      }
    }
    s->fadeIn = s->fadeIn == kFadeFrames ? 0 : s->fadeIn + 1;
  }
}

// Copies count bytes out of a ring, wrapping at ringEnd; answers the position after them.
inline uint8_t* CopyFromRing(uint8_t* destination, uint8_t* position, uint8_t* ringStart, uint8_t* ringEnd,
                             uint32_t count) {
  while (count) {
    if (position >= ringEnd) position = ringStart;
    uint32_t part = static_cast<uint32_t>(ringEnd - position);
    if (part > count) part = count;
    std::memcpy(destination, position, part);
    destination += part;
    position += part;
    count -= part;
  }
  return position >= ringEnd ? ringStart : position;
}
