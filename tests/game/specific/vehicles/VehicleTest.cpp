// The vehicle base on the hall map: its abstract class and operation order,
// both physics set-ups, thrust, power, buttons and impulses, collisions,
// damage and death, save/restore mid-flight, snapshots (malformed ones
// included), the HUD, the gui command that seats an actor, and the lights.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "baselib/math/Quat.h"
#include "baselib/parse/Lexer.h"
#include "framework/DeclManager.h"
#include "framework/NetworkSystem.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/net/NetworkState.h"
#include "game/world/Light.h"
#include "tests/game/specific/vehicles/VehicleFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/RecordingHud.h"
#include "tests/game/support/ScopedNetworkSystem.h"
#include "tests/support/VtableIndex.h"

// Exercises the vehicle base class from spawn to removal, with a player or a monster at the
// controls. A test starts the hall, usually seats a pilot, then feeds the craft directly with
// commands, damage, contacts or snapshot bits, and reads the craft's getters or the logs TestCraft
// keeps. The pilot is the hinge: its entry switches the physics, makes the lights and lets the
// craft take damage, and its ejection removes the lights and hides the craft. Several tests set
// flags on the shared gameLocal around the call under test and put them back afterwards.
const zkEventDef EV_TestCraftAttack("testCraftAttack");
// Takes the attack event's name with "Done" added. The held-attack test names just the first event
// in its "attackFunc" key and still sees this one run, so the two names have to keep this
// relation.
const zkEventDef EV_TestCraftAttackDone("testCraftAttackDone");

// The header declares the two test classes for several test sources, so their definitions stand in
// this one; a second copy would clash at link time. The entries tie the two script events to the
// counters in TestCraft.
ZK_CLASS_DECLARATION(wqVehicle, TestCraft)
    ZK_EVENT(EV_TestCraftAttack, TestCraft::Event_Attack)
    ZK_EVENT(EV_TestCraftAttackDone, TestCraft::Event_AttackDone)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqVehicleThruster, TestThruster)
ZK_END_CLASS

namespace {

using vehicletest::VehicleWorld;

// PilotedByMonster needs a running hall, while PilotedByPlayerUnderFire starts one itself, so a
// test calls StartHall before the first and leaves it out before the second. Neither helper checks
// that the pilot was accepted, which is why many tests assert HasPilot right after the call.
class Vehicles : public VehicleWorld {
protected:
    // A craft with a monster at the controls.
    std::pair<TestCraft*, zkAI*> PilotedByMonster(const VehicleWorld::Args& extra = {}) {
        TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100), extra);
        zkAI* monster = SpawnMonster("driver", zkVec3(-200, 0, 1));
        monster->EnterVehicle(craft);
        return {craft, monster};
    }

    // On the hall, a craft with the player at the controls and a monster to shoot at it.
    std::tuple<TestCraft*, wqPlayer*, zkAI*> PilotedByPlayerUnderFire() {
        StartHall();
        TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
        wqPlayer* player = SpawnPilotPlayer();
        player->EnterVehicle(craft);
        return {craft, player, SpawnMonster("shooter", zkVec3(300, 0, 1))};
    }

    static traceResult_t Contact(const zkVec3& normal, const zkMaterial* material, zkEntity* other) {
        // Zeroed first, so the parts of the trace that are not set below are plain zeros. Without
        // another entity the contact counts as one with the world.
        traceResult_t trace = {};
        trace.fraction = 0.5f;
        trace.c.normal = normal;
        trace.c.material = material;
        trace.c.entityNum = other != nullptr ? other->entityNumber : WORLD_ENTITY_NUMBER;
        return trace;
    }
};

TEST_F(Vehicles, TheBaseClassIsAbstractAndItsOperationsFollowTheRenderEntitysInOrder) {
    StartHall();
    // Noting how many warnings there are lets WarningsSince return those of this spawn alone.
    const size_t mark = TestHost().common.warnings.size();
    EXPECT_EQ(gameLocal.SpawnEntityType(wqVehicle::Type, nullptr), nullptr);
    const std::vector<std::string> warnings = triggertest::WarningsSince(mark);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("Cannot instanciate abstract class wqVehicle."), std::string::npos) << warnings[0];

    // The operations in the order of their table slots. The slots must be consecutive and begin
    // right after UpdateCombatModel, so a virtual function added, removed or moved among them
    // shifts the later ones and fails at the first one out of place.
    const int order[] = {
        VtableIndex(&wqVehicle::GetPilotPosition), VtableIndex(&wqVehicle::GetPilotAxis),
        VtableIndex(&wqVehicle::ApplyBoost), VtableIndex(&wqVehicle::ApplyImpactPush),
        VtableIndex(&wqVehicle::SetDock), VtableIndex(&wqVehicle::ClearDock), VtableIndex(&wqVehicle::IsDocked),
        VtableIndex(&wqVehicle::GetPilot), VtableIndex(&wqVehicle::GetPilotInterface),
        VtableIndex(&wqVehicle::SetPilotInterface), VtableIndex(&wqVehicle::GetThrustFactor),
        VtableIndex(&wqVehicle::WillAcceptPilot), VtableIndex(&wqVehicle::AcceptPilot),
        VtableIndex(&wqVehicle::VehicleHook141), VtableIndex(&wqVehicle::EjectPilot),
        VtableIndex(&wqVehicle::HasRoomForPilot), VtableIndex(&wqVehicle::SwitchToActive),
        VtableIndex(&wqVehicle::SwitchToInactive), VtableIndex(&wqVehicle::HasPilot),
        VtableIndex(&wqVehicle::IsVacant), VtableIndex(&wqVehicle::GetFireOrigin),
        VtableIndex(&wqVehicle::GetFireAxis), VtableIndex(&wqVehicle::UpdateGravity),
        VtableIndex(&wqVehicle::ProcessPilotInput), VtableIndex(&wqVehicle::GetFireRecoil),
        VtableIndex(&wqVehicle::GetFireRate), VtableIndex(&wqVehicle::UpdateHud),
        VtableIndex(&wqVehicle::ProcessImpulse), VtableIndex(&wqVehicle::FindFunctionEvent),
        VtableIndex(&wqVehicle::InitAIScriptFunctions), VtableIndex(&wqVehicle::SetupPhysics),
        VtableIndex(&wqVehicle::InitInactivePhysics), VtableIndex(&wqVehicle::InitActivePhysics),
        VtableIndex(&wqVehicle::SetInactiveModel), VtableIndex(&wqVehicle::SetActiveModel),
        VtableIndex(&wqVehicle::CreateHeadlight), VtableIndex(&wqVehicle::FreeHeadlight),
        VtableIndex(&wqVehicle::SetHeadlight), VtableIndex(&wqVehicle::CreateDomeLight),
        VtableIndex(&wqVehicle::FreeDomeLight), VtableIndex(&wqVehicle::StopAndHide),
        VtableIndex(&wqVehicle::KillPilot), VtableIndex(&wqVehicle::PerformDeathAction),
        VtableIndex(&wqVehicle::Event_FireCannon)};
    ASSERT_EQ(std::size(order), 44u);
    EXPECT_EQ(order[0], VtableIndex(&wqRenderEntity::UpdateCombatModel) + 1);
    for (size_t i = 1; i < std::size(order); i++) {
        EXPECT_EQ(order[i], order[0] + static_cast<int>(i)) << "operation " << i + 1;
    }
}

