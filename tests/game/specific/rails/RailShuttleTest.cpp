// The rail shuttle on the triggers' hall: no body of its own, a player
// seated on its turret, crawling round the sphere facing the centre, jumps
// with bounces, power outages from rail beams only, the gun on the turret
// flashing the arcs, the view aiming the turret, and a save that keeps all of
// it while a hostile value fails the load.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/commands/SpawnCommands.h"
#include "game/physics/Physics.h"
#include "game/specific/rails/RailShuttle.h"
#include "game/specific/vehicles/Shuttle.h"
#include "game/specific/weapons/BeamSystem.h"
#include "tests/game/specific/vehicles/VehicleFixture.h"
#include "tests/game/support/PlayAfterLoad.h"

// A rail shuttle that notes the sounds it starts.
class TestRailShuttle : public wqRailShuttle {
    // Together with the declaration below the class, this lets "spawnclass" "TestRailShuttle" in
    // the definition create this type.
    ZK_CLASS_PROTOTYPE(TestRailShuttle)

public:
    // Notes each request as name@channel, for example "snd_jump@16", and then passes it on, so the
    // shuttle behaves as it does without the recording.
    bool StartSound(const char* soundName, int channel, int flags, bool broadcast, int* length) override {
        sounds.push_back(std::string(soundName) + "@" + std::to_string(channel));
        return wqRailShuttle::StartSound(soundName, channel, flags, broadcast, length);
    }
    // Needs an exact match of name and channel. The list is never cleared, so a hit means the
    // sound was started at some time since this object was made, not just now.
    bool Played(const std::string& entry) const {
        for (const std::string& s : sounds) {
            if (s == entry) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> sounds;
};

// Names wqRailShuttle as the parent class, so events this class does not handle itself go to the
// parent's handlers.
ZK_CLASS_DECLARATION(wqRailShuttle, TestRailShuttle)
ZK_END_CLASS

namespace {

// The tests work out their expected numbers from these keys, so changing one means redoing the
// sums. An input of 4 times "thrustFactor" 0.5 gives a rate of 2, which is also
// "terminalVelocity". The fractions of "sphereCenter" are exact in a float, and the save test
// finds the centre by its bytes.
const char* const RAIL_SHUTTLE_DEFS = R"(
entityDef test_rail_shuttle {
    "spawnclass" "TestRailShuttle"
    "clipmodel" "models/test_box16"
    "mins" "-16 -16 -16"
    "maxs" "16 16 16"
    "nodrop" "1"
    "health" "100"
    "maxPower" "150"
    "thrustFactor" "0.5"
    "thrustMin" "1"
    "thrustMax" "1"
    "thrustAccel" "1"
    "friction_linear" "0.5"
    "terminalVelocity" "2"
    "sphereRadius" "400"
    "sphereCenter" "12.25 -3.5 200.125"
    "spherePitchMin" "-30"
    "spherePitchMax" "30"
    "turretPitchLimit" "20"
    "turretYawLimit" "40"
    "jumpInitSpeed" "10"
    "jumpAccel" "2"
    "jumpAccelTime" "0.05"
    "jumpReturnForce" "3"
    "jumpBounceCount" "1"
    "jumpBounceFactor" "0.5"
    "jumpThrustMovementScale" "0.5"
    "jumpBounceMovementScale" "0.25"
    "endingInitSpeed" "40"
    "endingAccel" "5"
    "endingAccelTime" "1"
    "endingReturnForce" "1"
    "def_turret" "rail_turret"
    "offset_turret" "0 0 24"
    "offset_leftArcStart" "0 16 0"
    "offset_leftArcEnd" "32 16 0"
    "offset_rightArcStart" "0 -16 0"
    "offset_rightArcEnd" "32 -16 0"
    "beam_arc" "laser"
    "arcDuration" "200"
    "powerOutageDuration" "0.5"
    "triggerDamage" "outage_relay"
    "triggerFire" "fire_relay"
    "def_fireInfo" "fire_craft"
}
entityDef rail_turret { "spawnclass" "zkEntity" }
entityDef damage_railbeam { "damage" "10" }
)";

using vehicletest::VehicleWorld;

// Offers two ways to move a shuttle: Input calls the pilot step directly and lets no game time
// pass, while FrameWith and RunFor run whole frames. Tests that count steps use the first, and
// tests that wait for timed events use the second.
class RailShuttles : public VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        // Added before the hall starts, so the definitions are there for every spawn that follows.
        decls.AddDefinitions(RAIL_SHUTTLE_DEFS);
        StartHall();
    }

