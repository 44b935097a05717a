// Loading mono or stereo sound files with libsndfile; floating-point samples scaled to 16 bits and clipped.
#include "tools/vexotool/encode/sound_input.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Floating-point samples are read as they are, scaled to 16 bits and clipped: libsndfile
// gives them to a 16-bit read unscaled, which makes them silence.
sf_count_t ReadFloatFrames(SNDFILE* file, const SF_INFO& info, int16_t* out) {
  std::vector<float> samples(size_t(info.frames) * info.channels);
  const sf_count_t got = sf_readf_float(file, samples.data(), info.frames);
  for (size_t i = 0; i < size_t(got < 0 ? 0 : got) * info.channels; ++i) {
    const double v = std::isnan(samples[i]) ? 0.0 : std::clamp(double(samples[i]) * 32768.0, -32768.0, 32767.0);
    out[i] = int16_t(std::lround(v));
  }
  return got;
}

}  // namespace

bool LoadSound(const std::string& path, InputSound* sound, std::string* error) {
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    struct stat st;
    *error = path + ": " + (stat(path.c_str(), &st) != 0 ? std::strerror(errno) : sf_strerror(nullptr));
    return false;
  }
  bool ok = true;
  if (info.channels < 1 || info.channels > 2) {
    *error = path + ": only mono and stereo sound is supported";
    ok = false;
  } else if (info.samplerate <= 0 || info.samplerate >= (1 << 24)) {
    *error = path + ": unsupported sample rate";
    ok = false;
  } else {
    int subtype = info.format & SF_FORMAT_SUBMASK;
    sound->rate = info.samplerate;
    sound->channels = info.channels;
    sound->bits = (subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8) ? 8 : 16;
    sound->samples.resize(size_t(info.frames) * info.channels);
    const bool floating = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    const sf_count_t got = floating ? ReadFloatFrames(file, info, sound->samples.data())
                                    : sf_readf_short(file, sound->samples.data(), info.frames);
    sound->samples.resize(size_t(got < 0 ? 0 : got) * info.channels);
  }
  sf_close(file);
  return ok;
}
