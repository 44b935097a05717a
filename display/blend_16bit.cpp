// 16-bit blend: each component is (a / 2) + (b / 2), halves truncated before the sum, packed
// like the colour lookup. Row a is the pixel conversion of "a averaged with every entry".
#include "display/blend_tables.h"
#include "display/pixel_converter.h"
#include "decode/palette.h"

void BuildBlendTable16(uint16_t* table, const uint8_t* palette, uint32_t format) {
  uint8_t averages[768];
  for (int a = 0; a < 256; ++a) {
    const uint8_t* ca = palette + 3 * a;
    for (int b = 0; b < 256; ++b)
      for (int k = 0; k < 3; ++k) averages[3 * b + k] = static_cast<uint8_t>(ca[k] / 2 + palette[3 * b + k] / 2);
    if (IsFormat565(format))
      PaletteTo565(table + a * 256, averages);
    else
      PaletteTo555(table + a * 256, averages);
  }
}
