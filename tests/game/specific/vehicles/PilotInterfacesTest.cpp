// Pilot interfaces: entering by script event and gui command, the AI's
// steering (thrust factors, turning steps by the shorter side, a target at
// the eye, clamped move bytes), released requests, allowed impulses, the
// player's recorded commands driving the vehicle, and the player's HUD, in
// multiplayer drawn over the pilot's view, and the player's weapon and hand
// put aside while a vehicle's own hand is shown.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "baselib/parse/Lexer.h"
#include "game/multiplayer/MultiplayerGuis.h"
#include "game/specific/hands/Hand.h"
#include "tests/game/specific/vehicles/VehicleFixture.h"
#include "renderer/RenderSystem.h"
#include "game/GameCVars.h"
#include "tests/game/support/GuiManagerDouble.h"
#include "tests/support/NullRenderSystem.h"
#include "ui/UserInterface.h"

namespace {

using vehicletest::VehicleWorld;

// Seats monsters and players in test craft and checks what reaches the vehicle, the pilot and the
// HUD. Script events sent to the craft leave steering and fire requests in a monster's interface,
// and GetVehicleControls turns these into a command and view angles. Players board through
// EnterVehicle and drive by the commands given to FrameWith. The hall must be started before
// anything is spawned. The HUD and hand fixtures further down build on this one and start the hall
// in their own SetUp.
class PilotInterfaces : public VehicleWorld {
protected:
    // A monster seated by the "getIn" event; the craft turned to the yaw given.
    std::pair<TestCraft*, zkAI*> Seated(float yaw = 0.0f) {
        // The craft hangs at height 100 and the monster starts 200 units to its west, so the event
        // has to bring the monster to the seat. The yaw is set last, so the tests steer from that
        // heading whatever boarding did to the craft.
        TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
        zkAI* monster = SpawnMonster("driver", zkVec3(-200, 0, 1));
        craft->ProcessEvent(&EV_WqGetIn, monster);
        craft->SetAxis(zkAngles(0.0f, yaw, 0.0f).ToMat3());
        return {craft, monster};
    }
};

// Takes both ways in: the script event with a monster, then the gui command with a player. Getting
// out has to clear both sides, the craft's pilot and the interface's vehicle, or one would go on
// naming the other.
TEST_F(PilotInterfaces, GetInAndTheGuiCommandSeatAnActorAndGetOutLetsItGo) {
    StartHall();
    auto [craft, monster] = Seated();
    ASSERT_TRUE(craft->HasPilot());
    wqAIVehicleInterface* iface = AIInterface(monster);
    EXPECT_TRUE(iface->GetControlFlag()) << "getIn sets the control flag";
    EXPECT_TRUE(iface->IsPiloting());
    EXPECT_EQ(iface->GetVehicle(), craft);
    EXPECT_EQ(monster->GetBindMaster(), craft);
    craft->ProcessEvent(&EV_WqGetOut);
    EXPECT_FALSE(craft->HasPilot());
    EXPECT_FALSE(monster->InVehicle());
    EXPECT_EQ(iface->GetVehicle(), nullptr);
    EXPECT_TRUE(craft->IsHidden()) << "the base vehicle hides after its pilot left";

    // A second craft is used because the first one is hidden once its pilot has left.
    TestCraft* other = SpawnCraft("other", zkVec3(200, 0, 100));
    wqPlayer* player = SpawnPilotPlayer();
    // The number is the length of the text: 8 for "openDoor", 14 for "ControlVehicle". An unknown
    // word returns false and leaves the seat empty for the real command.
    zkLexer unknown("openDoor", 8, "gui");
    EXPECT_FALSE(other->HandleSingleGuiCommand(player, &unknown));
    zkLexer command("ControlVehicle", 14, "gui");
    EXPECT_TRUE(other->HandleSingleGuiCommand(player, &command));
    EXPECT_TRUE(other->HasPilot());
    EXPECT_EQ(other->GetPilot(), player);
    EXPECT_TRUE(player->InVehicle());
}

TEST_F(PilotInterfaces, APilotGoingSpectatorIsEjectedByItsVehicle) {
    StartHall();
    wqPlayer* player = SpawnPilotPlayer();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    player->EnterVehicle(craft);
    ASSERT_TRUE(player->InVehicle());
    // No get-out event is sent here: the change to spectator alone must free the player, empty the
    // craft and hide it.
    player->Spectate(true);
    EXPECT_FALSE(player->InVehicle());
    EXPECT_FALSE(craft->HasPilot());
    EXPECT_TRUE(craft->IsHidden()) << "the vehicle stops as when its pilot leaves it";
}

TEST_F(PilotInterfaces, APlayerEntersOnlyAVehicleThatTakesItThenSitsAtItsEyeHeightOutOfHarm) {
    StartHall();
    wqPlayer* player = SpawnPilotPlayer();
    const float walkingEye = player->GetEyeHeight();
    // Due in 100 ms and still pending when the player boards, as no time is run in between. It
    // would turn damage back on for a seated pilot if boarding did not cancel it.
    player->PostEventMS(&EV_Player_AllowDamage, 100);
    player->EnterVehicle(SpawnMonster("bystander", zkVec3(200, 200, 1)));
    EXPECT_FALSE(player->InVehicle()) << "a monster is no vehicle";
    // The refusal comes from the craft, so the player must find that out before changing its own
    // binding or eye height; the checks below compare both with their state on foot.
    TestCraft* closed = SpawnCraft("closed", zkVec3(-200, 200, 100), {{"refusePilots", "1"}});
    player->EnterVehicle(closed);
    EXPECT_FALSE(player->InVehicle()) << "the craft refuses its pilot";
    EXPECT_FALSE(closed->HasPilot());
    EXPECT_EQ(player->GetBindMaster(), nullptr);
    EXPECT_EQ(player->GetEyeHeight(), walkingEye) << "a refused player is left as it was";

    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    player->EnterVehicle(craft);
    ASSERT_TRUE(player->InVehicle());
    EXPECT_EQ(craft->GetPilot(), player);
    EXPECT_EQ(player->GetBindMaster(), craft);
    EXPECT_EQ(player->GetEyeHeight(), 20.0f) << "pilot_eyeHeight";
    // Runs 200 ms, past the 100 ms at which the posted event was due, so an event left in the
    // queue would have shown by now.
    RunFor(200);
    EXPECT_FALSE(player->entityFlags.takedamage) << "the pending allowDamage was cancelled: a pilot takes no damage";
}

// The craft has no pilot, so its interface is null and each of these events has to pass over it.
// Getting out of an empty craft must not hide it either; hiding belongs to a pilot leaving.
TEST_F(PilotInterfaces, TheScriptEventsDoNothingWithoutAPilotInterface) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    craft->ProcessEvent(&EV_WqFire, 1);
    craft->ProcessEvent(&EV_WqGetOut);
    craft->ProcessEvent(&EV_WqReleaseControl);
    EXPECT_FALSE(craft->IsHidden());
    EXPECT_EQ(craft->GetPilotInterface(), nullptr);
}

