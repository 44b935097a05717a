#pragma once
// What the demo shows, shared with the test that checks its captures: a 160 x 120 picture
// of palette indices 10-245, shifted by a step that input changes.
#include <cstdint>

constexpr int kDemoWidth = 160;
constexpr int kDemoHeight = 120;

inline uint8_t DemoIndex(int x, int y, int step) { return static_cast<uint8_t>(10 + (x + 3 * y + 17 * step) % 236); }

// The colour of a palette index as red, green, blue.
inline void DemoColour(int index, uint8_t* r, uint8_t* g, uint8_t* b) {
  *r = static_cast<uint8_t>(index);
  *g = static_cast<uint8_t>((index * 7) & 255);
  *b = static_cast<uint8_t>(255 - index);
}

// Input and the step: a digit sets it, a click adds 100, Enter adds 1.
inline int DemoStepAfterChar(int step, int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c == 13) return step + 1;
  return step;
}
