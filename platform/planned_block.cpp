// Grouped allocation: sub-blocks registered, then placed together in one aligned block.
#include "platform/planned_block.h"

#include <cstring>

#include "platform/aligned_alloc.h"

namespace {

// Collects slots and sizes in one shared registration list, then turns the list into a single
// aligned allocation whose parts are handed out through the slots. Registrations made between two
// AllocPlannedBlock calls form one plan, and one failed registration fails that whole plan. The
// list starts in static arrays and moves to the heap when full; the larger capacity stays for
// later plans. Nothing here locks the shared state.
constexpr uint32_t kInitialCapacity = 32;

void* gInitialSlots[kInitialCapacity];
uint32_t gInitialSizes[kInitialCapacity];

struct Plan {
  void*** slots = reinterpret_cast<void***>(gInitialSlots);
  uint32_t* sizes = gInitialSizes;
  uint32_t count = 0;
  uint32_t capacity = kInitialCapacity;
  uint32_t total = 0;
  bool failed = false;
};
Plan gPlan;

bool Grow() {
  if (gPlan.capacity > 0x0FFFFFFFu / (sizeof(void**) + sizeof(uint32_t))) return false;
  const uint32_t capacity = gPlan.capacity * 2;
  uint8_t* block = static_cast<uint8_t*>(AllocAligned(capacity * (sizeof(void**) + sizeof(uint32_t))));
  if (!block) return false;
  void*** slots = reinterpret_cast<void***>(block);
  uint32_t* sizes = reinterpret_cast<uint32_t*>(block + capacity * sizeof(void**));
  std::memcpy(slots, gPlan.slots, gPlan.count * sizeof(void**));
  std::memcpy(sizes, gPlan.sizes, gPlan.count * sizeof(uint32_t));
  // The first list is static and must not reach FreeAligned. A grown list is one block with the
  // sizes behind the slots, so freeing the slots frees both.
  if (gPlan.slots != reinterpret_cast<void***>(gInitialSlots)) FreeAligned(gPlan.slots);
  gPlan.slots = slots;
  gPlan.sizes = sizes;
  gPlan.capacity = capacity;
  return true;
}

}  // namespace

int32_t PlanSubBlock(void** slot, uint32_t size) {
  if (gPlan.count == gPlan.capacity && !Grow()) {
    gPlan.failed = true;
    return -1;
  }
  if (size > 0xFFFFFFFFu - 31) {
    gPlan.failed = true;
    return -1;
  }
  const uint32_t aligned = (size + 31) & ~31u;
  // The padding makes the next offset, in 32-byte units modulo 32, equal 2t + 1 for a current
  // offset t, whatever the size: 0, 1, 3, 7, 15, 31. At total 0 a size of 100 is rounded to 128
  // and padded by 29 * 32 = 928, so the next entry starts at 1056. Unsigned wrap in the
  // subtraction does no harm because 32 divides 2^32.
  const uint32_t pad = ((gPlan.total / 32 - aligned / 32 + 1) % 32) * 32;
  const uint32_t entrySize = aligned + pad;
  if (entrySize < aligned || gPlan.total > 0xFFFFFFFFu - entrySize) {
    gPlan.failed = true;
    return -1;
  }
  gPlan.slots[gPlan.count] = slot;
  gPlan.sizes[gPlan.count] = entrySize;
  gPlan.total += entrySize;
  return static_cast<int32_t>(gPlan.count++);
}

void* AllocPlannedBlock(uint32_t leadSize) {
  uint8_t* block = nullptr;
  if (!gPlan.failed && leadSize <= 0xFFFFFFFFu - 31) {
    const uint32_t lead = (leadSize + 31) & ~31u;
    if (gPlan.total <= 0xFFFFFFFFu - lead) block = static_cast<uint8_t*>(AllocAligned(gPlan.total + lead));
    if (block) {
      uint8_t* position = block + lead;
      for (uint32_t i = 0; i < gPlan.count; ++i) {
        *gPlan.slots[i] = position;
        position += gPlan.sizes[i];
      }
    }
  }
  gPlan.total = 0;
  gPlan.count = 0;
  gPlan.failed = false;
  return block;
}

uint32_t PlannedBlockCapacity() { return gPlan.capacity; }