// A script removes the vehicle under its pilot: the interface's handle no
// longer names it, so it answers as if the pilot were on foot and leaves
// the pilot's command alone.
TEST_F(PilotInterfaces, AnAIPilotWhoseVehicleIsGoneIsNoLongerPiloting) {
    StartHall();
    auto [craft, monster] = Seated();
    wqAIVehicleInterface* iface = AIInterface(monster);
    // Leaves a full-rate thrust request open before the craft goes, so that an interface still
    // acting on it would change the forward move below.
    craft->ProcessEvent(&EV_WqThrustTowards, monster->GetEyePosition() + zkVec3(1024, 0, 0), 1.0f);
    ASSERT_TRUE(iface->IsPiloting());
    // A delay of 0 still queues the event, so the craft is removed during the next frame and not
    // inside this call.
    craft->PostEventMS(&EV_Remove, 0);
    Frame();
    ASSERT_EQ(gameLocal.FindEntity("craft"), nullptr);
    EXPECT_EQ(iface->GetVehicle(), nullptr);
    EXPECT_FALSE(iface->IsPiloting());
    EXPECT_FALSE(iface->IsVehicleDocked());
    // Filled with values other than zero, so that both a new thrust and a command wiped to zero
    // would show as a change.
    userCommand_t cmd = {};
    cmd.forwardmove = 5;
    cmd.buttons = 3;
    zkAngles angles(1, 2, 3);
    iface->GetVehicleControls(cmd, angles);
    EXPECT_EQ(cmd.forwardmove, 5) << "no thrust toward the old target";
    EXPECT_EQ(cmd.buttons, 3);
    EXPECT_EQ(angles, zkAngles(1, 2, 3));
}

