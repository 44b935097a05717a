// The virtual backend: a thread that consumes the mix in real time by the monotonic clock,
// every period, catching up in full after any delay of its own.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/aligned_alloc.h"
#include "platform/win32/sound/sound_backends.h"
#include "platform/win32/sound/sound_device.h"

namespace {

// Stands in for audio hardware: a thread works out from elapsed time how many frames should have
// played and renders the difference, then sleeps for a period or until StopVirtualSound wakes it.
constexpr uint32_t kChunkFrames = 1024;

std::mutex stopMutex;
std::condition_variable stopSignal;
bool stopRequested = false;
std::thread consumer;

void Consume(uint32_t rate, uint32_t periodFrames, int16_t* buffer) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::nanoseconds(1000000000ull * periodFrames / rate);
  const Clock::time_point start = Clock::now();
  uint64_t consumed = 0;
  for (;;) {
    uint64_t elapsed =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
    // Counted from the start, not by adding up periods, so a late wake-up is made good: 12 ms at
    // 48000 Hz makes 576 frames due.
    uint64_t due = elapsed * rate / 1000000000u;
    while (consumed < due) {
      // The buffer holds one chunk, so a backlog of 2500 frames goes out as 1024, 1024 and 452.
      uint32_t n = due - consumed < kChunkFrames ? static_cast<uint32_t>(due - consumed) : kChunkFrames;
      RenderSoundDevice(buffer, n);
      consumed += n;
    }
    std::unique_lock<std::mutex> lock(stopMutex);
    if (stopSignal.wait_for(lock, period, [] { return stopRequested; })) break;
  }
  // The thread owns the buffer from its start on.
  FreeAligned(buffer);
}

}  // namespace

bool StartVirtualSound(uint32_t rate, uint32_t periodFrames) {
  auto* buffer = static_cast<int16_t*>(AllocAligned(kChunkFrames * 2 * sizeof(int16_t)));
  if (!buffer || !rate || !periodFrames) {
    FreeAligned(buffer);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    // A flag left from the last stop would end the new thread after one round.
    stopRequested = false;
  }
  consumer = std::thread(Consume, rate, periodFrames, buffer);
  return true;
}

void StopVirtualSound() {
  if (!consumer.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(stopMutex);
    stopRequested = true;
  }
  stopSignal.notify_all();
  // The thread takes the device lock while rendering, so joining with that lock held would
  // deadlock.
  consumer.join();
}
