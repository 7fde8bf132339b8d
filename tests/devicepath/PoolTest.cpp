// The pool wrappers and node creation over the host pool (which fills new blocks
// with A5 bytes, so a missing clear shows).
#include <cstring>
#include <vector>

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "tests/support/TestSupport.h"

namespace {

class PoolWrappers : public PoolTest {
 protected:
  // The status is a setting of the host pool that outlasts a test, so it is put back here even if
  // the test stopped early. This comes before the base class does its own part.
  void TearDown() override {
    HostPoolSetSuccessStatus(EFI_SUCCESS);
    PoolTest::TearDown();
  }

  // A pool block holding Bytes.
  uint8_t* Block(const std::vector<uint8_t>& Bytes) {
    // The caller owns the block and has to free it or hand it to PoolRealloc.
    uint8_t* B = (uint8_t*)PoolAlloc(Bytes.size());
    EXPECT_NE(B, nullptr);
    std::memcpy(B, Bytes.data(), Bytes.size());
    return B;
  }
};

TEST_F(PoolWrappers, AllocAndFree) {
  void* B = PoolAlloc(24);
  ASSERT_NE(B, nullptr);
  EXPECT_TRUE(HostPoolOwns(B));
  PoolFree(B);
  EXPECT_FALSE(HostPoolOwns(B));
  PoolFree(nullptr);  // the host pool aborts on a block it never gave out
}

TEST_F(PoolWrappers, AllocFailureGivesNullWithoutRetry) {
  // Makes the next allocation fail.
  HostPoolFailAt(1);
  EXPECT_EQ(PoolAlloc(8), nullptr);
  // Confirms that the null came from the planned failure and not from a refusal before the pool
  // was asked.
  EXPECT_TRUE(HostPoolFailureHit());
}

TEST_F(PoolWrappers, AllocFailureOfCopyAndNode) {
  HostPoolFailAt(1);
  EXPECT_EQ(PoolAllocCopy(4, "abcd"), nullptr);
  // Armed again because the copy above used up the first failure.
  HostPoolFailAt(1);
  EXPECT_EQ(CreateNode(1, 1, 6), nullptr);
}

// Only a status with the top bit set is a failure.
TEST_F(PoolWrappers, WarningFromAllocatePoolCountsAsSuccess) {
  // EFI warnings are not zero but have the top bit clear, so a test for "not EFI_SUCCESS" would
  // wrongly drop a good block here.
  HostPoolSetSuccessStatus(EFI_WARN_STALE_DATA);
  void* B = PoolAlloc(8);
  EXPECT_NE(B, nullptr);
  PoolFree(B);
  EFI_DEVICE_PATH_PROTOCOL* Node = CreateNode(1, 1, 6);
  // The host pool's A5 fill would show in the last two bytes if the node were not cleared.
  EXPECT_EQ(NodeHex(Node), "01 01 06 00 00 00");
  PoolFree(Node);
}

TEST_F(PoolWrappers, AllocCopy) {
  const uint8_t Source[5] = {1, 2, 3, 4, 5};
  uint8_t* B = (uint8_t*)PoolAllocCopy(5, Source);
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(HexText(B, 5), "01 02 03 04 05");
  PoolFree(B);
  // Size 0 with no source still gives a block, so null keeps meaning failure.
  void* Empty = PoolAllocCopy(0, nullptr);
  EXPECT_NE(Empty, nullptr);
  PoolFree(Empty);
}

TEST_F(PoolWrappers, Realloc) {
  struct {
    const char* Name;
    std::vector<uint8_t> Old;  // empty: a null old block
    uint64_t OldSize;
    uint64_t NewSize;
    const char* After;
  } Cases[] = {
      {"grow keeps the old bytes and clears the rest", {1, 2, 3, 4, 5, 6}, 6, 10, "01 02 03 04 05 06 00 00 00 00"},
      {"shrink keeps the first bytes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 6, "01 02 03 04 05 06"},
      {"same size", {1, 2, 3}, 3, 3, "01 02 03"},
      {"null old block gives a cleared block", {}, 0, 8, "00 00 00 00 00 00 00 00"},
      {"null old block with an old size", {}, 6, 4, "00 00 00 00"},
      {"old size 0 copies nothing", {1, 2, 3}, 0, 3, "00 00 00"},
      {"to size 0", {1, 2, 3}, 3, 0, ""},
  };
  // The bytes kept are the smaller of the two sizes: growing from 6 to 10 keeps 6 and clears 4,
  // and shrinking from 10 to 6 keeps 6.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Taken before the old block is made, so Live + 1 after the call means that the old one is
    // gone and only the new one remains.
    uint64_t Live = HostPoolLiveBlocks();
    uint8_t* Old = C.Old.empty() ? nullptr : Block(C.Old);
    uint8_t* New = (uint8_t*)PoolRealloc(C.OldSize, C.NewSize, Old);
    // Holds for size 0 as well: the result is an empty block, not null.
    ASSERT_NE(New, nullptr);
    EXPECT_TRUE(HostPoolOwns(New));
    EXPECT_EQ(HexText(New, C.NewSize), C.After);
    EXPECT_EQ(HostPoolLiveBlocks(), Live + 1) << "one block, the new one, is live";
    if (Old != nullptr) {
      EXPECT_FALSE(HostPoolOwns(Old)) << "old block not released";
    }
    PoolFree(New);
    EXPECT_EQ(HostPoolLiveBlocks(), Live);
  }
}

TEST_F(PoolWrappers, ReallocFailureLeavesOldBlockIntact) {
  uint8_t* Old = Block({1, 2, 3, 4, 5, 6});
  // Growing, keeping the size and shrinking all have to fail here, which shows that each takes a
  // new block and none reuses the old one in place.
  for (uint64_t NewSize : {10u, 6u, 2u}) {
    HostPoolFailAt(1);
    EXPECT_EQ(PoolRealloc(6, NewSize, Old), nullptr) << NewSize;
    EXPECT_TRUE(HostPoolOwns(Old));
    EXPECT_EQ(HexText(Old, 6), "01 02 03 04 05 06");
  }
  HostPoolFailAt(1);
  EXPECT_EQ(PoolRealloc(0, 8, nullptr), nullptr);
  // After a failure the old block still belongs to the caller.
  PoolFree(Old);
}

TEST_F(PoolWrappers, CreateNodeLengths) {
  struct {
    uint16_t Length;
    const char* Node;
  } Cases[] = {
      {0, "(null)"},
      {3, "(null)"},
      {4, "7F FF 04 00"},
      {5, "7F FF 05 00 00"},
      {24, "7F FF 18 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const auto& C : Cases) {
    // Counted as a difference, since earlier cases and tests have moved the pool's total.
    uint64_t Allocations = HostPoolAllocations();
    EFI_DEVICE_PATH_PROTOCOL* Node = CreateNode(0x7F, 0xFF, C.Length);
    EXPECT_EQ(NodeHex(Node), C.Node) << C.Length;
    // One block per node; none for a length below 4.
    EXPECT_EQ(HostPoolAllocations() - Allocations, C.Length < 4 ? 0u : 1u) << C.Length;
    PoolFree(Node);
  }
}

TEST_F(PoolWrappers, CreateNodeLongestLength) {
  // The largest value the two length bytes can hold. It includes the four header bytes, leaving
  // 65531 bytes that must all be zero.
  EFI_DEVICE_PATH_PROTOCOL* Node = CreateNode(4, 4, 0xFFFF);
  ASSERT_NE(Node, nullptr);
  EXPECT_EQ(Node->Type, 4);
  EXPECT_EQ(Node->SubType, 4);
  EXPECT_EQ(NodeLength(Node), 0xFFFF);
  const uint8_t* Bytes = NodeBytes(Node);
  for (uint32_t I = 4; I < 0xFFFF; I++) {
    ASSERT_EQ(Bytes[I], 0) << I;
  }
  PoolFree(Node);
}

TEST_F(PoolWrappers, ReallocUnderEveryAllocationFailure) {
  // The body makes two allocations and must clean up after a failure at either: nothing to free if
  // the copy failed, the old block if the growth failed, and the new block otherwise.
  SweepAllocationFailures([] {
    uint8_t* Old = (uint8_t*)PoolAllocCopy(3, "abc");
    if (Old == nullptr) {
      EXPECT_TRUE(HostPoolFailureHit()) << "copy refused without a failed allocation";
      return;
    }
    uint8_t* New = (uint8_t*)PoolRealloc(3, 5, Old);
    if (New == nullptr) {
      EXPECT_TRUE(HostPoolFailureHit()) << "growth refused without a failed allocation";
      EXPECT_EQ(std::memcmp(Old, "abc", 3), 0);
      PoolFree(Old);
      return;
    }
    // Both allocations have succeeded when this is reached, so a recorded failure would mean that
    // one had been hidden from the caller.
    EXPECT_FALSE(HostPoolFailureHit()) << "a block returned after a failed allocation";
    EXPECT_EQ(HexText(New, 5), "61 62 63 00 00");
    PoolFree(New);
  });
}

}  // namespace