TEST_F(PilotInterfaces, TheAIThrustsByDistanceAndRateAlongTheVehiclesAxes) {
    StartHall();
    auto [craft, monster] = Seated();
    wqAIVehicleInterface* iface = AIInterface(monster);
    // The offsets in the table are added to this point, as thrust is measured from the pilot's
    // eye; a zero offset puts the target at the eye, where there is no direction to push in.
    const zkVec3 eye = monster->GetEyePosition();
    const struct {
        const char* name;
        float yaw;
        zkVec3 offset;
        float rate;
        // Expected move bytes, with fractions cut off: half rate gives 127 x 0.5 = 63.5, so 63,
        // and the near target gives 127 x 0.5 x 0.7 = 44.45, so 44.
        int forward, right, up;
    } cases[] = {
        {"far ahead at full rate", 0, zkVec3(1024, 0, 0), 1.0f, 127, 0, 0},
        {"far ahead at half rate", 0, zkVec3(1024, 0, 0), 0.5f, 63, 0, 0},
        {"near ahead: 0.5 x 0.7", 0, zkVec3(256, 0, 0), 1.0f, 44, 0, 0},
        {"far to the right", 0, zkVec3(0, -1024, 0), 1.0f, 0, 127, 0},
        {"far above, vehicle turned", 90, zkVec3(0, 0, 2048), 1.0f, 0, 0, 127},
        {"ahead of a turned vehicle is its left", 90, zkVec3(1024, 0, 0), 1.0f, 0, 127, 0},
        {"at the eye: no thrust", 0, vec3Zero, 1.0f, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        craft->SetAxis(zkAngles(0.0f, c.yaw, 0.0f).ToMat3());
        craft->ProcessEvent(&EV_WqThrustTowards, eye + c.offset, c.rate);
        // A fresh command for each case, so no move is carried over from the one before.
        userCommand_t cmd = {};
        zkAngles angles(0, 0, 0);
        iface->GetVehicleControls(cmd, angles);
        EXPECT_EQ(cmd.forwardmove, c.forward);
        // Compared without its sign: the table states how hard the craft is pushed sideways, not
        // to which side.
        EXPECT_EQ(std::abs(cmd.rightmove), c.right);
        EXPECT_EQ(cmd.upmove, c.up);
    }
    // A vehicle axis that is no pure rotation scales the components past one: the bytes clamp.
    craft->SetAxis(zkMat3(0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f));
    // The target lies behind, so the forward move is negative. Without the clamp, a value such as
    // -254 put in a signed byte would read as 2 and push the craft the wrong way.
    craft->ProcessEvent(&EV_WqThrustTowards, eye + zkVec3(-2048, 0, 0), 1.0f);
    userCommand_t cmd = {};
    zkAngles angles(0, 0, 0);
    iface->GetVehicleControls(cmd, angles);
    EXPECT_EQ(cmd.forwardmove, -127) << "clamped, not wrapped round to a forward move";
}

TEST_F(PilotInterfaces, TheAITurnsAtMostItsStepPerFrameTheShorterWayRound) {
    StartHall();
    // From 170 to 225 is 55 degrees through 180 but 305 the other way. At rate 0.5 one call turns
    // 2.88 degrees, so the first answer is 172.88.
    auto [craft, monster] = Seated(170.0f);
    wqAIVehicleInterface* iface = AIInterface(monster);
    const zkVec3 eye = monster->GetEyePosition();
    craft->ProcessEvent(&EV_WqOrientTowards, eye + zkVec3(-100, -100, 0), 0.5f);  // yaw -135, i.e. 225
    userCommand_t cmd = {};
    zkAngles angles(0, 0, 0);
    iface->GetVehicleControls(cmd, angles);
    EXPECT_NEAR(angles.yaw, 170.0f + 2.88f, 0.01f) << "through 180, not back through 0";
    EXPECT_NEAR(angles.pitch, 0.0f, 0.01f);

    craft->SetAxis(zkAngles(0.0f, -135.0f, 0.0f).ToMat3());
    iface->GetVehicleControls(cmd, angles);
    // Normalized before comparing, since the same heading may come back as 225 or as -135.
    EXPECT_NEAR(zkAngles(0, angles.yaw, 0).Normalize180().yaw, -135.0f, 0.01f) << "on target it keeps its heading";

    craft->ProcessEvent(&EV_WqFire, 1);
    // Releasing clears the control flag, the held fire and both rates together. Fire is requested
    // just before, so that there is something to clear.
    craft->ProcessEvent(&EV_WqReleaseControl);
    EXPECT_FALSE(iface->GetControlFlag());
    EXPECT_FALSE(iface->IsFireHeld());
    EXPECT_EQ(iface->GetOrientRate(), 0.0f);
    EXPECT_EQ(iface->GetThrustRate(), 0.0f);
    // Turns the craft to 30 after the release. The answer must stay at 172.88, the result of the
    // last real turning step, and follow neither the new heading nor the on-target one of -135.
    craft->SetAxis(zkAngles(0.0f, 30.0f, 0.0f).ToMat3());
    iface->GetVehicleControls(cmd, angles);
    EXPECT_NEAR(angles.yaw, 170.0f + 2.88f, 0.01f) << "released, it holds the angles it last turned to";
    EXPECT_EQ(cmd.buttons, 0);
    const zkAngles set(10.0f, -60.0f, 0.0f);
    // The null leaves the command out and hands over the angles alone, which come back unchanged
    // while no turn is requested.
    iface->SetCommand(nullptr, &set);
    iface->GetVehicleControls(cmd, angles);
    EXPECT_NEAR(angles.pitch, 10.0f, 0.01f) << "angles the monster code set pass through";
    EXPECT_NEAR(angles.yaw, -60.0f, 0.01f);
}

TEST_F(PilotInterfaces, FireRequestsHoldTheButtonsAndTheRatesAreClamped) {
    StartHall();
    auto [craft, monster] = Seated();
    wqAIVehicleInterface* iface = AIInterface(monster);
    craft->ProcessEvent(&EV_WqFire, 1);
    craft->ProcessEvent(&EV_WqAltFire, 1);
    // Both rates lie outside 0 to 1 on purpose: 7 is cut to 1 and -3 is raised to 0. The target
    // points do not matter here.
    craft->ProcessEvent(&EV_WqThrustTowards, zkVec3(0, 0, 0), 7.0f);
    craft->ProcessEvent(&EV_WqOrientTowards, zkVec3(0, 0, 0), -3.0f);
    EXPECT_EQ(iface->GetThrustRate(), 1.0f);
    EXPECT_EQ(iface->GetOrientRate(), 0.0f);
    userCommand_t cmd = {};
    zkAngles angles(0, 0, 0);
    iface->GetVehicleControls(cmd, angles);
    // An exact match, so both held buttons must be set together and no other bit with them.
    EXPECT_EQ(cmd.buttons, BUTTON_ATTACK | BUTTON_ATTACK_ALT);
}

// Needs no game world, as the answer depends on the number alone. The cases sit on the edges of
// the allowed numbers: 16 passes and 17 does not, 40 passes and 41 does not, and a negative number
// is refused.
TEST(PilotImpulses, APilotKeepsOnlyTheListedImpulses) {
    const struct {
        int impulse;
        bool allowed;
    } cases[] = {{0, true}, {16, true}, {17, false}, {18, false}, {19, true}, {25, true},
                 {40, true}, {41, false}, {54, true}, {61, false}, {-1, false}};
    wqPilotVehicleInterface base;
    for (const auto& c : cases) {
        EXPECT_EQ(base.AllowsImpulse(c.impulse), c.allowed) << c.impulse;
    }
}

TEST_F(PilotInterfaces, APlayerDrivesFromRecordedCommandsAndHasNoHudWithoutOne) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    wqPlayer* player = SpawnPilotPlayer();
    player->EnterVehicle(craft);
    ASSERT_TRUE(craft->HasPilot());
    const zkVec3 start = craft->GetPhysics()->GetOrigin();
    // Ten frames of full forward move. The distance check below is a lower bound and not an exact
    // path, so it does not depend on the craft's tuning.
    for (int i = 0; i < 10; i++) {
        FrameWith(Move(127, 0, 0));
    }
    EXPECT_FALSE(craft->boosts.empty());
    const zkVec3 moved = craft->GetPhysics()->GetOrigin() - start;
    EXPECT_GT(moved.Length(), 10.0f) << "the recorded forward moves pushed it";
    EXPECT_TRUE(player->IsBoundTo(craft));
    auto* iface = static_cast<wqPlayerVehicleInterface*>(player->GetVehicleInterface());
    // This craft was spawned without a "gui_hud" key, so there is no HUD to hand out, and the draw
    // call that follows has to cope with having none and with a null view.
    EXPECT_EQ(iface->GetHud(), nullptr);
    iface->DrawHud(nullptr);
    EXPECT_TRUE(iface->IsHudUnique());
}