    // Later keys replace earlier ones in the dictionary, so a test can override the name or origin
    // as well as values of the definition. A failed spawn is reported but does not stop the test,
    // and the result is then null.
    TestRailShuttle* Shuttle(const Args& extra = {}) {
        zkDict args;
        args.Set("classname", "test_rail_shuttle");
        args.Set("name", "shuttle");
        args.Set("origin", "0 0 100");
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << Output();
        zkEvent::ServiceEvents();
        return static_cast<TestRailShuttle*>(ent);
    }

    // A shuttle with the player seated in it.
    std::pair<TestRailShuttle*, wqPlayer*> Piloted(const Args& extra = {}) {
        TestRailShuttle* shuttle = Shuttle(extra);
        wqPlayer* player = SpawnPilotPlayer();
        player->EnterVehicle(shuttle);
        EXPECT_EQ(shuttle->GetPilot(), player);
        return {shuttle, player};
    }

    // Each call is one movement step. The null view leaves the turret's aim out of it, so the
    // steps depend on the command alone.
    static void Input(wqRailShuttle* shuttle, const userCommand_t& cmd, int times = 1) {
        for (int i = 0; i < times; i++) {
            shuttle->ProcessPilotInput(&cmd, nullptr);
        }
    }

    // Repeats the "sphereCenter" of the definition, and the two must stay the same.
    static float DistanceToCentre(const wqRailShuttle* shuttle) {
        return (shuttle->GetPhysics()->GetOrigin() - zkVec3(12.25f, -3.5f, 200.125f)).Length();
    }
};

TEST_F(RailShuttles, ItHasNoBodyAndBuildsTwoHiddenTurretsAndTwoDarkArcs) {
    TestRailShuttle* shuttle = Shuttle();
    // The shuttle has its vehicle physics but does not use it as the entity's physics, and its
    // contents of 0 mean that nothing collides with it.
    EXPECT_NE(shuttle->GetPhysics(), &shuttle->GetVehiclePhysics()) << "the entity's default physics";
    EXPECT_EQ(shuttle->GetPhysics()->GetContents(-1), 0);
    zkEntity* turret = shuttle->GetTurret();
    zkEntity* fixed = shuttle->GetFixedTurret();
    ASSERT_NE(turret, nullptr);
    ASSERT_NE(fixed, nullptr);
    EXPECT_NE(turret, fixed);
    for (zkEntity* ent : {turret, fixed}) {
        EXPECT_TRUE(ent->IsHidden());
        EXPECT_EQ(ent->GetBindMaster(), shuttle);
        // The spawn origin 0 0 100 plus "offset_turret" 0 0 24 gives 0 0 124. So the shuttle still
        // stands where it was spawned; the pilot's input is what takes it to the sphere.
        EXPECT_EQ(ent->GetPhysics()->GetOrigin(), zkVec3(0, 0, 124));
    }
    // One turret aims on its own and the other turns with the shuttle, and this flag is the
    // difference between them.
    EXPECT_FALSE(turret->entityFlags.bindOriented);
    EXPECT_TRUE(fixed->entityFlags.bindOriented);
    for (int side : {0, 1}) {
        wqBeamSystem* arc = shuttle->GetArc(side);
        ASSERT_NE(arc, nullptr) << side;
        EXPECT_FALSE(arc->IsActivated());
        // The arcs hang on the aiming turret, so they follow the gun and not the hull.
        EXPECT_EQ(arc->GetBindMaster(), turret);
        EXPECT_TRUE(arc->entityFlags.neverDormant);
    }
    EXPECT_FLOAT_EQ(shuttle->GetRadiusNow(), 400.0f);
}

