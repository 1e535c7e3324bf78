// The holders of common/owned_array.h, which the modules and the module
// loader use for every block and handle they hold: each releases what it
// holds exactly once, when it goes, when it is given another or dropped, and
// never what it has disowned.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/owned_array.h"

namespace {

std::vector<int*> released;

void NoteRelease(int* item) { released.push_back(item); }

using NotedHandle = OwnedHandle<int, NoteRelease>;

TEST(Holders, ReleaseEachHeldPointerOnceAndNeverADisownedOne) {
  int a = 0, b = 0, c = 0, d = 0;
  released.clear();
  {
    NotedHandle held;
    EXPECT_FALSE(held.Held());
    EXPECT_FALSE(held.Reset(nullptr));
    EXPECT_TRUE(held.Reset(&a));
    EXPECT_TRUE(held.Reset(&b));  // a goes now
    EXPECT_EQ(released, std::vector<int*>{&a});
    held.Drop();                  // b goes now
    EXPECT_FALSE(held.Held());
    held.Reset(&c);
    EXPECT_EQ(held.Disown(), &c);  // the caller's now
    EXPECT_FALSE(held.Held());
    held.Reset(&d);
  }  // d goes with the holder
  EXPECT_EQ(released, (std::vector<int*>{&a, &b, &d}));
}

TEST(Holders, ARefusedBlockLeavesTheHolderEmpty) {
  MallocArray<uint32_t> block;
  ASSERT_TRUE(block.AllocateZeroed(4));
  EXPECT_EQ(block[3], 0u);
  // More bytes than any address space holds: refused, and the block held
  // before is gone.
  EXPECT_FALSE(block.Allocate(UINT64_MAX / 2));
  EXPECT_FALSE(block.Held());
  EXPECT_FALSE(block.AllocateZeroed(UINT64_MAX / 2));
  // A count of 0 still holds a block of its own.
  EXPECT_TRUE(block.Allocate(0));

  OwnedArray<int> items;
  ASSERT_TRUE(items.Allocate(3));
  items[2] = 7;
  int* taken = items.Disown();
  EXPECT_FALSE(items.Held());
  EXPECT_EQ(taken[2], 7);
  delete[] taken;
}

}  // namespace