TEST_F(PilotInterfaces, WithTimeStoppedThePilotedVehicleStillThinksAndTakesThePlayersCommands) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    wqPlayer* player = SpawnPilotPlayer();
    player->EnterVehicle(craft);
    ASSERT_TRUE(player->InVehicle());
    const int stoppedAt = gameLocal.time;
    // Set after boarding, so the player enters in running time and the three frames below are the
    // stopped ones.
    ScopedCVarValue stopTime(g_stopTime, 1);
    for (int i = 0; i < 3; i++) {
        FrameWith(Move(127, 0, 0));
    }
    // Shows that the clock really stood still; without this check the boosts could come from
    // ordinary frames.
    EXPECT_EQ(gameLocal.time, stoppedAt);
    EXPECT_FALSE(craft->boosts.empty()) << "the vehicle thought on the pilot's forward moves";
}

// A player on foot beside a craft with its own HUD ("guis/craft_hud.gui") and a
// bare one, its own HUD recording what reaches it.
class PilotHuds : public PilotInterfaces {
protected:
    void SetUp() override {
        PilotInterfaces::SetUp();
        // Installed once the host's own GUI manager is in place, and put back before it goes.
        guis = std::make_unique<GuiManagerDouble>();
        StartHall();
        craft = SpawnCraft("craft", zkVec3(0, 0, 100), {{"gui_hud", "guis/craft_hud.gui"}});
        bare = SpawnCraft("bare", zkVec3(200, 0, 100));
        player = SpawnPilotPlayer();
        // Keeps the HUD the player was spawned with, so that TearDown can put it back in place of
        // the fixture's recorder.
        spawnedHud = player->hud;
        player->hud = &ownHud;
    }
    // Undoes SetUp in reverse: the player gets its HUD back first, then the GUI double goes, and
    // the base ends the game last, when no entity points at a fixture member any more.
    void TearDown() override {
        player->hud = spawnedHud;
        guis.reset();
        PilotInterfaces::TearDown();
    }
    // Looks the HUD up by its file name on each call. The tests check it for null after boarding,
    // before they read its records.
    RecordingGui* VehicleHud() { return guis->Gui("guis/craft_hud.gui"); }

