// Message queues, one per thread, and the pump: posted and input messages in order, then
// WM_QUIT, then WM_PAINT for windows with an update area. A pump that finds nothing
// presents what changed on the screen.
#include <cstring>
#include <time.h>

#include "platform/monotonic_clock.h"
#include "platform/win32/desktop/desktop_state.h"
#include "platform/win32/user/frontend_link.h"
#include "platform/win32/desktop/input_events.h"
#include "platform/win32/desktop/input_script.h"
#include "platform/win32/desktop/screen_capture.h"

namespace {

// Keeps posted and input messages in a fixed ring per thread and hands them to that thread's pump.
// Push picks the queue of the window's owner, or the calling thread's when there is no window,
// while TakeQueued and TakePaint serve the calling thread. PeekMessageA polls the input sources,
// then tries the ring, the quit flag and the paint scan in that order, and presents the screen
// when all are empty. The queues are shared between threads and are used under the desktop lock.
// Sent messages bypass them.
constexpr int kQueueSize = 1024;
constexpr int kMaxQueues = 16;

struct QueuedMessage {
  MSG msg;
  bool input;
};

struct ThreadQueue {
  bool used;
  std::thread::id thread;
  // Index of the next message. The entries in use run from head for count slots, wrapping at
  // kQueueSize.
  int head;
  int count;
  // WM_QUIT is a flag and takes no ring slot, so a full ring cannot lose it, and repeated
  // PostQuitMessage calls leave one message with the last code.
  bool quit;
  int quitCode;
  QueuedMessage ring[kQueueSize];
};

ThreadQueue gQueues[kMaxQueues];

// Caller holds the desktop lock.
ThreadQueue* QueueOf(std::thread::id thread) {
  ThreadQueue* free = nullptr;
  for (ThreadQueue& q : gQueues) {
    if (q.used && q.thread == thread) return &q;
    if (!q.used && !free) free = &q;
  }
  // Null means that all kMaxQueues are taken; callers then report failure or do nothing.
  if (!free) return nullptr;
  free->used = true;
  free->thread = thread;
  free->head = free->count = 0;
  free->quit = false;
  return free;
}

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days.
DWORD MessageTime() { return static_cast<DWORD>(MonotonicNanoseconds() / 1000000u); }

// A window of -1 selects messages that have no window, and null accepts every window. The message
// range includes both its ends.
bool Matches(const MSG& m, HWND window, UINT filterMin, UINT filterMax) {
  if (window == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) {
    if (m.hwnd) return false;
  } else if (window && m.hwnd != window) {
    return false;
  }
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

bool Push(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool input, bool front) {
  Desktop& d = TheDesktop();
  POINT pt{0, 0};
  GetCursorPos(&pt);
  std::lock_guard<std::mutex> hold(d.lock);
  std::thread::id thread = std::this_thread::get_id();
  // A window's messages go to the thread that owns it, whichever thread posts them.
  if (window) {
    const Window* w = FindWindowRecord(window);
    if (!w) return false;
    thread = w->thread;
  }
  ThreadQueue* q = QueueOf(thread);
  // A full ring refuses the new message; nothing already queued is overwritten.
  if (!q || q->count == kQueueSize) return false;
  const QueuedMessage item{MSG{window, message, wParam, lParam, MessageTime(), pt}, input};
  if (front) {
    // Adding kQueueSize - 1 steps back by one without going negative: head 0 becomes 1023.
    q->head = (q->head + kQueueSize - 1) % kQueueSize;
    q->ring[q->head] = item;
  } else {
    q->ring[(q->head + q->count) % kQueueSize] = item;
  }
  ++q->count;
  return true;
}

bool TakeQueued(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove, bool* input) {
  Desktop& d = TheDesktop();
  std::lock_guard<std::mutex> hold(d.lock);
  ThreadQueue* q = QueueOf(std::this_thread::get_id());
  if (!q) return false;
  for (int i = 0; i < q->count; ++i) {
    const QueuedMessage& item = q->ring[(q->head + i) % kQueueSize];
    if (!Matches(item.msg, window, filterMin, filterMax)) continue;
    *msg = item.msg;
    *input = item.input;
    if (remove) {
      // Closes the gap while keeping the order: the entries before the match move up one slot and
      // head follows. With A, B, C queued and B taken, A moves into B's slot. The message was
      // copied out first because item refers to a slot this overwrites.
      for (int j = i; j > 0; --j) q->ring[(q->head + j) % kQueueSize] = q->ring[(q->head + j - 1) % kQueueSize];
      q->head = (q->head + 1) % kQueueSize;
      --q->count;
    }
    return true;
  }
  // Reached only when the ring holds no match, so queued messages come before the quit, even those
  // posted after it. A peek for one particular window does not see it.
  if (q->quit && !window && Matches(MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}}, window, filterMin, filterMax)) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, MessageTime(), {0, 0}};
    *input = false;
    if (remove) q->quit = false;
    return true;
  }
  return false;
}

