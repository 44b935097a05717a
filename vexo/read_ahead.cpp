// Frame reading: the file, the read-ahead ring, the simulated read speed and seeking.
#include <algorithm>
#include <cstring>

#include "vexo/sound_feed.h"
#include "platform/timer.h"
#include "platform/win32/win32_kernel.h"
#include "vexo/read_ahead.h"

namespace {

// Delivers frame bytes either straight from the file or through a ring that VexoReadAhead fills a
// page at a time. ReadFrameBytes drains the ring first, reads large remainders directly into the
// destination and passes the tail through the ring, so its surplus serves the next frame.
// filePosition is the offset of the next byte to be consumed, not of the file pointer, which runs
// ahead by ringCount. SeekToFrame relies on this to skip inside the ring.
constexpr uint32_t kPage = 4096;
constexpr uint32_t kDirectPiece = 16384;

// Takes up to count bytes out of the ring into destination (null: drops them).
uint32_t TakeFromRing(Vexo* v, uint8_t* destination, uint32_t count) {
  uint32_t taken = 0;
  while (v->ringCount && taken < count) {
    // Each pass copies one contiguous stretch; data that wraps needs a second pass from ringStart.
    uint32_t c = std::min({count - taken, uint32_t(v->ringEnd - v->ringRead), v->ringCount});
    if (destination) std::memcpy(destination + taken, v->ringRead, c);
    v->filePosition += c;
    v->ringRead += c;
    v->ringCount -= c;
    taken += c;
    if (v->ringRead >= v->ringEnd) {
      v->ringRead = v->ringStart;
      // VexoReadAhead may have moved the end into the spare page, so the nominal end is restored
      // once that data is used up.
      v->ringEnd = v->ringStart + v->ringSize;
      if (!v->ringCount) v->ringWrite = v->ringStart;
    }
  }
  return taken;
}

void EmptyRing(Vexo* v) {
  v->ringRead = v->ringWrite = v->ringStart;
  v->ringEnd = v->ringStart + v->ringSize;
  v->ringCount = 0;
}

}  // namespace

uint32_t ReadVexoFile(Vexo* v, void* destination, uint32_t count) {
  if (v->fileHandle == INVALID_HANDLE_VALUE || count == 0) return 0;
  DWORD arrived = 0;
  if (!ReadFile(v->fileHandle, destination, count, &arrived, nullptr)) return 0;
  return std::min<uint32_t>(arrived, count);
}

void WaitForReadSpeed(const Vexo* v, uint32_t t0, uint32_t bytes) {
  if (!v->readSpeed) return;
  // Measured from t0, so real reading time counts: 300000 bytes at 150000 per second must take
  // 2000 ms in all.
  const uint32_t wait = uint32_t(uint64_t(bytes) * 1000 / v->readSpeed);
  while (ReadMillisecondTimer() - t0 < wait) Sleep(1);
}

void StopDecoding(Vexo* v, int32_t kind, const char* reason) {
  // The first failure stays; later ones are often only its consequences.
  if (v->readFailed) return;
  v->readFailed = kind;
  v->frameError = reason;
}

