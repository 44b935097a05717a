// Grouped allocation: a worked example, alignment, failures and oversized entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/aligned_alloc.h"
#include "platform/planned_block.h"

namespace {

// Checks that sub-blocks planned one by one end up in a single allocation. PlanSubBlock records a
// slot's address and size; AllocPlannedBlock then requests one block, writes the slots and leaves
// the plan empty. The plan outlives a test, so each test ends its plan with an AllocPlannedBlock
// call. The hooks log the requests, including those for the growing list.
std::vector<uint32_t> gAllocSizes;
int gFrees = 0;
bool gRefuse = false;

void* CountingAlloc(uint32_t size) {
  if (gRefuse) return kAllocRefused;
  gAllocSizes.push_back(size);
  return std::malloc(size);
}
void CountingFree(void* p) {
  ++gFrees;
  std::free(p);
}

class PlannedBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAllocSizes.clear();
    gFrees = 0;
    gRefuse = false;
    AllocHook = CountingAlloc;
    FreeHook = CountingFree;
  }
  void TearDown() override {
    AllocHook = nullptr;
    FreeHook = nullptr;
  }
};

TEST_F(PlannedBlockTest, WorkedExample) {
  void *a = nullptr, *b = nullptr, *c = nullptr;
  PlanSubBlock(&a, 32);
  PlanSubBlock(&b, 32);
  PlanSubBlock(&c, 96);
  uint8_t* block = static_cast<uint8_t*>(AllocPlannedBlock(40));  // lead rounds to 64
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(gAllocSizes.size(), 1u);
  // Counted from the lead, a sits at 0, b at 32 and c at 96, ending at 192; the plan's total is 32
  // more, 224, so the request is 352 bytes.
  EXPECT_EQ(gAllocSizes[0], 224u + 64u + 64u);  // total + lead + the allocator's 64
  EXPECT_EQ(static_cast<uint8_t*>(a), block + 64);
  EXPECT_EQ(static_cast<uint8_t*>(b), block + 64 + 32);
  EXPECT_EQ(static_cast<uint8_t*>(c), block + 64 + 96);
  FreeAligned(block);
}

TEST_F(PlannedBlockTest, SubBlocksAreAlignedAndDisjoint) {
  const uint32_t sizes[] = {1, 33, 64, 100, 5, 1024, 31, 2000};
  void* slots[8] = {};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(PlanSubBlock(&slots[i], sizes[i]), i);
  uint8_t* block = static_cast<uint8_t*>(AllocPlannedBlock(0));
  ASSERT_NE(block, nullptr);
  // The allocator moves the block at most 64 bytes into the raw memory, so this end never lies
  // past it.
  const uint8_t* end = block + gAllocSizes[0] - 64;
  for (int i = 0; i < 8; ++i) {
    uint8_t* p = static_cast<uint8_t*>(slots[i]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u);
    EXPECT_LE(p + sizes[i], end);
    if (i > 0) {
      EXPECT_GE(p, static_cast<uint8_t*>(slots[i - 1]) + sizes[i - 1]);
    }
  }
  FreeAligned(block);
}

TEST_F(PlannedBlockTest, FailureWritesNoSlotAndEmptiesThePlan) {
  // A made-up non-null value tells an untouched slot from one that was set to null.
  void* slot = reinterpret_cast<void*>(0x1234);
  PlanSubBlock(&slot, 500);
  gRefuse = true;
  EXPECT_EQ(AllocPlannedBlock(16), nullptr);
  EXPECT_EQ(slot, reinterpret_cast<void*>(0x1234));
  gRefuse = false;
  void* a = nullptr;
  PlanSubBlock(&a, 32);  // starts from an empty plan: pad 0, no 500-byte entry before it
  uint8_t* block = static_cast<uint8_t*>(AllocPlannedBlock(32));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(a), block + 32);
  EXPECT_EQ(gAllocSizes.back(), 32u + 32u + 64u);
  FreeAligned(block);
}

TEST_F(PlannedBlockTest, OversizedEntryFailsThePlan) {
  void *a = nullptr, *b = nullptr;
  PlanSubBlock(&a, 64);
  EXPECT_EQ(PlanSubBlock(&b, 0xFFFFFFF0u), -1);
  // One rejected entry spoils the whole plan, so even the valid a gets no pointer.
  EXPECT_EQ(AllocPlannedBlock(0), nullptr);
  EXPECT_EQ(a, nullptr);
}

// Runs last in this file: the list keeps its grown capacity for the rest of the process.
TEST_F(PlannedBlockTest, ListGrowsFrom32To64To128) {
  // No earlier test may plan more than 32 entries, or the list has already grown by now.
  ASSERT_EQ(PlannedBlockCapacity(), 32u);
  // Sized up front because the plan holds the addresses of these elements until the block is
  // allocated; growing the vector in between would leave them dangling.
  std::vector<void*> slots(65);
  for (int i = 0; i < 32; ++i) PlanSubBlock(&slots[i], 32);
  EXPECT_TRUE(gAllocSizes.empty());
  PlanSubBlock(&slots[32], 32);  // 33rd: grows to 64, the initial arrays are not freed
  EXPECT_EQ(PlannedBlockCapacity(), 64u);
  EXPECT_EQ(gAllocSizes.size(), 1u);
  EXPECT_EQ(gFrees, 0);
  for (int i = 33; i < 64; ++i) PlanSubBlock(&slots[i], 32);
  EXPECT_EQ(gAllocSizes.size(), 1u);
  EXPECT_EQ(PlanSubBlock(&slots[64], 32), 64);  // 65th: grows to 128, frees the 64-entry list
  EXPECT_EQ(PlannedBlockCapacity(), 128u);
  EXPECT_EQ(gAllocSizes.size(), 2u);
  EXPECT_EQ(gFrees, 1);
  uint8_t* block = static_cast<uint8_t*>(AllocPlannedBlock(0));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 65; ++i) {
    ASSERT_NE(slots[i], nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(slots[i]) % 32, 0u);
  }
  EXPECT_EQ(PlannedBlockCapacity(), 128u);
  FreeAligned(block);
}

}  // namespace
