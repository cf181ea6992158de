/*
 * Pins the position of render system operations in the virtual function table. VtableIndex reads
 * the index from a member pointer, TableIndexOfSlot turns the expected slot number into an index,
 * and the two must agree. Only the listed operations are compared.
 */
#include <gtest/gtest.h>

#include "renderer/RenderSystemLocal.h"
#include "tests/support/VtableIndex.h"

namespace {

// The game module calls the render system by table slot.
TEST(RenderSystemInterface, OperationsKeepTheirSlots) {
    struct Slot {
        int index;
        int slot;
    };
    // Slots up to 57 are read through zkRenderSystem, 58 to 60 through zkRenderSystemLocal. Adding
    // a virtual function in the middle moves all later ones: one inserted ahead of
    // CreateRenderWorld would put it at 12 instead of 11, and the entries after it would fail too.
    const Slot slots[] = {
        {VtableIndex(&zkRenderSystem::EmptyHook1), 1},
        {VtableIndex(&zkRenderSystem::Init), 2},
        {VtableIndex(&zkRenderSystem::Shutdown), 3},
        {VtableIndex(&zkRenderSystem::InitOpenGL), 4},
        {VtableIndex(&zkRenderSystem::IsOpenGLRunning), 6},
        {VtableIndex(&zkRenderSystem::GetScreenWidth), 8},
        {VtableIndex(&zkRenderSystem::GetVidRestartCount), 10},
        {VtableIndex(&zkRenderSystem::CreateRenderWorld), 11},
        {VtableIndex(&zkRenderSystem::RegisterFont), 15},
        {VtableIndex(&zkRenderSystem::DrawStretchPic), 18},
        {VtableIndex(&zkRenderSystem::ProjectToScreen), 20},
        {VtableIndex(&zkRenderSystem::DrawBigStringExt), 25},
        {VtableIndex(&zkRenderSystem::EmptyHook26), 26},
        {VtableIndex(&zkRenderSystem::SetShuttleView), 32},
        {VtableIndex(&zkRenderSystem::DefaultZeroQuery), 34},
        {VtableIndex(&zkRenderSystem::DrawDemoPics), 37},
        {VtableIndex(&zkRenderSystem::BeginFrame), 38},
        {VtableIndex(&zkRenderSystem::EndFrame), 39},
        {VtableIndex(&zkRenderSystem::UnCrop), 43},
        {VtableIndex(&zkRenderSystem::GetVideoArchitectureFlags), 44},
        {VtableIndex(&zkRenderSystem::CreateRenderTexture), 48},
        {VtableIndex(&zkRenderSystem::SetRenderTexture), 52},
        {VtableIndex(&zkRenderSystem::ClearBuffers), 54},
        {VtableIndex(&zkRenderSystem::GetImageSize), 57},
        {VtableIndex(&zkRenderSystemLocal::DrawVertexList), 58},
        {VtableIndex(&zkRenderSystemLocal::PrintImageMemInfo), 59},
        {VtableIndex(&zkRenderSystemLocal::TakeScreenshot), 60},
    };
    for (const Slot& s : slots) {
        EXPECT_EQ(s.index, TableIndexOfSlot(s.slot)) << "slot " << s.slot;
    }
}

}  // namespace
