/*
 * Pins down the exact behaviour of zkBlockAlloc, which hands out records of one type, and of
 * zkDynamicBlockAlloc, which cuts blocks of varying size out of larger base blocks. The dynamic
 * tests mostly read the allocator's counters after each call and compare them with sums of payload
 * bytes and headers of H bytes. Their fixture calls Init on a fresh allocator before each test, so
 * no blocks carry over. Pinning of memory is observed through the ranges that the test host's
 * system object records.
 */
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "baselib/memory/BlockAlloc.h"
#include "tests/support/TestHost.h"

namespace {

// --- zkBlockAlloc ---

struct Record {
    int a;
    double b;
};

TEST(BlockAlloc, BlockIsHandedOutFromItsEndBackwards) {
    zkBlockAlloc<Record, 128> allocator;
    std::vector<Record*> records;
    records.push_back(allocator.Alloc());
    EXPECT_EQ(allocator.GetTotalCount(), 128);
    EXPECT_EQ(allocator.GetAllocCount(), 1);

    for (int i = 1; i < 128; i++) {
        records.push_back(allocator.Alloc());
    }
    EXPECT_EQ(allocator.GetTotalCount(), 128) << "one block holds 128 records";
    // The first record is the block's last element; each later one sits one
    // element lower.
    const std::ptrdiff_t stride = reinterpret_cast<char*>(records[0]) - reinterpret_cast<char*>(records[1]);
    // The stride may be larger than a Record, so the test takes it from the first two records and
    // requires the others to match it.
    EXPECT_GE(stride, static_cast<std::ptrdiff_t>(sizeof(Record)));
    for (size_t i = 1; i < records.size(); i++) {
        EXPECT_EQ(reinterpret_cast<char*>(records[i - 1]) - reinterpret_cast<char*>(records[i]), stride);
    }

    // The first block is used up, so the 129th record brings in another 128.
    records.push_back(allocator.Alloc());
    EXPECT_EQ(allocator.GetTotalCount(), 256);
    EXPECT_EQ(allocator.GetAllocCount(), 129);
}

TEST(BlockAlloc, FreedRecordIsReusedFirst) {
    zkBlockAlloc<Record, 128> allocator;
    Record* first = allocator.Alloc();
    Record* second = allocator.Alloc();
    first->a = 7;
    allocator.Free(first);
    EXPECT_EQ(allocator.GetAllocCount(), 1);
    EXPECT_EQ(allocator.Alloc(), first);
    // Freed in the order second, first, so the next two allocations must return first and then
    // second.
    allocator.Free(second);
    allocator.Free(first);
    EXPECT_EQ(allocator.Alloc(), first) << "the free list is last in, first out";
    EXPECT_EQ(allocator.Alloc(), second);
}

TEST(BlockAlloc, ShutdownReleasesEverything) {
    zkBlockAlloc<Record, 4> allocator;
    for (int i = 0; i < 9; i++) {
        allocator.Alloc()->a = i;
    }
    // Nine records need three blocks of four, which makes 12.
    EXPECT_EQ(allocator.GetTotalCount(), 12);
    allocator.Shutdown();
    EXPECT_EQ(allocator.GetTotalCount(), 0);
    EXPECT_EQ(allocator.GetAllocCount(), 0);
    // The allocator can be used again directly after Shutdown, starting with one new block of
    // four.
    allocator.Alloc();
    EXPECT_EQ(allocator.GetTotalCount(), 4);
}

// --- zkDynamicBlockAlloc ---

using IntAlloc = zkDynamicBlockAlloc<int, 65536, 1024>;
// Bytes of bookkeeping in front of each block, used or free. The expected sizes are written in
// terms of it, so they do not depend on the header's exact size.
constexpr int H = IntAlloc::HEADER_SIZE;

class DynamicBlockAlloc : public testing::Test {
protected:
    void SetUp() override { allocator.Init(); }