TEST_F(Vehicles, AnEmptyVehicleStandsOnItsCollisionModelAndAPilotMakesItAMovingBox) {
    StartHall();
    // Turned by 90 degrees so that the seat position further down shows whether the pilot's offset
    // is rotated with the craft.
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100), {{"angle", "90"}});
    // One physics object serves both states: it is fetched once here and read again after the
    // pilot has entered, when its bounds have grown from the model's 16 units to the 32 of the
    // definition's box.
    const zkPhysics* body = craft->GetPhysics();
    EXPECT_EQ(body, &craft->GetVehiclePhysics());
    EXPECT_EQ(body->GetContents(-1), wqVehicle::VEHICLE_CONTENTS);
    EXPECT_EQ(body->GetClipMask(-1), wqVehicle::INACTIVE_CLIP_MASK);
    EXPECT_EQ(body->GetBounds(-1).max, zkVec3(16, 16, 16));
    EXPECT_FALSE(craft->entityFlags.takedamage);
    EXPECT_TRUE(craft->IsVacant());

    wqPlayer* player = SpawnPilotPlayer();
    // The player's mask is given the hunter clip bit on purpose. The vehicle takes over its
    // pilot's mask without that bit, and the check below could not show the removal if the bit had
    // not been there.
    player->GetPhysics()->SetClipMask(player->GetPhysics()->GetClipMask(-1) | CONTENTS_HUNTERCLIP, -1);
    const int playerMask = player->GetPhysics()->GetClipMask(-1);
    player->EnterVehicle(craft);
    ASSERT_TRUE(craft->HasPilot());
    EXPECT_EQ(craft->GetPilot(), player);
    EXPECT_TRUE(craft->entityFlags.takedamage);
    EXPECT_TRUE(craft->entityFlags.neverDormant);
    EXPECT_EQ(body->GetBounds(-1).max, zkVec3(32, 32, 16));
    EXPECT_EQ(body->GetContents(-1), wqVehicle::VEHICLE_CONTENTS);
    EXPECT_EQ(body->GetClipMask(-1), (playerMask & ~CONTENTS_HUNTERCLIP) | wqVehicle::ACTIVE_CLIP_MASK);
    EXPECT_FLOAT_EQ(craft->GetThrustScale(), wqVehicle::ACTIVE_THRUST_SCALE);
    // The view id is the entity number plus one, so it is 1 for the player in slot 0.
    EXPECT_EQ(craft->GetRenderEntity()->suppressSurfaceInViewID, player->entityNumber + 1);
    zkVec3 seat;
    craft->GetPilotPosition(seat);
    // The pilot offset (8, 0, 4) turned by 90 degrees becomes (0, 8, 4); added to the origin (0,
    // 0, 100) it gives this point.
    EXPECT_TRUE(seat.Compare(zkVec3(0, 8, 104), 0.01f))
        << seat.ToString() << " axis " << craft->GetAxis()[0].ToString() << ": the seat turns with the vehicle";

    Frame();
    EXPECT_EQ(craft->GetPhysics()->GetAxis(), mat3Identity) << "the piloted body only translates";
    EXPECT_EQ(craft->GetAxis(), craft->GetRenderEntity()->axis) << "the vehicle draws with its own axis";
}

TEST_F(Vehicles, AMissingCollisionModelWarnsAndTheVehicleStillSpawns) {
    StartHall();
    TestCraft* craft = SpawnCraft("lost", zkVec3(0, 0, 40), {{"clipmodel", "models/none_such"}});
    ASSERT_NE(craft, nullptr);
    EXPECT_NE(Output().find("wqVehicle 'lost' at (0 0 40): cannot load collision model models/none_such"),
              std::string::npos)
        << Output();
    EXPECT_NE(craft->GetPhysics()->GetClipModel(), nullptr) << "it stands on its box";
    Frame();
    // A craft whose model loads has VEHICLE_CONTENTS here, as the test before this one shows. The
    // contents stay at this value even after a frame has run.
    EXPECT_EQ(craft->GetPhysics()->GetContents(-1), CONTENTS_BODY) << "nothing else of the empty set-up was applied";
}

TEST_F(Vehicles, ThrustFollowsTheMoveBytesWithACombinedMoveAsLongAsItsStrongestPart) {
    StartHall();
    auto [craft, monster] = PilotedByMonster();
    ASSERT_TRUE(craft->HasPilot());
    craft->SetAxis(mat3Identity);
    // The rows depend on their order, because the thrust scale carries over: with thrustAccel 2 it
    // goes from 1 to 2 to 4, stays at thrustMax 4, and drops to thrustMin 1 on input of zero. Row
    // three shows the length rule: (-60, 80) has length 100 but its strongest part is 80, so
    // (-120, 0, 160) shrinks by 0.8 to (-96, 0, 128), and the scale of 4 then makes it (-384, 0,
    // 512).
    const struct {
        const char* name;
        int forward, right, up;
        zkVec3 boost;        // before the thrust scale
        float scaleAfter;
    } cases[] = {
        {"forward alone", 127, 0, 0, zkVec3(254, 0, 0), 1.0f},
        {"forward and right", 127, 127, 0, zkVec3(254, -254, 0) * (1.0f / std::sqrt(2.0f)), 2.0f},
        {"up and back", -60, 0, 80, zkVec3(-120, 0, 160) * (80.0f / 100.0f), 4.0f},
        {"held at the top", 0, -127, 0, zkVec3(0, 254, 0), 4.0f},
        {"no input", 0, 0, 0, vec3Zero, 1.0f},
        {"grows again from the bottom", 127, 0, 0, zkVec3(254, 0, 0), 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        craft->boosts.clear();
        const userCommand_t cmd = Move(c.forward, c.right, c.up);
        craft->ProcessPilotInput(&cmd, nullptr);
        EXPECT_FLOAT_EQ(craft->GetThrustScale(), c.scaleAfter);
        // Without input ApplyBoost is not called at all, rather than called with a zero vector.
        if (c.boost == vec3Zero) {
            EXPECT_TRUE(craft->boosts.empty());
            continue;
        }
        ASSERT_EQ(craft->boosts.size(), 1u);
        // The boost is multiplied by the scale as it stands after the call, so the scale is moved
        // on first and applied second.
        EXPECT_TRUE(craft->boosts[0].Compare(c.boost * c.scaleAfter, 0.01f)) << craft->boosts[0].ToString();
    }
}

TEST_F(Vehicles, PowerIsTakenGivenAndCappedAndAGodModePilotSpendsNone) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    // Consuming more than there is takes what is left and reports failure: 20 less 30 ends at 0
    // with false. The gun differs, as it refuses before it spends. Giving is held between 0 and
    // the definition's maxPower of 100, and a negative amount takes power away.
    const struct {
        int start;
        const char* op;
        int amount;
        bool result;
        int after;
    } cases[] = {
        {100, "consume", 30, true, 70}, {20, "consume", 30, false, 0}, {10, "give", -1000, true, 0},
        {10, "give", 1000, true, 100},  {50, "give", 20, true, 70},    {0, "consume", 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.amount));
        // Empties the craft whatever the row before left in it, since the power stops at 0; the
        // second call then fills it to the row's start.
        craft->GivePower(-100000);
        craft->GivePower(c.start);
        const bool result = std::string(c.op) == "consume" ? craft->ConsumePower(c.amount) : (craft->GivePower(c.amount), true);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(craft->GetPower(), c.after);
    }

    TestCraft* empty = SpawnCraft("empty", zkVec3(200, 0, 100), {{"maxPower", "0"}});
    EXPECT_EQ(empty->GetPower(), 0);
    EXPECT_FALSE(empty->ConsumePower(1));
    wqPlayer* player = SpawnPilotPlayer();
    player->EnterVehicle(empty);
    player->godmode = true;
    // God mode answers true even with nothing to spend, and leaves the power at 0 rather than
    // below it.
    EXPECT_TRUE(empty->ConsumePower(1));
    EXPECT_EQ(empty->GetPower(), 0);
}

