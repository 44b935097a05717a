#pragma once
// What the web toolchain's C++ library lacks of C++20: std::bit_cast and std::atomic_ref.
// Forced into every source of the web build; a library that has them is left alone.
#include <atomic>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if !defined(__cpp_lib_atomic_ref)
namespace std {
// Sequentially consistent whatever order is asked for: stronger, never weaker.
template <class T>
class atomic_ref {
 public:
  explicit atomic_ref(T& target) noexcept : p_(&target) {}
  T load(memory_order = memory_order_seq_cst) const noexcept { return __atomic_load_n(p_, __ATOMIC_SEQ_CST); }
  void store(T v, memory_order = memory_order_seq_cst) const noexcept { __atomic_store_n(p_, v, __ATOMIC_SEQ_CST); }
  T exchange(T v, memory_order = memory_order_seq_cst) const noexcept {
    return __atomic_exchange_n(p_, v, __ATOMIC_SEQ_CST);
  }
  bool compare_exchange_strong(T& expected, T desired, memory_order = memory_order_seq_cst) const noexcept {
    return __atomic_compare_exchange_n(p_, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  }
  T fetch_add(T v, memory_order = memory_order_seq_cst) const noexcept {
    return __atomic_fetch_add(p_, v, __ATOMIC_SEQ_CST);
  }
  T fetch_sub(T v, memory_order = memory_order_seq_cst) const noexcept {
    return __atomic_fetch_sub(p_, v, __ATOMIC_SEQ_CST);
  }
  T fetch_and(T v, memory_order = memory_order_seq_cst) const noexcept {
    return __atomic_fetch_and(p_, v, __ATOMIC_SEQ_CST);
  }
  T fetch_or(T v, memory_order = memory_order_seq_cst) const noexcept {
    return __atomic_fetch_or(p_, v, __ATOMIC_SEQ_CST);
  }

 private:
  T* p_;
};
}  // namespace std
#endif