    // Held by pointer so that it can be built inside SetUp, after the base has run; a plain member
    // would be built before that.
    std::unique_ptr<GuiManagerDouble> guis;
    RecordingGui ownHud;
    TestCraft* craft = nullptr;
    TestCraft* bare = nullptr;
    wqPlayer* player = nullptr;
    zkUserInterface* spawnedHud = nullptr;
};

// A hit taken while flying shows on the vehicle's HUD, the one drawn, not on the player's own.
TEST_F(PilotHuds, APilotsAttackIndicatorsGoToItsVehiclesHud) {
    player->EnterVehicle(craft);
    ASSERT_TRUE(craft->HasPilot());
    ASSERT_NE(VehicleHud(), nullptr);
    player->RecordAttacker(bare);
    // The attack is noted on the player first; the frame is what carries it on to a HUD.
    FrameWith(Move(0, 0, 0));
    EXPECT_TRUE(VehicleHud()->bools["displayDamageIndicators"]);
    // Uses count and not an index, as indexing would add the missing key to the map and spoil
    // later checks.
    EXPECT_EQ(ownHud.bools.count("displayDamageIndicators"), 0u);
}

// The progress bar goes to the HUD that is drawn: the vehicle's while flying
// one that has a HUD, the player's own in a vehicle without one.
TEST_F(PilotHuds, APilotsProgressBarGoesToItsVehiclesHudWhenItHasOne) {
    player->EnterVehicle(craft);
    ASSERT_NE(VehicleHud(), nullptr);
    // A first argument of true shows the bar and false hides it; the last one picks the second
    // event, 1 for ProgressVictory and 2 for ProgressFailure.
    player->SetHudProgressState(true, 0.5f, 1);
    EXPECT_EQ(VehicleHud()->events, (std::vector<std::string>{"ShowProgressBar", "ProgressVictory"}));
    EXPECT_TRUE(ownHud.events.empty());

    craft->ProcessEvent(&EV_WqGetOut);
    // The bare craft has no HUD, so the same call must now reach the player's own. Its record was
    // still empty, so the whole list can be compared.
    player->EnterVehicle(bare);
    ASSERT_TRUE(bare->HasPilot());
    player->SetHudProgressState(false, 0.0f, 2);
    EXPECT_EQ(ownHud.events, (std::vector<std::string>{"HideProgressBar", "ProgressFailure"}));
}