TEST_F(Vehicles, HeldAttackRunsItsFunctionEveryFrameAndTheDoneFunctionOnceAndASuppressedButtonWaits) {
    StartHall();
    auto [craft, monster] = PilotedByMonster({{"attackFunc", "testCraftAttack"}});
    ASSERT_TRUE(craft->HasPilot());
    const userCommand_t held = Move(0, 0, 0, BUTTON_ATTACK);
    const userCommand_t released = Move(0, 0, 0);
    // Held input repeats the attack on each call, five calls for five attacks. The done function
    // hangs on the change from held to released, so the second released call adds none.
    for (int i = 0; i < 5; i++) {
        craft->ProcessPilotInput(&held, nullptr);
    }
    craft->ProcessPilotInput(&released, nullptr);
    craft->ProcessPilotInput(&released, nullptr);
    EXPECT_EQ(craft->attacks, 5);
    EXPECT_EQ(craft->attackDones, 1);

    craft->ProcessPilotInput(&held, nullptr);
    // Suppression begins after the sixth attack and lasts until the button is let go. The two held
    // calls that follow add nothing, yet the release still counts as the end of the sixth attack.
    craft->SuppressAttack();
    craft->ProcessPilotInput(&held, nullptr);
    craft->ProcessPilotInput(&held, nullptr);
    EXPECT_EQ(craft->attacks, 6) << "nothing runs while suppressed and held";
    craft->ProcessPilotInput(&released, nullptr);
    EXPECT_EQ(craft->attackDones, 2) << "the release ends the suppression and runs the done function once";
    craft->ProcessPilotInput(&released, nullptr);
    EXPECT_EQ(craft->attackDones, 2);
    craft->ProcessPilotInput(&held, nullptr);
    EXPECT_EQ(craft->attacks, 7);
}

TEST_F(Vehicles, FireLeavesADockedVehicleThroughTheAttackRuleAndNeverOnAClient) {
    // The attack button is looked at first: pressed without its own key set, it decides the
    // matter, and the alternate button is not asked even though its key is set. That is the third
    // row.
    const struct {
        const char* name;
        const char* fireToExit;
        const char* altFireToExit;
        uint8_t buttons;
        bool client;
        bool lockedDock;
        bool leaves;
    } cases[] = {
        {"both buttons, both keys", "1", "1", BUTTON_ATTACK | BUTTON_ATTACK_ALT, false, false,
         true},
        {"alt alone", "0", "1", BUTTON_ATTACK_ALT, false, false, true},
        {"attack without its key skips alt", "0", "1", BUTTON_ATTACK | BUTTON_ATTACK_ALT, false,
         false, false},
        {"client", "1", "1", BUTTON_ATTACK, true, false, false},
        {"a locked dock that does not let out", "1", "1", BUTTON_ATTACK, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartHall();
        auto [craft, monster] = PilotedByMonster({{"fireToExit", c.fireToExit}, {"altFireToExit", c.altFireToExit}});
        const userCommand_t pressed = Move(0, 0, 0, c.buttons);
        // The same press is tried before there is a dock, so that leaving later can be put down to
        // the dock.
        craft->ProcessPilotInput(&pressed, nullptr);
        EXPECT_TRUE(craft->HasPilot()) << "undocked, fire does not leave";
        zkDict args;
        args.Set("classname", "test_dock");
        zkEntity* dock = nullptr;
        ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &dock));
        craft->SetDock(dock);
        if (c.lockedDock) {
            dock->ProcessEvent(&EV_WqLockVehicleInDock);
        }
        const userCommand_t none = Move(0, 0, 0);
        // Lets the buttons go between the two presses, so the second begins from a released state.
        craft->ProcessPilotInput(&none, nullptr);
        // The client flag covers this one call; spawning, docking and the tear-down run without
        // it.
        gameLocal.isClient = c.client;
        craft->ProcessPilotInput(&pressed, nullptr);
        gameLocal.isClient = false;
        EXPECT_EQ(craft->HasPilot(), !c.leaves);
        EXPECT_EQ(monster->InVehicle(), !c.leaves);
        // The next case spawns the same names again, so it gets a new world. The set-up has to
        // follow here too, because the test framework tears the fixture down after the last case.
        TearDown();
        SetUp();
    }
}

TEST_F(Vehicles, ImpulseSixteenTogglesTheHeadlightOnEachNewImpulse) {
    StartHall();
    auto [craft, monster] = PilotedByMonster({{"headlight", "1"}, {"headlight_frustum", "100 50 50"}});
    ASSERT_NE(craft->GetHeadlight(), nullptr);
    userCommand_t cmd = Move(0, 0, 0);
    cmd.impulse = wqPlayer::IMPULSE_LIGHTER;
    // An impulse counts as new when the sequence bit differs from the last command's; the impulse
    // number itself stays the same throughout. The bit goes to 1, stays 1, then returns to 0,
    // which makes two toggles out of three commands.
    cmd.flags = UCF_IMPULSE_SEQUENCE;
    craft->ProcessPilotInput(&cmd, nullptr);
    EXPECT_TRUE(craft->IsHeadlightOn());
    EXPECT_EQ(craft->GetRenderEntity()->materialParms[6], 1.0f);
    craft->ProcessPilotInput(&cmd, nullptr);
    EXPECT_TRUE(craft->IsHeadlightOn()) << "the same impulse sequence is not a new impulse";
    cmd.flags = 0;
    craft->ProcessPilotInput(&cmd, nullptr);
    EXPECT_FALSE(craft->IsHeadlightOn());
    // Parameter 6 follows the lamp on the craft's render entity, checked above, and on the light's
    // own, checked here.
    EXPECT_EQ(craft->GetHeadlight()->GetRenderEntity()->materialParms[6], 0.0f);
}

// Switching restarts the light's own clock (parameter 4): snapshots that
// repeat the server's state must leave a client's light running as it is.
TEST_F(Vehicles, ASnapshotSwitchesAClientsHeadlightOnlyWhenItsBitChanges) {
    StartHall();
    const Args lamp = {{"headlight", "1"}, {"headlight_frustum", "100 50 50"}};
    TestCraft* server = PilotedByMonster(lamp).first;
    TestCraft* client = SpawnCraft("client", zkVec3(200, 0, 100), lamp);
    SpawnMonster("rider", zkVec3(200, -200, 1))->EnterVehicle(client);
    ASSERT_NE(client->GetHeadlight(), nullptr) << "a vehicle makes its light when a pilot gets in";
    const auto lightClock = [&] { return client->GetHeadlight()->GetRenderEntity()->materialParms[4]; };
    const struct {
        bool serverLight;
        bool switches;
    } steps[] = {{true, true}, {true, false}, {true, false}, {false, true}, {false, false}, {true, true}};
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "server light " << step.serverLight << " at " << gameLocal.time);
        // Moves game time on, so that a restarted clock would read differently from the value
        // noted below.
        Frame();
        // The server's lamp is switched on a difference alone, so the repeated steps really send
        // an unchanged state.
        if (server->IsHeadlightOn() != step.serverLight) {
            server->SetHeadlight(step.serverLight);
        }
        const float before = lightClock();
        CarrySnapshot(*server, *client);
        EXPECT_EQ(client->IsHeadlightOn(), step.serverLight);
        EXPECT_EQ(client->GetHeadlight()->GetRenderEntity()->materialParms[6], step.serverLight ? 1.0f : 0.0f);
        // A switch sets the clock to minus the game time in seconds, for example -0.5 at 500 ms.
        // Without a switch the old value must stand exactly.
        EXPECT_EQ(lightClock(), step.switches ? -static_cast<float>(gameLocal.time) / 1000.0f : before);
    }
}