TEST_F(RailShuttles, OnlyALivingPlayerOrAShuttlePilotMonsterMayPilotAVacantShuttle) {
    TestRailShuttle* shuttle = Shuttle();
    wqPlayer* player = SpawnPilotPlayer();
    zkAI* monster = SpawnMonster("grunt", zkVec3(-200, 0, 1));
    EXPECT_TRUE(shuttle->WillAcceptPilot(player));
    EXPECT_FALSE(shuttle->WillAcceptPilot(monster)) << "without canPilotShuttle";
    // The same monster is asked before and after, so the key alone makes the difference.
    monster->spawnArgs.Set("canPilotShuttle", "1");
    EXPECT_TRUE(shuttle->WillAcceptPilot(monster));
    EXPECT_FALSE(shuttle->WillAcceptPilot(SpawnPlain("crate")));
    EXPECT_FALSE(shuttle->WillAcceptPilot(nullptr));
    player->health = 0;
    EXPECT_FALSE(shuttle->WillAcceptPilot(player)) << "dead";
    // Health goes back above zero first, so that the next refusal can only come from the death
    // walk.
    player->health = 50;
    player->deathWalking = true;
    EXPECT_FALSE(shuttle->WillAcceptPilot(player)) << "death-walking, its special mode";
    EXPECT_FALSE(wqShuttle::CanPilotShuttle(player)) << "the free shuttle's rule the same";
    player->deathWalking = false;
    EXPECT_TRUE(wqShuttle::CanPilotShuttle(player));
    player->health = 100;
    player->EnterVehicle(shuttle);
    // The monster was accepted a few lines above, so the seat being taken is the only reason left.
    EXPECT_FALSE(shuttle->WillAcceptPilot(monster)) << "occupied";
}

TEST_F(RailShuttles, APlayerPilotRidesTheShownTurretAndIsHiddenFromItInItsOwnView) {
    auto [shuttle, player] = Piloted();
    zkEntity* turret = shuttle->GetTurret();
    // The pilot is bound to the turret and not to the shuttle itself, so he is carried through two
    // bonds.
    EXPECT_EQ(player->GetBindMaster(), turret);
    EXPECT_FALSE(turret->IsHidden());
    EXPECT_FALSE(shuttle->GetFixedTurret()->IsHidden());
    // The view number is the entity number plus one, so the turret is left out of this player's
    // own view and no other.
    EXPECT_EQ(turret->GetRenderEntity()->suppressSurfaceInViewID, player->entityNumber + 1);
    zkVec3 origin;
    shuttle->GetFireOrigin(origin);
    EXPECT_EQ(origin, turret->GetPhysics()->GetOrigin()) << "the gun fires from the turret";
}

// Steered round the sphere in game frames, the shuttle takes its turret and the pilot riding it along.
TEST_F(RailShuttles, ItsTurretAndItsPilotGoRoundTheSphereWithIt) {
    auto [shuttle, player] = Piloted();
    zkEntity* turret = shuttle->GetTurret();
    ASSERT_NE(turret, nullptr);
    for (int frame = 0; frame < 10; frame++) {
        FrameWith(Move(0, 4, 0));
    }
    // Ten steps at the full rate of 2 would make 20 degrees; the lower bound of 5 only asks that
    // the frames really steer.
    ASSERT_GT(shuttle->GetSphereAngles().yaw, 5.0f) << "the pilot's frames steer the shuttle";
    const zkVec3& at = shuttle->GetPhysics()->GetOrigin();
    EXPECT_NEAR(DistanceToCentre(shuttle), 400.0f, 0.01f);
    // Only the yaw has changed, and a turn about the vertical leaves the offset 0 0 24 as it is,
    // so it can be added without rotating it.
    EXPECT_LT((turret->GetPhysics()->GetOrigin() - (at + zkVec3(0, 0, 24))).Length(), 0.01f)
        << "the turret stayed behind";
    // Although he is bound to the turret, the pilot's own origin stays at the shuttle's and not 24
    // units above it.
    EXPECT_LT((player->GetPhysics()->GetOrigin() - at).Length(), 0.01f) << "the pilot stayed behind";
}