uint32_t ReadFrameBytes(Vexo* v, uint8_t* destination, uint32_t count) {
  const uint32_t t0 = ReadMillisecondTimer();
  uint32_t fromFile = 0;
  uint32_t delivered = 0;
  if (!v->ringStart) {
    fromFile = delivered = ReadVexoFile(v, destination, count);
    v->filePosition += delivered;
    if (delivered < count) StopDecoding(v, VEXO_SHORT_READ, "the file ends early");
  } else {
    for (;;) {
      delivered += TakeFromRing(v, destination + delivered, count - delivered);
      if (delivered == count) break;
      // Reading can take long, so the sound driver is serviced here and after each direct piece.
      ServiceSoundDriver();
      bool shortRead = false;
      while (count - delivered > kPage) {
        const uint32_t wanted = count - delivered;
        // Whole pages only: 10000 wanted bytes give 8192 here and leave 1808 for the ring.
        const uint32_t k = wanted > kDirectPiece ? kDirectPiece : wanted & ~(kPage - 1);
        const uint32_t arrived = ReadVexoFile(v, destination + delivered, k);
        v->filePosition += arrived;
        fromFile += arrived;
        delivered += arrived;
        ServiceSoundDriver();
        if (arrived < k) {
          shortRead = true;
          break;
        }
      }
      if (shortRead) {
        StopDecoding(v, VEXO_SHORT_READ, "the file ends early");
        break;
      }
      if (delivered == count) break;
      const uint32_t wanted = count - delivered;
      // Rounded up to a page: for 1808 wanted bytes 4096 are asked for and 2288 remain in the
      // ring.
      const uint32_t ask = (wanted + kPage - 1) & ~(kPage - 1);
      EmptyRing(v);
      const uint32_t arrived = ReadVexoFile(v, v->ringStart, ask);
      v->ringWrite = v->ringStart + arrived;
      v->ringCount = arrived;
      fromFile += arrived;
      // A short page at the end of the file is no failure as long as the wanted bytes arrived.
      if (arrived < ask && arrived < wanted) {
        delivered += TakeFromRing(v, destination + delivered, wanted);
        StopDecoding(v, VEXO_SHORT_READ, "the file ends early");
        break;
      }
    }
  }
  v->bytesRead += fromFile;
  WaitForReadSpeed(v, t0, fromFile);
  v->readTime += ReadMillisecondTimer() - t0;
  return delivered;
}

uint32_t VexoReadAhead(Vexo* v) {
  if (!v || v->currentFrame >= v->frameCount || !v->ringStart) return 0;
  // Without a full free page the write could run over unread data.
  if (v->ringSize - v->ringCount < kPage) return 0;
  const uint32_t t0 = ReadMillisecondTimer();
  const uint32_t arrived = ReadVexoFile(v, v->ringWrite, kPage);
  v->ringWrite += arrived;
  v->ringCount += arrived;
  // The page ran past the end, so ringEnd moves out to cover it and writing restarts at the front.
  // In a 65536-byte ring, a write at 64000 ends at 68096.
  if (v->ringWrite > v->ringEnd) {
    v->ringEnd = v->ringWrite;
    v->ringWrite = v->ringStart;
  }
  v->ringPeak = std::max(v->ringPeak, v->ringCount);
  v->backgroundBytes += arrived;
  WaitForReadSpeed(v, t0, arrived);
  v->backgroundTime += ReadMillisecondTimer() - t0;
  return arrived;
}

void SeekToFrame(Vexo* v) {
  if (v->currentFrame == 0) {
    // Playback starts over, so no colours of the previous round may remain.
    std::memset(v->palette, 0, sizeof v->palette);
    RewindSoundTracks(v);
  }
  uint32_t distance = 0;
  for (uint32_t k = 0; k < v->currentFrame; ++k) distance += FrameLength(v, k);
  const uint32_t length = FrameLength(v, v->currentFrame);
  // With all frames in memory a seek only moves pointers.
  if (!v->ringStart) {
    v->frameData = v->frameBuffer + distance;
    v->frameEnd = v->frameData + length;
    return;
  }
  const uint32_t target = v->firstFrameOffset + distance;
  // Forward targets already buffered need no file access: at 10000 with 8000 bytes held, target
  // 15000 drops 5000. The first test keeps the subtraction from wrapping.
  if (v->filePosition <= target && target - v->filePosition <= v->ringCount) {
    TakeFromRing(v, nullptr, target - v->filePosition);
  } else {
    EmptyRing(v);
    LONG high = 0;
    if (SetFilePointer(v->fileHandle, LONG(target), &high, FILE_BEGIN) != target) {
      StopDecoding(v, VEXO_SHORT_READ, "the file cannot be repositioned");
      return;
    }
    // Realigns file reads to page boundaries, as the open does.
    if (target % kPage) {
      const uint32_t arrived = ReadVexoFile(v, v->ringStart, kPage - target % kPage);
      v->ringWrite = v->ringStart + arrived;
      v->ringCount = arrived;
      v->bytesRead += arrived;
    }
  }
  // Needed after a real seek, as neither EmptyRing nor the fill above updates the position.
  v->filePosition = target;
  v->frameData = v->frameBuffer;
  v->frameEnd = v->frameData + length;
  v->currentFrameSize = length;
  ReadFrameBytes(v, v->frameBuffer, length);
}