TEST_F(Vehicles, CollisionsSoundAboveFortyAndDamageAboveTwoHundredUnlessTheSurfaceSaysNoImpact) {
    StartHall();
    auto [craft, monster] = PilotedByMonster({{"damageSelfOnCollision", "1"}, {"damageOtherOnCollision", "1"}});
    // Both materials are found by tracing down onto the hall: the bare floor at the middle, and
    // the noimpact plate that covers 300 to 400 on both axes.
    const zkMaterial* solid = FloorMaterial(0, 0);
    const zkMaterial* quiet = FloorMaterial(350, 350);
    ASSERT_NE(solid, nullptr);
    ASSERT_NE(quiet, nullptr);
    zkAI* victim = SpawnMonster("victim", zkVec3(300, 300, 1));
    victim->spawnArgs.Set("vehicledamagescale", "1");
    // Both limits are exclusive: 40 is silent and 41 sounds, 200 does no harm and 201 does. The
    // noimpact surface stays quiet at 650, and a contact without a material does so even at 900.
    const struct {
        float speed;
        const zkMaterial* material;
        bool sound;
        bool damage;
    } cases[] = {
        {40, solid, false, false}, {41, solid, true, false},  {200, solid, true, false},
        {201, solid, true, true},  {650, quiet, false, false}, {900, nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        craft->sounds.clear();
        craft->health = 100;
        victim->health = 1000;
        // The normal faces straight against the motion, so the row's speed is the whole speed into
        // the surface.
        const traceResult_t trace = Contact(zkVec3(-1, 0, 0), c.material, victim);
        EXPECT_FALSE(craft->Collide(trace, zkVec3(c.speed, 0, 0)));
        EXPECT_EQ(craft->SoundsNamed("snd_bounce@5"), c.sound ? 1 : 0);
        EXPECT_EQ(craft->health < 100, c.damage);
        EXPECT_EQ(victim->health < 1000, c.damage);
    }
    victim->health = 1000;
    // The plain collision definition holds 10; times the scale of 5 it takes 50 from the 1000.
    craft->Collide(Contact(zkVec3(-1, 0, 0), solid, victim), zkVec3(600, 0, 0));
    EXPECT_EQ(victim->health, 950) << "scale 5 is far below the victim's health: the plain collision damage";
    victim->health = 100;
    // At 100 health the gib definition, 50 before scaling, replaces the plain one. The plain hit
    // of 50 would have left the victim at 50, so a health of 0 or less proves the change.
    craft->Collide(Contact(zkVec3(-1, 0, 0), solid, victim), zkVec3(600, 0, 0));
    EXPECT_LE(victim->health, 0) << "5 x 20 reaches the victim's health: the gib damage";
}

TEST_F(Vehicles, APlayerPilotRecordsWhoHurtsTheVehicleExceptOnAClient) {
    auto [craft, player, shooter] = PilotedByPlayerUnderFire();
    ASSERT_TRUE(craft->HasPilot());
    // The client case needs an attacker of its own: the shooter already has a slot with this same
    // game time and could not show that nothing was added.
    zkAI* sniper = SpawnMonster("sniper", zkVec3(-300, 300, 1));
    const auto recorded = [&](const zkEntity* ent) {
        for (const wqPlayer::attackerSlot_t& slot : player->attackerSlots) {
            // A slot counts when it names the attacker and carries the present game time, so an
            // older entry cannot pass for this hit.
            if (slot.handle == gameLocal.HandleOf(ent) && slot.time == gameLocal.time) {
                return true;
            }
        }
        return false;
    };
    craft->Damage(shooter, shooter, zkVec3(1, 0, 0), "damage_ten", 1.0f, 0);
    EXPECT_TRUE(recorded(shooter));
    gameLocal.isClient = true;
    craft->Damage(sniper, sniper, zkVec3(1, 0, 0), "damage_ten", 1.0f, 0);
    gameLocal.isClient = false;
    EXPECT_FALSE(recorded(sniper)) << "a client learns its attackers from the server";
}

// Reliable messages a server hands the network, with their receivers.
class ReliableMessages : public zkNetworkSystem {
public:
    ReliableMessages() = default;
    // networkSwap is bound to this very object, so a copied one would refer to the wrong recorder.
    ReliableMessages(const ReliableMessages&) = delete;
    ReliableMessages& operator=(const ReliableMessages&) = delete;

    void ServerSendReliableMessage(int clientNum, const zkBitMsg& msg) override {
        // The bytes are copied, because the test reads them after the call that passed the message
        // has returned.
        sent.push_back({clientNum, std::vector<uint8_t>(msg.GetReadData(), msg.GetReadData() + msg.GetSize())});
    }
    std::vector<std::pair<int, std::vector<uint8_t>>> sent;

private:
    // Declared after the log, so it is built later and destroyed earlier: the log exists for as
    // long as the swap does.
    ScopedNetworkSystem networkSwap{*this};
};

// The pilot's own client draws the damage indicators, so the server names the attacker to it.
TEST_F(Vehicles, AServerTellsThePilotsClientWhoHurtTheVehicle) {
    auto [craft, player, shooter] = PilotedByPlayerUnderFire();
    ASSERT_TRUE(craft->HasPilot());
    ReliableMessages network;
    const int localClient = gameLocal.localClientNum;
    // The player sits in slot 0. Making 1 the local client turns the pilot into a remote one,
    // which has to be told over the network.
    gameLocal.localClientNum = 1;
    gameLocal.isServer = true;
    craft->Damage(shooter, shooter, zkVec3(1, 0, 0), "damage_ten", 1.0f, 0);
    gameLocal.isServer = false;
    gameLocal.localClientNum = localClient;

    int notices = 0;
    for (auto& [to, bytes] : network.sent) {
        zkBitMsg msg;
        msg.Init(bytes.data(), static_cast<int>(bytes.size()));
        // The recorded bytes are put under a new message object, and its size has to be set by
        // hand before anything can be read back from them.
        msg.SetSize(static_cast<int>(bytes.size()));
        // The reads run from left to right and stop at the first mismatch: 8 bits of message type,
        // 32 of the entity's handle, 8 of the event number. A message that fails midway is
        // dropped, so its half-read state does not matter; one that passes is left standing at the
        // event's time.
        if (msg.ReadBits(8) != GAME_RELIABLE_MESSAGE_EVENT || msg.ReadBits(32) != gameLocal.HandleOf(player) ||
            msg.ReadBits(8) != 14) {
            continue;
        }
        notices++;
        EXPECT_EQ(to, player->entityNumber) << "only the pilot's client";
        msg.ReadBits(32);  // the event's time
        EXPECT_EQ(msg.ReadBits(8), 4) << "one spawn identifier";
        EXPECT_EQ(msg.ReadBits(32), gameLocal.HandleOf(shooter));
    }
    EXPECT_EQ(notices, 1);
}

TEST_F(Vehicles, DamageSparesGodModeOwnShotsAndNoDamageAndAMultiplayerPilotTakesAFifth) {
    StartHall();
    auto [craft, monster] = PilotedByMonster();
    craft->health = 100;
    craft->Damage(monster, monster, zkVec3(1, 0, 0), "damage_ten", 1.0f, 0);
    EXPECT_EQ(craft->health, 100) << "an AI pilot's own shot";
    zkAI* other = SpawnMonster("other", zkVec3(300, 0, 1));
    // The caller's scale of 3 would turn the definition's 10 into 30, yet the health falls by 10.
    craft->Damage(other, other, zkVec3(1, 0, 0), "damage_ten", 3.0f, 0);
    EXPECT_EQ(craft->health, 90) << "the caller's scale is not passed on";
    EXPECT_EQ(craft->GetLastAttacker(), other);
    EXPECT_EQ(craft->GetLastDamageTime(), gameLocal.time);
    // An unknown damage definition ends in a game error before the health is touched.
    EXPECT_THROW(craft->Damage(other, other, vec3Zero, "damage_none_such", 1.0f, 0), zkException);
    EXPECT_EQ(craft->health, 90);

    TestCraft* calm = SpawnCraft("calm", zkVec3(200, 200, 100), {{"noDamage", "1"}});
    wqPlayer* player = SpawnPilotPlayer();
    player->EnterVehicle(calm);
    calm->Damage(other, other, zkVec3(1, 0, 0), "damage_ten", 1.0f, 0);
    EXPECT_EQ(calm->health, 100);

    // From here a hit on the vehicle is shared with its player: 10 on the craft costs the pilot 10
    // / 5 = 2. The player leaves the first craft before entering the next.
    gameLocal.isMultiplayer = true;
    TestCraft* shared = SpawnCraft("shared", zkVec3(-200, 200, 100));
    player->ExitVehicle(calm);
    player->EnterVehicle(shared);
    ASSERT_TRUE(shared->HasPilot());
    player->health = 100;
    shared->Damage(other, other, zkVec3(1, 0, 0), "damage_ten", 1.0f, 0);
    EXPECT_EQ(shared->health, 90);
    EXPECT_EQ(player->health, 98) << "a fifth of the hit";
    // A seated player does not take damage by this flag, so passing the share on must leave it off
    // again.
    EXPECT_FALSE(player->entityFlags.takedamage) << "the pilot's flag is put back";
    shared->Damage(player, player, zkVec3(1, 0, 0), "damage_ten", 1.0f, 0);
    EXPECT_EQ(shared->health, 90) << "a player's own shot";
    player->godmode = true;
    shared->Damage(other, other, zkVec3(1, 0, 0), "damage_ten", 1.0f, 0);
    EXPECT_EQ(shared->health, 90);
    gameLocal.isMultiplayer = false;
}

TEST_F(Vehicles, ADyingVehicleDrainsItsPowerExplodesLaterAndWaitsForADialogueToEnd) {
    auto [craft, player, shooter] = PilotedByPlayerUnderFire();
    ASSERT_TRUE(craft->HasPilot());
    // 120 against 100 leaves -20, which lies between 0 and the gib health of -50, so the explosion
    // waits for its two-second delay instead of coming at once.
    craft->Damage(shooter, shooter, zkVec3(1, 0, 0), "damage_lethal", 1.0f, 0);
    EXPECT_LE(craft->health, 0);
    EXPECT_GE(craft->health, -50) << "above the gib health";
    EXPECT_EQ(craft->GetPower(), 0);
    EXPECT_EQ(zkEvent::NumQueuedEvents(craft, &EV_WqVehicleexplode), 1);
    player->StartDialogMode();
    RunFor(2000);
    EXPECT_TRUE(craft->HasPilot()) << "the pilot in a dialogue holds the explosion back";
    // Three seconds have now gone by, past the delay, and the dialogue still holds. The explosion
    // is put off and not dropped: it comes within 1100 ms of the dialogue's end.
    RunFor(1000);
    EXPECT_TRUE(craft->HasPilot());
    player->EndDialogMode();
    RunFor(1100);
    EXPECT_FALSE(craft->HasPilot());
    EXPECT_FALSE(player->InVehicle());
    EXPECT_TRUE(craft->IsHidden());
    EXPECT_EQ(craft->GetPhysics()->GetContents(-1), 0);
    EXPECT_LT(player->health, 100) << "the death action hurt the pilot";
    // A little more than the three seconds. The craft pointer is dead after this, so the check
    // goes by name.
    RunFor(3100);
    EXPECT_EQ(gameLocal.FindEntity("craft"), nullptr) << "removed three seconds after the pilot left";
}

TEST_F(Vehicles, AnEmptyVehicleKilledAnywayExplodesWithoutADeathAction) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    gameLocal.isMultiplayer = true;
    // The health before a hit is the present health plus the damage, here 0 + 10, so the craft
    // counts as alive until this kill.
    craft->health = 0;
    craft->Killed(nullptr, nullptr, 10, vec3Zero, 0);
    gameLocal.isMultiplayer = false;
    EXPECT_EQ(zkEvent::NumQueuedEvents(craft, &EV_WqVehicleexplode), 1);
    Frame();
    EXPECT_FALSE(craft->IsHidden()) << "without a pilot interface nothing happens";
    EXPECT_EQ(gameLocal.FindEntity("craft"), craft);
}

