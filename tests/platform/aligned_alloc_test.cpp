// Aligned allocation from the heap and through hooks that serve, refuse or decline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/aligned_alloc.h"

namespace {

// Checks where AllocAligned places its pointer inside the raw block and who gets that block back.
// The tests read the two bytes ahead of the pointer: p[-1] holds the distance back to the raw
// block, and p[-2] is 0 for heap blocks and 3 for the arena hook's. Hooks are installed through
// the globals AllocHook and FreeHook, which TearDown clears, while the arena shift keeps its value
// between tests.
alignas(64) uint8_t gArena[4][256];
int gArenaShift = 0;
int gArenaUses = 0;
void* gLastFreedA = nullptr;
void* gLastFreedB = nullptr;

void* ArenaHook(uint32_t size) {
  // The limit of 224 leaves room for a shift of up to 32 bytes within a 256-byte slot; size
  // already includes the allocator's 64 extra bytes.
  if (size > 256 - 32) return nullptr;
  return gArena[gArenaUses++ % 4] + gArenaShift;
}
void* RefuseHook(uint32_t) { return kAllocRefused; }
void* DeclineHook(uint32_t) { return nullptr; }
void FreeA(void* p) { gLastFreedA = p; }
void FreeB(void* p) { gLastFreedB = p; }

class AlignedAllocTest : public ::testing::Test {
 protected:
  void TearDown() override {
    AllocHook = nullptr;
    FreeHook = nullptr;
  }
};

TEST_F(AlignedAllocTest, HeapBlocksAreAlignedWithOffsetInRange) {
  for (uint32_t size : {1u, 7u, 31u, 32u, 33u, 100u, 4096u, 1000003u}) {
    uint8_t* p = static_cast<uint8_t*>(AllocAligned(size));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u) << size;
    EXPECT_GE(p[-1], 33) << size;
    EXPECT_LE(p[-1], 64) << size;
    EXPECT_EQ(p[-2], 0) << size;
    std::memset(p, 0xAB, size);  // the whole size is usable (ASan checks)
    FreeAligned(p);
  }
}

TEST_F(AlignedAllocTest, RefusedSizes) {
  EXPECT_EQ(AllocAligned(0), nullptr);
  EXPECT_EQ(AllocAligned(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(AllocAligned(0xFFFFFFC0u), nullptr);  // size + 64 would wrap
  FreeAligned(nullptr);
}

TEST_F(AlignedAllocTest, OffsetFollowsTheHookBlockAddress) {
  AllocHook = ArenaHook;
  FreeHook = FreeA;
  struct Case {
    int shift;
    int offset;
  };
  // The pointer is the raw address plus 64, rounded down to a multiple of 32: shift 1 gives 65,
  // rounded to 64, so the offset is 63; shift 32 gives 96 and the full 64.
  for (const Case c : {Case{0, 64}, Case{1, 63}, Case{31, 33}, Case{32, 64}, Case{16, 48}}) {
    gArenaShift = c.shift;
    uint8_t* p = static_cast<uint8_t*>(AllocAligned(100));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[-1], c.offset) << c.shift;
    EXPECT_EQ(p[-2], 3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
    FreeAligned(p);
    EXPECT_EQ(gLastFreedA, p - c.offset);
  }
}

TEST_F(AlignedAllocTest, FreeGoesToTheHookRecordedAtAllocation) {
  AllocHook = ArenaHook;
  FreeHook = FreeA;
  gArenaShift = 5;
  void* p = AllocAligned(40);
  FreeHook = FreeB;
  // Earlier tests may have left addresses here, so both are cleared just before the free that is
  // checked.
  gLastFreedA = gLastFreedB = nullptr;
  FreeAligned(p);
  EXPECT_NE(gLastFreedA, nullptr);
  EXPECT_EQ(gLastFreedB, nullptr);
}

TEST_F(AlignedAllocTest, HookAnswers) {
  AllocHook = RefuseHook;
  EXPECT_EQ(AllocAligned(64), nullptr);  // refusal: no fallback to the heap
  AllocHook = DeclineHook;
  uint8_t* p = static_cast<uint8_t*>(AllocAligned(64));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[-2], 0);  // declined: heap block
  FreeAligned(p);
  AllocHook = ArenaHook;
  uint8_t* big = static_cast<uint8_t*>(AllocAligned(0xFFFF));  // too big for the arena: heap serves
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big[-2], 0);
  FreeAligned(big);
}

}  // namespace
