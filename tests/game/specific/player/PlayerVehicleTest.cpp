// The game player at a vehicle's controls: entering switches the renderer's
// vehicle view for this machine's own player only, stops the camera's
// blending and turns the gravity frame and the view to the vehicle's axis;
// leaving switches them back, faces where the vehicle faces and gives the
// weapon entity its class name again; starting again switches the vehicle
// view off, the owner's private record sets it by whether its player pilots,
// and a save made while piloting brings it back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/GameLocal.h"
#include "game/specific/player/CameraInterpolator.h"
#include "renderer/RenderSystem.h"
#include "tests/game/specific/vehicles/VehicleFixture.h"
#include "tests/game/support/SnapshotBuffer.h"
#include "tests/support/NullRenderSystem.h"

namespace {

// Keeps the vehicle view flag the game switches.
class ShuttleViewRecorder : public zkNullRenderSystem {
public:
    bool IsShuttleView() const override { return shuttleView; }
    void SetShuttleView(bool on) override { shuttleView = on; }

    bool shuttleView = false;
};

class PlayerVehicle : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        vehicletest::VehicleWorld::SetUp();
        saved = renderSystem;
        renderSystem = &recorder;
        StartHall();
    }
    void TearDown() override {
        renderSystem = saved;
        vehicletest::VehicleWorld::TearDown();
    }

    static bool Near(const zkMat3& a, const zkMat3& b) {
        return a[0].Compare(b[0], 0.001f) && a[1].Compare(b[1], 0.001f) && a[2].Compare(b[2], 0.001f);
    }

    ShuttleViewRecorder recorder;
    zkRenderSystem* saved = nullptr;
};

TEST_F(PlayerVehicle, EnteringSwitchesTheViewAndLeavingFacesWhereTheVehicleFaces) {
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100), {{"angle", "90"}});
    wqPlayer* player = SpawnPilotPlayer();
    ASSERT_EQ(gameLocal.GetLocalPlayer(), player);
    player->Teleport(player->physicsObj.GetOrigin(), zkAngles(0, -30, 0), nullptr);

    player->EnterVehicle(craft);
    ASSERT_EQ(craft->GetPilot(), player);
    EXPECT_TRUE(recorder.shuttleView);
    EXPECT_EQ(player->cameraInterpolator.GetInterpolationType(), wqCameraInterpolator::INTERP_NONE);
    EXPECT_EQ(player->localViewAxis, mat3Identity);

    // The vehicle turns while the player flies it.
    craft->SetAxis(zkAngles(0, 180, 0).ToMat3());
    const zkVec3 seat = player->GetPhysics()->GetOrigin();
    player->ExitVehicle(craft);
    EXPECT_EQ(craft->GetPilot(), nullptr);
    EXPECT_FALSE(recorder.shuttleView);
    EXPECT_EQ(player->cameraInterpolator.GetInterpolationType(), wqCameraInterpolator::INTERP_SINE);
    EXPECT_TRUE(player->GetPhysics()->GetOrigin().Compare(seat, 0.01f)) << "where it sat";
    EXPECT_TRUE(Near(player->GetOrientation(), zkAngles(0, 180, 0).ToMat3())) << player->GetOrientation().ToString();
    EXPECT_NEAR(std::fabs(player->viewAngles.yaw), 180.0f, 0.01f) << "facing where the vehicle faces";
    Frame();
    EXPECT_FALSE(player->InVehicle());
}

// The player looked elsewhere before boarding: he looks along the vehicle once
// seated, and the vehicle, which steers by his view angles, keeps its heading.
TEST_F(PlayerVehicle, BoardingTurnsTheViewToTheVehicleWhichKeepsItsHeading) {
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100), {{"angle", "90"}});
    wqPlayer* player = SpawnPilotPlayer();
    FrameWith(Move(0, 0, 0));
    player->Teleport(player->physicsObj.GetOrigin(), zkAngles(0, -30, 0), nullptr);
    FrameWith(Move(0, 0, 0));
    zkVec3 eye;
    zkMat3 view;
    player->GetEyeTransform(eye, view);
    ASSERT_NEAR(view.ToAngles().yaw, -30.0f, 0.01f);

    player->EnterVehicle(craft);
    ASSERT_EQ(craft->GetPilot(), player);
    EXPECT_TRUE(Near(player->GetOrientation(), zkAngles(0, 90, 0).ToMat3())) << player->GetOrientation().ToString();
    for (int frame = 0; frame < 3; frame++) {
        SCOPED_TRACE(frame);
        player->GetEyeTransform(eye, view);
        EXPECT_NEAR(view.ToAngles().yaw, 90.0f, 0.01f) << "the view looks along the vehicle";
        EXPECT_NEAR(craft->GetAxis().ToAngles().yaw, 90.0f, 0.01f) << "the vehicle keeps its heading";
        FrameWith(Move(0, 0, 0));
    }

    // Turning the view turns the vehicle, and the view stays along it.
    userCommand_t turned = Move(0, 0, 0);
    turned.viewAngles[1] = static_cast<int16_t>(20.0f * USERCMD_ANGLE_STEPS / zkMath::FULL_TURN_DEGREES);
    FrameWith(turned);
    player->GetEyeTransform(eye, view);
    EXPECT_GT(craft->GetAxis().ToAngles().yaw, 100.0f) << "the vehicle turned with the view";
    EXPECT_NEAR(view.ToAngles().yaw, craft->GetAxis().ToAngles().yaw, 0.01f);
}

