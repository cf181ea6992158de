// The game module calls the render world and its definitions by table slot,
// so every operation must keep its place, empty hooks included; and the
// defaults the interface gives must answer as documented.

#include <gtest/gtest.h>

#include "renderer/world/RenderWorldLocal.h"
#include "tests/renderer/world/WorldFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

// Pins down the table layout of the render world interface and the answers of its default
// operations. The first test pairs each measured table index with its expected slot and compares
// them once TableIndexOfSlot has turned the slot into an index. The other tests run on a live
// world with frame data: they read defaults through the base class, follow the render system's
// list of worlds and its primary world, and take RenderScene from a refused view to a mirrored
// one.
struct Slot {
    int index;
    int slot;
};

// Slots left out of the list are covered in part, because adding or removing an operation in a gap
// moves those after it: one more between AddEntityDef at 2 and GetRenderEntity at 5 would push
// GetRenderEntity to 6. The last three rows are taken from zkRenderWorldLocal and follow the
// interface's own operations, so an operation appended to the interface shifts them from 79 on.
TEST(RenderWorldInterface, OperationsKeepTheirSlots) {
    const Slot slots[] = {
        {VtableIndex(&zkRenderWorld::InitFromMap), 1},
        {VtableIndex(&zkRenderWorld::AddEntityDef), 2},
        {VtableIndex(&zkRenderWorld::GetRenderEntity), 5},
        {VtableIndex(&zkRenderWorld::AddLightDef), 6},
        {VtableIndex(&zkRenderWorld::GetRenderLight), 9},
        {VtableIndex(&zkRenderWorld::EmptyHook10), 10},
        {VtableIndex(&zkRenderWorld::EmptyHook11), 11},
        {VtableIndex(&zkRenderWorld::AddEffectDef), 12},
        {VtableIndex(&zkRenderWorld::StopEffectDef), 14},
        {VtableIndex(&zkRenderWorld::EffectQuery3), 17},
        {VtableIndex(&zkRenderWorld::EmptyHook19), 19},
        {VtableIndex(&zkRenderWorld::FreeDefs), 20},
        {VtableIndex(&zkRenderWorld::EmptyHook21), 21},
        {VtableIndex(&zkRenderWorld::GenerateAllInteractions), 22},
        {VtableIndex(&zkRenderWorld::ProjectDecalOntoWorld), 23},
        {VtableIndex(&zkRenderWorld::RemoveDecals), 26},
        {VtableIndex(&zkRenderWorld::SetPrimaryRenderView), 27},
        {VtableIndex(&zkRenderWorld::RenderScene), 28},
        {VtableIndex(&zkRenderWorld::DefaultTrueQuery29), 29},
        {VtableIndex(&zkRenderWorld::FindGamePortal), 30},
        {VtableIndex(&zkRenderWorld::GetDefaultVector2), 34},
        {VtableIndex(&zkRenderWorld::CountAreaPortals), 35},
        {VtableIndex(&zkRenderWorld::EmptyHook38), 38},
        {VtableIndex(&zkRenderWorld::DefaultZeroVector41), 41},
        {VtableIndex(&zkRenderWorld::ShowValidSoundAreas), 42},
        {VtableIndex(&zkRenderWorld::NumPortals), 43},
        {VtableIndex(&zkRenderWorld::FindPortal), 44},
        {VtableIndex(&zkRenderWorld::SetPortalState), 45},
        {VtableIndex(&zkRenderWorld::GetPortalState), 46},
        {VtableIndex(&zkRenderWorld::AreAreasConnected), 47},
        {VtableIndex(&zkRenderWorld::NumAreas), 48},
        {VtableIndex(&zkRenderWorld::PointInArea), 49},
        {VtableIndex(&zkRenderWorld::BoundsInAreas), 50},
        {VtableIndex(&zkRenderWorld::NumPortalsInArea), 51},
        {VtableIndex(&zkRenderWorld::GetPortal), 52},
        {VtableIndex(&zkRenderWorld::QueryPortalFlag), 53},
        {VtableIndex(&zkRenderWorld::GuiTrace), 54},
        {VtableIndex(&zkRenderWorld::FastWorldTrace), 58},
        {VtableIndex(&zkRenderWorld::StartWritingDemo), 59},
        {VtableIndex(&zkRenderWorld::EmptyHook60), 60},
        {VtableIndex(&zkRenderWorld::RegenerateWorld), 61},
        {VtableIndex(&zkRenderWorld::DebugClearAll), 62},
        {VtableIndex(&zkRenderWorld::DebugLine), 65},
        {VtableIndex(&zkRenderWorld::DebugArrow), 66},
        {VtableIndex(&zkRenderWorld::DebugWinding), 67},
        {VtableIndex(&zkRenderWorld::DebugBounds), 70},
        {VtableIndex(&zkRenderWorld::EmptyHook71), 71},
        {VtableIndex(&zkRenderWorld::DebugBox), 72},
        {VtableIndex(&zkRenderWorld::DebugText), 77},
        {VtableIndex(&zkRenderWorld::EmitParticleSystemHook), 78},
        {VtableIndex(&zkRenderWorldLocal::AreaHasFlaggedEntity), 79},
        {VtableIndex(&zkRenderWorldLocal::DebugAxisAlignedBounds), 80},
        {VtableIndex(&zkRenderWorldLocal::DebugScreenRect), 81},
    };
    // The check is not fatal, so one run reports every displaced operation, and the message adds
    // the slot because the two indexes alone do not name it.
    for (const Slot& s : slots) {
        EXPECT_EQ(s.index, TableIndexOfSlot(s.slot)) << "slot " << s.slot;
    }
    // Entity and light definitions have tables of their own, both with GetIndex in slot 5.
    EXPECT_EQ(VtableIndex(&zkRenderEntity::GetIndex), TableIndexOfSlot(5));
    EXPECT_EQ(VtableIndex(&zkRenderEntity::EmptyHook7), TableIndexOfSlot(7));
    EXPECT_EQ(VtableIndex(&zkRenderLight::GetIndex), TableIndexOfSlot(5));
}

