#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "baselib/memory/Heap.h"
#include "baselib/simd/SIMD_Generic.h"
#include "tests/baselib/simd/ProcessorScope.h"
#include "tests/support/TestHost.h"

#if defined(VANTREL_ADDRESS_SANITIZER)
// AddressSanitizer normally aborts the process on a request it can never
// satisfy instead of returning null like the platform heap does. The heap's
// "Out of memory" path is only reachable when the allocator reports the
// failure, so this test program lets it.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace {

bool AllBytesAre(const void* block, size_t size, uint8_t value) {
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; i++) {
        if (bytes[i] != value) {
            return false;
        }
    }
    return true;
}

// The generic processor, counting the fills that reach it.
class FillCountingProcessor : public zkSIMD_Generic {
public:
    int fills = 0;
    int lastCount = -1;
    void FillBytes(void* dst, int value, int count) override {
        fills++;
        lastCount = count;
        zkSIMD_Generic::FillBytes(dst, value, count);
    }
};

// Puts a counting processor in place of the current one for one test.
class HeapClearedTest : public testing::Test {
protected:
    void SetUp() override {
        saved = simdProcessor;
        simdProcessor = &counting;
    }
    void TearDown() override { simdProcessor = saved; }

    FillCountingProcessor counting;
    zkSIMDProcessor* saved = nullptr;
};

TEST(Heap, SizeZeroGivesNull) {
    zkProcessorScope processor;
    EXPECT_EQ(Mem_Alloc(0), nullptr);
    EXPECT_EQ(Mem_Alloc16(0), nullptr);
    EXPECT_EQ(Mem_ClearedAlloc(0), nullptr);
    EXPECT_TRUE(TestHost().common.fatalErrors.empty());
}

TEST(Heap, FreeOfNullDoesNothing) {
    Mem_Free(nullptr);
    Mem_Free16(nullptr);
    EXPECT_TRUE(TestHost().common.fatalErrors.empty());
}

TEST(Heap, AllocGivesUsableBlock) {
    char* block = static_cast<char*>(Mem_Alloc(37));
    ASSERT_NE(block, nullptr);
    std::memset(block, 'x', 37);
    EXPECT_TRUE(AllBytesAre(block, 37, 'x'));
    Mem_Free(block);
}

TEST(Heap, Alloc16IsAlignedForEverySize) {
    for (int size = 1; size <= 257; size++) {
        void* block = Mem_Alloc16(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << "size " << size;
        std::memset(block, 0xAB, static_cast<size_t>(size));
        Mem_Free16(block);
    }
}

TEST_F(HeapClearedTest, ClearedAllocZeroFillsThroughTheProcessor) {
    // Dirty a freed block first so a reused one would not start out zero.
    void* dirty = Mem_Alloc(100);
    std::memset(dirty, 0xFF, 100);
    Mem_Free(dirty);

    void* block = Mem_ClearedAlloc(100);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllBytesAre(block, 100, 0));
    EXPECT_EQ(counting.fills, 1);
    EXPECT_EQ(counting.lastCount, 100);
    Mem_Free(block);
}

TEST(Heap, CopyString) {
    char* empty = Mem_CopyString("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    Mem_Free(empty);

    const char text[] = "some text";
    char* copy = Mem_CopyString(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, text);
    Mem_Free(copy);
}

// A negative size reaches the heap as a request near SIZE_MAX, which no heap
// grants (overcommit or not), so the failure path really runs.
TEST(Heap, ImpossibleRequestIsFatalOutOfMemory) {
    zkProcessorScope processor;
    struct Case {
        const char* name;
        void* (*alloc)(int);
        int size;
    };
    const Case cases[] = {
        {"Mem_Alloc", Mem_Alloc, -1},
        {"Mem_Alloc", Mem_Alloc, INT_MIN},
        {"Mem_Alloc16", Mem_Alloc16, -1},
        {"Mem_ClearedAlloc", Mem_ClearedAlloc, -16},
    };
    for (const Case& c : cases) {
        TestHost().common.fatalErrors.clear();
        EXPECT_THROW(c.alloc(c.size), zkTestFatalError) << c.name << " " << c.size;
        ASSERT_EQ(TestHost().common.fatalErrors.size(), 1u) << c.name;
        EXPECT_EQ(TestHost().common.fatalErrors[0], "Out of memory") << c.name;
    }
}

std::string StatsText(const char* name, const heapStats_t& s) {
    return std::string(name) + " " + std::to_string(s.count) + " " + std::to_string(s.smallest) + " " +
           std::to_string(s.largest) + " " + std::to_string(s.total) + "\n";
}

TEST(Heap, FrameStatisticsStartAtZeroBeforeAnyReset) {
    // Only a reset changes the frame records, and no test resets them in
    // this process (the reset test does it in a child), so they still hold
    // their start values whatever ran before.
    heapStats_t allocs;
    heapStats_t frees;
    Mem_GetFrameTotals(allocs, frees);
    for (const heapStats_t& s : {allocs, frees}) {
        EXPECT_EQ(s.count, 0);
        EXPECT_EQ(s.smallest, 0);
        EXPECT_EQ(s.largest, 0);
        EXPECT_EQ(s.total, 0);
    }
    // The running totals are never reset and start as a record that has
    // seen nothing.
    heapStats_t totals;
    Mem_GetTotals(totals);
    EXPECT_EQ(totals.count, 0);
    EXPECT_EQ(totals.smallest, HEAP_STATS_NO_SMALLEST);
    EXPECT_EQ(totals.largest, -1);
    EXPECT_EQ(totals.total, 0);
}

TEST(Heap, ResetStatisticsHoldNoSmallestAndNoLargest) {
    // The reset changes process-wide records for good: it runs in a child, so
    // the start values stay intact for the test above in any order.
    const auto resetAndReport = [] {
        Mem_Free(Mem_Alloc(64));  // allocations are not counted
        Mem_ResetFrameTotals();
        heapStats_t allocs;
        heapStats_t frees;
        Mem_GetFrameTotals(allocs, frees);
        const std::string report = StatsText("allocs", allocs) + StatsText("frees", frees);
        std::fputs(report.c_str(), stderr);
        std::_Exit(0);
    };
    EXPECT_EXIT(resetAndReport(), testing::ExitedWithCode(0),
                "allocs 0 268435455 -1 0\nfrees 0 268435455 -1 0\n");
}

}  // namespace