// The command's angles are absolute: the vehicle turns by what they change, once,
// and holds its heading while they hold. The vehicle reads each command before
// the pilot takes it.
TEST_F(PlayerVehicle, ATurnInTheCommandTurnsTheVehicleByThatMuchOnce) {
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100), {{"angle", "90"}});
    wqPlayer* player = SpawnPilotPlayer();
    FrameWith(Move(0, 0, 0));
    player->EnterVehicle(craft);
    ASSERT_EQ(craft->GetPilot(), player);
    const struct {
        float commandYaw;
        float commandPitch;
        float heading;
        float pitch;
    } frames[] = {
        {0.0f, 0.0f, 90.0f, 0.0f},    {20.0f, 0.0f, 110.0f, 0.0f},  {20.0f, 0.0f, 110.0f, 0.0f},
        {20.0f, 0.0f, 110.0f, 0.0f},  {50.0f, 0.0f, 140.0f, 0.0f},  {-10.0f, 0.0f, 80.0f, 0.0f},
        {-10.0f, 15.0f, 80.0f, 15.0f}, {-10.0f, 15.0f, 80.0f, 15.0f}, {-10.0f, -5.0f, 80.0f, -5.0f},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(::testing::Message() << "command yaw " << f.commandYaw << " pitch " << f.commandPitch);
        userCommand_t cmd = Move(0, 0, 0, BUTTON_MLOOK);
        cmd.viewAngles[0] = static_cast<int16_t>(f.commandPitch * USERCMD_ANGLE_STEPS / zkMath::FULL_TURN_DEGREES);
        cmd.viewAngles[1] = static_cast<int16_t>(f.commandYaw * USERCMD_ANGLE_STEPS / zkMath::FULL_TURN_DEGREES);
        FrameWith(cmd);
        const zkAngles facing = craft->GetAxis().ToAngles();
        EXPECT_NEAR(facing.yaw, f.heading, 0.05f);
        EXPECT_NEAR(facing.pitch, f.pitch, 0.05f);
        zkVec3 eye;
        zkMat3 view;
        player->GetEyeTransform(eye, view);
        EXPECT_NEAR(view.ToAngles().yaw, facing.yaw, 0.05f) << "the view stays along the vehicle";
    }
}

TEST_F(PlayerVehicle, OnlyThisMachinesOwnPlayerSwitchesTheVehicleView) {
    const struct {
        const char* who;
        const char* craft;
        int localClient;
        bool switches;
    } cases[] = {{"its own player", "own_craft", 0, true}, {"another client's player", "other_craft", 1, false}};
    wqPlayer* player = SpawnPilotPlayer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        TestCraft* craft = SpawnCraft(c.craft, zkVec3(0, 0, 100));
        gameLocal.localClientNum = c.localClient;
        recorder.shuttleView = false;
        player->EnterVehicle(craft);
        ASSERT_EQ(craft->GetPilot(), player);
        EXPECT_EQ(recorder.shuttleView, c.switches);
        recorder.shuttleView = true;
        player->ExitVehicle(craft);
        EXPECT_EQ(recorder.shuttleView, !c.switches);
        gameLocal.localClientNum = 0;
    }
}

// A player starting again (a respawn) sees the world without the vehicle view.
TEST_F(PlayerVehicle, StartingAgainSwitchesTheVehicleViewOff) {
    wqPlayer* player = SpawnPilotPlayer();
    recorder.shuttleView = true;
    player->Init();
    EXPECT_FALSE(recorder.shuttleView);
}

TEST_F(PlayerVehicle, LeavingGivesTheWeaponEntityItsClassNameAgain) {
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    wqPlayer* player = SpawnPilotPlayer();
    player->spawnArgs.Set("def_weapon2", "weaponobj_testgun");
    player->EnterVehicle(craft);
    player->currentWeapon = 2;
    player->weaponDefName = "vehicle_hand";
    player->ExitVehicle(craft);
    EXPECT_EQ(player->weaponDefName, "testgun");
}

// The owner's private record sets the vehicle view to whether its player sits in a vehicle.
TEST_F(PlayerVehicle, TheOwnersPrivateRecordSetsTheVehicleViewByWhetherItPilots) {
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    wqPlayer* player = SpawnPilotPlayer();
    player->EnterVehicle(craft);
    ASSERT_TRUE(player->InVehicle());
    SnapshotBuffer piloting;
    player->WritePlayerStateToSnapshot(piloting.Writing());
    recorder.shuttleView = false;
    player->ReadPlayerStateFromSnapshot(piloting.Reading());
    EXPECT_TRUE(recorder.shuttleView) << "in the vehicle";

    player->ExitVehicle(craft);
    ASSERT_FALSE(player->InVehicle());
    SnapshotBuffer walking;
    player->WritePlayerStateToSnapshot(walking.Writing());
    recorder.shuttleView = true;
    player->ReadPlayerStateFromSnapshot(walking.Reading());
    EXPECT_FALSE(recorder.shuttleView) << "out of it";
    Frame();
    EXPECT_FALSE(player->InVehicle());
}

TEST_F(PlayerVehicle, ASaveMadeWhilePilotingBringsTheVehicleViewBack) {
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    wqPlayer* player = SpawnPilotPlayer();
    player->EnterVehicle(craft);
    ASSERT_TRUE(recorder.shuttleView);
    const std::string bytes = SaveGame();
    recorder.shuttleView = false;
    ASSERT_EQ(LoadGame(bytes), "") << Output();
    auto* back = static_cast<wqPlayer*>(gameLocal.entities[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->InVehicle());
    EXPECT_TRUE(recorder.shuttleView);
    Frame();
    EXPECT_TRUE(back->InVehicle());
}

}  // namespace