TEST_F(Vehicles, AVehicleSavedMidFlightFliesOnWithItsPilotGunAndRequests) {
    StartHall();
    auto [craft, monster] = PilotedByMonster();
    ASSERT_TRUE(craft->HasPilot());
    // The two requests are held by the pilot's interface and not by the craft, which is why they
    // are looked for there after the load.
    craft->ProcessEvent(&EV_WqThrustTowards, zkVec3(400, 0, 100), 0.5f);
    craft->ProcessEvent(&EV_WqOrientTowards, zkVec3(0, 400, 100), 1.0f);
    RunFor(160);
    const int power = craft->GetPower();
    const zkVec3 where = craft->GetPhysics()->GetOrigin();
    EXPECT_GT(where.x, 0.0f) << "it flew towards the target";

    // Entity pointers fetched before this line belong to the old world. The values to compare,
    // power and where, were copied out beforehand.
    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    auto* back = static_cast<TestCraft*>(gameLocal.FindEntity("craft"));
    auto* pilot = static_cast<zkAI*>(gameLocal.FindEntity("driver"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(pilot, nullptr);
    EXPECT_TRUE(back->HasPilot());
    EXPECT_EQ(back->GetPilot(), pilot);
    // The craft must point at the very interface that the restored pilot owns, not at a second
    // one.
    EXPECT_EQ(back->GetPilotInterface(), pilot->GetVehicleInterface());
    EXPECT_EQ(back->GetPower(), power);
    ASSERT_NE(back->GetFireController(), nullptr);
    EXPECT_EQ(back->GetFireController()->GetNumMuzzles(), 3);
    EXPECT_FLOAT_EQ(back->GetFireController()->GetYawSpread(), 1.5f);
    EXPECT_FLOAT_EQ(back->GetFireController()->GetSpread(), 0.25f) << "the AI's spread came back";
    wqAIVehicleInterface* iface = AIInterface(pilot);
    EXPECT_FLOAT_EQ(iface->GetThrustRate(), 0.5f);
    EXPECT_EQ(iface->GetOrientTarget(), zkVec3(0, 400, 100));
    RunFor(160);
    EXPECT_GT(back->GetPhysics()->GetOrigin().x, where.x) << "and flies on after the load";
}

TEST_F(Vehicles, SnapshotsRoundTripAndCheckWhatTheServerSends) {
    StartHall();
    auto [server, monster] = PilotedByMonster({{"def_domelight", "test_domelight"}, {"domelight", "1"}});
    // The client craft names the same dome light definition but has no pilot and so no light of
    // its own; the light it reports after the carry is the server's entity.
    TestCraft* client = SpawnCraft("client", zkVec3(200, 0, 100), {{"def_domelight", "test_domelight"}});
    // Half of the 200-degree yaw is 100 degrees, whose cosine is negative, so this rotation can
    // give a quaternion with w below zero. Since q and -q are the same rotation, the whole matrix
    // is compared and not the quaternion's parts.
    server->SetAxis(zkAngles(10, 200, 5).ToMat3());
    // 100 - 37 = 63 is what the client must show. The health of 5000 set next lies past the
    // field's limit; wrapped at 4096 it would arrive as 904.
    server->GivePower(-37);
    server->health = 5000;
    zkDict args;
    args.Set("classname", "test_dock");
    zkEntity* dock = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &dock));
    server->SetDock(dock);
    ASSERT_NE(server->GetDomeLight(), nullptr);
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetPower(), 63);
    EXPECT_EQ(client->health, wqVehicle::SNAPSHOT_HEALTH_MAX) << "clamped, not taken modulo 4096";
    for (int row = 0; row < 3; row++) {
        EXPECT_TRUE(client->GetAxis()[row].Compare(server->GetAxis()[row], 0.001f)) << "a rotation with w < 0 arrives whole";
    }
    EXPECT_EQ(client->GetDock(), dock);
    EXPECT_EQ(client->GetDomeLight(), server->GetDomeLight());
    EXPECT_EQ(client->GetPhysics()->GetClipMask(-1), server->GetPhysics()->GetClipMask(-1));

    server->SetDock(nullptr);
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetDock(), nullptr) << "handle 0 is no dock";

    // A pilot's handle offered as the dome light, or a light of another definition, is refused;
    // so is any dock handle that does not name a live dock.
    const int pilotHandle = gameLocal.HandleOf(monster);
    zkEntity* stranger = SpawnMonster("stranger", zkVec3(-300, -300, 1));
    // The pilot and the stranger are live entities of the wrong kind. The handle goes into the
    // dome light field and the dock field alike: the light taken over earlier must stay, and the
    // dock must stay empty.
    for (int handle : {pilotHandle, gameLocal.HandleOf(stranger), 123456}) {
        SCOPED_TRACE(handle);
        zkEntity* kept = client->GetDomeLight();
        // Nothing in the stream marks a field, so a field added to the vehicle's snapshot has to
        // be added here at the same place and width, or what follows it is read from the wrong
        // bits.
        ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
            server->GetVehiclePhysics().WriteToSnapshot(msg);
            msg.WriteBits(10, wqVehicle::SNAPSHOT_POWER_BITS);
            msg.WriteBits(50, wqVehicle::SNAPSHOT_HEALTH_BITS);
            msg.WriteBits(0, 1);
            // Three zero parts belong to the quaternion with w = 1, the rotation that turns
            // nothing, so the forward axis must read (1, 0, 0) afterwards.
            for (float part : {0.0f, 0.0f, 0.0f}) {
                int bits = 0;
                std::memcpy(&bits, &part, sizeof(bits));
                msg.WriteBits(bits, 32);
            }
            msg.WriteBits(0, VIEW_ID_BITS);
            msg.WriteBits(client->GetPhysics()->GetClipMask(-1), 32);
            msg.WriteBits(client->GetPhysics()->GetContents(-1), 32);
            msg.WriteBits(0, 1);
            msg.WriteBits(handle, 32);
            msg.WriteBits(handle, 32);
            client->WriteBindToSnapshot(msg);
            // 200 is far past the three muzzles a gun has here; the rest of the snapshot is still
            // taken.
            msg.WriteBits(200, wqVehicle::SNAPSHOT_MUZZLE_BITS);
        });
        EXPECT_EQ(client->GetDomeLight(), kept);
        EXPECT_EQ(client->GetDock(), nullptr) << "only a live dock is taken";
        EXPECT_TRUE(client->GetAxis()[0].Compare(zkVec3(1, 0, 0), 1e-6f)) << "the sent rotation is taken";
        EXPECT_EQ(client->health, 50);
    }
}

