#pragma once
// Clocks and interlocked operations. The counter, the tick count and timeGetTime all come
// from the monotonic clock, so their readings agree with one another.
#include <atomic>

#include "platform/win32/win32_types.h"

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
DWORD WINAPI GetTickCount();

// Sequentially consistent, as on the platform; each answers what the platform answers.
namespace interlocked {
inline std::atomic_ref<LONG> Ref(LONG volatile* target) { return std::atomic_ref<LONG>(*const_cast<LONG*>(target)); }
}  // namespace interlocked
inline LONG InterlockedIncrement(LONG volatile* addend) { return interlocked::Ref(addend).fetch_add(1) + 1; }
inline LONG InterlockedDecrement(LONG volatile* addend) { return interlocked::Ref(addend).fetch_sub(1) - 1; }
// Answers the value before the addition.
inline LONG InterlockedExchangeAdd(LONG volatile* addend, LONG value) {
  return interlocked::Ref(addend).fetch_add(value);
}
// Answers the value before the exchange.
inline LONG InterlockedExchange(LONG volatile* target, LONG value) { return interlocked::Ref(target).exchange(value); }
// Stores exchange when *destination equals comparand; answers the value found.
inline LONG InterlockedCompareExchange(LONG volatile* destination, LONG exchange, LONG comparand) {
  interlocked::Ref(destination).compare_exchange_strong(comparand, exchange);
  return comparand;
}
