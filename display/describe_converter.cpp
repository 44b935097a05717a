// The converter's name for the playback summary.
#include <cstring>

#include "display/pixel_converter.h"
#include "platform/cpu_features.h"

// The longest result, "16-bit 2x Interlaced using MMX", has 30 characters, so the buffer needs at
// least 31 bytes. The same buffer is returned.
char* DescribeConverter(const PixelConverter* converter, char* buffer) {
  static const char* const kNames[10] = {"8-bit 1x",
                                         "8-bit 2x",
                                         "8-bit 2x Interlaced",
                                         "8-bit 2x Smoothing",
                                         "",
                                         "",
                                         "16-bit 1x",
                                         "16-bit 2x",
                                         "16-bit 2x Interlaced",
                                         "16-bit 2x Smoothing"};
  const int32_t kind = converter->kind;
  // A kind outside 0 to 9 gives an empty string, as do 4 and 5.
  std::strcpy(buffer, kind >= 0 && kind < 10 ? kNames[kind] : "");
  // These are the kinds whose entries differ between the plain and vector kernel tables.
  const bool hasVectorVariant = kind == 1 || kind == 2 || kind == 7 || kind == 8;
  if (hasVectorVariant && SetMmxUse(2) == 1) std::strcat(buffer, " using MMX");
  return buffer;
}
