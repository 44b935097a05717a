// The multimedia timer: one thread per event, ticking on a fixed schedule from the
// monotonic clock (a late tick does not shift the ones after it; missed ticks are dropped).
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win32/win32_mmsystem.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TimerEvent {
  UINT id = 0;
  std::chrono::milliseconds period{0};
  bool periodic = false;
  LPTIMECALLBACK proc = nullptr;
  DWORD_PTR user = 0;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

std::mutex registryMutex;
std::map<UINT, std::shared_ptr<TimerEvent>>& Registry() {
  static auto* registry = new std::map<UINT, std::shared_ptr<TimerEvent>>;
  return *registry;
}
UINT nextId = 1;

// Removes the event from the registry; answers it when it was still there.
std::shared_ptr<TimerEvent> TakeEvent(UINT id) {
  std::lock_guard<std::mutex> lock(registryMutex);
  auto it = Registry().find(id);
  if (it == Registry().end()) return nullptr;
  std::shared_ptr<TimerEvent> event = it->second;
  Registry().erase(it);
  return event;
}

void RunEvent(std::shared_ptr<TimerEvent> event) {
  Clock::time_point due = Clock::now() + event->period;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(event->mutex);
      if (event->wake.wait_until(lock, due, [&] { return event->stop; })) return;
    }
    event->proc(event->id, 0, event->user, 0, 0);
    if (!event->periodic) break;
    due += event->period;
    Clock::time_point now = Clock::now();
    if (due + event->period < now) due = now;
  }
  // A one-shot event ends itself unless timeKillEvent has already taken it (and joins it).
  if (std::shared_ptr<TimerEvent> self = TakeEvent(event->id)) self->thread.detach();
}

}  // namespace

MMRESULT WINAPI timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent) {
  (void)uResolution;  // ticks come far closer to their time than any resolution asked for
  if (uDelay < 1 || uDelay > 1000000 || !lpTimeProc) return 0;
  if (fuEvent & (TIME_CALLBACK_EVENT_SET | TIME_CALLBACK_EVENT_PULSE)) return 0;
  auto event = std::make_shared<TimerEvent>();
  event->period = std::chrono::milliseconds(uDelay);
  event->periodic = (fuEvent & TIME_PERIODIC) != 0;
  event->proc = lpTimeProc;
  event->user = dwUser;
  std::lock_guard<std::mutex> lock(registryMutex);
  do {
    event->id = nextId++;
  } while (event->id == 0 || Registry().count(event->id));
  Registry()[event->id] = event;
  // Started under the registry lock so that the thread member is set before anyone joins.
  event->thread = std::thread(RunEvent, event);
  return event->id;
}

MMRESULT WINAPI timeKillEvent(UINT uTimerID) {
  std::shared_ptr<TimerEvent> event = TakeEvent(uTimerID);
  if (!event) return MMSYSERR_INVALPARAM;
  {
    std::lock_guard<std::mutex> lock(event->mutex);
    event->stop = true;
  }
  event->wake.notify_all();
  if (event->thread.get_id() == std::this_thread::get_id()) {
    event->thread.detach();  // called from the callback: the thread ends when it returns
  } else {
    event->thread.join();
  }
  return MMSYSERR_NOERROR;
}