// A pilot's view is drawn over its vehicle's HUD, not over the player's own; in a vehicle
// without a HUD, and on foot, over the player's own.
TEST_F(PilotHuds, ASinglePlayerPilotIsDrawnWithItsVehiclesHud) {
    // The HUD is drawn over a rendered view only, and only when HUDs are shown.
    const ScopedCVarValue hudShown{g_showHud, 1};
    zkNullRenderSystem render;
    // Declared after the null renderer, so it is destroyed first and the global never points at a
    // dead object, even when an ASSERT leaves the test early.
    struct Restore {
        zkRenderSystem* saved;
        ~Restore() { renderSystem = saved; }
    } restore{renderSystem};
    renderSystem = &render;
    player->EnterVehicle(craft);
    ASSERT_TRUE(player->InVehicle());
    ASSERT_NE(VehicleHud(), nullptr);
    FrameWith(Move(0, 0, 0));
    EXPECT_TRUE(gameLocal.Draw(0));
    // The "dying" key serves as the mark of a HUD drawn for a pilot: whichever recorder holds it
    // was the one drawn. On foot that key stays away and "invehicle" appears instead.
    EXPECT_EQ(VehicleHud()->bools.count("dying"), 1u) << "the vehicle's HUD is drawn";
    EXPECT_EQ(ownHud.bools.count("dying"), 0u) << "the player's own HUD is not drawn over";

    craft->ProcessEvent(&EV_WqGetOut);
    player->EnterVehicle(bare);
    ASSERT_TRUE(player->InVehicle());
    // Both records are emptied before each new draw, so a key found afterwards belongs to that
    // draw and not to an earlier ride.
    ownHud.bools.clear();
    VehicleHud()->bools.clear();
    FrameWith(Move(0, 0, 0));
    EXPECT_TRUE(gameLocal.Draw(0));
    EXPECT_TRUE(VehicleHud()->bools.empty());
    EXPECT_EQ(ownHud.bools.count("dying"), 1u) << "a vehicle without a HUD is seen through the player's own";

    bare->ProcessEvent(&EV_WqGetOut);
    ASSERT_FALSE(player->InVehicle());
    ownHud.bools.clear();
    FrameWith(Move(0, 0, 0));
    EXPECT_TRUE(gameLocal.Draw(0));
    EXPECT_TRUE(VehicleHud()->bools.empty());
    EXPECT_EQ(ownHud.bools.count("invehicle"), 1u) << "on foot the player's own HUD again";
    EXPECT_EQ(ownHud.bools.count("dying"), 0u);
}

