// The potentially visible set over rooms joined by doorways.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/ai/PVS.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/ai/PVSRooms.h"

namespace {

class PVSTest : public GameTest {
protected:
    // Asks for one area at a time, because InCurrentPVS gives a single answer for a whole list and
    // would not tell which area was seen.
    std::vector<int> Visible(pvsHandle_t handle, int numAreas) {
        std::vector<int> seen;
        for (int a = 0; a < numAreas; a++) {
            if (pvs.InCurrentPVS(handle, &a, 1)) {
                seen.push_back(a);
            }
        }
        return seen;
    }
    // Compares the whole text, so a warning with other wording or another number in it is not
    // counted.
    int Warnings(const std::string& text) const {
        const auto& warnings = TestHost().common.warnings;
        return static_cast<int>(std::count(warnings.begin(), warnings.end(), text));
    }
    zkPVS pvs;
};

// Doorways alternate between the bottom and the top of the walls: no line passes three of them.
Rooms Zigzag() {
    Rooms rooms(4);
    // A line from y = 20 at most in the first wall to y = 80 at least in the second climbs 60 or
    // more per room, so it would reach the third wall at y = 140 or higher, far from its doorway
    // at 0 to 20.
    rooms.Door(0, 0, 20);
    rooms.Door(1, 80, 100);
    rooms.Door(2, 0, 20);
    return rooms;
}

TEST_F(PVSTest, DoorwaysOutOfLineHideTheRoomsBehindThem) {
    const Rooms rooms = Zigzag();
    pvs.Init(rooms);
    // Rooms 0 and 3 have three doorways between them and miss each other. Rooms 1 and 2 look
    // through two at most and see all four.
    const std::vector<std::vector<int>> expected = {{0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3}, {1, 2, 3}};
    for (int a = 0; a < 4; a++) {
        const pvsHandle_t handle = pvs.SetupCurrentPVS(a, PVS_ALL_PORTALS_OPEN);
        EXPECT_EQ(Visible(handle, 4), expected[a]) << a;
        pvs.FreeCurrentPVS(handle);
    }
    EXPECT_EQ(pvs.HandlesInUse(), 0);
    // Three doorways, each with a portal on both sides.
    EXPECT_EQ(pvs.NumPortals(), 6);
}

TEST_F(PVSTest, ATypeDecidesWhatAClosedDoorHides) {
    Rooms rooms = Zigzag();
    pvs.Init(rooms);
    // Changed after Init with no second Init, so the setup has to pick up the door's state from
    // the rooms.
    rooms.doors[1].blockBits = 1;  // between rooms 1 and 2
    struct Case {
        int source;
        int type;
        std::vector<int> visible;
    };
    // With the middle door closed, the normal and connected types stop at it, the normal one from
    // either end, while the type with all portals open looks past it.
    const Case cases[] = {
        {0, PVS_NORMAL, {0, 1}},
        {0, PVS_ALL_PORTALS_OPEN, {0, 1, 2}},
        {0, PVS_CONNECTED_AREAS, {0, 1}},
        {3, PVS_NORMAL, {2, 3}},
    };
    for (const Case& c : cases) {
        const pvsHandle_t handle = pvs.SetupCurrentPVS(c.source, c.type);
        EXPECT_EQ(Visible(handle, 4), c.visible) << c.source << " type " << c.type;
        pvs.FreeCurrentPVS(handle);
    }
    rooms.doors[1].blockBits = 0;
    // Connected but not potentially visible: only type 2 shows room 3 from room 0.
    pvsHandle_t handle = pvs.SetupCurrentPVS(0, PVS_CONNECTED_AREAS);
    EXPECT_EQ(Visible(handle, 4), (std::vector<int>{0, 1, 2, 3}));
    pvs.FreeCurrentPVS(handle);
    handle = pvs.SetupCurrentPVS(0, PVS_NORMAL);
    EXPECT_EQ(Visible(handle, 4), (std::vector<int>{0, 1, 2}));
    pvs.FreeCurrentPVS(handle);
}

TEST_F(PVSTest, RowsAreWholeWordsAndStatisticsAreReported) {
    Rooms rooms(40);
    // The doorways line up at y 40 to 60, so one straight line passes all 39 and every room sees
    // all 40.
    for (int a = 0; a < 39; a++) {
        rooms.Door(a, 40, 60);
    }
    TestHost().common.Clear();
    pvs.Init(rooms);
    const std::string output = TestHost().common.Output();
    // Rows of 40 bits are rounded up to 8 bytes, so 40 rows take 320; rounded to single bytes they
    // would take 200.
    EXPECT_NE(output.find("   40 areas\n   78 portals\n   40 areas visible on average\n  320 bytes PVS data\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(" msec to calculate PVS\n"), std::string::npos);
    EXPECT_TRUE(pvs.AreaSees(0, 39));
    EXPECT_TRUE(pvs.AreaSees(39, 0));
    // -1 and 40 lie just outside the range 0 to 39 and must count as unseen, so only the third
    // entry makes the list visible.
    const int areas[] = {-1, 40, 35};
    const pvsHandle_t handle = pvs.SetupCurrentPVS(0, PVS_ALL_PORTALS_OPEN);
    EXPECT_FALSE(pvs.InCurrentPVS(handle, areas, 2));
    EXPECT_TRUE(pvs.InCurrentPVS(handle, areas, 3));
    pvs.FreeCurrentPVS(handle);
}

TEST_F(PVSTest, ANinthSetupWarnsAndStaleHandlesTouchNoSlot) {
    const Rooms rooms = Zigzag();
    pvs.Init(rooms);
    std::vector<pvsHandle_t> handles;
    // Fills every slot; they are handed out in order from 0.
    for (int i = 0; i < MAX_CURRENT_PVS; i++) {
        handles.push_back(pvs.SetupCurrentPVS(i % 4));
        EXPECT_EQ(handles.back().i, i);
    }
    const pvsHandle_t ninth = pvs.SetupCurrentPVS(1);
    EXPECT_EQ(ninth.i, -1);
    EXPECT_EQ(Warnings("zkPVS::AllocCurrentPVS: no free PVS left"), 1);
    for (const pvsHandle_t& handle : handles) {
        pvs.FreeCurrentPVS(handle);
    }
    // Both setups land in the same slot, so the check value h, which differs with the source area,
    // is what tells the stale handle from the live one.
    const pvsHandle_t area0 = pvs.SetupCurrentPVS(0);
    pvs.FreeCurrentPVS(area0);
    const pvsHandle_t area3 = pvs.SetupCurrentPVS(3);
    ASSERT_EQ(area3.i, area0.i);
    const int three = 3;
    EXPECT_FALSE(pvs.InCurrentPVS(area0, &three, 1));
    EXPECT_EQ(Warnings("zkPVS::InCurrentPVS: invalid handle"), 1);
    // If this were accepted, it would release the slot that area3 still holds.
    pvs.FreeCurrentPVS(area0);
    EXPECT_EQ(Warnings("zkPVS::FreeCurrentPVS: invalid handle"), 1);
    EXPECT_EQ(pvs.HandlesInUse(), 1);
    EXPECT_TRUE(pvs.InCurrentPVS(area3, &three, 1));
    // Both carry the check value 3 of the live handle, so the slot index alone has to rule them
    // out.
    pvs.FreeCurrentPVS(pvsHandle_t{9, 3});
    pvs.FreeCurrentPVS(pvsHandle_t{-5, 3});
    // One valid handle is not enough: the merge returns -1 and takes no slot, as the count below
    // confirms.
    EXPECT_EQ(pvs.MergeCurrentPVS(area3, pvsHandle_t{8, 0}).i, -1);
    EXPECT_EQ(Warnings("zkPVS::MergeCurrentPVS: invalid handle"), 1);
    EXPECT_EQ(pvs.HandlesInUse(), 1);
    pvs.FreeCurrentPVS(area3);
}

TEST_F(PVSTest, MergingOrsTheRowsAndXorsTheChecks) {
    const Rooms rooms = Zigzag();
    pvs.Init(rooms);
    const pvsHandle_t first = pvs.SetupCurrentPVS(0, PVS_ALL_PORTALS_OPEN);
    const pvsHandle_t last = pvs.SetupCurrentPVS(3, PVS_ALL_PORTALS_OPEN);
    const pvsHandle_t merged = pvs.MergeCurrentPVS(first, last);
    EXPECT_EQ(merged.h, 0u ^ 3u);
    EXPECT_EQ(Visible(merged, 4), (std::vector<int>{0, 1, 2, 3}));
    const int both[] = {1, 2};
    const pvsHandle_t fromAreas = pvs.SetupCurrentPVSFromAreas(both, 2, PVS_NORMAL);
    // This is 3, the same as 0 ^ 3 above: different sources can share a check value, and the slot
    // index keeps the handles apart.
    EXPECT_EQ(fromAreas.h, 1u ^ 2u);
    EXPECT_EQ(Visible(fromAreas, 4), (std::vector<int>{0, 1, 2, 3}));
    // A merge leaves its inputs in use and takes a slot of its own, so all four are freed one by
    // one.
    for (pvsHandle_t h : {first, last, merged, fromAreas}) {
        pvs.FreeCurrentPVS(h);
    }
    // A null list with a count of 0 still gives a handle, one that sees nothing.
    const pvsHandle_t none = pvs.SetupCurrentPVSFromAreas(nullptr, 0, PVS_NORMAL);
    EXPECT_TRUE(Visible(none, 4).empty());
    pvs.FreeCurrentPVS(none);
}

TEST_F(PVSTest, PassagesWithTooManySeparatingPlanesStayUnclippedWithOneWarning) {
    Rooms rooms(4);
    // Round doorways of different sizes, turned against each other: every edge of both gives its own plane.
    for (int a = 0; a < 3; a++) {
        // Neighbouring doorways offer up to 70 + 70 = 140 planes, above the limit of 128. The half
        // step of phase keeps their edges from running parallel, where planes could coincide.
        rooms.RoundDoor(a, 70, a == 1 ? 15.0f : 20.0f, a == 1 ? 0.5f : 0.0f);
    }
    pvs.Init(rooms);
    // Four passages join neighbouring doorways, two in each direction, yet the build is to warn
    // once.
    EXPECT_EQ(Warnings("zkPVS: more than 128 separating planes in a passage; left unclipped"), 1);
    // The doorways share one centre line, so the end rooms do see each other, and giving up on
    // clipping must not hide them.
    EXPECT_TRUE(pvs.AreaSees(0, 3));
    EXPECT_TRUE(pvs.AreaSees(3, 0));
}

TEST_F(PVSTest, NoAreasMeanNoVisibility) {
    const Rooms rooms(0);
    pvs.Init(rooms);
    // Area 0 does not exist here, yet the handle must still be fit to query and free without
    // leaving a slot in use.
    const pvsHandle_t handle = pvs.SetupCurrentPVS(0);
    const int area = 0;
    EXPECT_FALSE(pvs.InCurrentPVS(handle, &area, 1));
    pvs.FreeCurrentPVS(handle);
    EXPECT_EQ(pvs.HandlesInUse(), 0);
}

}  // namespace
