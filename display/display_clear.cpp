// Clearing the frame buffer and drawing it whole.
#include <cstring>

#include "display/display_buffer.h"

void ClearDisplay(DisplayBuffer* display) {
  for (uint32_t row = 0; row < display->rows; ++row)
    std::memset(display->pixels + size_t(row) * display->pitch, 0, display->width);
  BlitDisplay(display, nullptr, 0, 0, 0, 0, static_cast<int32_t>(display->width), static_cast<int32_t>(display->rows));
}