// In multiplayer the pilot's view is drawn over its vehicle's HUD; a vehicle without one shows none.
TEST_F(PilotInterfaces, AMultiplayerPilotIsDrawnWithItsVehiclesHud) {
    // Built before the hall starts, so the HUD that the craft names is served as a recorder.
    GuiManagerDouble guis;
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100), {{"gui_hud", "guis/craft_hud.gui"}});
    TestCraft* bare = SpawnCraft("bare", zkVec3(200, 0, 100));
    wqPlayer* player = SpawnPilotPlayer();
    RecordingGui ownHud;
    // The player's own HUD and the multiplayer flag, put back however the test ends.
    struct Drawing {
        wqPlayer* player;
        zkUserInterface* spawnedHud;
        ~Drawing() {
            player->hud = spawnedHud;
            gameLocal.isMultiplayer = false;
        }
    } drawing{player, player->hud};
    player->hud = &ownHud;
    // Set after the spawns, so the hall, the craft and the player come up as in single player and
    // just the drawing sees the flag.
    gameLocal.isMultiplayer = true;

    player->EnterVehicle(craft);
    ASSERT_TRUE(player->InVehicle());
    EXPECT_TRUE(multiplayerGuis.Draw(0));
    RecordingGui* vehicleHud = guis.Gui("guis/craft_hud.gui");
    ASSERT_NE(vehicleHud, nullptr);
    EXPECT_TRUE(vehicleHud->bools["ismultiplayer"]);
    EXPECT_EQ(ownHud.bools.count("ismultiplayer"), 0u) << "the player's own HUD is not drawn over";

    craft->ProcessEvent(&EV_WqGetOut);
    player->EnterVehicle(bare);
    ASSERT_TRUE(player->InVehicle());
    EXPECT_TRUE(multiplayerGuis.Draw(0));
    // Differs from single player: a pilot in a craft without a HUD does not fall back to the
    // player's own, though the draw itself still succeeds.
    EXPECT_EQ(ownHud.bools.count("ismultiplayer"), 0u);

    bare->ProcessEvent(&EV_WqGetOut);
    ASSERT_FALSE(player->InVehicle());
    EXPECT_TRUE(multiplayerGuis.Draw(0));
    EXPECT_TRUE(ownHud.bools["ismultiplayer"]) << "on foot the player's own HUD again";
}

// A player holding weapon 2 and a hand of its own, and a craft that shows its own hand.
class PilotHands : public PilotInterfaces {
protected:
    void SetUp() override {
        PilotInterfaces::SetUp();
        // The definitions must be known before anything is spawned from them. The cockpit hand has
        // priority 2 against 1 for the player's own, so it can take the other's place.
        decls.AddDefinitions(R"(
entityDef test_cockpit_hand { "spawnclass" "wqHand" "priority" "2" }
entityDef test_own_hand { "spawnclass" "wqHand" "priority" "1" }
entityDef test_held_weapon { "spawnclass" "zkEntity" }
)");
        StartHall();
        player = SpawnPilotPlayer();
        // Gives weapon number 2 a definition to resolve to, as the tests expect that number to be
        // raised again after the ride.
        player->spawnArgs.Set("def_weapon2", "test_held_weapon");
        held = Hold("held", 2);
        ownHand = wqHand::AddHand(player, "test_own_hand", true);
        ASSERT_NE(ownHand, nullptr);
        ASSERT_EQ(player->hand, gameLocal.HandleOf(ownHand));
        craft = SpawnCraft("craft", zkVec3(0, 0, 100), {{"def_hand", "test_cockpit_hand"}});
    }

    // A stand-in weapon entity carried as the current weapon of the number.
    zkEntity* Hold(const char* name, int weaponNum) {
        // Sets the handle and the number directly, without the player's own weapon switching. The
        // ideal weapon is left alone, so a test that needs it to agree sets it itself.
        zkEntity* weapon = SpawnClass<zkEntity>({{"name", name}});
        player->weapon = gameLocal.HandleOf(weapon);
        player->currentWeapon = weaponNum;
        return weapon;
    }

    // The mark is an earlier size of the same output and must not exceed the present one, or
    // substr throws.
    std::string OutputSince(size_t mark) const { return Output().substr(mark); }

    wqPlayer* player = nullptr;
    zkEntity* held = nullptr;
    wqHand* ownHand = nullptr;
    TestCraft* craft = nullptr;
};

