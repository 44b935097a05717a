// Writing what the sound device played into a WAV file.
#include "platform/win32/sound/sound_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr uint32_t kHeaderBytes = 44;
constexpr uint32_t kFrameBytes = 4;  // 16-bit stereo
// The most data a WAV file's 32-bit sizes can describe, in whole frames.
constexpr uint64_t kMaxDataBytes = (0xFFFFFFFFull - (kHeaderBytes - 8)) / kFrameBytes * kFrameBytes;

std::mutex captureMutex;
int captureFd = -1;
uint32_t captureRate = 0;   // nonzero while open or stopped
uint64_t captureBytes = 0;  // data bytes on disk
std::string capturePath;

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

bool WriteAt(int fd, const void* data, size_t n, off_t at) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const ssize_t put = pwrite(fd, p, n, at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
    at += put;
  }
  return true;
}

// The RIFF and data sizes for captureBytes of data.
bool WriteSizes() {
  uint8_t riff[4], data[4];
  PutLe32(riff, static_cast<uint32_t>(kHeaderBytes - 8 + captureBytes));
  PutLe32(data, static_cast<uint32_t>(captureBytes));
  return WriteAt(captureFd, riff, 4, 4) && WriteAt(captureFd, data, 4, kHeaderBytes - 4);
}

// With captureMutex held: ends the capture after a failure, the file cut back to the whole
// frames it holds.
void Stop(const char* reason) {
  const int ignored = ftruncate(captureFd, static_cast<off_t>(kHeaderBytes + captureBytes));
  (void)ignored;
  WriteSizes();
  close(captureFd);
  captureFd = -1;
  std::fprintf(stderr,
               "vexo: VEXO_CAPTURE_AUDIO %s: %s; the sound capture stops after %.2f s\n",
               capturePath.c_str(),
               reason,
               static_cast<double>(captureBytes / kFrameBytes) / captureRate);
}

}  // namespace

bool OpenSoundCapture(const char* path, uint32_t rate) {
  std::lock_guard<std::mutex> lock(captureMutex);
  if (captureRate) return false;
  captureRate = rate;
  captureBytes = 0;
  capturePath = path;
  uint8_t h[kHeaderBytes];
  std::memcpy(h, "RIFF\0\0\0\0WAVEfmt ", 16);
  PutLe32(h + 16, 16);
  PutLe16(h + 20, 1);  // PCM
  PutLe16(h + 22, 2);
  PutLe32(h + 24, rate);
  PutLe32(h + 28, rate * kFrameBytes);
  PutLe16(h + 32, kFrameBytes);
  PutLe16(h + 34, 16);
  std::memcpy(h + 36, "data\0\0\0\0", 8);
  PutLe32(h + 4, kHeaderBytes - 8);
  captureFd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (captureFd < 0 || !WriteAt(captureFd, h, sizeof h, 0)) {
    const int error = errno;
    if (captureFd >= 0) {
      close(captureFd);
      captureFd = -1;
      unlink(path);
    }
    std::fprintf(stderr, "vexo: cannot write the sound capture %s: %s\n", path, std::strerror(error));
    return false;
  }
  return true;
}

uint32_t SoundCaptureRate() {
  std::lock_guard<std::mutex> lock(captureMutex);
  return captureRate;
}

void WriteSoundCapture(const int16_t* frames, uint32_t count) {
  std::lock_guard<std::mutex> lock(captureMutex);
  if (captureFd < 0 || !count) return;
  const uint64_t bytes = uint64_t{count} * kFrameBytes;
  if (captureBytes + bytes > kMaxDataBytes) return Stop("a WAV file holds no more");
  // Little-endian on disk, as the samples are in memory on the hosts we build for.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "samples are written as they are in memory");
  if (!WriteAt(captureFd, frames, bytes, static_cast<off_t>(kHeaderBytes + captureBytes))) {
    return Stop(std::strerror(errno));
  }
  captureBytes += bytes;
  if (!WriteSizes()) Stop(std::strerror(errno));
}

void CloseSoundCapture() {
  std::lock_guard<std::mutex> lock(captureMutex);
  if (captureFd >= 0) close(captureFd);
  captureFd = -1;
  captureRate = 0;
  captureBytes = 0;
}
