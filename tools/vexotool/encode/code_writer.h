#pragma once
// The encoder's bit writer: fields least significant bit first, appended to a byte vector.

#include <cstdint>
#include <vector>

// Appends bit fields least significant bit first, bytes in increasing order.
struct CodeWriter {
  std::vector<uint8_t>* out = nullptr;
  uint64_t buffer = 0;
  int count = 0;  // bits held in buffer
};

void StartBits(CodeWriter* w, std::vector<uint8_t>* out);
// Writes the low n bits of value (n at most 32).
inline void PutBits(CodeWriter* w, uint32_t value, int n) {
  if (n == 0) return;
  w->buffer |= static_cast<uint64_t>(value & (n == 32 ? 0xFFFFFFFFu : ((1u << n) - 1))) << w->count;
  w->count += n;
  if (w->count >= 32) {
    uint32_t word = static_cast<uint32_t>(w->buffer);
    uint8_t bytes[4] = {static_cast<uint8_t>(word),
                        static_cast<uint8_t>(word >> 8),
                        static_cast<uint8_t>(word >> 16),
                        static_cast<uint8_t>(word >> 24)};
    w->out->insert(w->out->end(), bytes, bytes + 4);
    w->buffer >>= 32;
    w->count -= 32;
  }
}
// Writes a code of up to 64 bits, first bit in bit 0.
void PutLongBits(CodeWriter* w, uint64_t value, int n);
// Flushes the partial byte(s) and pads with zero bytes to a multiple of `align` bytes
// of the output vector.
void FinishBits(CodeWriter* w, int align);