// A pilot who meets a second vehicle (its boarding trigger, a script) stays in the one he is in.
TEST_F(RailShuttles, APilotDoesNotTakeASecondVehicle) {
    auto [shuttle, player] = Piloted();
    TestRailShuttle* second = Shuttle({{"name", "second"}});
    // The second shuttle is vacant and would accept him, so it is his being seated already that
    // keeps him out.
    player->EnterVehicle(second);
    EXPECT_EQ(second->GetPilot(), nullptr);
    EXPECT_EQ(shuttle->GetPilot(), player);
    EXPECT_EQ(player->GetBindMaster(), shuttle->GetTurret());
    // Removing the second shuttle must not unseat the pilot of the first. The removal is posted,
    // so it takes a frame to happen.
    second->PostEventMS(&EV_Remove, 0);
    Frame();
    FrameWith(Move(0, 4, 0));
    EXPECT_GT(shuttle->GetSphereAngles().yaw, 0.0f) << "still steering the first";
}

TEST_F(RailShuttles, ItCrawlsRoundTheSphereFacingTheCentreAndSlowsByFriction) {
    auto [shuttle, player] = Piloted();
    Input(shuttle, Move(0, 4, 0));
    EXPECT_FLOAT_EQ(shuttle->GetAngleRate().yaw, 2.0f) << "4 x 0.5 x 1, at the terminal velocity";
    EXPECT_TRUE(shuttle->Played("snd_wallmove@19"));
    Input(shuttle, Move(0, 4, 0), 9);
    EXPECT_FLOAT_EQ(shuttle->GetAngleRate().yaw, 2.0f) << "clamped to the terminal velocity";
    // One step and nine more at 2 degrees each make 20, so the very first step already moves the
    // shuttle.
    EXPECT_NEAR(shuttle->GetSphereAngles().yaw, 20.0f, 0.001f);
    EXPECT_NEAR(DistanceToCentre(shuttle), 400.0f, 0.01f);
    const zkVec3 toCentre = zkVec3(12.25f, -3.5f, 200.125f) - shuttle->GetPhysics()->GetOrigin();
    // The product of a unit axis and the vector to the centre reaches the full 400 only when the
    // two point the same way.
    EXPECT_NEAR(shuttle->GetAxis()[0] * toCentre, 400.0f, 0.01f) << "facing the centre";

    Input(shuttle, Move(0, 0, 0));
    // No input leaves only "friction_linear" 0.5 at work, so 2 becomes 1.
    EXPECT_FLOAT_EQ(shuttle->GetAngleRate().yaw, 1.0f) << "friction halves the rate";
    EXPECT_TRUE(shuttle->Played("snd_wallmovestop@0"));

    // Up and forward both climb; the pitch stops at its limit and its rate with it.
    Input(shuttle, Move(0, 0, 4), 40);
    // At 2 degrees a step even the whole way from -30 to 30 takes about 30 steps, so 40 are enough
    // to reach the stop.
    EXPECT_FLOAT_EQ(shuttle->GetSphereAngles().pitch, 30.0f);
    // The rate has to be cleared at the stop, or the shuttle would go on pushing against it and
    // answer late when steered back.
    EXPECT_FLOAT_EQ(shuttle->GetAngleRate().pitch, 0.0f);
}

TEST_F(RailShuttles, APitchRangeOfZeroPinsThePitchAndItsRate) {
    auto [shuttle, player] = Piloted({{"spherePitchMin", "0"}, {"spherePitchMax", "0"}});
    // With both limits at 0 each step runs into one of them at once, and turning the input round
    // tries the upper and the lower in turn.
    for (int forward : {4, -4, 4}) {
        Input(shuttle, Move(forward, 0, 0));
        EXPECT_FLOAT_EQ(shuttle->GetSphereAngles().pitch, 0.0f);
        EXPECT_FLOAT_EQ(shuttle->GetAngleRate().pitch, 0.0f);
    }
}

