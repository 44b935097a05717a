// Crossfading a block's start with the tail of the one before.
#include "decode/transform_samples.h"

#include <bit>

void CrossfadeBlock(int16_t* out, const int16_t* tail, uint32_t m) {
  const int shift = std::countr_zero(m);
  for (uint32_t i = 0; i < m; ++i) {
    int32_t sum = tail[i] * static_cast<int32_t>(m - i) + out[i] * static_cast<int32_t>(i);
    out[i] = static_cast<int16_t>(sum >> shift);  // arithmetic shift: rounds towards minus infinity
  }
}
