// Animation frame commands and the articulated figures' collision debug
// hook: a frame command runs on the frame-commands thread, which says that
// no interpreter runs it yet; an unknown function is a game error except on
// a test model, current or kept; the hook reaches the collision model manager's debug draw
// with the identity view axis added.

#include <gtest/gtest.h>

#include <string>

#include "baselib/core/Exception.h"
#include "baselib/math/Angles.h"
#include "game/anim/TestModel.h"
#include "game/script/Thread.h"
#include "tests/game/GameWorldFixture.h"

namespace {

using FrameCommandTest = GameWorldTest;

TEST_F(FrameCommandTest, AFrameCommandRunsItsFunctionToTheEndOnTheFrameCommandsThread) {
    StartTinyMap();
    zkEntity* ent = SpawnNamed("door");
    ASSERT_TRUE(gameLocal.program.CompileSource(
        "script/frame.script", "float frame_command_runs;\nvoid frame_command_test(entity self) { frame_command_runs++; }\n",
        true));
    const zkScriptFunction* func = gameLocal.program.FindFunction("frame_command_test");
    ASSERT_NE(func, nullptr);
    EXPECT_TRUE(gameLocal.CallFrameCommand(ent, func));
    EXPECT_TRUE(gameLocal.CallFrameCommand(ent, func)) << "the thread stays for the next command";
    const zkVarDef* runs = gameLocal.program.FindDef(nullptr, "frame_command_runs", &scriptNamespaceDef);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(*runs->value.floatPtr, 2.0f);
    EXPECT_EQ(gameLocal.frameCommandsThread->GetInterpreter().LocalsUsed(), 0) << "self was popped with the frame";
}

TEST_F(FrameCommandTest, AnUnknownFrameCommandIsAGameErrorExceptOnTheTestModel) {
    StartTinyMap();
    zkEntity* ent = SpawnNamed("door");
    std::string error;
    try {
        gameLocal.CallFrameCommandByName(ent, "open_door");
    } catch (const zkException& caught) {
        error = caught.error;
    }
    EXPECT_EQ(error, "Unknown function 'open_door' called for frame command on entity 'door'");

    zkEntity* model = gameLocal.SpawnEntityType(zkTestModel::Type);
    ASSERT_NE(model, nullptr);
    gameLocal.testModelEntity = model;
    EXPECT_FALSE(gameLocal.CallFrameCommandByName(model, "open_door"));
    gameLocal.testModelEntity = nullptr;
    EXPECT_FALSE(gameLocal.CallFrameCommandByName(model, "open_door")) << "kept in the world, still a test model";
}

TEST_F(FrameCommandTest, TheCollisionDebugHookAddsTheIdentityViewAxis) {
    StartTinyMap();
    collision.calls.clear();
    zkMat3 turned = zkAngles(0.0f, 90.0f, 0.0f).ToMat3();
    gameLocal.CollisionModelDebugHook(3, zkVec3(1, 2, 3), turned, zkVec3(4, 5, 6), 128.0f);
    ASSERT_EQ(collision.calls.size(), 1u);
    EXPECT_EQ(collision.calls[0], "DebugDrawModel 3 1 2 3 turned 4 5 6 identity 128.000000");
}

TEST_F(FrameCommandTest, TheGlobalMaterialIsWhatTheGameAppliesToEveryView) {
    StartTinyMap();
    EXPECT_EQ(gameLocal.GetGlobalMaterial(), nullptr) << "normally none";
    const auto* material = reinterpret_cast<const zkMaterial*>(&gameLocal);
    gameLocal.globalMaterial = material;
    EXPECT_EQ(gameLocal.GetGlobalMaterial(), material);
    gameLocal.globalMaterial = nullptr;
}

}  // namespace
