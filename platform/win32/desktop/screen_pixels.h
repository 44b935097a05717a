/*
 * Finds the address of a screen pixel and moves raw pixel values of one to four bytes between
 * memory and a uint32_t, without bounds checks or colour conversion, so callers clip first and
 * step by bytesPerPixel themselves.
 */
#pragma once
// Reading and writing single pixels of the screen memory in its own format.
#include <cstring>

#include "platform/win32/desktop/desktop.h"

inline uint8_t* ScreenAddress(const VirtualScreen& s, int32_t x, int32_t y) {
  return s.pixels + static_cast<size_t>(y) * static_cast<size_t>(s.pitch) +
         static_cast<size_t>(x) * static_cast<size_t>(s.bytesPerPixel);
}

inline uint32_t ReadPixelAt(const uint8_t* p, int32_t bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1: return p[0];
    case 2: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 3:
      // Put together low byte first; a four-byte read would run past the last pixel of the memory.
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

inline void WritePixelAt(uint8_t* p, int32_t bytesPerPixel, uint32_t v) {
  switch (bytesPerPixel) {
    case 1: p[0] = static_cast<uint8_t>(v); break;
    case 2: {
      // Bits above the pixel's width are dropped.
      const uint16_t w = static_cast<uint16_t>(v);
      std::memcpy(p, &w, 2);
      break;
    }
    case 3:
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
      break;
    default: std::memcpy(p, &v, 4); break;
  }
}
