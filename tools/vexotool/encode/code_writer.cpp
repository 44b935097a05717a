// Codes longer than 32 bits, and the flush and padding that end a bit stream.
#include "tools/vexotool/encode/code_writer.h"

void StartBits(CodeWriter* w, std::vector<uint8_t>* out) {
  w->out = out;
  w->buffer = 0;
  w->count = 0;
}

void PutLongBits(CodeWriter* w, uint64_t value, int n) {
  while (n > 32) {
    PutBits(w, static_cast<uint32_t>(value), 32);
    value >>= 32;
    n -= 32;
  }
  PutBits(w, static_cast<uint32_t>(value), n);
}

void FinishBits(CodeWriter* w, int align) {
  while (w->count > 0) {
    w->out->push_back(static_cast<uint8_t>(w->buffer));
    w->buffer >>= 8;
    w->count -= 8;
  }
  w->buffer = 0;
  w->count = 0;
  while (w->out->size() % align) w->out->push_back(0);
}