    IntAlloc allocator;
};

TEST_F(DynamicBlockAlloc, ZeroCountGivesNullAndAllocatesNothing) {
    EXPECT_EQ(allocator.Alloc(0), nullptr);
    // A negative count is treated like zero and does not reach the size calculation as a huge
    // request.
    EXPECT_EQ(allocator.Alloc(-3), nullptr);
    EXPECT_EQ(allocator.GetBaseBlockMemory(), 0);
    EXPECT_EQ(allocator.GetNumFreeBlocks(), 0);
}

TEST_F(DynamicBlockAlloc, SmallRequestSplitsAFreshBaseBlock) {
    int* memory = allocator.Alloc(10);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(allocator.GetBaseBlockMemory(), 65536);
    EXPECT_EQ(allocator.GetNumBaseBlocks(), 1);
    EXPECT_EQ(allocator.GetUsedBlockMemory(), 48) << "40 bytes rounded up to 16";
    EXPECT_EQ(allocator.GetNumFreeBlocks(), 1);
    // Two headers are subtracted, one for the block in use and one for the free rest.
    EXPECT_EQ(allocator.GetFreeBlockMemory(), 65536 - 2 * H - 48);
    for (int i = 0; i < 12; i++) {
        memory[i] = i;  // all 48 bytes are usable
    }
}

TEST_F(DynamicBlockAlloc, OversizedRequestGetsAnExactBaseBlock) {
    int* memory = allocator.Alloc(20000);
    ASSERT_NE(memory, nullptr);
    // 20000 ints take 80000 bytes, more than the usual 65536, so the base block is made to measure
    // and leaves no free rest.
    EXPECT_EQ(allocator.GetBaseBlockMemory(), 80000 + H);
    EXPECT_EQ(allocator.GetNumFreeBlocks(), 0);
    EXPECT_EQ(allocator.GetUsedBlockMemory(), 80000);
}

TEST_F(DynamicBlockAlloc, NeighboursMergeAndEmptyBaseBlocksGoBack) {
    int* a = allocator.Alloc(100);
    int* b = allocator.Alloc(100);
    int* c = allocator.Alloc(100);
    // 400 bytes is already a multiple of 16, so the three blocks follow each other with just a
    // header between them.
    ASSERT_EQ(reinterpret_cast<char*>(b), reinterpret_cast<char*>(a) + 400 + H);
    ASSERT_EQ(reinterpret_cast<char*>(c), reinterpret_cast<char*>(b) + 400 + H);
    const int tail = 65536 - 4 * H - 3 * 400;
    EXPECT_EQ(allocator.GetFreeBlockMemory(), tail);

    // The block after a is still in use, so a becomes a second free block beside the tail.
    allocator.Free(a);
    EXPECT_EQ(allocator.GetNumFreeBlocks(), 2);
    allocator.Free(b);
    EXPECT_EQ(allocator.GetNumFreeBlocks(), 2) << "b merged into a";
    // Merging also turns b's header into free space, hence the extra H. Block c still keeps this
    // piece apart from the tail.
    EXPECT_EQ(allocator.GetFreeBlockMemory(), tail + 400 + H + 400);
    EXPECT_EQ(allocator.GetNumEmptyBaseBlocks(), 0);

    // Freeing c joins the free pieces on both sides, so one block covers the whole base block
    // apart from a single header.
    allocator.Free(c);
    EXPECT_EQ(allocator.GetNumFreeBlocks(), 1);
    EXPECT_EQ(allocator.GetFreeBlockMemory(), 65536 - H);
    EXPECT_EQ(allocator.GetNumEmptyBaseBlocks(), 1);

    allocator.FreeEmptyBaseBlocks();
    EXPECT_EQ(allocator.GetNumBaseBlocks(), 0);
    EXPECT_EQ(allocator.GetBaseBlockMemory(), 0);
    EXPECT_EQ(allocator.GetNumFreeBlocks(), 0);
    EXPECT_EQ(allocator.GetFreeBlockMemory(), 0);
}

TEST_F(DynamicBlockAlloc, BaseBlocksNeverMerge) {
    int* first = allocator.Alloc(16200);   // 64800 bytes: the rest of its base block is too small to split
    int* second = allocator.Alloc(16200);  // a second base block
    ASSERT_EQ(allocator.GetNumBaseBlocks(), 2);
    allocator.Free(first);
    allocator.Free(second);
    // Both base blocks are entirely free, yet they stay two free blocks. Merging across them would
    // make it impossible to return either one separately.
    EXPECT_EQ(allocator.GetNumFreeBlocks(), 2);
    EXPECT_EQ(allocator.GetNumEmptyBaseBlocks(), 2);
    allocator.FreeEmptyBaseBlocks();
    EXPECT_EQ(allocator.GetBaseBlockMemory(), 0);
}

TEST_F(DynamicBlockAlloc, FreeEmptyBaseBlocksKeepsBlocksInUse) {
    int* kept = allocator.Alloc(10);
    // 16400 ints are 65600 bytes, so this request gets a base block of its own and can be released
    // without touching the one that holds kept.
    int* dropped = allocator.Alloc(16400);  // does not fit the first base block's rest
    ASSERT_EQ(allocator.GetNumBaseBlocks(), 2);
    allocator.Free(dropped);
    allocator.FreeEmptyBaseBlocks();
    EXPECT_EQ(allocator.GetNumBaseBlocks(), 1);
    EXPECT_EQ(allocator.GetBaseBlockMemory(), 65536);
    kept[0] = 1;
    allocator.Free(kept);
}

// The three checks on a block handed back, each with its own message, and
// nothing changed by a refused call.
TEST_F(DynamicBlockAlloc, RefusedFreesChangeNothing) {
    // The second block stays in use, so the freed one is not merged with the space after it, and
    // it later serves as the valid block handed to the wrong allocator.
    int* memory = allocator.Alloc(10);
    int* other = allocator.Alloc(10);
    allocator.Free(memory);
    const int freeMemory = allocator.GetFreeBlockMemory();
    const int freeBlocks = allocator.GetNumFreeBlocks();
    const int usedBlocks = allocator.GetNumUsedBlocks();

    IntAlloc second;
    second.Init();
    alignas(16) unsigned char foreign[256] = {};
    // Points into the middle of the array so that looking for a header in front of it still reads
    // bytes that belong to the array.
    int* notFromAnAllocator = reinterpret_cast<int*>(foreign + 128);

    struct Case {
        const char* what;
        std::function<void()> call;
        std::string message;
    };
    const Case cases[] = {
        {"double free", [&] { allocator.Free(memory); }, "memory has been freed"},
        {"resize of freed memory", [&] { allocator.Resize(memory, 20); }, "memory has been freed"},
        {"foreign memory", [&] { allocator.Free(notFromAnAllocator); }, "memory has invalid identifier"},
        {"other allocator", [&] { second.Free(other); }, "memory was allocated with different allocator"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached when the call returns normally, which would mean that a bad pointer was
            // accepted.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const zkException& e) {
            EXPECT_EQ(std::string(e.error), c.message) << c.what;
        }
        EXPECT_EQ(allocator.GetFreeBlockMemory(), freeMemory) << c.what;
        EXPECT_EQ(allocator.GetNumFreeBlocks(), freeBlocks) << c.what;
        EXPECT_EQ(allocator.GetNumUsedBlocks(), usedBlocks) << c.what;
    }
    EXPECT_EQ(second.GetBaseBlockMemory(), 0);
    // The refused call on the second allocator must have left this block in use, so its real owner
    // can still free it.
    allocator.Free(other);
}

TEST_F(DynamicBlockAlloc, GrowingIntoFollowingFreeSpaceKeepsTheAddress) {
    int* memory = allocator.Alloc(10);
    for (int i = 0; i < 10; i++) {
        memory[i] = 100 + i;
    }
    // The block is followed by the free rest of its base block, so it can grow from 48 to 4000
    // bytes in place.
    int* grown = allocator.Resize(memory, 1000);
    EXPECT_EQ(grown, memory);
    EXPECT_EQ(allocator.GetUsedBlockMemory(), 4000);
    EXPECT_EQ(allocator.GetFreeBlockMemory(), 65536 - 2 * H - 4000);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(grown[i], 100 + i);
    }
}

