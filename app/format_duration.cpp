// Playing time for the summary in milliseconds, seconds, minutes or hours, singular or plural.
#include <cstdio>

#include "app/playback_summary.h"

namespace {

const char* Plural(uint32_t n) { return n == 1 ? "" : "s"; }

}  // namespace

// Units are cut, not rounded: 59999 gives "59 seconds". The buffer must hold kDurationTextSize
// bytes.
char* FormatDuration(char* buffer, uint32_t d) {
  constexpr size_t kSize = kDurationTextSize;
  if (d < 1000) {
    std::snprintf(buffer, kSize, "%u millisecond%s", d, Plural(d));
  } else if (d < 60000) {
    std::snprintf(buffer, kSize, "%u second%s", d / 1000, Plural(d / 1000));
  } else if (d < 3600000) {
    const uint32_t m = d / 60000, s = (d % 60000) / 1000;
    // The first unit's suffix also carries the separating blank: 125000 gives "2 minutes 5
    // seconds".
    std::snprintf(buffer, kSize, "%u minute%s%u second%s", m, m == 1 ? " " : "s ", s, Plural(s));
  } else {
    // From one hour on, seconds are dropped: 3661000 gives "1 hour 1 minute".
    const uint32_t h = d / 3600000, m = (d % 3600000) / 60000;
    std::snprintf(buffer, kSize, "%u hour%s%u minute%s", h, h == 1 ? " " : "s ", m, Plural(m));
  }
  return buffer;
}