// A part of the sent rotation that is no number, infinite or past one fails the read with the game error of a bad
// snapshot; a sound rotation turns the client's craft, which plays a frame on it.
TEST_F(Vehicles, ARotationPartThatIsNoUsableNumberFailsTheSnapshot) {
    StartHall();
    TestCraft* server = SpawnCraft("server", zkVec3(0, 0, 100));
    TestCraft* client = SpawnCraft("client", zkVec3(200, 0, 100));
    // The rotation travels as three parts of a unit quaternion. None of them can lie beyond 1,
    // which is why the finite 50 in the table is refused along with the NaN and the infinity.
    const zkCQuat turned = zkAngles(10, 200, 5).ToQuat().ToCQuat();
    const struct {
        const char* name;
        zkVec3 parts;
        bool refused;
    } cases[] = {
        {"a sound rotation", zkVec3(turned.x, turned.y, turned.z), false},
        {"a part that is no number", zkVec3(std::nanf(""), 0, 0), true},
        {"an infinite part", zkVec3(0, INFINITY, 0), true},
        {"a part of 50", zkVec3(0, 0, 50.0f), true},
    };
    // The sound rotation comes first and plays its frame before the later rows break off a read
    // into the same craft.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = SnapshotReadError([&] {
            ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
                server->GetVehiclePhysics().WriteToSnapshot(msg);
                msg.WriteBits(10, wqVehicle::SNAPSHOT_POWER_BITS);
                msg.WriteBits(50, wqVehicle::SNAPSHOT_HEALTH_BITS);
                msg.WriteBits(0, 1);
                for (int i = 0; i < 3; i++) {
                    msg.WriteBits(FloatBits(c.parts[i]), 32);
                }
                msg.WriteBits(0, VIEW_ID_BITS);
                msg.WriteBits(client->GetPhysics()->GetClipMask(-1), 32);
                msg.WriteBits(client->GetPhysics()->GetContents(-1), 32);
                msg.WriteBits(0, 1);
                msg.WriteBits(0, 32);
                msg.WriteBits(0, 32);
                client->WriteBindToSnapshot(msg);
                msg.WriteBits(0, wqVehicle::SNAPSHOT_MUZZLE_BITS);
            });
        });
        // A refused read ends the case here, because the checks below hold for a snapshot that was
        // taken whole.
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        const zkMat3 expected = zkAngles(10, 200, 5).ToMat3();
        for (int row = 0; row < 3; row++) {
            EXPECT_TRUE(client->GetAxis()[row].Compare(expected[row], 0.001f)) << row;
        }
        Frame();
        EXPECT_TRUE(client->GetPhysics()->GetOrigin().IsFinite()) << "the craft plays on";
        EXPECT_TRUE(client->GetAxis()[0].IsFinite());
    }
}

TEST_F(Vehicles, TheMuzzleIndexFromASnapshotMustNameAMuzzle) {
    StartHall();
    auto [server, monster] = PilotedByMonster();
    auto [client, other] = std::pair<TestCraft*, zkAI*>(SpawnCraft("client", zkVec3(200, 0, 100)),
                                                         SpawnMonster("other", zkVec3(-100, -100, 1)));
    // The client craft needs a pilot of its own, since the sent index goes to a gun, and the gun
    // is set up for the pilot who gets in.
    other->EnterVehicle(client);
    ASSERT_NE(server->GetFireController(), nullptr);
    ASSERT_NE(client->GetFireController(), nullptr);
    server->GetFireController()->SetMuzzleIndex(2);
    CarrySnapshot(*server, *client);
    EXPECT_EQ(client->GetFireController()->GetMuzzleIndex(), 2);
    // The setter itself refuses: valid indices are 0 to 2, and an invalid one leaves the old value
    // standing.
    server->GetFireController()->SetMuzzleIndex(7);
    EXPECT_EQ(server->GetFireController()->GetMuzzleIndex(), 2) << "index 7 names no muzzle of three";
}

// The room a new pilot needs is the vehicle's active box: another solid in it takes the room, the
// candidate itself and what is bound to it do not.
TEST_F(Vehicles, TheRoomForAPilotIsTakenOnlyBySolidsOtherThanThePilotAndWhatItCarries) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    // Spawned at the craft's own origin, so the player overlaps the box from the start.
    wqPlayer* player = SpawnPilotPlayer(zkVec3(0, 0, 100));
    EXPECT_TRUE(craft->HasRoomForPilot(player)) << "the candidate standing in the box";
    EXPECT_FALSE(craft->HasRoomForPilot(nullptr)) << "but for anyone else it is in the way";

    // An empty craft reaches 16 units from its origin, so this one spans 24 to 56 on x and cuts
    // into the active box, which ends at 32.
    TestCraft* other = SpawnCraft("other", zkVec3(40, 0, 100));
    EXPECT_FALSE(craft->HasRoomForPilot(player)) << "another vehicle within 32 units";
    // Binding changes whom the other craft belongs to. It is still a solid inside the box, yet it
    // no longer takes the room.
    other->Bind(player, false);
    EXPECT_TRUE(craft->HasRoomForPilot(player)) << "what the candidate carries";
    other->Unbind();
    // At 200 the other craft begins at 184, clear of the box. It is unbound by now, so its
    // position alone explains the result.
    other->SetOrigin(zkVec3(200, 0, 100));
    EXPECT_TRUE(craft->HasRoomForPilot(player)) << "moved out of the box";
}

// "gibhealth" -50 and "explodedelay" 2: a kill that leaves the health at or above -50 drains the power
// and blows the vehicle up two seconds later, one below -50 blows it up at once (replacing the wait),
// and a vehicle that was dead already is left alone.
TEST_F(Vehicles, BelowItsGibHealthAVehicleBlowsUpAtOnceAboveItAfterItsDelay) {
    StartHall();
    auto [craft, monster] = PilotedByMonster();
    ASSERT_TRUE(craft->HasPilot());
    ASSERT_GT(craft->GetPower(), 0);

    // Whether the craft was alive is worked out as health plus damage: -10 + 5 is -5, so it was
    // dead before the hit and nothing is started.
    craft->health = -10;
    craft->Killed(nullptr, nullptr, 5, vec3Zero, 0);
    EXPECT_EQ(zkEvent::NumQueuedEvents(craft, &EV_WqVehicleexplode), 0) << "dead before this hit";
    EXPECT_GT(craft->GetPower(), 0);

    // -10 + 20 gives 10, alive before this hit, and -10 is not below -50, so the delayed explosion
    // is queued.
    craft->Killed(nullptr, nullptr, 20, vec3Zero, 0);
    EXPECT_EQ(craft->GetPower(), 0) << "drained";
    RunFor(1000);
    EXPECT_TRUE(craft->HasPilot()) << "the blast waits its two seconds";
    EXPECT_EQ(zkEvent::NumQueuedEvents(craft, &EV_WqVehicleexplode), 1);

    // -60 + 70 gives 10, alive once more, but -60 is below -50. A count of 2 after this kill would
    // mean that the first explosion was still pending beside the new one.
    craft->health = -60;
    craft->Killed(nullptr, nullptr, 70, vec3Zero, 0);
    EXPECT_EQ(zkEvent::NumQueuedEvents(craft, &EV_WqVehicleexplode), 1) << "the wait is replaced";
    Frame();
    EXPECT_FALSE(craft->HasPilot()) << "below the gib health it goes at once";
    EXPECT_FALSE(monster->InVehicle());
}