TEST_F(DynamicBlockAlloc, GrowingBeforeABlockInUseMovesAndKeepsContents) {
    int* memory = allocator.Alloc(10);
    // Sits directly behind the first block and so rules out growing in place.
    int* blocker = allocator.Alloc(10);
    for (int i = 0; i < 12; i++) {
        memory[i] = 200 + i;
    }
    int* grown = allocator.Resize(memory, 1000);
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, memory);
    // All 12 ints are compared although 10 were requested, because the move has to carry over the
    // full 48 bytes of the rounded block.
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(grown[i], 200 + i);
    }
    EXPECT_EQ(allocator.GetNumUsedBlocks(), 2);
    EXPECT_EQ(allocator.GetUsedBlockMemory(), 4000 + 48);
    // The old place is free again and is what a small request gets next.
    EXPECT_EQ(allocator.Alloc(10), memory);
    allocator.Free(blocker);
}

// The two target counts are one 16-byte step apart and lie on either side of the split limit: 732
// ints take 2928 bytes and 728 take 2912.
TEST_F(DynamicBlockAlloc, ShrinkingSplitsOnlyWhenTheRestIsLargeEnough) {
    int* memory = allocator.Alloc(1000);  // 4000 bytes, followed by the free rest of the base block
    const int freeBefore = allocator.GetFreeBlockMemory();

    // 4000 - 2928 - H = 1016 bytes would be left: below the minimum block size.
    EXPECT_EQ(allocator.Resize(memory, 732), memory);
    EXPECT_EQ(allocator.GetFreeBlockMemory(), freeBefore);
    EXPECT_EQ(allocator.GetUsedBlockMemory(), 4000);

    // 4000 - 2912 - H = 1032 bytes: split off and merged into the free rest.
    EXPECT_EQ(allocator.Resize(memory, 728), memory);
    // The full 1088 bytes become free with no header subtracted, since the split-off piece merges
    // with the free block behind it.
    EXPECT_EQ(allocator.GetFreeBlockMemory(), freeBefore + 4000 - 2912);
    EXPECT_EQ(allocator.GetUsedBlockMemory(), 2912);
    EXPECT_EQ(allocator.GetNumFreeBlocks(), 1);
}