TEST_F(RailShuttles, NothingMovesOrFiresWithoutPowerOrOnceDisengaged) {
    auto [shuttle, player] = Piloted();
    // Far more than the 150 it holds, so the power is certainly gone.
    shuttle->GivePower(-1000);
    Input(shuttle, Move(0, 4, 0), 3);
    EXPECT_FLOAT_EQ(shuttle->GetSphereAngles().yaw, 0.0f);
    shuttle->ProcessEvent(&EV_WqFireCannon);
    EXPECT_FALSE(shuttle->Played("snd_cannon@0"));
    shuttle->ProcessEvent(&EV_WqRailShuttleJump);
    EXPECT_FALSE(shuttle->IsJumping());

    // Power comes back first, so that what follows can only be stopped by the disengaging. The
    // gift is cut to "maxPower" 150, which the last check reads.
    shuttle->GivePower(1000);
    shuttle->ProcessEvent(&EV_WqRailShuttleDisengage);
    Input(shuttle, Move(0, 4, 0), 3);
    EXPECT_FLOAT_EQ(shuttle->GetSphereAngles().yaw, 0.0f);
    shuttle->ProcessEvent(&EV_WqRailShuttleJump);
    EXPECT_FALSE(shuttle->IsJumping());
    // A rail beam would otherwise take the power to 0, so the full 150 shows that it was ignored.
    shuttle->Damage(nullptr, nullptr, vec3Zero, "damage_railbeam", 1.0f, 0);
    EXPECT_EQ(shuttle->GetPower(), 150) << "no outage once disengaged";
}

TEST_F(RailShuttles, AJumpRisesTowardsTheCentreAndEndsAfterItsBounces) {
    auto [shuttle, player] = Piloted();
    shuttle->ProcessEvent(&EV_WqRailShuttleJump);
    ASSERT_TRUE(shuttle->IsJumping());
    EXPECT_TRUE(shuttle->Played("snd_jump@16"));
    const userCommand_t idle = Move(0, 0, 0);
    // Phase 1: speed 10 + 2 - 3 = 9 on the first step.
    Input(shuttle, idle);
    EXPECT_FLOAT_EQ(shuttle->GetJumpHeight(), 9.0f);
    // The height is taken off the radius: 400 - 9 = 391.
    EXPECT_NEAR(DistanceToCentre(shuttle), 391.0f, 0.01f) << "the jump takes the shuttle towards the centre";
    int steps = 1;
    // The step limit keeps the test from hanging if the bounce never comes; the assertion after
    // the loop then reports it.
    while (!shuttle->HasBounced() && steps < 100) {
        Input(shuttle, idle);
        steps++;
    }
    ASSERT_TRUE(shuttle->HasBounced());
    EXPECT_TRUE(shuttle->Played("snd_jumpbounce@0"));
    EXPECT_TRUE(shuttle->IsJumping()) << "one bounce is allowed";
    // Goes on with the same count, so the limit of 200 covers the whole jump.
    while (shuttle->IsJumping() && steps < 200) {
        Input(shuttle, idle);
        steps++;
    }
    EXPECT_FALSE(shuttle->IsJumping());
    // "jumpBounceCount" is 1, so the first touch bounces and the second is counted too but ends
    // the jump.
    EXPECT_EQ(shuttle->GetBounceCount(), 2);
    EXPECT_TRUE(shuttle->Played("snd_jumpland@0"));
    EXPECT_NEAR(DistanceToCentre(shuttle), 400.0f, 0.01f);
}

TEST_F(RailShuttles, JumpsWaitForTheRadiusAndANewRadiusEndsAJumpWithoutLanding) {
    auto [shuttle, player] = Piloted();
    // Takes 100 ms to go from 400 to 300, and jumps are refused until that is over.
    shuttle->ProcessEvent(&EV_WqSetOrbitRadius, 300.0f, 100);
    shuttle->ProcessEvent(&EV_WqRailShuttleJump);
    EXPECT_FALSE(shuttle->IsJumping()) << "the radius is still changing";
    // A little more than the 100 ms, so the change is certainly done.
    RunFor(120);
    EXPECT_FLOAT_EQ(shuttle->GetRadiusNow(), 300.0f);
    shuttle->ProcessEvent(&EV_WqRailShuttleJump);
    ASSERT_TRUE(shuttle->IsJumping());
    Input(shuttle, Move(0, 0, 0));
    // A duration of 0 sets the radius at once. The jump was measured from the old radius, so it is
    // broken off and not landed, and no landing sound plays.
    shuttle->ProcessEvent(&EV_WqSetOrbitRadius, 350.0f, 0);
    EXPECT_FALSE(shuttle->IsJumping());
    EXPECT_FALSE(shuttle->Played("snd_jumpland@0"));
    EXPECT_FLOAT_EQ(shuttle->GetOrbitRadius(), 350.0f);
}

