// Aligned blocks from the heap or the installed hooks, with a hidden header that says how to free them.
#include "platform/aligned_alloc.h"

#include <cstdlib>
#include <cstring>

AllocHookFn AllocHook = nullptr;
FreeHookFn FreeHook = nullptr;

namespace {

constexpr uint32_t kExtra = 64;
constexpr uint8_t kKindHeap = 0;
constexpr uint8_t kKindHook = 3;
// The free routine of a hook block is kept just below the offset and kind bytes; a 64-bit
// pointer fits in the 33 bytes that lie before p at least.
constexpr uintptr_t kFreeHookPos = 16;

}  // namespace

void* AllocAligned(uint32_t size) {
  if (size == 0 || size > 0xFFFFFFFFu - kExtra) return nullptr;
  const uint32_t total = size + kExtra;
  uint8_t* block = nullptr;
  uint8_t kind = kKindHeap;
  if (AllocHook) {
    void* answer = AllocHook(total);
    if (answer == kAllocRefused) return nullptr;
    if (answer) {
      block = static_cast<uint8_t*>(answer);
      kind = kKindHook;
    }
  }
  if (!block) {
    block = static_cast<uint8_t*>(std::malloc(total));
    if (!block) return nullptr;
  }
  const uint8_t offset = static_cast<uint8_t>(kExtra - reinterpret_cast<uintptr_t>(block) % 32);
  uint8_t* p = block + offset;
  p[-1] = offset;
  p[-2] = kind;
  if (kind == kKindHook) {
    FreeHookFn hook = FreeHook;
    std::memcpy(p - kFreeHookPos, &hook, sizeof hook);
  }
  return p;
}

void FreeAligned(void* address) {
  if (!address) return;
  uint8_t* p = static_cast<uint8_t*>(address);
  uint8_t* block = p - p[-1];
  if (p[-2] == kKindHook) {
    FreeHookFn hook;
    std::memcpy(&hook, p - kFreeHookPos, sizeof hook);
    if (hook) hook(block);
    return;
  }
  std::free(block);
}
