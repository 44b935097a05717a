#include "tools/vexotool/encode/sound_input.h"

#include <sndfile.h>

bool LoadSound(const std::string& path, InputSound* sound, std::string* error) {
  SF_INFO info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    *error = path + ": " + sf_strerror(nullptr);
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
    sf_count_t got = sf_readf_short(file, sound->samples.data(), info.frames);
    sound->samples.resize(size_t(got < 0 ? 0 : got) * info.channels);
  }
  sf_close(file);
  return ok;
}