TEST_F(Vehicles, AVehicleWithoutNodropFallsToTheFloorAndOneWithItStaysPut) {
    StartHall();
    // The test definition sets "nodrop", so this craft keeps its place in spite of the gravity it
    // is given.
    TestCraft* kept = SpawnCraft("kept", zkVec3(0, 0, 100), {{"inactiveGravity", "0 0 -1066"}});
    TestCraft* dropped =
        SpawnCraft("dropped", zkVec3(-200, 0, 100), {{"nodrop", "0"}, {"inactiveGravity", "0 0 -1066"}});
    // A free fall of 84 units at 1066 would take about 0.4 seconds. Finding the craft on the floor
    // after a single frame shows that it is set down there and not left to fall.
    Frame();
    EXPECT_FLOAT_EQ(kept->GetPhysics()->GetOrigin().z, 100.0f);
    EXPECT_TRUE(kept->GetPhysics()->IsAtRest());
    const zkPhysics* fallen = dropped->GetPhysics();
    EXPECT_NEAR(fallen->GetOrigin().z, 16.0f, 0.5f) << "its 16-unit half box on the hall's floor";
    EXPECT_FLOAT_EQ(fallen->GetOrigin().x, -200.0f);
    RunFor(160);
    EXPECT_FLOAT_EQ(kept->GetPhysics()->GetOrigin().z, 100.0f) << "still where it was placed";
}

// In a team game with team damage off, a team mate's shot spares a player's
// vehicle unless its definition says "noTeam"; anyone else's hurts it.
TEST_F(Vehicles, InATeamGameATeamMatesShotSparesAPlayersVehicleUnlessTeamDamageIsOn) {
    StartHall();
    decls.AddDefinitions("entityDef damage_noteam { \"damage\" \"10\" \"noTeam\" \"1\" }\n");
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    wqPlayer* pilot = SpawnPilotPlayer();
    pilot->EnterVehicle(craft);
    ASSERT_TRUE(craft->HasPilot());
    // SpawnPilotPlayer returns the player in slot 0 if there is one, so further players are
    // spawned directly, into slots 1 and 2, with their team among the keys.
    auto* mate = SpawnClass<wqPlayer>({{"name", "mate"}, {"scriptobject", "vehicle_pilot"}, {"spawn_entnum", "1"},
                                       {"model", "models/player"}, {"team", "0"}, {"bone_hips", "hips"},
                                       {"bone_chest", "chest"}, {"bone_head", "head"}});
    auto* rival = SpawnClass<wqPlayer>({{"name", "rival"}, {"scriptobject", "vehicle_pilot"}, {"spawn_entnum", "2"},
                                        {"model", "models/player"}, {"team", "1"}, {"bone_hips", "hips"},
                                        {"bone_chest", "chest"}, {"bone_head", "head"}});
    ASSERT_EQ(mate->GetTeam(), pilot->GetTeam());
    ASSERT_NE(rival->GetTeam(), pilot->GetTeam());
    gameLocal.isMultiplayer = true;
    // A shot is spared when four things hold: a team game, the same team, team damage off, and a
    // definition without "noTeam". The first row has them all, and each later row breaks exactly
    // one.
    const struct {
        const char* what;
        int gameType;
        const char* teamDamage;
        zkEntity* attacker;
        const char* def;
        bool hurts;
    } cases[] = {
        {"a team mate", zkMultiplayerGame::GAME_TDM, "0", mate, "damage_ten", false},
        {"a team mate, noTeam", zkMultiplayerGame::GAME_TDM, "0", mate, "damage_noteam", true},
        {"a team mate, team damage on", zkMultiplayerGame::GAME_TDM, "1", mate, "damage_ten", true},
        {"a rival", zkMultiplayerGame::GAME_TDM, "0", rival, "damage_ten", true},
        {"a team mate, deathmatch", zkMultiplayerGame::GAME_DM, "0", mate, "damage_ten", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gameLocal.gameType = c.gameType;
        gameLocal.serverInfo.Set("si_teamDamage", c.teamDamage);
        craft->health = 100;
        // In multiplayer the pilot loses a fifth of a hit, 2 of these 10, so its health is
        // restored along with the craft's.
        pilot->health = 100;
        craft->Damage(c.attacker, c.attacker, zkVec3(1, 0, 0), c.def, 1.0f, 0);
        EXPECT_EQ(craft->health, c.hurts ? 90 : 100);
    }
    // gameLocal is shared by the tests, so the server setting, the game type and the multiplayer
    // flag are all taken back.
    gameLocal.serverInfo.Delete("si_teamDamage");
    gameLocal.gameType = 0;
    gameLocal.isMultiplayer = false;
}

// The death action kills the pilot with its damage, then the death explosion
// hurts what stands around the vehicle.
TEST_F(Vehicles, TheDeathExplosionFollowsThePilotsKillAndHurtsWhatIsAround) {
    StartHall();
    decls.AddDefinitions("entityDef damage_blast { \"damage\" \"30\" \"radius\" \"300\" }\n");
    auto [craft, monster] = PilotedByMonster({{"def_deathexplosion", "damage_blast"}});
    ASSERT_TRUE(craft->HasPilot());
    // The blast starts near (0, 0, 100) with a radius of 300. This monster is about 180 units away
    // from there, the distant one about 575.
    zkAI* bystander = SpawnMonster("bystander", zkVec3(150, 0, 1));
    zkAI* distant = SpawnMonster("distant", zkVec3(-480, 300, 1));
    Frame();
    const int bystanderHealth = bystander->health;
    const int distantHealth = distant->health;
    // The craft had 10 left before the hit and is now below its gib health, so the explosion comes
    // with the next frame.
    craft->health = -60;
    craft->Killed(nullptr, nullptr, 70, vec3Zero, 0);
    Frame();
    EXPECT_FALSE(craft->HasPilot());
    EXPECT_LE(monster->health, 0) << "the pilot's kill damage";
    EXPECT_LT(bystander->health, bystanderHealth) << "inside the blast's radius";
    EXPECT_EQ(distant->health, distantHealth) << "beyond it";

    // The bystander stands about 229 units from this craft, inside the earlier blast's radius, so
    // its unchanged health is down to the missing definition and not to distance.
    TestCraft* quiet = SpawnCraft("quiet", zkVec3(200, 200, 100));
    zkAI* driver = SpawnMonster("driver2", zkVec3(200, 100, 1));
    driver->EnterVehicle(quiet);
    ASSERT_TRUE(quiet->HasPilot());
    const int before = bystander->health;
    quiet->health = -60;
    quiet->Killed(nullptr, nullptr, 70, vec3Zero, 0);
    Frame();
    EXPECT_FALSE(quiet->HasPilot());
    EXPECT_EQ(bystander->health, before) << "no explosion without its definition";
}

// A player HUD that answers the aim values it was given.
class AimHud : public RecordingHud {
public:
    // The pointer returned leads into the stored map, so it is good until that entry is changed or
    // removed.
    const char* GetStateString(const char* key, const char* fallback) const override {
        const auto it = values.find(key);
        return it != values.end() ? it->second.c_str() : fallback;
    }
    // The fallback text is not used here: a value that was not given comes back as 0.
    float GetStateFloat(const char* key, const char*) const override {
        const auto it = floats.find(key);
        return it != floats.end() ? it->second : 0.0f;
    }
};

// The vehicle HUD: health and power as fractions, the vehicle's own angles, and the aim of a player
// pilot's own HUD copied over (an aim value the player's HUD lacks arrives as nothing).
TEST_F(Vehicles, TheHudShowsHealthPowerAndTheVehiclesAnglesWithThePlayersAim) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100));
    wqPlayer* player = SpawnPilotPlayer();
    player->EnterVehicle(craft);
    ASSERT_TRUE(craft->HasPilot());
    AimHud playerHud;
    // "aim_B" is left out on purpose, to see that a missing value is still written to the
    // vehicle's HUD as 0 and not skipped.
    playerHud.floats = {{"aim_R", 0.25f}, {"aim_G", 0.5f}};
    playerHud.values = {{"aim_text", "locked"}};
    zkUserInterface* const ownHud = player->hud;
    player->hud = &playerHud;
    craft->health = 25;
    craft->GivePower(-40);
    craft->SetAxis(zkAngles(10, 30, 0).ToMat3());
    RecordingHud hud;
    craft->UpdateHud(&hud);
    // playerHud is a local of this test and the player outlives it, so the player's own HUD goes
    // back in place right after the update.
    player->hud = ownHud;

    EXPECT_EQ(hud.values["dying"], "0");
    EXPECT_FLOAT_EQ(hud.floats["healthfraction"], 0.25f);
    EXPECT_FLOAT_EQ(hud.floats["powerfraction"], 0.6f) << "60 of the definition's 100";
    EXPECT_NEAR(hud.floats["pitch"], 10.0f, 1e-3f);
    EXPECT_NEAR(hud.floats["yaw"], 30.0f, 1e-3f);
    EXPECT_NEAR(hud.floats["roll"], 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(hud.floats["aim_R"], 0.25f);
    EXPECT_FLOAT_EQ(hud.floats["aim_G"], 0.5f);
    ASSERT_EQ(hud.floats.count("aim_B"), 1u);
    EXPECT_FLOAT_EQ(hud.floats["aim_B"], 0.0f);
    EXPECT_EQ(hud.values["aim_text"], "locked");

    craft->health = 0;
    craft->UpdateHud(&hud);
    EXPECT_EQ(hud.values["dying"], "1");
    // There may be no HUD to write to; the call then has to return without doing anything.
    craft->UpdateHud(nullptr);
}

