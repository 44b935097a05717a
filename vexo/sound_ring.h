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