class RenderWorldDefaults : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Comes after the base fixture and before the test bodies, because the scene test builds a
        // view.
        R_InitFrameData();
    }
};

TEST_F(RenderWorldDefaults, EmptySlotsAnswerTheirDefaults) {
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    // Calls through the base pointer are dispatched by the table, the way the game module reaches
    // them.
    zkRenderWorld* base = world;
    zkMat3 axis;
    axis.Identity();
    EXPECT_TRUE(base->DefaultTrueQuery29());
    EXPECT_TRUE(base->DefaultTrueQuery39());
    EXPECT_EQ(base->FindGamePortal("door"), 0);
    EXPECT_EQ(base->DefaultZeroVector40(), 0);
    EXPECT_EQ(base->GetDefaultVector(), zkVec3(0, 0, 0));
    EXPECT_EQ(base->CountAreaPortals(1), 1);
    EXPECT_FALSE(base->QueryPortalFlag());
    // The area model shows no GUI, and a trace that stops short of every
    // surface ends at its end point.
    const guiHit_t hit = base->GuiTrace(0, zkVec3(0, 0, 0), zkVec3(1, 0, 0), 0);
    EXPECT_EQ(hit.guiNumber, 0);
    EXPECT_FLOAT_EQ(hit.fraction, 1.0f);
    EXPECT_FLOAT_EQ(hit.x, -1.0f);
    modelTraceResult_t trace;
    // The floor is not flat, as one corner is raised to 128. Under the start point (40, 60) it
    // lies at z = 40 and under the end point (45, 66) at z = 45, so a trace from z = 100 to 107
    // stays above it.
    EXPECT_FALSE(base->Trace(trace, zkVec3(40, 60, 100), zkVec3(45, 66, 107), 0.0f));
    EXPECT_FLOAT_EQ(trace.fraction, 1.0f);
    EXPECT_FLOAT_EQ(trace.point.z, 107.0f);
}

TEST_F(RenderWorldDefaults, RenderSystemKeepsItsWorldsInOrder) {
    zkRenderWorld* second = renderSystemLocal.CreateRenderWorld();
    zkRenderWorld* third = renderSystemLocal.CreateRenderWorld();
    ASSERT_EQ(renderSystemLocal.worlds, (std::vector<zkRenderWorld*>{world, second, third}));
    renderSystemLocal.mainWorld = second;
    // Freeing the primary world has to clear mainWorld as well, or it would point at a freed
    // world. The worlds that remain keep their order of creation.
    renderSystemLocal.FreeRenderWorld(second);
    EXPECT_EQ(renderSystemLocal.mainWorld, nullptr);
    EXPECT_EQ(renderSystemLocal.worlds, (std::vector<zkRenderWorld*>{world, third}));
    // Null is accepted and leaves the list as it was.
    renderSystemLocal.FreeRenderWorld(nullptr);
    EXPECT_EQ(renderSystemLocal.worlds.size(), 2u);
}

TEST_F(RenderWorldDefaults, SceneNeedsAViewWithFieldsOfView) {
    renderViewParms_t view;
    // Clearing the whole struct, padding included, lets the memcmp further down compare it byte
    // for byte. It also leaves fov_y at 0 for the error case.
    std::memset(static_cast<void*>(&view), 0, sizeof(view));
    view.width = 640;
    view.height = 480;
    view.fov_horizontal = 90.0f;
    view.viewAxis.Identity();
    // Without a GL context nothing is checked or drawn.
    world->RenderScene(&view);
    // The view still has fov_y = 0 here, so the lack of an error shows that the GL check comes
    // before the check of the fields of view.
    EXPECT_EQ(renderSystemLocal.mainWorld, nullptr);

    glCaps.glRunning = true;
    EXPECT_EQ(ErrorOf([&] { world->RenderScene(&view); }), "zkRenderWorld::RenderScene: bad FOVs: 90.000000, 0.000000");
    view.fov_y = 73.7f;
    view.viewTimeMs = 2500;
    world->RenderScene(&view);
    EXPECT_EQ(renderSystemLocal.mainWorld, world);
    ASSERT_NE(renderSystemLocal.mainView, nullptr);
    // The view time is given in milliseconds: 2500 / 1000 = 2.5 seconds.
    EXPECT_FLOAT_EQ(renderSystemLocal.mainView->timeSeconds, 2.5f);
    EXPECT_FALSE(renderSystemLocal.mainView->isMirror);
    EXPECT_EQ(std::memcmp(&renderSystemLocal.mainRenderView, &view, sizeof(view)), 0);

    // A left-handed axis mirrors the view.
    view.viewAxis[1] = -view.viewAxis[1];
    world->RenderScene(&view);
    // Negating one of the three axes flips the sign of the determinant, from 1 to -1 for the
    // identity, and that makes the view a mirror.
    EXPECT_TRUE(renderSystemLocal.mainView->isMirror);
}

}  // namespace
