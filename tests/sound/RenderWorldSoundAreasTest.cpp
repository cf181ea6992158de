// The sound world's portals as a render world hands them out across map
// loads: a new map's polygon may get the storage of the old map's, and the
// sound must then go through the new map's portal.

#include "baselib/geometry/Winding.h"
#include "framework/decl/DeclManagerLocal.h"
#include "sound/RenderWorldSoundAreas.h"
#include "sound/SoundWorldLocal.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/RecordingRenderWorld.h"

namespace {

// Two areas split by the plane x = portalX, joined by one square portal.
class OnePortalWorld : public RecordingRenderWorld {
public:
    explicit OnePortalWorld(float x) { MoveWall(x); }
    // The next map: the same polygon object, so the same address, with the new points.
    void MoveWall(float x) {
        portalX = x;
        constexpr float HALF = 64.0f;
        polygon.Reallocate(4, false);
        polygon.numPoints = 4;
        polygon.p[0] = zkVec5(x, -HALF, -HALF, 0.0f, 0.0f);
        polygon.p[1] = zkVec5(x, -HALF, HALF, 0.0f, 0.0f);
        polygon.p[2] = zkVec5(x, HALF, HALF, 0.0f, 0.0f);
        polygon.p[3] = zkVec5(x, HALF, -HALF, 0.0f, 0.0f);
    }
    int NumAreas() const override { return 2; }
    int PointInArea(const zkVec3& point) const override { return point.x < portalX ? 0 : 1; }
    int NumPortalsInArea(int) override { return 1; }
    areaExit_t GetPortal(int area, int) override { return areaExit_t{{area, 1 - area}, &polygon, 0, 1}; }

    float portalX = 0.0f;
    zkWinding polygon;
};

TEST(RenderWorldSoundAreas, ANewMapsPolygonInTheOldOnesStorageIsReadAgain) {
    OnePortalWorld world(0.0f);
    const zkRenderWorldSoundAreas areas(&world);
    const soundPortal_t& first = areas.GetPortal(0, 0);
    ASSERT_EQ(first.winding.size(), 4u);
    EXPECT_FLOAT_EQ(first.winding[0].x, 0.0f);
    EXPECT_NEAR(first.normal * zkVec3(0.0f, 5.0f, 5.0f) + first.dist, 0.0f, 1e-4f);

    world.MoveWall(500.0f);
    const soundPortal_t& moved = areas.GetPortal(0, 0);
    ASSERT_EQ(moved.winding.size(), 4u);
    EXPECT_FLOAT_EQ(moved.winding[0].x, 500.0f);
    EXPECT_NEAR(moved.normal * zkVec3(500.0f, 5.0f, 5.0f) + moved.dist, 0.0f, 1e-4f);
}

class RenderWorldSoundPaths : public SoundTest {};

// A player in a new map hears a sound from the other room through that
// map's doorway, not through where the last map had one.
TEST_F(RenderWorldSoundPaths, SoundTakesTheNewMapsDoorway) {
    AddFile("sound/mono.wav", PcmWav(std::vector<int16_t>(44100, 100), 1, 44100));
    AddFile("sound/test.sndshd", "sound hum { mindistance 1 maxdistance 100 looping sound/mono }\n");
    declManagerLocal.Init();
    OnePortalWorld map(0.0f);
    zkSoundWorldLocal* world = static_cast<zkSoundWorldLocal*>(system.AllocSoundWorld(&map));
    system.SetPlayingSoundWorld(world);
    zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
    const zkMat3 axis(zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1));
    const auto apparentXAfterPass = [&](float listenerX, float emitterX) {
        world->PlaceListener(zkVec3(listenerX, 0.0f, 0.0f), axis, 1);
        emitter->UpdateEmitter(zkVec3(emitterX, 0.0f, 0.0f), 0, nullptr);
        world->RunMixPass();
        return emitter->ApparentOrigin().x;
    };
    emitter->StartSound(declManagerLocal.FindSoundShader("hum", true), 1, 0.0f, 0, true);
    EXPECT_FLOAT_EQ(apparentXAfterPass(100.0f, -100.0f), 0.0f);

    map.MoveWall(500.0f);
    EXPECT_FLOAT_EQ(apparentXAfterPass(600.0f, 400.0f), 500.0f);

    system.SetPlayingSoundWorld(nullptr);
    system.FreeSoundWorld(world);
    declManagerLocal.Shutdown();
}

}  // namespace
