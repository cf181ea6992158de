/*
 * Exercises the per-frame allocator, the counted static allocator and the integer screen
 * rectangle. Frame requests are carved from a chain of blocks reached through the global
 * frameData: memory is the first block, alloc the current one, and a request too large for a block
 * is kept apart under oversized. R_InitFrameData must run before the first request.
 * R_BeginFrameMemory then opens the next frame by going back to the first block, unless
 * r_lockSurfaces holds the old frame. The PixelRect tests use none of this state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "renderer/PixelRect.h"
#include "tests/renderer/RendererFixture.h"

namespace {

class FrameMemory : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        R_InitFrameData();
    }
    // Bytes left in the current block.
    static int Left() { return frameData->alloc->size - frameData->alloc->used; }
};

// A request of n bytes takes n + 16 rounded down to a multiple of 16, so an exact multiple still
// grows by a full step: 15 takes 16, 16 takes 32 and 100 takes 112.
TEST_F(FrameMemory, RequestsRoundToTheNextMultipleOf16StrictlyAbove) {
    struct Case {
        int request;
        int taken;
    };
    for (const Case& c : {Case{0, 16}, Case{1, 16}, Case{15, 16}, Case{16, 32}, Case{96, 112}, Case{100, 112}}) {
        const int before = frameData->alloc->used;
        auto* first = static_cast<uint8_t*>(R_FrameAlloc(c.request));
        // The second request marks where the first one ends. Its single byte takes 16 itself,
        // which is the extra 16 in the check of used.
        auto* second = static_cast<uint8_t*>(R_FrameAlloc(1));
        EXPECT_EQ(second - first, c.taken) << c.request;
        EXPECT_EQ(frameData->alloc->used - before, c.taken + 16) << c.request;
    }
}

TEST_F(FrameMemory, AnExactFitStaysInTheBlockAndOneByteMoreMovesOn) {
    frameBlock* first = frameData->alloc;
    R_FrameAlloc(Left() - 16 - 64);    // leave 64 bytes plus the rounding of this request
    ASSERT_EQ(Left(), 64);
    R_FrameAlloc(48);                  // takes exactly 64
    EXPECT_EQ(frameData->alloc, first);
    EXPECT_EQ(Left(), 0);

    R_BeginFrameMemory();
    // The new frame is back in the first block, so the same request again leaves exactly 64 bytes
    // there.
    R_FrameAlloc(Left() - 16 - 64);
    R_FrameAlloc(64);                  // takes 80, one rounding step more than is left
    EXPECT_NE(frameData->alloc, first);
    EXPECT_EQ(first->next, frameData->alloc);
    EXPECT_EQ(frameData->alloc->used, 80);
}

TEST_F(FrameMemory, UsedBytesCountEveryBlockUpToTheCurrentOne) {
    const int before = R_FrameMemoryUsed();    // the command list head
    for (int i = 0; i < 3; i++) {
        R_FrameAlloc(MEMORY_BLOCK_SIZE - 16 - 32);    // fills most of a block each
    }
    // Each request of MEMORY_BLOCK_SIZE - 48 takes MEMORY_BLOCK_SIZE - 32. The sum counts bytes
    // handed out, not block sizes, so the unused tails of filled blocks do not appear in it.
    const int expected = before + 2 * (MEMORY_BLOCK_SIZE - 32) + (MEMORY_BLOCK_SIZE - 32);
    EXPECT_EQ(R_FrameMemoryUsed(), expected);
    EXPECT_EQ(frameData->memoryHighwater, expected);

    R_BeginFrameMemory();
    EXPECT_EQ(frameData->alloc, frameData->memory) << "the next frame starts in the first block again";
    EXPECT_NE(frameData->memory->next->next, nullptr) << "blocks are kept for later frames";
    EXPECT_EQ(frameData->memoryHighwater, expected);
}

// A single request above a block (a huge surface pointer list) is not fatal:
// it gets a block of its own that goes with the frame.
TEST_F(FrameMemory, AnOversizedRequestGetsItsOwnBlockFreedWithTheFrame) {
    // The division rounds down, so one pointer more is sure to exceed a block.
    const int pointers = MEMORY_BLOCK_SIZE / static_cast<int>(sizeof(void*)) + 1;
    auto** list = static_cast<void**>(R_FrameAlloc(pointers * static_cast<int>(sizeof(void*))));
    ASSERT_NE(list, nullptr);
    list[0] = list;
    list[pointers - 1] = list;
    ASSERT_NE(frameData->oversized, nullptr);
    EXPECT_EQ(frameData->oversized->size, R_FrameAllocSize(pointers * static_cast<int>(sizeof(void*))));
    void* small = R_FrameAlloc(16);
    EXPECT_EQ(frameData->alloc, frameData->memory) << "the chain is not disturbed";
    EXPECT_NE(small, nullptr);
    EXPECT_GT(R_FrameMemoryUsed(), MEMORY_BLOCK_SIZE);

    R_BeginFrameMemory();
    EXPECT_EQ(frameData->oversized, nullptr);
}

// While the lock is on, starting a frame neither rewinds the block nor empties the command list,
// so a pointer from the previous frame still reads its old value. The first start after unlocking
// drops both.
TEST_F(FrameMemory, LockedSurfacesKeepThePreviousFrameAndItsCommands) {
    auto* record = static_cast<int*>(R_FrameAlloc(sizeof(int)));
    *record = 1234;
    R_QueueCommand<renderCommandHeader_t>(RCMD_SWAP_BUFFERS);
    const int used = frameData->alloc->used;
    cvars->SetBool("r_lockSurfaces", true);
    R_BeginFrameMemory();
    EXPECT_EQ(frameData->alloc->used, used);
    EXPECT_EQ(*record, 1234);
    ASSERT_NE(R_RenderCommandList()->next, nullptr);
    EXPECT_EQ(R_RenderCommandList()->next->commandId, RCMD_SWAP_BUFFERS);

    cvars->SetBool("r_lockSurfaces", false);
    R_BeginFrameMemory();
    EXPECT_EQ(R_RenderCommandList()->next, nullptr);
}

// A restart of the renderer makes its frame memory again and a shutdown
// frees it: the primary view and the locked view it held are gone, and a
// projection between frames finds no view instead of reading freed memory.
TEST_F(FrameMemory, FreeingTheFrameMemoryForgetsTheViewsInIt) {
    // Initialising comes first because it leaves new memory for the second pass to allocate from;
    // after the shutdown pass there is none.
    for (const bool shutDown : {false, true}) {
        auto* view = static_cast<frameView_t*>(R_FrameAllocZeroed(sizeof(frameView_t)));
        renderSystemLocal.mainView = view;
        renderSystemLocal.lockedViewCmd.view = view;
        if (shutDown) {
            R_FreeFrameMemory();
        } else {
            R_InitFrameData();
        }
        EXPECT_EQ(renderSystemLocal.mainView, nullptr) << shutDown;
        EXPECT_EQ(renderSystemLocal.lockedViewCmd.view, nullptr) << shutDown;
        // Starting from ones shows that the failed projection writes zeros to its output instead
        // of leaving it alone.
        zkVec3 out(1, 1, 1);
        EXPECT_EQ(renderSystemLocal.ProjectToScreen(zkVec3(10, 0, 0), out), 0.0f) << shutDown;
        EXPECT_EQ(out, zkVec3(0, 0, 0)) << shutDown;
    }
}

TEST_F(FrameMemory, ZeroedAllocationsAreZero) {
    // Dirty the first block, so that the zeroed request in the next frame lands on used bytes and
    // cannot pass on fresh memory that happens to be zero.
    auto* bytes = static_cast<uint8_t*>(R_FrameAlloc(64));
    for (int i = 0; i < 64; i++) {
        bytes[i] = 0xAB;
    }
    R_BeginFrameMemory();
    auto* zeroed = static_cast<uint8_t*>(R_FrameAllocZeroed(40));
    for (int i = 0; i < 40; i++) {
        EXPECT_EQ(zeroed[i], 0) << i;
    }
}

TEST_F(FrameMemory, StaticAllocationsAreCountedAndZeroBytesGiveNull) {
    EXPECT_EQ(R_StaticAlloc(0), nullptr);
    // The null result for zero bytes still counts as an allocation, and freeing null below still
    // counts as a free, which is why both counters end at 2.
    EXPECT_EQ(renderSystemLocal.frameCounters.alloc, 1);
    auto* cleared = static_cast<uint8_t*>(R_ClearedStaticAlloc(24));
    ASSERT_NE(cleared, nullptr);
    for (int i = 0; i < 24; i++) {
        EXPECT_EQ(cleared[i], 0);
    }
    R_StaticFree(cleared);
    R_StaticFree(nullptr);
    EXPECT_EQ(renderSystemLocal.frameCounters.alloc, 2);
    EXPECT_EQ(renderSystemLocal.frameCounters.free, 2);
    EXPECT_EQ(renderSystemLocal.staticAllocCount, 24);
    // With no allocations left to report, the line must still be printed for the frees alone.
    renderSystemLocal.frameCounters.alloc = 0;
    cvars->SetBool("r_showAlloc", true);
    R_PrintFrameCounters();
    EXPECT_TRUE(Printed("alloc:0 free:2"));
    EXPECT_EQ(renderSystemLocal.frameCounters.free, 0) << "the frame counters start again";
    EXPECT_EQ(renderSystemLocal.staticAllocCount, 24) << "the byte total is kept";
}

TEST(PixelRect, ClearedIsEmptyAndUnitesToTheOther) {
    zkPixelRect cleared;
    cleared.Clear();
    EXPECT_TRUE(cleared.IsEmpty());
    zkPixelRect other{10, 20, 30, 40, 0.25f, 0.5f};
    cleared.Union(other);
    // Equals holds although other has a zmin of 0.25, so it does not compare the depth range.
    EXPECT_TRUE(cleared.Equals(other));
    EXPECT_EQ(cleared.zmin, 0.0f) << "the union leaves the depth range alone";
}

TEST(PixelRect, PointsTruncateAndExpandGrowsByOne) {
    zkPixelRect rect;
    rect.Clear();
    rect.AddPoint(3.9f, 7.2f);
    // Truncation goes towards zero: -1.5 becomes -1, where rounding down would give -2.
    rect.AddPoint(-1.5f, 10.99f);
    EXPECT_EQ(rect.x1, -1);
    EXPECT_EQ(rect.y1, 7);
    EXPECT_EQ(rect.x2, 3);
    EXPECT_EQ(rect.y2, 10);
    rect.Expand();
    EXPECT_TRUE(rect.Equals(zkPixelRect{-2, 6, 4, 11, 0.0f, 0.0f}));
    rect.Intersect(zkPixelRect{0, 0, 2, 100, 0.0f, 1.0f});
    EXPECT_TRUE(rect.Equals(zkPixelRect{0, 6, 2, 11, 0.0f, 0.0f}));
    // The left edge becomes 5 and the right edge stays 2; a rectangle with crossed edges counts as
    // empty.
    rect.Intersect(zkPixelRect{5, 5, 9, 9, 0.0f, 1.0f});
    EXPECT_TRUE(rect.IsEmpty());
}

// Corners of a portal next to the eye project to huge or not-a-number screen
// positions: they are held at the screen's far bounds instead of wrapping.
TEST(PixelRect, PointsFarOffTheScreenOrNotNumbersAreHeldAtTheBounds) {
    zkPixelRect rect;
    rect.Clear();
    rect.AddPoint(1e30f, -3e9f);
    rect.AddPoint(40000.0f, 12.0f);
    // Both x values are held at 32000 and the low y at -32000, so growing by one gives 31999 to
    // 32001 and a lowest y of -32001.
    rect.Expand();
    EXPECT_EQ(rect.x2, 32001);
    EXPECT_EQ(rect.y1, -32001);
    EXPECT_EQ(rect.y2, 13);
    EXPECT_EQ(rect.x1, 31999);
    zkPixelRect nan;
    nan.Clear();
    // A coordinate that is not a number is taken as 0, not as one of the far bounds.
    nan.AddPoint(std::numeric_limits<float>::quiet_NaN(), 5.0f);
    EXPECT_EQ(nan.x1, 0);
    EXPECT_EQ(nan.x2, 0);
}

}  // namespace
