// The DirectSound attenuation table of the volume steps, computed at first use.
#include "audio/dsound_volume.h"

#include <cmath>

namespace {

struct VolumeTable {
  int16_t entries[128];
  VolumeTable() {
    entries[0] = -10000;
    for (int i = 1; i < 128; ++i) entries[i] = static_cast<int16_t>(std::lround(2000.0 * std::log10(i / 127.0)));
  }
};

}  // namespace

int16_t DirectSoundVolumeTable(int index) {
  static const VolumeTable table;
  return table.entries[index];
}
