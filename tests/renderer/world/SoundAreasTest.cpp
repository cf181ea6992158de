// The sound world's view of a render world's areas and portals: polygons
// with planes turned the way the mix pass clamps crossing points, blocking
// bits read live, and areas left over from an earlier map.

#include "sound/RenderWorldSoundAreas.h"
#include "sound/SoundWorldLocal.h"
#include "tests/renderer/world/WorldFixture.h"

namespace {

// Gives the tests below a loaded two-by-two grid, whose four rooms are areas 0 to 3.
class SoundAreas : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The base SetUp must run first because it creates the world that Load fills. A failed
        // load is fatal here, so GoogleTest skips the test body instead of running it on an empty
        // world.
        ASSERT_TRUE(Load(ProcBuilder::Grid(2)));
    }
};

TEST_F(SoundAreas, EveryPortalLiesInItsPlaneAndEdgesFaceOutward) {
    const zkRenderWorldSoundAreas areas(world);
    int portalsSeen = 0;
    for (int area = 0; area < world->NumAreas(); area++) {
        ASSERT_EQ(areas.NumPortalsInArea(area), world->NumPortalsInArea(area));
        for (int i = 0; i < areas.NumPortalsInArea(area); i++) {
            const soundPortal_t& portal = areas.GetPortal(area, i);
            // Fatal, because the code below divides by the point count and a plane needs three
            // points.
            ASSERT_GE(portal.winding.size(), 3u);
            EXPECT_EQ(portal.areas[0], area);
            EXPECT_NE(portal.areas[1], area);
            EXPECT_NEAR(portal.normal.Length(), 1.0f, 1e-5f);
            zkVec3 center(0.0f, 0.0f, 0.0f);
            for (const zkVec3& v : portal.winding) {
                EXPECT_NEAR(portal.normal * v + portal.dist, 0.0f, 1e-3f);
                center += v;
            }
            center /= static_cast<float>(portal.winding.size());
            for (size_t v = 0; v < portal.winding.size(); v++) {
                const zkVec3& from = portal.winding[v];
                const zkVec3& to = portal.winding[(v + 1) % portal.winding.size()];
                // The normal crossed with an edge must point away from the centre. With normal
                // (0,0,1) and an edge running along +x, the cross product is +y, so the centre has
                // to lie at lower y. Reversed winding would flip the sign.
                EXPECT_LT(portal.normal.Cross(to - from) * (center - to), 0.0f) << "area " << area << " portal " << i;
            }
            portalsSeen++;
        }
    }
    EXPECT_EQ(portalsSeen, 8);  // four portals, seen from both sides
}

TEST_F(SoundAreas, BlockingBitsFollowThePortalStateAndOldAreasHaveNoPortals) {
    // One view serves the whole test, across the state changes and the second load, so any answer
    // it kept too long would show up.
    const zkRenderWorldSoundAreas areas(world);
    EXPECT_EQ(areas.GetPortal(0, 0).blockingBits, 0);
    const int handle = world->GetPortal(0, 0).portalHandle;
    world->SetPortalState(handle, 1);
    EXPECT_EQ(areas.GetPortal(0, 0).blockingBits, 1);
    world->SetPortalState(handle, 0);
    EXPECT_EQ(areas.GetPortal(0, 0).blockingBits, 0);

    // The middle of the far room on both axes is area 3, an index the two-room map loaded next
    // does not have.
    EXPECT_EQ(areas.PointInArea(zkVec3(ROOM_SIZE * 1.5f, ROOM_SIZE * 1.5f, 10)), 3);
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms(), "two"));
    EXPECT_EQ(areas.NumPortalsInArea(3), 0);
    EXPECT_EQ(areas.NumPortalsInArea(-1), 0);
    // The new map's polygon replaces the one kept from the old map.
    const soundPortal_t& portal = areas.GetPortal(0, 0);
    EXPECT_EQ(portal.areas[1], 1);
    EXPECT_NEAR(portal.normal * portal.winding[0] + portal.dist, 0.0f, 1e-3f);
    EXPECT_NEAR(std::abs(portal.winding[0].x), ROOM_SIZE, 1e-3f);
}

TEST_F(SoundAreas, ASoundWorldMadeForARenderWorldAsksItsAreas) {
    zkSoundWorldLocal sounds(world);
    ASSERT_NE(sounds.AreaSource(), nullptr);
    EXPECT_EQ(sounds.AreaSource()->PointInArea(zkVec3(ROOM_SIZE * 1.5f, 10, 10)), 1);
    // Without a render world there is nothing to ask about areas, so the source is null and
    // callers have to check for that.
    zkSoundWorldLocal detached(nullptr);
    EXPECT_EQ(detached.AreaSource(), nullptr);
}

}  // namespace
