// A still picture repeated for as long as the sound of a sound-only encode lasts.
#include "tools/vexotool/encode/still_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/vexotool/encode/sound_input.h"

namespace {
// Makes a frame source for an encode that has only sound, by loading each track to find the
// longest and dividing its duration by the frame time.
constexpr int kStillWidth = 32, kStillHeight = 24;
}  // namespace

bool StillFramesForSound(const EncodeOptions& options, FrameSource* source, std::string* error) {
  double seconds = 0;
  for (const TrackRequest& t : options.tracks) {
    InputSound sound;
    if (!LoadSound(t.path, &sound, error)) return false;
    if (sound.rate > 0 && sound.channels > 0)
      seconds = std::max(seconds, double(sound.samples.size()) / sound.channels / sound.rate);
  }
  // In 10-microsecond units: a positive rate counts milliseconds, so 50 gives 5000, and a negative
  // one is the time itself, negated.
  const double frameTime = options.frameRate > 0 ? options.frameRate * 100.0 : -double(options.frameRate);
  // The small subtraction keeps rounding noise from adding a frame to an exact fit; 2.01 seconds
  // at 5000 still round up from 40.2 to 41.
  source->count = std::max<size_t>(1, size_t(std::ceil(seconds * 100000 / frameTime - 1e-9)));
  source->names.clear();
  source->load = [](size_t, InputImage* image, std::string*) {
    image->width = kStillWidth;
    image->height = kStillHeight;
    image->indexed = true;
    image->pixels.assign(size_t(kStillWidth) * kStillHeight, 0);
    std::fill(std::begin(image->palette), std::end(image->palette), 0);
    return true;
  };
  return true;
}
