// The debug queues: capacity, lifetimes relative to the last expiry, emptying
// with time 0, order kept on expiry, polygon point copies.

#include <gtest/gtest.h>

#include "renderer/debug/DebugTools.h"

namespace {

// Fills the global line, polygon and text queues through the RB_QueueDebug calls, moves each
// queue's clock with its own RB_ExpireDebug call, then reads counts, entries and time straight
// from the globals. The queues outlive a test, so the fixture empties them before and after each
// one. Within a test the order of calls matters, since a lifetime is stamped against the time of
// the expiry before it.
const float WHITE[4] = {1, 1, 1, 1};

class DebugQueue : public ::testing::Test {
protected:
    void SetUp() override { ClearAll(); }
    void TearDown() override { ClearAll(); }
    static void ClearAll() {
        RB_ExpireDebugLines(0);
        RB_ExpireDebugPolygons(0);
        RB_ExpireDebugText(0);
    }
    // x doubles as the line's identity: the tests read start.x back to see which line sits in a
    // slot.
    static void Line(float x, int lifeTime) {
        RB_QueueDebugLine(WHITE, zkVec3(x, 0, 0), zkVec3(x, 1, 0), lifeTime, false);
    }
};

TEST_F(DebugQueue, AFullLineQueueDropsUntilAnExpiryMakesRoom) {
    // With the clock at 0 the first ten lines are stamped 5 and the others 1000, so the expiry at
    // 5 takes exactly ten from the front.
    for (int i = 0; i < MAX_DEBUG_LINES; i++) {
        Line(static_cast<float>(i), i < 10 ? 5 : 1000);
    }
    ASSERT_EQ(rb_debugLines.count, MAX_DEBUG_LINES);
    Line(-1.0f, 1000);
    EXPECT_EQ(rb_debugLines.count, MAX_DEBUG_LINES);
    // The last slot still holds its own x, so the extra line was dropped and did not overwrite it.
    EXPECT_EQ(rb_debugLines.entries[MAX_DEBUG_LINES - 1].start.x, static_cast<float>(MAX_DEBUG_LINES - 1));

    RB_ExpireDebugLines(5);
    EXPECT_EQ(rb_debugLines.count, MAX_DEBUG_LINES - 10);
    // The survivors closed up in their order.
    EXPECT_EQ(rb_debugLines.entries[0].start.x, 10.0f);
    EXPECT_EQ(rb_debugLines.entries[1].start.x, 11.0f);
    Line(-1.0f, 1000);
    EXPECT_EQ(rb_debugLines.count, MAX_DEBUG_LINES - 9);
    // Ten entries left, so the new line lands right behind the survivors, at index MAX_DEBUG_LINES
    // - 10.
    EXPECT_EQ(rb_debugLines.entries[MAX_DEBUG_LINES - 10].start.x, -1.0f);
}

TEST_F(DebugQueue, LifetimesCountFromTheLastExpiry) {
    RB_ExpireDebugLines(1000);
    Line(0.0f, 100);
    // 1000 + 100 = 1100: the line outlives an expiry at 1099 and goes at 1100, when its stamp is
    // reached.
    EXPECT_EQ(rb_debugLines.entries[0].lifeTime, 1100);
    RB_ExpireDebugLines(1099);
    EXPECT_EQ(rb_debugLines.count, 1);
    RB_ExpireDebugLines(1100);
    EXPECT_EQ(rb_debugLines.count, 0);

    // Lifetime 0 lives until the next expiry at or beyond the stamp.
    RB_ExpireDebugLines(2000);
    Line(0.0f, 0);
    RB_ExpireDebugLines(2000);
    EXPECT_EQ(rb_debugLines.count, 0);
}

TEST_F(DebugQueue, ExpiryAtZeroEmptiesEveryQueueWhateverTheLifetimes) {
    RB_ExpireDebugLines(50);
    // The stamp is 50 + 1000000, far beyond 0, so only the special meaning of time 0 can remove
    // this line.
    Line(0.0f, 1000000);
    zkWinding w;
    w.Reallocate(3, false);
    w.numPoints = 3;
    RB_QueueDebugPolygon(WHITE, w, 1000000, true);
    zkMat3 axis;
    axis.Identity();
    RB_QueueDebugText("a long text that lives on the heap, not inline", zkVec3(0, 0, 0), 1.0f, WHITE, axis, 0,
                      1000000, false);
    RB_ExpireDebugLines(0);
    RB_ExpireDebugPolygons(0);
    RB_ExpireDebugText(0);
    EXPECT_EQ(rb_debugLines.count, 0);
    EXPECT_EQ(rb_debugPolygons.count, 0);
    EXPECT_EQ(rb_debugText.count, 0);
    EXPECT_EQ(rb_debugLines.time, 0);
    // The text entry's storage went back to its inline buffer.
    EXPECT_EQ(rb_debugText.entries[0].text.Length(), 0);
}

TEST_F(DebugQueue, PolygonsCopyTheirPointsAndReuseStorage) {
    zkWinding w;
    w.Reallocate(4, false);
    w.numPoints = 4;
    for (int i = 0; i < 4; i++) {
        w.p[i] = zkVec5(zkVec3(static_cast<float>(i), 2.0f * i, 3.0f), zkVec2(0, 0));
    }
    const float red[4] = {1, 0, 0, 0.5f};
    RB_QueueDebugPolygon(red, w, 10, false);
    w.p[0].x = 99.0f;
    const queuedPolygon_t& poly = rb_debugPolygons.entries[0];
    ASSERT_EQ(poly.winding.numPoints, 4);
    EXPECT_EQ(poly.winding.p[0].x, 0.0f);
    EXPECT_EQ(poly.winding.p[3].y, 6.0f);
    EXPECT_EQ(poly.rgba[3], 0.5f);
    EXPECT_FALSE(poly.depthTest);
    // Kept only to compare addresses: expiry leaves the storage with its slot, and three points
    // fit where four were.
    const zkVec5* storage = poly.winding.p;
    RB_ExpireDebugPolygons(0);
    w.numPoints = 3;
    RB_QueueDebugPolygon(red, w, 10, true);
    EXPECT_EQ(rb_debugPolygons.entries[0].winding.p, storage);
    EXPECT_EQ(rb_debugPolygons.entries[0].winding.numPoints, 3);
    EXPECT_EQ(rb_debugPolygons.entries[0].winding.p[0].x, 99.0f);
    // Unlike expiry, this call gives the slot's point storage back.
    RB_FreeDebugPolygons();
    EXPECT_EQ(rb_debugPolygons.entries[0].winding.p, nullptr);
    EXPECT_EQ(rb_debugPolygons.entries[0].winding.allocedSize, 0);
}

TEST_F(DebugQueue, TextAndPolygonQueuesDropWhenFull) {
    zkMat3 axis;
    axis.Identity();
    // Runs once past the capacity, so only the call that finds the queue full carries "dropped".
    for (int i = 0; i <= MAX_DEBUG_TEXT; i++) {
        RB_QueueDebugText(i == MAX_DEBUG_TEXT ? "dropped" : "kept", zkVec3(0, 0, 0), 1.0f, WHITE, axis, 1, 5, true);
    }
    EXPECT_EQ(rb_debugText.count, MAX_DEBUG_TEXT);
    EXPECT_STREQ(rb_debugText.entries[MAX_DEBUG_TEXT - 1].text.c_str(), "kept");
    zkWinding w;
    for (int i = 0; i <= MAX_DEBUG_POLYGONS; i++) {
        RB_QueueDebugPolygon(WHITE, w, 5, false);
    }
    EXPECT_EQ(rb_debugPolygons.count, MAX_DEBUG_POLYGONS);
}

}  // namespace