TEST_F(PilotHands, TheWeaponAndHandWaitAsideWhileTheVehiclesHandIsShown) {
    player->EnterVehicle(craft);
    ASSERT_TRUE(craft->HasPilot());
    EXPECT_EQ(player->GetWeaponEntity(), nullptr) << "no weapon while flying";
    EXPECT_TRUE(held->IsHidden());
    EXPECT_TRUE(ownHand->IsHidden());
    zkEntity* cockpit = gameLocal.EntityForHandle(player->hand);
    ASSERT_NE(cockpit, nullptr) << "the vehicle's hand is given";
    EXPECT_NE(cockpit, ownHand);
    ASSERT_TRUE(cockpit->IsType(wqHand::Type));
    EXPECT_TRUE(static_cast<wqHand*>(cockpit)->IsAttached());
    EXPECT_EQ(static_cast<wqHand*>(cockpit)->GetOwner(), player);
    // The handle is kept and not the pointer: the hand is removed later, and a handle can still be
    // asked then and answers null.
    const int cockpitHandle = player->hand;
    auto* iface = static_cast<wqPlayerVehicleInterface*>(player->GetVehicleInterface());
    EXPECT_EQ(iface->GetControlHand(), nullptr) << "a hand that is no control hand moves no stick";

    // Getting out reverses the swap: the player's own hand is current, visible, attached and ready
    // again, and weapon 2 is made the ideal one, with the raise state set to bring it up.
    craft->ProcessEvent(&EV_WqGetOut);
    ASSERT_FALSE(player->InVehicle());
    EXPECT_EQ(player->hand, gameLocal.HandleOf(ownHand));
    EXPECT_FALSE(ownHand->IsHidden());
    EXPECT_TRUE(ownHand->IsAttached());
    EXPECT_EQ(ownHand->GetState(), wqHand::STATE_READY);
    EXPECT_EQ(player->idealWeapon, 2) << "the weapon held before is forced back";
    EXPECT_EQ(player->weaponScriptState, zkStr("RaiseWeapon"));
    // The cockpit hand is looked for after a little game time, as it need not be gone the moment
    // the pilot leaves.
    RunFor(32);
    EXPECT_EQ(gameLocal.EntityForHandle(cockpitHandle), nullptr) << "the vehicle's hand goes";
}

// An archive left from an earlier ride must not take the weapon the player holds now.
TEST_F(PilotHands, AVehicleWithoutAHandLeavesTheWeaponHeldNowAlone) {
    // The first ride puts weapon 2 aside and gives it back. The player then takes up weapon 5, so
    // a craft without a hand that brought back the earlier weapon would show as a 2 or as a hidden
    // entity.
    player->EnterVehicle(craft);
    craft->ProcessEvent(&EV_WqGetOut);
    ASSERT_EQ(player->idealWeapon, 2);
    zkEntity* later = Hold("later", 5);
    player->idealWeapon = 5;
    TestCraft* bare = SpawnCraft("bare", zkVec3(200, 0, 100));
    // Taken after the first ride, so the search at the end covers the messages of the second one
    // alone.
    const size_t mark = Output().size();
    player->EnterVehicle(bare);
    ASSERT_TRUE(bare->HasPilot());
    EXPECT_EQ(player->GetWeaponEntity(), later) << "nothing is put aside";
    bare->ProcessEvent(&EV_WqGetOut);
    EXPECT_EQ(player->GetWeaponEntity(), later);
    EXPECT_EQ(player->idealWeapon, 5);
    EXPECT_FALSE(later->IsHidden());
    EXPECT_EQ(OutputSince(mark).find("no player set"), std::string::npos) << OutputSince(mark);
}

TEST_F(PilotHands, ASavedRideGivesTheWeaponAndHandBackAfterLoading) {
    // Copied as a string, because the hand object and the name it holds do not outlast the load.
    const std::string ownHandName = ownHand->GetName();
    player->EnterVehicle(craft);
    ASSERT_TRUE(craft->HasPilot());
    // Saves in the middle of the ride, while weapon and hand are put aside; an empty result means
    // that loading raised no error.
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    // Craft, player and hand are all fetched again, since the fixture's pointers belong to the
    // game before the load. The player is taken from entity slot 0.
    auto* back = static_cast<TestCraft*>(gameLocal.FindEntity("craft"));
    auto* pilot = static_cast<wqPlayer*>(gameLocal.entities[0]);
    zkEntity* hand = gameLocal.FindEntity(ownHandName.c_str());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(pilot, nullptr);
    ASSERT_NE(hand, nullptr);
    ASSERT_TRUE(back->HasPilot());
    EXPECT_TRUE(hand->IsHidden());
    // Lets the loaded game run on briefly before the pilot leaves, so the return of hand and
    // weapon has to work from restored state in a running game.
    RunFor(16);
    back->ProcessEvent(&EV_WqGetOut);
    EXPECT_EQ(pilot->hand, gameLocal.HandleOf(hand));
    EXPECT_FALSE(hand->IsHidden());
    EXPECT_EQ(pilot->idealWeapon, 2);
}

}  // namespace
