// The clocks, the interlocked operations and the multimedia timer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/win32/win32.h"
#include "tests/win32/sound_test_support.h"

namespace {

using soundtest::NowMs;
using soundtest::WaitUntil;

// Checks the clocks against each other, the interlocked operations alone and under contention, and
// the life of multimedia timer events. The timer tests pass a TickLog as user data to Tick, which
// runs on another thread and records what it sees. The test thread polls the log with WaitUntil,
// then kills the event or lets it expire. Because a log lives on the test's stack, its event must
// be over before the test returns.
TEST(Clocks, AllSourcesAgreeWithTheMonotonicClock) {
  LARGE_INTEGER frequency, before, after;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  // The counter runs in nanoseconds, so the 30 ms sleep below must add at least 30000000.
  EXPECT_EQ(frequency.QuadPart, 1000000000);
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  DWORD tick = GetTickCount();
  DWORD mm = timeGetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  DWORD tickAfter = GetTickCount();
  EXPECT_GE(after.QuadPart - before.QuadPart, 30000000);
  // The subtraction is unsigned: a timeGetTime behind GetTickCount would wrap to a huge value and
  // fail.
  EXPECT_LE(static_cast<DWORD>(mm - tick), 1u);
  // Whole milliseconds are cut off at both ends, so 30 ms may show as 29.
  EXPECT_GE(tickAfter - tick, 29u);
  EXPECT_NEAR(static_cast<double>(tickAfter - tick), (after.QuadPart - before.QuadPart) / 1e6, 2.0);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Interlocked, AnswersAsThePlatformDoes) {
  volatile LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  // Increment and decrement answer the new value, while the exchange calls answer the one before.
  EXPECT_EQ(InterlockedExchangeAdd(&value, -7), 5);  // the old value
  EXPECT_EQ(value, -2);
  EXPECT_EQ(InterlockedExchange(&value, 40), -2);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 39), 40);  // no match: unchanged
  EXPECT_EQ(value, 40);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 40), 40);
  EXPECT_EQ(value, 1);
}

TEST(Interlocked, CountsExactlyUnderContention) {
  volatile LONG counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        InterlockedIncrement(&counter);
        // Each round adds 1 + 2 - 1 = 2, so four threads of 20000 rounds end at 160000. A single
        // lost update would change the sum.
        InterlockedExchangeAdd(&counter, 2);
        InterlockedDecrement(&counter);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 4 * 20000 * 2);
}

struct TickLog {
  std::atomic<int> ticks{0};
  std::atomic<int> running{0};
  std::atomic<bool> otherThread{true};
  std::atomic<UINT> seenId{0};
  std::atomic<DWORD_PTR> seenUser{0};
  std::atomic<int> sleepMs{0};
  // Set where the log is constructed, which makes it the test's thread and lets Tick tell whether
  // it runs elsewhere.
  std::thread::id creator = std::this_thread::get_id();
  double first = 0, last = 0;  // written by the callback thread only, read after the kill
};

void CALLBACK Tick(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* log = reinterpret_cast<TickLog*>(user);
  log->running++;
  double now = NowMs();
  // ticks is raised only at the end of a call, so it is still 0 throughout the first one.
  if (log->ticks == 0) log->first = now;
  log->last = now;
  if (std::this_thread::get_id() == log->creator) log->otherThread = false;
  log->seenId = id;
  log->seenUser = user;
  if (log->sleepMs) std::this_thread::sleep_for(std::chrono::milliseconds(log->sleepMs.load()));
  // Raised after the times and ids are stored: a test that sees the new count also sees the values
  // that belong to it.
  log->ticks++;
  log->running--;
}

TEST(MultimediaTimer, PeriodicEventsKeepTheirPeriodOnTheirOwnThread) {
  TickLog log;
  UINT id = timeSetEvent(20, 5, Tick, reinterpret_cast<DWORD_PTR>(&log), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WaitUntil([&] { return log.ticks >= 16; }, 5000));
  ASSERT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  // Read after the kill, when no callback can change it. Between n ticks lie n - 1 periods: 16
  // ticks over 300 ms average 20.
  int ticks = log.ticks;
  // Ticks sit on a fixed schedule: on average one period apart.
  double average = (log.last - log.first) / (ticks - 1);
  EXPECT_NEAR(average, 20.0, 4.0);
  EXPECT_TRUE(log.otherThread);
  EXPECT_EQ(log.seenId, id);
  EXPECT_EQ(log.seenUser, reinterpret_cast<DWORD_PTR>(&log));
}

TEST(MultimediaTimer, KillReturnsOnlyWhenNoCallbackRuns) {
  TickLog log;
  log.sleepMs = 40;  // the callback is busy most of the time
  UINT id = timeSetEvent(5, 1, Tick, reinterpret_cast<DWORD_PTR>(&log), TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  // Waits until a callback is inside its 40 ms sleep, so that the kill below has something to wait
  // for.
  ASSERT_TRUE(WaitUntil([&] { return log.running > 0; }, 5000));
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_NOERROR));
  EXPECT_EQ(log.running, 0);
  int ticks = log.ticks;
  // Longer than one callback and many 5 ms periods, so an event still alive would show up in the
  // count.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(log.ticks, ticks);
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
}

TEST(MultimediaTimer, OneShotFiresOnceAndEndsItself) {
  TickLog log;
  double start = NowMs();
  UINT id = timeSetEvent(30, 10, Tick, reinterpret_cast<DWORD_PTR>(&log), TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WaitUntil([&] { return log.ticks == 1; }, 5000));
  EXPECT_GE(log.first - start, 29.0);
  // Time enough for two more 30 ms periods, had the event repeated.
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  EXPECT_EQ(log.ticks, 1);
  EXPECT_EQ(timeKillEvent(id), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
}

// Global because KillSelf gets no user data.
std::atomic<int> selfKills{0};
void CALLBACK KillSelf(UINT id, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  // timeKillEvent normally waits for a running callback. Called from that callback, it must not
  // wait, or the thread would block on itself.
  if (timeKillEvent(id) == MMSYSERR_NOERROR) selfKills++;
}

TEST(MultimediaTimer, AnEventCanKillItselfFromItsCallback) {
  UINT id = timeSetEvent(5, 1, KillSelf, 0, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(WaitUntil([] { return selfKills == 1; }, 5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(selfKills, 1);
}

// Refused are a zero or too long delay, a null callback and the event-setting mode. Tick gets a
// null log here, so an event accepted by mistake would crash when it fired.
TEST(MultimediaTimer, RefusesWhatItCannotDo) {
  EXPECT_EQ(timeSetEvent(0, 1, Tick, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(1000001, 1, Tick, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(10, 1, nullptr, 0, TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(10, 1, Tick, 0, TIME_PERIODIC | TIME_CALLBACK_EVENT_SET), 0u);
  EXPECT_EQ(timeKillEvent(0), static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
}

}  // namespace
