/*
 * Copies bytes out of a circular buffer in runs that stop at its end, and returns the next read
 * position, already wrapped to the start.
 */
#include <cstring>

#include "audio/sound_driver.h"

uint8_t* CopyFromRing(uint8_t* destination, uint8_t* position, uint8_t* ringStart, uint8_t* ringEnd,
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