TEST_F(DynamicBlockAlloc, ResizeOfNullAllocatesAndToZeroFrees) {
    int* memory = allocator.Resize(nullptr, 10);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(allocator.GetNumUsedBlocks(), 1);
    // Resizing to zero returns null as its normal result, so null from Resize does not by itself
    // mean failure.
    EXPECT_EQ(allocator.Resize(memory, 0), nullptr);
    EXPECT_EQ(allocator.GetNumUsedBlocks(), 0);
    EXPECT_EQ(allocator.GetNumEmptyBaseBlocks(), 1);
    allocator.Free(nullptr);
}

TEST_F(DynamicBlockAlloc, WithoutNewBaseBlocksUnsatisfiableRequestsFail) {
    int* memory = allocator.Alloc(10);
    memory[0] = 42;
    allocator.SetAllowAllocs(false);
    EXPECT_EQ(allocator.Alloc(20000), nullptr);
    EXPECT_NE(allocator.Alloc(100), nullptr) << "the free rest still serves small requests";

    int* small = allocator.Alloc(10);
    // A failed resize returns null but leaves the old block alive. A caller that overwrites its
    // pointer with the result would lose that block.
    EXPECT_EQ(allocator.Resize(small, 20000), nullptr);
    EXPECT_EQ(allocator.GetNumBaseBlocks(), 1);
    allocator.Free(small);  // still in use after the failed resize
    EXPECT_EQ(memory[0], 42);
}

TEST_F(DynamicBlockAlloc, BestFitAndMostRecentlyFreedFirst) {
    // Free pieces of several sizes, kept apart by pieces in use.
    const int counts[] = {300, 100, 200, 100, 400};
    std::vector<int*> pieces;
    for (int count : counts) {
        pieces.push_back(allocator.Alloc(count));
        allocator.Alloc(4);  // separator
    }
    // The separators keep the freed pieces from merging. The tail of the base block is free too,
    // but it is far larger than any piece and so is never the best fit.
    for (int* piece : pieces) {
        allocator.Free(piece);
    }
    // pieces[3] (100) was freed after pieces[1] (100).
    EXPECT_EQ(allocator.Alloc(90), pieces[3]);
    EXPECT_EQ(allocator.Alloc(100), pieces[1]);
    EXPECT_EQ(allocator.Alloc(150), pieces[2]);
    EXPECT_EQ(allocator.Alloc(201), pieces[0]);
    EXPECT_EQ(allocator.Alloc(350), pieces[4]);
}

TEST_F(DynamicBlockAlloc, LockedBaseBlocksArePinnedAndUnpinned) {
    auto& sys = TestHost().sys;
    allocator.SetLockMemory(true);
    int* small = allocator.Alloc(10);
    int* large = allocator.Alloc(20000);
    // Each of these is the first block in its base block, so the base block starts one header
    // before the returned address.
    char* smallBase = reinterpret_cast<char*>(small) - H;
    char* largeBase = reinterpret_cast<char*>(large) - H;
    using Range = std::pair<void*, int>;
    // The first base block size of every base block is pinned.
    EXPECT_EQ(sys.lockedRanges, std::vector<Range>({{smallBase, 65536}, {largeBase, 65536}}));

    allocator.Free(large);
    allocator.FreeEmptyBaseBlocks();
    EXPECT_EQ(sys.unlockedRanges, std::vector<Range>({{largeBase, 80000 + H}})) << "unpinned by its whole size";
    // Shutdown also releases base blocks that still hold a block in use, and unpins them on the
    // way.
    allocator.Shutdown();
    EXPECT_EQ(sys.unlockedRanges, std::vector<Range>({{largeBase, 80000 + H}, {smallBase, 65536}}));

    // This second round does not ask for locking, so unchanged counts show that the setting did
    // not survive Shutdown.
    allocator.Init();
    allocator.Free(allocator.Alloc(10));
    allocator.Shutdown();
    EXPECT_EQ(sys.lockedRanges.size(), 2u) << "Shutdown clears lockMemory";
    EXPECT_EQ(sys.unlockedRanges.size(), 2u);
}

TEST_F(DynamicBlockAlloc, ShutdownReturnsToTheInitialState) {
    allocator.Alloc(10);
    allocator.Alloc(30000);
    allocator.SetAllowAllocs(false);
    allocator.Shutdown();
    EXPECT_EQ(allocator.GetBaseBlockMemory(), 0);
    EXPECT_EQ(allocator.GetNumFreeBlocks(), 0);
    EXPECT_EQ(allocator.GetNumUsedBlocks(), 0);
    allocator.Shutdown();  // a second shutdown finds nothing

    allocator.Init();
    // 20000 ints need a new base block, so this would return null if the earlier ban on
    // allocations were still in force.
    EXPECT_NE(allocator.Alloc(20000), nullptr) << "allocation allowed again";
}

}  // namespace