TEST_F(RailShuttles, AltAttackOnABounceJumpsAgainOnlyWithTheRadiusSettledAndPowerLeft) {
    struct Case {
        const char* what;
        bool radiusChanging;
        bool powered;
        bool jumpsAgain;
    };
    // The final jump starts a jump during a radius change; its values here are the ordinary ones.
    const Args sameEnding = {{"endingInitSpeed", "10"}, {"endingAccel", "2"}, {"endingAccelTime", "0.05"},
                             {"endingReturnForce", "3"}};
    for (const Case& c : {Case{"settled", false, true, true}, Case{"changing", true, true, false},
                          Case{"unpowered", false, false, false}}) {
        SCOPED_TRACE(c.what);
        // Each pass has its own copy and its own name, since the earlier shuttles stay in the
        // world.
        Args keys = sameEnding;
        keys.emplace_back("name", c.what);
        auto [shuttle, player] = Piloted(keys);
        if (c.radiusChanging) {
            // A long change to the same radius: the place stays, the blend is not done.
            shuttle->ProcessEvent(&EV_WqSetOrbitRadius, 400.0f, 100000);
            // An ordinary jump would be refused while the radius is changing, and only the final
            // jump can reach a bounce in that state.
            shuttle->ProcessEvent(&EV_WqRailShuttleFinalJump);
        } else {
            shuttle->ProcessEvent(&EV_WqRailShuttleJump);
        }
        ASSERT_TRUE(shuttle->IsJumping());
        if (!c.powered) {
            // The power is taken only after the take-off, because the ordinary jump needs it to
            // start.
            shuttle->GivePower(-1000);
        }
        const userCommand_t alt = Move(0, 0, 0, BUTTON_ATTACK_ALT);
        // Stops right at the first bounce, the moment at which the alt attack is looked at. The
        // sounds belong to this shuttle, so an earlier pass cannot end the loop.
        for (int steps = 0; !shuttle->Played("snd_jumpbounce@0") && steps < 100; steps++) {
            Input(shuttle, alt);
        }
        ASSERT_TRUE(shuttle->Played("snd_jumpbounce@0"));
        // A new jump starts from the ground with no bounce counted; otherwise the first bounce counts.
        EXPECT_TRUE(shuttle->IsJumping());
        EXPECT_EQ(shuttle->GetBounceCount() == 0, c.jumpsAgain);
        EXPECT_EQ(shuttle->HasBounced(), !c.jumpsAgain);
        // Frees the player and lets a frame pass before the next pass seats a pilot again.
        shuttle->EjectPilot();
        Frame();
    }
}

TEST_F(RailShuttles, AFinalJumpUsesTheEndingValuesForEveryLaterJump) {
    auto [shuttle, player] = Piloted();
    // An ordinary jump would be refused without power, so this proves that the final jump skips
    // that condition.
    shuttle->GivePower(-1000);
    shuttle->ProcessEvent(&EV_WqRailShuttleFinalJump);
    EXPECT_TRUE(shuttle->IsJumping()) << "without the ordinary jump's conditions";
    EXPECT_FLOAT_EQ(shuttle->GetJumpInitSpeed(), 40.0f);
    Input(shuttle, Move(0, 0, 0));
    EXPECT_FLOAT_EQ(shuttle->GetJumpHeight(), 44.0f) << "40 + 5 - 1";
    // Setting the same radius again with no duration serves only to end the running jump, so that
    // an ordinary one can start.
    shuttle->ProcessEvent(&EV_WqSetOrbitRadius, 400.0f, 0);
    shuttle->GivePower(1000);
    shuttle->ProcessEvent(&EV_WqRailShuttleJump);
    Input(shuttle, Move(0, 0, 0));
    // With the ordinary values the first step would reach 9, so 44 shows that the final jump has
    // replaced them for good.
    EXPECT_FLOAT_EQ(shuttle->GetJumpHeight(), 44.0f) << "the ending values stay";
}