// "controlvehicle" from a gui, in any case, seats the actor using it unless the vehicle is hidden;
// another word is left for whoever else takes gui commands.
TEST_F(Vehicles, TheControlVehicleGuiCommandSeatsTheActorUsingTheGui) {
    StartHall();
    // Handled and seated are separate answers. The command is used up once the word matches,
    // compared without case, even if a hidden craft or a user that is no actor means that nobody
    // is seated.
    const struct {
        const char* word;
        bool hidden;
        bool actor;
        bool handled;
        bool seated;
    } cases[] = {
        {"ControlVehicle", false, true, true, true},   {"controlvehicle", true, true, true, false},
        {"controlvehicle", false, false, true, false}, {"drive", false, true, false, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << (c.hidden ? " hidden" : "") << (c.actor ? "" : " no actor"));
        // The loop does not clear the world between cases, so the names are numbered to keep them
        // apart.
        const std::string name = "craft" + std::to_string(index++);
        TestCraft* craft = SpawnCraft(name.c_str(), zkVec3(0, 0, 100));
        zkAI* monster = SpawnMonster((name + "_driver").c_str(), zkVec3(-200, 0, 1));
        if (c.hidden) {
            craft->Hide();
        }
        zkLexer lexer;
        lexer.LoadMemory(c.word, static_cast<int>(std::strlen(c.word)), "gui");
        // For the row without an actor the craft itself is passed as the user, an entity that
        // cannot be a pilot.
        EXPECT_EQ(craft->HandleSingleGuiCommand(c.actor ? static_cast<zkEntity*>(monster) : craft, &lexer),
                  c.handled);
        EXPECT_EQ(craft->HasPilot(), c.seated);
        EXPECT_EQ(monster->InVehicle(), c.seated);
        if (!c.handled) {
            zkToken token;
            ASSERT_TRUE(lexer.ReadToken(&token)) << "the word is left unread";
            EXPECT_EQ(token.text, c.word);
        }
        if (c.seated) {
            craft->EjectPilot();
        }
    }
}

// A pilot's entry lights the vehicle: the headlight is a light spawned at its offset, aimed along the
// target offset with the frustum's extents, bound to the vehicle and sent to clients by events only;
// the dome light is its definition at its offset. The server's eject event lets the pilot go.
TEST_F(Vehicles, APilotsEntryMakesTheLightsAndTheEjectEventLetsThePilotGo) {
    StartHall();
    TestCraft* craft = SpawnCraft("craft", zkVec3(0, 0, 100),
                                  {{"headlight", "1"}, {"headlight_frustum", "100 50 40"},
                                   {"offset_headlight", "10 0 0"}, {"offset_headlighttarget", "1 1 0"},
                                   {"headlight_color", "1 0.5 0.25"}, {"mtr_headlight", "lights/beam"},
                                   {"domelight", "1"}, {"def_domelight", "test_domelight"},
                                   {"offset_domelight", "0 0 8"}});
    EXPECT_EQ(craft->GetHeadlight(), nullptr) << "an empty vehicle has no lights";
    zkAI* monster = SpawnMonster("driver", zkVec3(-200, 0, 1));
    monster->EnterVehicle(craft);
    zkEntity* light = craft->GetHeadlight();
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->IsType(zkLight::Type));
    // The target offset (1, 1, 0) is made unit length and stretched to 100, giving 70.71 twice.
    // The side vector is 50 long at a right angle to it, giving -35.36 and 35.36. The origin is
    // the craft's (0, 0, 100) plus the offset (10, 0, 0). The comparison is on text, so the
    // rounding to two decimals matters as well.
    const std::pair<const char*, const char*> keys[] = {
        {"texture", "lights/beam"},       {"origin", "10 0 100"},          {"_color", "1 0.5 0.25"},
        {"light_target", "70.71 70.71 0"}, {"light_right", "-35.36 35.36 0"}};
    for (const auto& [key, value] : keys) {
        EXPECT_STREQ(light->spawnArgs.GetString(key, ""), value) << key;
    }
    // Reads a key as numbers and fails the test if it is absent, for the values that are compared
    // as vectors and not as text.
    const auto vectorKey = [](const zkEntity* ent, const char* key) {
        zkVec3 value = vec3Zero;
        EXPECT_TRUE(ent->spawnArgs.GetVector(key, "", value)) << key;
        return value;
    };
    EXPECT_EQ(vectorKey(light, "light_up"), zkVec3(0, 0, 40));
    // The target offset has equal x and y parts, which is a yaw of 45 degrees.
    EXPECT_NEAR(vectorKey(light, "angles").y, 45.0f, 1e-3f);
    EXPECT_EQ(light->GetBindMaster(), craft);
    EXPECT_FALSE(light->entityFlags.networkSync);
    EXPECT_TRUE(light->entityFlags.clientEvents);
    zkEntity* dome = craft->GetDomeLight();
    ASSERT_NE(dome, nullptr);
    EXPECT_STREQ(dome->spawnArgs.GetString("classname", ""), "test_domelight");
    // The craft's height of 100 plus the dome light offset of 8.
    EXPECT_EQ(vectorKey(dome, "origin"), zkVec3(0, 0, 108));
    EXPECT_EQ(dome->GetBindMaster(), craft);

    uint8_t buffer[MAX_EVENT_PARAM_SIZE];
    zkBitMsg msg;
    // The eject event is received with a message that holds no data, so a buffer that was never
    // written to is enough.
    msg.Init(buffer, sizeof(buffer));
    EXPECT_TRUE(craft->ClientReceiveEvent(wqVehicle::EJECT_EVENT, gameLocal.time, msg));
    EXPECT_FALSE(craft->HasPilot());
    EXPECT_FALSE(monster->InVehicle());
    // Both lights go with the pilot, so the pointers light and dome must not be used from here on.
    EXPECT_EQ(craft->GetHeadlight(), nullptr);
    EXPECT_EQ(craft->GetDomeLight(), nullptr);
    EXPECT_TRUE(craft->IsHidden());
}

}  // namespace
