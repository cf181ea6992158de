/*
 * Pins the order of the virtual functions in the model and model manager interfaces. Each test
 * builds a table that pairs the index VtableIndex reports for a member with the place it must
 * have, then compares the pairs one by one. Adding, removing or moving a virtual function shifts
 * those behind it and makes their rows fail. The tests need no model, manager object or fixture,
 * just the two class declarations.
 */
#include <gtest/gtest.h>

#include "renderer/model/RenderModel.h"
#include "tests/support/VtableIndex.h"

namespace {

// One row of a table: index is the measured position, slot the required one.
struct Slot {
    int index;
    int slot;
};

// The game module calls models by table slot; the destructor sits after
// EmptyBoolHook and takes two entries.
TEST(RenderModelInterface, OperationsKeepTheirSlots) {
    // The rows run from 0 to 39 and go on at 42. Entries 40 and 41 are the destructor's; C++ gives
    // no pointer to a destructor, so it is checked only through the gap it leaves before
    // ReadFromDemoFile.
    const Slot slots[] = {
        {VtableIndex(&zkRenderModel::EmptyHook0), 0},
        {VtableIndex(&zkRenderModel::InitFromFile), 1},
        {VtableIndex(&zkRenderModel::InitFromFileFast), 2},
        {VtableIndex(&zkRenderModel::InitEmpty), 3},
        {VtableIndex(&zkRenderModel::AddSurface), 4},
        {VtableIndex(&zkRenderModel::FinishSurfaces), 5},
        {VtableIndex(&zkRenderModel::PurgeModel), 6},
        {VtableIndex(&zkRenderModel::Reset), 7},
        {VtableIndex(&zkRenderModel::LoadModel), 8},
        {VtableIndex(&zkRenderModel::IsLoaded), 9},
        {VtableIndex(&zkRenderModel::SetLevelLoadReferenced), 10},
        {VtableIndex(&zkRenderModel::IsLevelLoadReferenced), 11},
        {VtableIndex(&zkRenderModel::TouchData), 12},
        {VtableIndex(&zkRenderModel::FreeVertexCache), 13},
        {VtableIndex(&zkRenderModel::Name), 14},
        {VtableIndex(&zkRenderModel::Print), 15},
        {VtableIndex(&zkRenderModel::List), 16},
        {VtableIndex(&zkRenderModel::Memory), 17},
        {VtableIndex(&zkRenderModel::Timestamp), 18},
        {VtableIndex(&zkRenderModel::NumSurfaces), 19},
        {VtableIndex(&zkRenderModel::NumBaseSurfaces), 20},
        {VtableIndex(&zkRenderModel::Surface), 21},
        {VtableIndex(&zkRenderModel::AllocSurfaceTriangles), 22},
        {VtableIndex(&zkRenderModel::FreeSurfaceTriangles), 23},
        {VtableIndex(&zkRenderModel::ShadowHull), 24},
        {VtableIndex(&zkRenderModel::IsStaticWorldModel), 25},
        {VtableIndex(&zkRenderModel::IsReloadable), 26},
        {VtableIndex(&zkRenderModel::IsDynamicModel), 27},
        {VtableIndex(&zkRenderModel::IsDefaultModel), 28},
        {VtableIndex(&zkRenderModel::Bounds), 29},
        {VtableIndex(&zkRenderModel::DepthHack), 30},
        {VtableIndex(&zkRenderModel::DisplaceSurfaceUnderBounds), 31},
        {VtableIndex(&zkRenderModel::InstantiateDynamicModel), 32},
        {VtableIndex(&zkRenderModel::NumJoints), 33},
        {VtableIndex(&zkRenderModel::GetJoints), 34},
        {VtableIndex(&zkRenderModel::GetJointHandle), 35},
        {VtableIndex(&zkRenderModel::GetJointName), 36},
        {VtableIndex(&zkRenderModel::GetDefaultPose), 37},
        {VtableIndex(&zkRenderModel::NearestJoint), 38},
        {VtableIndex(&zkRenderModel::EmptyBoolHook), 39},
        {VtableIndex(&zkRenderModel::ReadFromDemoFile), 42},
        {VtableIndex(&zkRenderModel::WriteToDemoFile), 43},
    };
    // EXPECT rather than ASSERT lets the loop finish, so a single inserted function shows up as a
    // failure for each row it moved, and the first failing slot tells where the change was made.
    for (const Slot& s : slots) {
        EXPECT_EQ(s.index, s.slot) << "slot " << s.slot;
    }
}

// The numbers here count from 1 to 15 and pass through TableIndexOfSlot, which turns a slot number
// into the table index to expect. The model test above compares with its numbers directly.
TEST(RenderModelManagerInterface, OperationsKeepTheirSlots) {
    const Slot slots[] = {
        {VtableIndex(&zkRenderModelManager::Init), TableIndexOfSlot(1)},
        {VtableIndex(&zkRenderModelManager::Shutdown), TableIndexOfSlot(2)},
        {VtableIndex(&zkRenderModelManager::BeginLevelLoad), TableIndexOfSlot(3)},
        {VtableIndex(&zkRenderModelManager::EndLevelLoad), TableIndexOfSlot(4)},
        {VtableIndex(&zkRenderModelManager::NumModelsToLoad), TableIndexOfSlot(5)},
        {VtableIndex(&zkRenderModelManager::AllocModel), TableIndexOfSlot(6)},
        {VtableIndex(&zkRenderModelManager::FreeModel), TableIndexOfSlot(7)},
        {VtableIndex(&zkRenderModelManager::FindModel), TableIndexOfSlot(8)},
        {VtableIndex(&zkRenderModelManager::CheckModel), TableIndexOfSlot(9)},
        {VtableIndex(&zkRenderModelManager::DefaultModel), TableIndexOfSlot(10)},
        {VtableIndex(&zkRenderModelManager::AddModel), TableIndexOfSlot(11)},
        {VtableIndex(&zkRenderModelManager::RemoveModel), TableIndexOfSlot(12)},
        {VtableIndex(&zkRenderModelManager::ReloadModels), TableIndexOfSlot(13)},
        {VtableIndex(&zkRenderModelManager::WritePrecacheCommands), TableIndexOfSlot(14)},
        {VtableIndex(&zkRenderModelManager::FreeModelVertexCaches), TableIndexOfSlot(15)},
    };
    for (const Slot& s : slots) {
        // The slot printed here is the value after TableIndexOfSlot, so it may differ from the
        // number written in the table.
        EXPECT_EQ(s.index, s.slot) << "slot " << s.slot;
    }
}

}  // namespace