TEST_F(RailShuttles, OnlyARailBeamCausesAnOutageThatTheRestoreEnds) {
    auto [shuttle, player] = Piloted();
    SpawnClass<RecordingTarget>({{"name", "outage_relay"}});
    // Drops whatever was noted while the hall was being set up, so the list holds only what the
    // damage sets off.
    mapLogicActivations.clear();
    shuttle->GivePower(-100);
    ASSERT_EQ(shuttle->GetPower(), 50);
    const int healthBefore = shuttle->health;
    shuttle->Damage(nullptr, nullptr, vec3Zero, "damage_ten", 1.0f, 0);
    EXPECT_EQ(shuttle->GetPower(), 50) << "other damage does nothing";
    // The name is written in another case than the definition, so the rail beam has to be
    // recognised ignoring case. The player goes in as the inflictor, the first argument.
    shuttle->Damage(player, nullptr, vec3Zero, "DAMAGE_RailBeam", 1.0f, 0);
    EXPECT_EQ(shuttle->GetPower(), 0);
    EXPECT_EQ(shuttle->health, healthBefore) << "never loses health";
    EXPECT_TRUE(shuttle->Played("snd_damageloop@17"));
    // The target is activated through a posted event, so nothing is recorded until the events run.
    zkEvent::ServiceEvents();
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"outage_relay by pilot_player"}) << "the inflictor";
    // "powerOutageDuration" 0.5 is 500 ms, and the extra 20 let the restore event run.
    RunFor(520);
    EXPECT_EQ(shuttle->GetPower(), 100) << "the restore gives back 100";
    shuttle->Damage(nullptr, nullptr, vec3Zero, "damage_railbeam", 1.0f, 0);
    // Power given during the outage counts: 0 + 120, then 100 from the restore, would be 220 and
    // is cut to 150. Had the gift been lost, the result would be 100.
    shuttle->GivePower(120);
    RunFor(520);
    EXPECT_EQ(shuttle->GetPower(), 150) << "clamped to maxPower";
}

TEST_F(RailShuttles, FiringFlashesTheArcsForTheirDurationAndTriggersTheFireTarget) {
    auto [shuttle, player] = Piloted();
    SpawnClass<RecordingTarget>({{"name", "fire_relay"}});
    mapLogicActivations.clear();
    shuttle->ProcessEvent(&EV_WqFireCannon);
    EXPECT_TRUE(shuttle->Played("snd_cannon@0"));
    // The shot takes 10 from the full 150.
    EXPECT_EQ(shuttle->GetPower(), 140) << "the shot's ammunition is power";
    EXPECT_TRUE(shuttle->GetArc(0)->IsActivated());
    EXPECT_TRUE(shuttle->GetArc(1)->IsActivated());
    zkEvent::ServiceEvents();
    // The shuttle itself is the activator here, not its pilot.
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"fire_relay by shuttle"});
    // A little past "arcDuration" 200, so that the arcs have gone out again.
    RunFor(240);
    EXPECT_FALSE(shuttle->GetArc(0)->IsActivated());
    EXPECT_FALSE(shuttle->GetArc(1)->IsActivated());
}

TEST_F(RailShuttles, TheViewTurnsTheTurretWithinItsLimitsButNotOnTheFirstInputAfterARestore) {
    auto [shuttle, player] = Piloted();
    const userCommand_t idle = Move(0, 0, 0);
    // Taken through a matrix and back, which puts the angles into the same form as the ones the
    // shuttle compares.
    const zkAngles start = player->viewAngles.ToMat3().ToAngles();
    zkAngles view = start + zkAngles(10, 100, 0);
    shuttle->ProcessPilotInput(&idle, &view);
    EXPECT_FLOAT_EQ(shuttle->GetTurretAngles().pitch, 10.0f);
    // The view moved 100 degrees in yaw, but "turretYawLimit" stops the turret at 40. The 10
    // degrees of pitch lie within their limit of 20 and go through whole.
    EXPECT_FLOAT_EQ(shuttle->GetTurretAngles().yaw, 40.0f) << "yaw limit";
    const zkAngles turretAxis = shuttle->GetTurret()->GetPhysics()->GetAxis().ToAngles();
    // The turret's world angles are the sphere angles plus its own, so the aim moves along as the
    // shuttle goes round.
    EXPECT_NEAR(turretAxis.pitch, shuttle->GetSphereAngles().pitch + 10.0f, 0.01f);
    EXPECT_NEAR(turretAxis.yaw, shuttle->GetSphereAngles().yaw + 40.0f, 0.01f);

    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    // The load has replaced every entity, so the old shuttle pointer must not be used from here
    // on.
    auto* back = static_cast<TestRailShuttle*>(gameLocal.FindEntity("shuttle"));
    ASSERT_NE(back, nullptr);
    const zkAngles kept = back->GetTurretAngles();
    zkAngles jump = view + zkAngles(-15, 0, 0);
    // The turret moves by the change between two views. After a load there is no earlier view to
    // compare with, so this input only sets the starting point.
    back->ProcessPilotInput(&idle, &jump);
    EXPECT_EQ(back->GetTurretAngles(), kept) << "the first view input only records the angles";
    zkAngles next = jump + zkAngles(-15, 0, 0);
    back->ProcessPilotInput(&idle, &next);
    // Only the second step of -15 counts: 10 - 15 = -5. If the first had counted as well, the
    // turret would be at its limit of -20.
    EXPECT_FLOAT_EQ(back->GetTurretAngles().pitch, -5.0f);
}