bool TakePaint(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  Desktop& d = TheDesktop();
  const std::thread::id self = std::this_thread::get_id();
  for (int i = 0; i < d.zCount; ++i) {
    const Window& w = d.windows[d.zOrder[i]];
    if (w.thread != self || !IsShown(&w) || RectIsEmpty(w.update)) continue;
    // The message is made up from the update area and nothing is removed, so it comes back at each
    // pump until that area is empty.
    const MSG paint{w.handle, WM_PAINT, 0, 0, MessageTime(), {0, 0}};
    if (!Matches(paint, window, filterMin, filterMax)) continue;
    *msg = paint;
    return true;
  }
  return false;
}

}  // namespace

bool PostToQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool input) {
  return Push(window, message, wParam, lParam, input, false);
}

bool PostToQueueFront(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Push(window, message, wParam, lParam, false, true);
}

void PresentChanges() {
  Desktop& d = TheDesktop();
  RectList changed;
  {
    // The changes are copied and cleared under one hold of the lock and presented after its
    // release, so what is added meanwhile stays for the next call.
    std::lock_guard<std::mutex> hold(d.lock);
    if (!d.anyChanged && d.layoutSerial == d.presentedLayout) return;
    d.presentedLayout = d.layoutSerial;
    changed = d.changed;
    RectListClear(&d.changed);
    d.anyChanged = false;
  }
  d.presenter->present(&changed);
  CaptureAfterPresent(&changed);
}

BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  // The input sources: the presenter's events, then the script's.
  TheDesktop().presenter->pollEvents();
  PollInputScript();
  const bool remove = removeFlags & PM_REMOVE;
  bool input = false;
  if (TakeQueued(msg, window, filterMin, filterMax, remove, &input)) {
    // TakeInput runs when an input message is removed, not when it is only peeked at, so looking
    // twice does not apply it twice.
    if (input && remove) TakeInput(*msg);
    return TRUE;
  }
  if (TakePaint(msg, window, filterMin, filterMax)) return TRUE;
  PresentChanges();
  return FALSE;
}

BOOL WINAPI GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  while (!PeekMessageA(msg, window, filterMin, filterMax, PM_REMOVE)) {
    // Sleeps 1 ms between empty pumps, because the input sources are polled and do not wake this
    // loop.
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostToQueue(window, message, wParam, lParam, false) ? TRUE : FALSE;
}

void WINAPI PostQuitMessage(int exitCode) {
  Desktop& d = TheDesktop();
  std::lock_guard<std::mutex> hold(d.lock);
  ThreadQueue* q = QueueOf(std::this_thread::get_id());
  if (!q) return;
  q->quit = true;
  q->quitCode = exitCode;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Window* w = FindWindowRecord(window);
  // A handle without a local record may name a window of another process; if none answers, the
  // result is 0.
  if (!w) {
    LRESULT result = 0;
    return ForeignSendMessage(window, message, wParam, lParam, &result) ? result : 0;
  }
  return w->proc(window, message, wParam, lParam);
}

void SendToTopLevels(UINT message, WPARAM wParam, LPARAM lParam) {
  Desktop& d = TheDesktop();
  HWND handles[kMaxWindows];
  int n = 0;
  // The handles are copied first because a window procedure may destroy or reorder windows; each
  // is looked up again before its turn.
  for (int i = 0; i < d.zCount; ++i) handles[n++] = d.windows[d.zOrder[i]].handle;
  for (int i = 0; i < n; ++i)
    if (FindWindowRecord(handles[i])) SendMessageA(handles[i], message, wParam, lParam);
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  const Window* w = FindWindowRecord(msg->hwnd);
  if (!w) return 0;
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
