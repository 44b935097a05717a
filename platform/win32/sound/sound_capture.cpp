// Writing what the sound device played into a WAV file.
#include "platform/win32/sound/sound_capture.h"

#include <sndfile.h>

#include <cstdio>
#include <mutex>

namespace {

std::mutex captureMutex;
SNDFILE* captureFile = nullptr;
uint32_t captureRate = 0;

}  // namespace

bool OpenSoundCapture(const char* path, uint32_t rate) {
  std::lock_guard<std::mutex> lock(captureMutex);
  if (captureFile) return false;
  SF_INFO info = {};
  info.samplerate = static_cast<int>(rate);
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  captureFile = sf_open(path, SFM_WRITE, &info);
  if (!captureFile) {
    std::fprintf(stderr, "vexo: cannot write the sound capture %s: %s\n", path, sf_strerror(nullptr));
    return false;
  }
  sf_command(captureFile, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  captureRate = rate;
  return true;
}

uint32_t SoundCaptureRate() {
  std::lock_guard<std::mutex> lock(captureMutex);
  return captureRate;
}

void WriteSoundCapture(const int16_t* frames, uint32_t count) {
  std::lock_guard<std::mutex> lock(captureMutex);
  if (captureFile) sf_writef_short(captureFile, frames, count);
}

void CloseSoundCapture() {
  std::lock_guard<std::mutex> lock(captureMutex);
  if (captureFile) sf_close(captureFile);
  captureFile = nullptr;
  captureRate = 0;
}