TEST_F(RailShuttles, ASaveKeepsItsPlaceJumpAndParts) {
    auto [shuttle, player] = Piloted();
    // Moves sideways and up together, so that both sphere angles are away from zero when they are
    // saved.
    Input(shuttle, Move(0, 4, 2), 5);
    shuttle->ProcessEvent(&EV_WqRailShuttleJump);
    Input(shuttle, Move(0, 0, 0), 2);
    const zkAngles angles = shuttle->GetSphereAngles();
    const float height = shuttle->GetJumpHeight();
    zkEntity* turret = shuttle->GetTurret();
    // Copied as a string, because the turret it belongs to does not outlive the load.
    const std::string turretName = turret->GetName();

    ASSERT_EQ(LoadGame(SaveGame()), "") << Output();
    auto* back = static_cast<TestRailShuttle*>(gameLocal.FindEntity("shuttle"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSphereAngles(), angles);
    EXPECT_TRUE(back->IsJumping());
    EXPECT_FLOAT_EQ(back->GetJumpHeight(), height);
    ASSERT_NE(back->GetTurret(), nullptr);
    EXPECT_EQ(std::string(back->GetTurret()->GetName()), turretName);
    EXPECT_EQ(back->GetPhysics()->GetContents(-1), 0);
    EXPECT_NE(back->GetPhysics(), &back->GetVehiclePhysics());
    PlayAfterLoad();
    const userCommand_t idle = Move(0, 0, 0);
    back->ProcessPilotInput(&idle, nullptr);
    // This step may still be part of the jump, so the height reached is taken off the radius if it
    // is.
    EXPECT_NEAR(DistanceToCentre(back), 400.0f - (back->IsJumping() ? back->GetJumpHeight() : 0.0f), 0.01f);
}

// Unpiloted: a failed load deletes the gun it created, and a piloted vehicle base deletes its gun again.
TEST_F(RailShuttles, AHostileSphereValueFailsTheLoad) {
    Shuttle();
    const std::string bytes = SaveGame();
    // The sphere centre is unique in the save: the sphere angles lie 36 bytes before it, the pitch floor right after.
    const float centre[] = {12.25f, -3.5f, 200.125f};
    const std::string needle(reinterpret_cast<const char*>(centre), sizeof(centre));
    const size_t at = bytes.find(needle);
    ASSERT_NE(at, std::string::npos);
    // A second match would leave it open which bytes the patch below hits.
    ASSERT_EQ(bytes.find(needle, at + 1), std::string::npos);
    struct Case {
        const char* what;
        long offset;
        float value;
    };
    // The offsets are counted in bytes from the start of the centre: 12 is just past its three
    // floats. A NaN makes every ordered comparison false, so a plain check against a lower and an
    // upper limit would not catch it.
    for (const Case& c : {Case{"sphere pitch", -36, std::numeric_limits<float>::quiet_NaN()},
                          Case{"pitch floor", 12, std::numeric_limits<float>::infinity()}}) {
        SCOPED_TRACE(c.what);
        // Starts from the unchanged save each time, so a pass has exactly one bad value.
        std::string patched = bytes;
        std::memcpy(&patched[static_cast<size_t>(static_cast<long>(at) + c.offset)], &c.value, sizeof(c.value));
        // The message has to name this Restore, which shows that the load failed on the patched
        // value and not somewhere else.
        EXPECT_NE(LoadGame(patched).find("wqRailShuttle::Restore"), std::string::npos);
    }
}

}  // namespace
