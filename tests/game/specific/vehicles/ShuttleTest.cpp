// The shuttle on the hall map, flown by a player from recorded commands:
// its thrusters, terminal speed, power and sputter, the beam taking and
// throwing a crate and a monster, what it refuses, the death that spares the
// pilot, multiplayer damage lockout, snapshots (malformed ones included) and
// save/restore mid-flight with a held crate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/math/Math.h"
#include "game/actors/AF.h"
#include "game/GameCVars.h"
#include "game/props/Moveable.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/vehicles/Dock.h"
#include "game/specific/weapons/BeamSystem.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/specific/vehicles/ShuttleFixture.h"
#include "tests/game/support/RecordingHud.h"

ZK_CLASS_DECLARATION(wqShuttle, RecordingShuttle)
ZK_END_CLASS

namespace {

using shuttletest::ShuttleWorld;

class Shuttles : public ShuttleWorld {
protected:
    // Float bits of a snapshot field.
    static int Bits(float value) {
        int bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    // A beam snapshot after the vehicle's own part and the shuttle's fields, all taken from the server.
    static void WriteShuttleSnapshot(const wqShuttle& server, zkBitMsgDelta& msg, int owner, int sighted, int body,
                                     bool active, float timeOffset = -3.0f, float state = 1.0f) {
        server.wqVehicle::WriteToSnapshot(msg);
        msg.WriteBits(Bits(timeOffset), 32);
        msg.WriteBits(Bits(state), 32);
        msg.WriteBits(0, 1);
        msg.WriteBits(0, 32);
        msg.WriteBits(owner, 32);
        msg.WriteBits(sighted, 32);
        msg.WriteBits(body, 32);
        msg.WriteBits(active ? 1 : 0, 1);
        msg.WriteBits(1, 1);
    }
};

// Monsters on the figure fixture's skeleton, with its ragdoll to be flung in.
class ShuttleRagdolls : public Shuttles {
protected:
    void SetUp() override {
        Shuttles::SetUp();
        figures.Install();
    }
    void TearDown() override {
        figures.Remove();
        Shuttles::TearDown();
    }

    wqMonsterAI* SpawnRagdollMonster(const char* name, const Args& extra) {
        zkDict args;
        args.Set("classname", "tractor_monster");
        args.Set("name", name);
        args.Set("origin", "220 0 64");
        args.Set("model", "figure");
        args.Set("ragdoll", "figure");
        for (const auto& [key, value] : extra) {
            args.Set(key.c_str(), value.c_str());
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << Output();
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqMonsterAI::Type));
        return static_cast<wqMonsterAI*>(ent);
    }

    figuretest::FigureAssets figures{&decls};
};

TEST_F(Shuttles, SixThrustersSpawnAtTheirOffsetsAndEachShowsWhileThePilotPushesItsWay) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    const char* letters = "FBLRUD";
    const zkVec3 offsets[] = {zkVec3(32, 0, 0), zkVec3(-32, 0, 0), zkVec3(0, 32, 0),
                              zkVec3(0, -32, 0), zkVec3(0, 0, 16), zkVec3(0, 0, -16)};
    for (int i = 0; i < wqShuttle::NUM_THRUSTERS; i++) {
        SCOPED_TRACE(letters[i]);
        wqVehicleThruster* thruster = shuttle->GetThruster(i);
        ASSERT_NE(thruster, nullptr);
        EXPECT_EQ(thruster->IsSoundMaster(), i == wqShuttle::THRUSTER_BACK) << "only the back one plays the sound";
        EXPECT_TRUE(thruster->GetPhysics()->GetOrigin().Compare(zkVec3(0, 0, 100) + offsets[i], 0.1f))
            << thruster->GetPhysics()->GetOrigin().ToString() << " shuttle " << shuttle->GetPhysics()->GetOrigin().ToString();
        EXPECT_EQ(thruster->GetOwner(), shuttle);
        EXPECT_FALSE(thruster->entityFlags.networkSync);
    }

    const struct {
        const char* move;
        int forward, right, up;
        int shown;
    } cases[] = {
        {"forward shows the back one", 127, 0, 0, wqShuttle::THRUSTER_BACK},
        {"back shows the front one", -127, 0, 0, wqShuttle::THRUSTER_FRONT},
        {"right shows the left one", 0, 127, 0, wqShuttle::THRUSTER_LEFT},
        {"left shows the right one", 0, -127, 0, wqShuttle::THRUSTER_RIGHT},
        {"up shows the bottom one", 0, 0, 127, wqShuttle::THRUSTER_DOWN},
        {"down shows the top one", 0, 0, -127, wqShuttle::THRUSTER_UP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        FrameWith(Move(c.forward, c.right, c.up));
        for (int i = 0; i < wqShuttle::NUM_THRUSTERS; i++) {
            EXPECT_EQ(!shuttle->GetThruster(i)->IsHidden(), i == c.shown) << letters[i];
        }
        EXPECT_EQ(shuttle->GetThruster(wqShuttle::THRUSTER_BACK)->GetThrust(),
                  zkVec3(c.forward, -c.right, c.up));
    }
    FrameWith(Move(0, 0, 0));
    for (int i = 0; i < wqShuttle::NUM_THRUSTERS; i++) {
        EXPECT_TRUE(shuttle->GetThruster(i)->IsHidden()) << "no push shows none";
    }
}

TEST_F(Shuttles, AboveTheTerminalSpeedThrustAlongThePathGoesWhateverItsSignUnlessThePilotIsInNoclip) {
    StartShuttleHall();
    const struct {
        const char* name;
        const char* terminal;
        zkVec3 velocity;
        zkVec3 thrust;
        bool noclip;
        zkVec3 after;
    } cases[] = {
        {"below the terminal speed", "400", zkVec3(100, 0, 0), zkVec3(50, 30, 0), false, zkVec3(150, 30, 0)},
        {"above it forward thrust is cut", "400", zkVec3(500, 0, 0), zkVec3(50, 30, 0), false, zkVec3(500, 30, 0)},
        {"above it braking is cut too", "400", zkVec3(500, 0, 0), zkVec3(-50, 30, 0), false, zkVec3(500, 30, 0)},
        {"unset: any movement is too fast", "0", zkVec3(1, 0, 0), zkVec3(50, 30, 0), false, zkVec3(1, 30, 0)},
        {"unset and at rest all thrust acts", "0", vec3Zero, zkVec3(50, 30, 0), false, zkVec3(50, 30, 0)},
        {"a noclip pilot ignores it", "400", zkVec3(500, 0, 0), zkVec3(50, 30, 0), true, zkVec3(550, 30, 0)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "s" + std::to_string(n++);
        RecordingShuttle* shuttle = SpawnShuttle(name.c_str(), zkVec3(-300.0f + 150.0f * n, 0, 200),
                                            {{"terminalvelocity", c.terminal}});
        wqPlayer* player = SpawnPilotPlayer();
        player->EnterVehicle(shuttle);
        player->noclip = c.noclip;
        shuttle->GetPhysics()->SetLinearVelocity(c.velocity, 0);
        shuttle->ApplyBoost(c.thrust);
        EXPECT_TRUE(shuttle->GetPhysics()->GetLinearVelocity(0).Compare(c.after, 0.01f))
            << shuttle->GetPhysics()->GetLinearVelocity(0).ToString();
        player->noclip = false;
        player->ExitVehicle(shuttle);
    }
}

TEST_F(Shuttles, ANoclipPilotFliesWithoutContentsAndTheShuttleCollidesAgainAfterwards) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    const int contents = shuttle->GetPhysics()->GetContents(-1);
    player->noclip = true;
    FrameWith(Move(0, 0, 0));
    EXPECT_EQ(shuttle->GetPhysics()->GetContents(-1), 0);
    EXPECT_EQ(shuttle->GetPhysics()->GetClipMask(-1), 0);
    player->noclip = false;
    FrameWith(Move(0, 0, 0));
    EXPECT_EQ(shuttle->GetPhysics()->GetContents(-1), contents);
}

TEST_F(Shuttles, ThrustWithExactlyItsCostLeftSpendsItAppliesNothingAndTheSputterRestartsEverySecondUpdate) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    shuttle->GivePower(-100000);
    shuttle->GivePower(2);
    shuttle->GetPhysics()->SetLinearVelocity(vec3Zero, 0);
    shuttle->ApplyBoost(zkVec3(50, 0, 0));
    EXPECT_EQ(shuttle->GetPower(), 0) << "the last power is spent";
    EXPECT_EQ(shuttle->GetPhysics()->GetLinearVelocity(0), vec3Zero) << "but nothing pushes";
    EXPECT_TRUE(shuttle->IsSputtering());
    EXPECT_EQ(shuttle->SoundsNamed("snd_sputter"), 1);

    const bool expected[] = {false, true, false, true};
    for (bool sputter : expected) {
        shuttle->ApplyBoost(zkVec3(50, 0, 0));
        EXPECT_EQ(shuttle->IsSputtering(), sputter);
    }
    EXPECT_EQ(shuttle->SoundsNamed("snd_sputter"), 3);
    shuttle->ApplyBoost(vec3Zero);
    EXPECT_FALSE(shuttle->IsSputtering()) << "no thrust, no sputter";
    EXPECT_EQ(shuttle->SoundsNamed("snd_sputter"), 3);

    shuttle->GivePower(100);
    for (int i = 0; i < 5; i++) {
        FrameWith(Move(127, 0, 0));
    }
    EXPECT_GT(shuttle->GetPhysics()->GetLinearVelocity(0).x, 400.0f) << "with power the commands push it";
    EXPECT_EQ(shuttle->GetPower(), 96) << "two a frame until the terminal speed cuts the push, then nothing";
}

TEST_F(Shuttles, TheBeamTakesAnAttachableCrateInFrontDrainsPowerAndLetsGoOnReleaseOrWithoutPower) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    zkEntity* plain = SpawnNamed("plain_crate", "plain", zkVec3(200, 0, 100));
    const wqTractorBeam& beam = shuttle->GetTractorBeam();
    ASSERT_TRUE(beam.Exists());
    EXPECT_FALSE(beam.IsActive());
    EXPECT_FALSE(beam.GetBindController()->entityFlags.networkSync);
    EXPECT_TRUE(beam.GetBindController()->entityFlags.neverDormant);

    HoldBeam(3);
    EXPECT_TRUE(beam.IsActive());
    EXPECT_FALSE(beam.IsHolding()) << "a crate without ShuttleAttachable is not taken";
    EXPECT_FALSE(plain->entityFlags.tractorHeld);
    EXPECT_EQ(shuttle->SoundsNamed("snd_tractor"), 1);
    EXPECT_EQ(shuttle->SoundsNamed("snd_tractor_start"), 1);
    plain->PostEventMS(&EV_Remove, 0);

    zkEntity* crate = SpawnNamed("tractor_crate", "crate", zkVec3(200, 0, 100));
    const int before = shuttle->GetPower();
    HoldBeam(2);
    ASSERT_TRUE(beam.IsHolding());
    EXPECT_EQ(beam.GetHeldEntity(), crate);
    EXPECT_TRUE(crate->entityFlags.tractorHeld);
    EXPECT_EQ(beam.GetBeam()->IsActivated(), true);
    EXPECT_EQ(shuttle->GetPower(), before - 6) << "three a frame";

    FrameWith(Move(0, 0, 0));
    EXPECT_FALSE(beam.IsActive()) << "letting the button go releases the beam";
    EXPECT_FALSE(crate->entityFlags.tractorHeld);
    EXPECT_EQ(beam.GetHeldEntity(), nullptr);
    EXPECT_FALSE(beam.GetBeam()->IsActivated());
    EXPECT_EQ(shuttle->SoundsNamed("snd_tractor_stop"), 1);

    HoldBeam(2);
    ASSERT_TRUE(beam.IsHolding());
    shuttle->GivePower(-100000);
    shuttle->GivePower(2);
    HoldBeam(1);
    EXPECT_FALSE(beam.IsActive()) << "less power than the cost switches it off";
    EXPECT_FALSE(crate->entityFlags.tractorHeld);
    HoldBeam(2);
    EXPECT_FALSE(beam.IsActive()) << "and it cannot come on again";
}

TEST_F(Shuttles, FiringWhileHoldingThrowsTheCrateAtTheLaunchSpeedAndSuppressesBothAttacksUntilReleased) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    zkEntity* crate = SpawnNamed("tractor_crate", "crate", zkVec3(200, 0, 100));
    const wqTractorBeam& beam = shuttle->GetTractorBeam();
    HoldBeam(3);
    ASSERT_TRUE(beam.IsHolding());
    const int power = shuttle->GetPower();
    shuttle->ProcessEvent(&EV_WqFireCannon);
    EXPECT_FALSE(crate->entityFlags.tractorHeld);
    EXPECT_EQ(beam.GetHeldEntity(), nullptr);
    EXPECT_TRUE(beam.IsActive()) << "the beam stays on";
    EXPECT_TRUE(crate->GetPhysics()->GetLinearVelocity(0).Compare(zkVec3(900, 0, 0), 1.0f))
        << crate->GetPhysics()->GetLinearVelocity(0).ToString();
    EXPECT_EQ(shuttle->GetPower(), power) << "no shot was fired or paid";
    EXPECT_EQ(shuttle->SoundsNamed("snd_cannon"), 0);

    // Both buttons held: neither function runs until its button is let go.
    const int tractorStarts = shuttle->SoundsNamed("snd_tractor_start");
    HoldBeam(2, BUTTON_ATTACK);
    EXPECT_EQ(shuttle->SoundsNamed("snd_cannon"), 0);
    EXPECT_TRUE(beam.IsActive());
    FrameWith(Move(0, 0, 0));
    EXPECT_FALSE(beam.IsActive()) << "switched off with its button";
    HoldBeam(1);
    EXPECT_EQ(shuttle->SoundsNamed("snd_tractor_start"), tractorStarts + 1) << "and on again when pressed anew";
}

TEST_F(Shuttles, AHeldMonsterReleasedFasterThanItsKillSpeedIsHurtAndItsEnemyBecomesThePilot) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    auto* monster = static_cast<wqMonsterAI*>(SpawnNamed("tractor_monster", "monster", zkVec3(220, 0, 64)));
    const wqTractorBeam& beam = shuttle->GetTractorBeam();
    const struct {
        const char* name;
        float speed;
        bool hurt;
    } cases[] = {{"slower than 800", 700.0f, false}, {"faster", 900.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        monster->SetOrigin(zkVec3(220, 0, 64));
        HoldBeam(3);
        ASSERT_TRUE(beam.IsHolding()) << Output();
        EXPECT_EQ(beam.GetHeldEntity(), monster);
        EXPECT_EQ(beam.GetHeldBodyId(), 0);
        EXPECT_TRUE(monster->entityFlags.tractorHeld);
        ASSERT_NE(monster->IdealState(), nullptr);
        EXPECT_STREQ(monster->IdealState()->name.c_str(), "tractor_creature::state_Nothing") << "it waits while held";
        const int health = monster->health;
        monster->GetPhysics()->SetLinearVelocity(zkVec3(c.speed, 0, 0), 0);
        shuttle->ProcessEvent(&EV_WqTractorBeamDone);
        EXPECT_FALSE(beam.IsActive());
        EXPECT_FALSE(monster->entityFlags.tractorHeld);
        EXPECT_EQ(monster->GetEnemy(), player);
        EXPECT_EQ(monster->health, c.hurt ? health - 7 : health);
        EXPECT_STREQ(monster->IdealState()->name.c_str(), "tractor_creature::state_Idle") << "alive, it goes on";
        FrameWith(Move(0, 0, 0));
    }
}

TEST_F(Shuttles, AnEntityMovedOutOfReachIsLetGoByTheBeamHoldingItWhichStaysOn) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    const wqTractorBeam& beam = shuttle->GetTractorBeam();
    zkEntity* bystander = SpawnNamed("tractor_crate", "bystander", zkVec3(0, -300, 100));
    const struct {
        const char* def;
        zkVec3 at;
    } cases[] = {{"tractor_crate", zkVec3(200, 0, 100)}, {"tractor_monster", zkVec3(220, 0, 64)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.def);
        zkEntity* held = SpawnNamed(c.def, "held", c.at);
        HoldBeam(3);
        ASSERT_EQ(beam.GetHeldEntity(), held) << Output();
        bystander->ReleaseTrackingReferences(nullptr);
        EXPECT_EQ(beam.GetHeldEntity(), held) << "another entity's release leaves the hold alone";

        held->ReleaseTrackingReferences(nullptr);
        EXPECT_EQ(beam.GetHeldEntity(), nullptr);
        EXPECT_FALSE(held->entityFlags.tractorHeld);
        EXPECT_EQ(beam.GetFeedbackForce().GetEntityHandle(), 0) << "the shuttle is no longer drawn to it";
        EXPECT_TRUE(beam.IsActive()) << "the beam stays on";
        FrameWith(Move(0, 0, 0));
        held->PostEventMS(&EV_Remove, 0);
        zkEvent::ServiceEvents();
    }
}

// The angle of the turn that takes one frame to the other, in degrees.
float TurnBetween(const zkMat3& a, const zkMat3& b) {
    const zkMat3 r = a * b.Transpose();
    const float cosine = std::clamp((r[0][0] + r[1][1] + r[2][2] - 1.0f) * 0.5f, -1.0f, 1.0f);
    return std::acos(cosine) * zkMath::RAD2DEG;
}

// In multiplayer a held player is made to look at a point below the shuttle:
// its view turns a little way there on every update, its gravity stays.
TEST_F(Shuttles, InMultiplayerAHeldPlayersViewTurnsTowardsTheShuttleAndItsGravityStays) {
    StartShuttleHall();
    RecordingShuttle* shuttle = SpawnShuttle("shuttle", zkVec3(0, 0, 100));
    auto* pilot = static_cast<zkAI*>(SpawnNamed("shuttle_pilot_monster", "pilot", zkVec3(-200, 0, 1)));
    pilot->EnterVehicle(shuttle);
    wqPlayer* held = SpawnPilotPlayer(zkVec3(200, 0, 60));
    held->entityFlags.shuttleAttachable = true;
    held->SetViewAngles(zkAngles(0.0f, 90.0f, 0.0f));
    const wqTractorBeam& beam = shuttle->GetTractorBeam();
    gameLocal.isMultiplayer = true;
    shuttle->ProcessEvent(&EV_WqTractorBeam);
    shuttle->Ticker();
    ASSERT_EQ(beam.GetHeldEntity(), held) << Output();

    zkVec3 towards = shuttle->GetPhysics()->GetOrigin() - zkVec3(0, 0, 80) - held->GetPhysics()->GetOrigin();
    towards.Normalize();
    const zkMat3 target = towards.ToMat3();
    const zkVec3 up = held->GetPhysicsOrientation()[2];
    for (int update = 0; update < 3; update++) {
        SCOPED_TRACE(update);
        const float before = TurnBetween(held->GetViewAngles().ToMat3(), target);
        shuttle->Ticker();
        ASSERT_EQ(beam.GetHeldEntity(), held);
        const float after = TurnBetween(held->GetViewAngles().ToMat3(), target);
        EXPECT_NEAR(after, before * (1.0f - USERCMD_MSEC * 0.0625f * 0.02f), 0.05f)
            << "the view goes its fraction of the way";
        EXPECT_TRUE(held->GetPhysicsOrientation()[2].Compare(up, 0.0001f)) << "the gravity frame is not turned";
    }
}

// A shuttle with a hull drawn in the render world, so that what is bound to
// it turns with the shuttle and not with its body.
class DrawnShuttles : public Shuttles {
protected:
    void SetUp() override {
        Shuttles::SetUp();
        hull.models[HULL] = std::make_unique<animtest::SkeletonModel>(HULL, std::vector<animtest::JointSpec>{});
        savedModels = renderModelManager;
        renderModelManager = &hull;
    }
    void TearDown() override {
        Shuttles::TearDown();
        renderModelManager = savedModels;
    }

    static constexpr const char* HULL = "models/shuttle_hull";
    animtest::SkeletonModels hull;
    zkRenderModelManager* savedModels = nullptr;
};

// A piloted shuttle's body keeps the world's axes and only the shuttle turns:
// the beam's trace starts and its arc bends along the shuttle's own heading.
TEST_F(DrawnShuttles, ATurnedShuttleAimsAndBendsItsBeamAlongItsOwnHeading) {
    StartShuttleHall();
    RecordingShuttle* shuttle =
        SpawnShuttle("shuttle", zkVec3(0, 0, 100), {{"angle", "90"}, {"model", HULL}, {"model_active", HULL}});
    wqPlayer* player = SpawnPilotPlayer();
    FrameWith(Move(0, 0, 0));
    player->EnterVehicle(shuttle);
    ASSERT_EQ(shuttle->GetPilot(), player);
    // A nudge up: what is bound to the shuttle follows it as it moves.
    FrameWith(Move(0, 0, 1));
    FrameWith(Move(0, 0, 0));
    ASSERT_NE(shuttle->GetModelDefHandle(), -1);
    ASSERT_NEAR(shuttle->GetAxis().ToAngles().yaw, 90.0f, 0.01f);
    const wqTractorBeam& beam = shuttle->GetTractorBeam();
    const zkVec3 origin = shuttle->GetPhysics()->GetOrigin();
    ASSERT_TRUE(beam.GetTraceController()->GetPhysics()->GetOrigin().Compare(origin + zkVec3(0, 400, 0), 0.1f))
        << "the far end of the aim is ahead of the shuttle: "
        << beam.GetTraceController()->GetPhysics()->GetOrigin().ToString() << " from " << origin.ToString();
    zkEntity* crate = SpawnNamed("tractor_crate", "crate", origin + zkVec3(0, 200, 0));

    HoldBeam(3);
    ASSERT_TRUE(beam.IsHolding()) << "the crate straight ahead of the turned shuttle is taken";
    EXPECT_EQ(beam.GetHeldEntity(), crate);
    EXPECT_TRUE(beam.GetBeam()->GetArcVector().Compare(zkVec3(0, 1, 0), 0.001f))
        << beam.GetBeam()->GetArcVector().ToString();
}

TEST_F(ShuttleRagdolls, AMonsterReleasedFasterThanItsKillSpeedIsFlungAtItsScaledReleaseSpeed) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    const wqTractorBeam& beam = shuttle->GetTractorBeam();
    const struct {
        const char* name;
        Args keys;
        float speed;
        bool hurt;
        float flungSpeed;
    } cases[] = {
        {"the defaults, at 800 exactly", {}, 800.0f, false, 0.0f},
        {"the defaults, faster", {}, 900.0f, true, 15.0f * 900.0f},
        {"its own kill speed and scale", {{"tractor_kill_speed", "100"}, {"tractor_speed_scale", "4"}}, 150.0f, true,
         4.0f * 150.0f},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wqMonsterAI* monster = SpawnRagdollMonster(("monster" + std::to_string(n++)).c_str(), c.keys);
        ASSERT_TRUE(monster->GetAF()->IsLoaded()) << "it has a ragdoll";
        HoldBeam(3);
        ASSERT_EQ(beam.GetHeldEntity(), monster) << Output();
        zkPhysics* ragdoll = monster->GetAF()->GetPhysics();
        ragdoll->SetLinearVelocity(vec3Zero, 0);
        monster->GetPhysics()->SetLinearVelocity(zkVec3(c.speed, 0, 0), 0);
        const int health = monster->health;
        shuttle->ProcessEvent(&EV_WqTractorBeamDone);
        EXPECT_EQ(monster->health, c.hurt ? health - 7 : health);
        EXPECT_TRUE(ragdoll->GetLinearVelocity(0).Compare(zkVec3(c.flungSpeed, 0, 0), 0.5f))
            << ragdoll->GetLinearVelocity(0).ToString();
        EXPECT_EQ(monster->GetEnemy(), player);
        monster->PostEventMS(&EV_Remove, 0);
        FrameWith(Move(0, 0, 0));
    }
}

TEST_F(ShuttleRagdolls, AFallThatKillsTheReleasedMonsterSendsItsRagdollFlying) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    wqMonsterAI* monster = SpawnRagdollMonster("monster", {{"health", "5"}});
    HoldBeam(3);
    ASSERT_EQ(shuttle->GetTractorBeam().GetHeldEntity(), monster) << Output();
    monster->GetPhysics()->SetLinearVelocity(zkVec3(0, 0, 1000), 0);
    shuttle->ProcessEvent(&EV_WqTractorBeamDone);
    EXPECT_LE(monster->health, 0);
    ASSERT_TRUE(monster->IsActiveAF()) << "dead, it falls as a ragdoll";
    EXPECT_TRUE(monster->GetPhysics()->GetLinearVelocity(0).Compare(zkVec3(0, 0, 15000), 0.5f))
        << monster->GetPhysics()->GetLinearVelocity(0).ToString();
    const float height = monster->GetPhysics()->GetOrigin(0).z;
    FrameWith(Move(0, 0, 0));
    EXPECT_GT(monster->GetPhysics()->GetOrigin(0).z, height + 50.0f) << "and flies";
}

TEST_F(Shuttles, TheSparingDeathActionPutsAnAIPilotAtTheExitPointBehindTheShuttle) {
    StartShuttleHall();
    RecordingShuttle* shuttle = SpawnShuttle("shuttle", zkVec3(0, 0, 100), {{"angle", "90"}});
    EXPECT_TRUE(shuttle->GetExitPoint().Compare(zkVec3(0, -64, 100), 0.01f)) << shuttle->GetExitPoint().ToString();
    EXPECT_FLOAT_EQ(shuttle->GetExitAngles().yaw, 90.0f);
    auto* pilot = static_cast<zkAI*>(SpawnNamed("shuttle_pilot_monster", "pilot", zkVec3(-200, 0, 1)));
    pilot->EnterVehicle(shuttle);
    ASSERT_EQ(shuttle->GetPilot(), pilot);
    shuttle->Damage(nullptr, nullptr, vec3Zero, "damage_lethal", 1.0f, 0);
    for (int i = 0; i < 30 && shuttle->GetPilot() != nullptr; i++) {
        Frame();
    }
    EXPECT_EQ(shuttle->GetPilot(), nullptr);
    EXPECT_EQ(pilot->health, 20) << "spared, not hurt";
    EXPECT_TRUE(pilot->GetPhysics()->GetOrigin().Compare(zkVec3(0, -64, 100), 1.0f))
        << pilot->GetPhysics()->GetOrigin().ToString();
}

TEST_F(Shuttles, TheSparingDeathActionSendsAPlayerPilotOnTheDeathWalkFromTheExitPoint) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle(zkVec3(0, 0, 100), {{"angle", "90"}});
    player->spawnArgs.Set("def_deathProxy", "shuttle_death_proxy");
    shuttle->Damage(nullptr, nullptr, vec3Zero, "damage_lethal", 1.0f, 0);
    for (int i = 0; i < 30 && shuttle->GetPilot() != nullptr; i++) {
        FrameWith(Move(0, 0, 0));
    }
    EXPECT_EQ(shuttle->GetPilot(), nullptr);
    EXPECT_TRUE(player->IsDeathWalking()) << Output();
    EXPECT_FALSE(player->IsDead()) << "spared: walking, not dead";
    EXPECT_TRUE(player->deathPlacement.origin.Compare(zkVec3(0, -64, 100), 0.01f))
        << player->deathPlacement.origin.ToString();
    EXPECT_FLOAT_EQ(player->deathPlacement.viewAngles.yaw, 90.0f);
    EXPECT_FLOAT_EQ(player->deathPlacement.viewAngles.pitch, 0.0f);
}

TEST_F(Shuttles, TheHudCarriesTheShuttlesHealthPowerSpeedAndBeamState) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    RecordingHud hud;
    const auto show = [&] {
        hud.values.clear();
        hud.floats.clear();
        shuttle->UpdateHud(&hud);
    };
    const struct {
        const char* name;
        int health, power;
        float speed;
        const char* low;
        float velocityFraction;
    } levels[] = {
        {"at a fifth of health and power, half the terminal speed", 20, 200, 200.0f, "0", 0.25f},
        {"just under a fifth, twice the terminal speed", 19, 199, 800.0f, "1", 1.0f},
        {"at rest", 100, 1000, 0.0f, "0", 0.0f},
    };
    for (const auto& c : levels) {
        SCOPED_TRACE(c.name);
        shuttle->health = c.health;
        shuttle->GivePower(-100000);
        shuttle->GivePower(c.power);
        shuttle->GetPhysics()->SetLinearVelocity(zkVec3(0, c.speed, 0), 0);
        show();
        EXPECT_EQ(hud.values["lowhealth"], c.low);
        EXPECT_EQ(hud.values["lowpower"], c.low);
        EXPECT_FLOAT_EQ(hud.floats["velocityfraction"], c.velocityFraction);
        EXPECT_EQ(hud.values["docked"], "0");
        EXPECT_EQ(hud.values["recharging"], "0");
    }
    shuttle->GetPhysics()->SetLinearVelocity(vec3Zero, 0);

    zkEntity* crate = SpawnNamed("tractor_crate", "crate", zkVec3(200, 0, 100));
    const auto beamKeys = [&] {
        return hud.values["hastractor"] + hud.values["tractoractive"] + hud.values["tractorsighted"] +
               hud.values["tractorlocked"] + hud.values["tractorallowed"];
    };
    FrameWith(Move(0, 0, 0));
    show();
    EXPECT_EQ(beamKeys(), "10101") << "off, the crate in sight";
    HoldBeam(3);
    show();
    EXPECT_EQ(beamKeys(), "11111") << "holding it";
    FrameWith(Move(0, 0, 0));
    crate->GetPhysics()->SetOrigin(zkVec3(0, 300, 100), -1);
    FrameWith(Move(0, 0, 0));
    show();
    EXPECT_EQ(beamKeys(), "10001") << "off, nothing in sight";
    shuttle->GetTractorBeam().SetAllowed(false);
    show();
    EXPECT_EQ(beamKeys(), "10000") << "not allowed";
}

TEST_F(Shuttles, TheHudShowsTheDockAndBringsTheExitTipUpThenTheWeaponTipsAfterLeaving) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle(zkVec3(0, 0, 100), {{"text_exittip", "leave"}, {"text_cannontip", "shoot"},
                                                                {"text_tractortip", "grab"}});
    auto* dock = static_cast<wqDock*>(SpawnNamed("far_shuttle_dock", "dock", zkVec3(0, 400, 1)));
    auto* transport = static_cast<wqDock*>(SpawnNamed("far_transport", "transport", zkVec3(400, 0, 1)));
    playertest::CVarRecord tips(g_tips, "1");
    RecordingHud hud;
    const auto dockKeys = [&] {
        hud.values.clear();
        shuttle->UpdateHud(&hud);
        return hud.values["docked"] + hud.values["dockedtransporter"] + hud.values["docklocked"] +
               hud.values["recharging"];
    };
    shuttle->health = 90;
    shuttle->SetDock(dock);
    EXPECT_EQ(dockKeys(), "1001") << "docked for a recharge";
    EXPECT_EQ(hud.events, std::vector<std::string>{"shuttleTipWindowUp"});
    EXPECT_EQ(hud.values["tip2_tip"], "leave");
    EXPECT_EQ(hud.values["tip1_tip"], "");
    dock->LockVehicle();
    shuttle->health = 100;
    EXPECT_EQ(dockKeys(), "1010") << "locked in, full";
    dock->Unlock();

    hud.events.clear();
    shuttle->ClearDock();
    EXPECT_EQ(dockKeys(), "0000");
    EXPECT_EQ(hud.events, std::vector<std::string>{"shuttleTipWindowDown"});
    dockKeys();
    RunFor(wqShuttle::TIP_DOWN_MS - USERCMD_MSEC);
    dockKeys();
    EXPECT_EQ(hud.events.size(), 1u) << "the window stays down 300 ms";
    RunFor(USERCMD_MSEC);
    dockKeys();
    EXPECT_EQ(hud.events.back(), "shuttleTipWindowUp");
    EXPECT_EQ(hud.values["tip1_tip"], "shoot");
    EXPECT_EQ(hud.values["tip2_tip"], "grab");
    RunFor(wqShuttle::TIP_UP_MS);
    dockKeys();
    EXPECT_EQ(hud.events,
              (std::vector<std::string>{"shuttleTipWindowDown", "shuttleTipWindowUp", "shuttleTipWindowDown"}))
        << "the weapon tips go down after three seconds";

    hud.events.clear();
    shuttle->SetDock(transport);
    EXPECT_EQ(dockKeys(), "1100") << "carried: no recharge station, no tips";
    EXPECT_TRUE(hud.events.empty());

    shuttle->ClearDock();
    tips.Set("0");
    shuttle->SetDock(dock);
    dockKeys();
    EXPECT_TRUE(hud.events.empty()) << "no tips while they are switched off";
    EXPECT_EQ(shuttle->GetTipRequest(), 0) << "and the request is dropped";
}

TEST_F(Shuttles, MultiplayerDamageWhileTheBeamIsOnLocksItOutForAClampedTime) {
    StartShuttleHall();
    RecordingShuttle* shuttle = SpawnShuttle("shuttle", zkVec3(0, 0, 100));
    auto* pilot = static_cast<zkAI*>(SpawnNamed("shuttle_pilot_monster", "pilot", zkVec3(-200, 0, 1)));
    pilot->EnterVehicle(shuttle);
    shuttle->health = 100000;
    gameLocal.isMultiplayer = true;
    const struct {
        const char* def;
        float scale;
        int lockout;
    } cases[] = {
        {"damage_fifty", 1.0f, 600}, {"damage_small", 1.0f, 100}, {"damage_thousand", 1.0f, 1200},
        {"damage_fifty", 0.5f, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.def) + " x" + std::to_string(c.scale));
        RunFor(1300);
        shuttle->ProcessEvent(&EV_WqTractorBeam);
        ASSERT_TRUE(shuttle->IsTractorActive());
        shuttle->Damage(nullptr, nullptr, vec3Zero, c.def, c.scale, 0);
        EXPECT_EQ(shuttle->GetTractorLockoutTime(), gameLocal.time + c.lockout);
        shuttle->Damage(nullptr, nullptr, vec3Zero, "damage_thousand", 1.0f, 0);
        EXPECT_EQ(shuttle->GetTractorLockoutTime(), gameLocal.time + c.lockout) << "a running lockout is not extended";
        shuttle->Ticker();
        EXPECT_FALSE(shuttle->IsTractorActive()) << "the next update switches the beam off";
        shuttle->ProcessEvent(&EV_WqTractorBeam);
        EXPECT_FALSE(shuttle->IsTractorActive()) << "and it cannot come on before the time";
    }
    RunFor(1300);
    shuttle->Damage(nullptr, nullptr, vec3Zero, "damage_fifty", 1.0f, 0);
    EXPECT_LE(shuttle->GetTractorLockoutTime(), gameLocal.time) << "no lockout while the beam is off";
}

TEST_F(Shuttles, SnapshotsCarryTheStateAndTheBeamAndRefuseHandlesOfTheWrongEntity) {
    StartShuttleHall();
    auto [server, player] = PlayerShuttle();
    RecordingShuttle* client = SpawnShuttle("client", zkVec3(0, 300, 100));
    SpawnNamed("tractor_crate", "crate", zkVec3(200, 0, 100));
    HoldBeam(3);
    ASSERT_TRUE(server->GetTractorBeam().IsHolding());
    CarrySnapshot(*server, *client);
    const renderEntity_t* drawn = client->GetRenderEntity();
    EXPECT_FLOAT_EQ(drawn->materialParms[5], 1.0f) << "the piloted state";
    EXPECT_FLOAT_EQ(drawn->materialParms[4], server->GetRenderEntity()->materialParms[4]);
    EXPECT_TRUE(client->GetTractorBeam().IsActive()) << "switched on by the snapshot";
    EXPECT_EQ(client->GetTractorBeam().GetSightedEntity(), server->GetTractorBeam().GetSightedEntity());

    // A switch within 64 ms of the local one is ignored; after that it is taken.
    const int sighted = gameLocal.HandleOf(client->GetTractorBeam().GetSightedEntity());
    ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
        WriteShuttleSnapshot(*server, msg, gameLocal.HandleOf(server), sighted, 0, false);
    });
    EXPECT_TRUE(client->GetTractorBeam().IsActive());
    RunFor(64);
    ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
        WriteShuttleSnapshot(*server, msg, gameLocal.HandleOf(server), sighted, 0, false);
    });
    EXPECT_FALSE(client->GetTractorBeam().IsActive());
    EXPECT_FLOAT_EQ(client->GetRenderEntity()->materialParms[4], -3.0f);

    // The owner must be a live shuttle in its slot; a stale sighted handle or a negative body is not taken.
    zkEntity* gone = SpawnNamed("plain_crate", "gone", zkVec3(0, -300, 100));
    const int goneHandle = gameLocal.HandleOf(gone);
    gone->PostEventMS(&EV_Remove, 0);
    zkEvent::ServiceEvents();
    zkEntity* crate = gameLocal.FindEntity("crate");
    const struct {
        const char* name;
        int owner, sighted, body;
    } cases[] = {
        {"a crate as owner", gameLocal.HandleOf(crate), sighted, 0},
        {"a removed entity", goneHandle, goneHandle, 0},
        {"a number past the entities", 0x7fffffff, 0x7fffffff, -5},
        {"another shuttle's slot with the wrong count", gameLocal.HandleOf(server) + (1 << ENTITY_HANDLE_NUMBER_BITS), sighted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
            WriteShuttleSnapshot(*server, msg, c.owner, c.sighted, c.body, false);
        });
        EXPECT_EQ(client->GetTractorBeam().GetOwner(), server) << "the owner stays";
        EXPECT_EQ(gameLocal.HandleOf(client->GetTractorBeam().GetSightedEntity()), sighted);
        EXPECT_GE(client->GetTractorBeam().GetHeldBodyId(), 0);
    }
    FrameWith(Move(0, 0, 0));
    EXPECT_FALSE(client->IsHidden()) << "the client plays on";
}

// The shuttle's two shader parameters are checked as every snapshot float is: one that is no number, infinite or
// absurd fails the read with the game error of a bad snapshot; sound ones, a time offset from late in a long map
// among them, are drawn and the client plays on.
TEST_F(Shuttles, AShaderParameterThatIsNoUsableNumberFailsTheSnapshot) {
    StartShuttleHall();
    auto [server, player] = PlayerShuttle();
    RecordingShuttle* client = SpawnShuttle("client", zkVec3(0, 300, 100));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        float timeOffset;
        float state;
        bool refused;
    } cases[] = {
        {"sound parameters", -3.0f, 1.0f, false},
        {"a time offset late in a long map", -2.0e9f, 2.0f, false},
        {"a time offset that is no number", nan, 1.0f, true},
        {"an infinite time offset", -INFINITY, 1.0f, true},
        {"a state that is no number", -3.0f, nan, true},
        {"an absurd state", -3.0f, 1e30f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = SnapshotReadError([&] {
            ReadRawSnapshot(*client, [&](zkBitMsgDelta& msg) {
                WriteShuttleSnapshot(*server, msg, gameLocal.HandleOf(server), 0, 0, false, c.timeOffset, c.state);
            });
        });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(client->GetRenderEntity()->materialParms[4], c.timeOffset);
        EXPECT_EQ(client->GetRenderEntity()->materialParms[5], c.state);
        FrameWith(Move(0, 0, 0));
        EXPECT_TRUE(client->GetPhysics()->GetOrigin().IsFinite()) << "the client plays on";
    }
}

TEST_F(Shuttles, ASavedShuttleHoldingACrateHoldsItAfterTheLoadAndHostileTipValuesFailTheLoad) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    SpawnNamed("tractor_crate", "crate", zkVec3(200, 0, 100));
    HoldBeam(3);
    for (int i = 0; i < 3; i++) {
        FrameWith(Move(60, 0, 0, BUTTON_ATTACK_ALT));
    }
    ASSERT_TRUE(shuttle->GetTractorBeam().IsHolding());
    const int power = shuttle->GetPower();
    constexpr int TIP_MARK = 0x13572468;
    shuttle->SetTipState(1, 2, TIP_MARK);
    const std::string bytes = SaveGame();

    ASSERT_EQ(LoadGame(bytes), "") << Output();
    auto* back = static_cast<RecordingShuttle*>(gameLocal.FindEntity("shuttle"));
    zkEntity* crate = gameLocal.FindEntity("crate");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(crate, nullptr);
    const wqTractorBeam& beam = back->GetTractorBeam();
    EXPECT_TRUE(beam.Exists());
    EXPECT_EQ(beam.GetOwner(), back);
    EXPECT_TRUE(beam.IsHolding());
    EXPECT_EQ(beam.GetHeldEntity(), crate);
    EXPECT_TRUE(crate->entityFlags.tractorHeld);
    EXPECT_EQ(back->GetPower(), power);
    EXPECT_EQ(back->GetTipRequest(), 1);
    EXPECT_EQ(back->GetTipShown(), 2);
    for (int i = 0; i < wqShuttle::NUM_THRUSTERS; i++) {
        EXPECT_NE(back->GetThruster(i), nullptr);
    }
    HoldBeam(2);
    EXPECT_TRUE(back->GetTractorBeam().IsHolding()) << "it flies on holding the crate";
    EXPECT_EQ(back->GetPower(), power - 6);

    // The tip request and shown tip lie just before the marked tip time.
    std::string mark(4, '\0');
    std::memcpy(mark.data(), &TIP_MARK, 4);
    const size_t at = bytes.find(mark);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(mark, at + 1), std::string::npos) << "the mark is unique";
    for (size_t field : {at - 8, at - 4}) {
        for (int bad : {-1, 3, 0x40000000}) {
            SCOPED_TRACE(std::to_string(at - field) + " bytes before, value " + std::to_string(bad));
            std::string hostile = bytes;
            std::memcpy(hostile.data() + field, &bad, 4);
            EXPECT_NE(LoadGame(hostile), "");
        }
    }
}

TEST_F(Shuttles, FiringInADockThatForbidsItBoostsAnAIOutAlwaysAndAPlayerOnlyWithDockBoost) {
    StartShuttleHall();
    zkEntity* dock = SpawnNamed("far_shuttle_dock", "dock", zkVec3(0, 400, 1));
    const struct {
        const char* name;
        bool ai;
        const char* dockBoost;
        float speed;
    } cases[] = {
        {"an AI pilot", true, "0", 31.75f},
        {"a player with dockBoost", false, "1", 2.0f * 127.0f},
        {"a player without it", false, "0", 0.0f},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "s" + std::to_string(n++);
        RecordingShuttle* shuttle =
            SpawnShuttle(name.c_str(), zkVec3(-300.0f + 200.0f * n, 0, 200), {{"dockBoost", c.dockBoost}});
        zkEntity* pilot = c.ai ? SpawnNamed("shuttle_pilot_monster", (name + "_pilot").c_str(), zkVec3(-400, -300, 1))
                               : SpawnPilotPlayer();
        static_cast<zkActor*>(pilot)->EnterVehicle(shuttle);
        ASSERT_EQ(shuttle->GetPilot(), pilot);
        shuttle->SetDock(dock);
        shuttle->SetAxis(mat3Identity);
        shuttle->GetPhysics()->SetLinearVelocity(vec3Zero, 0);
        const int power = shuttle->GetPower();
        shuttle->ProcessEvent(&EV_WqFireCannon);
        EXPECT_TRUE(shuttle->GetPhysics()->GetLinearVelocity(0).Compare(zkVec3(c.speed, 0, 0), 0.01f))
            << shuttle->GetPhysics()->GetLinearVelocity(0).ToString();
        EXPECT_EQ(shuttle->GetPower(), power) << "no shot in a dock that forbids firing";
        EXPECT_EQ(shuttle->SoundsNamed("craft_cannon"), 0);
        static_cast<zkActor*>(pilot)->ExitVehicle(shuttle);
    }
}

// Its pilot gone, a shuttle left in flight stops where it is hidden: with neither contents nor a clip mask it would
// otherwise slide on through the walls, out of the world, until it is removed.
TEST_F(Shuttles, AShuttleLeftInFlightStopsWhereItIsHidden) {
    StartShuttleHall();
    auto [shuttle, player] = PlayerShuttle();
    shuttle->GetPhysics()->SetLinearVelocity(zkVec3(400, 0, 0), 0);
    FrameWith(Move(0, 0, 0));
    shuttle->ProcessEvent(&EV_WqGetOut);
    ASSERT_FALSE(player->InVehicle());
    ASSERT_TRUE(shuttle->IsHidden());
    const zkVec3 hidden = shuttle->GetPhysics()->GetOrigin();
    TestHost().common.Clear();
    for (int frame = 0; frame < 60; frame++) {
        Frame();
    }
    EXPECT_TRUE(shuttle->GetPhysics()->GetOrigin().Compare(hidden, 0.01f))
        << "moved to " << shuttle->GetPhysics()->GetOrigin().ToString();
    EXPECT_EQ(shuttle->GetPhysics()->GetLinearVelocity(0), vec3Zero);
    EXPECT_EQ(Output().find("outside world bounds"), std::string::npos) << Output();
}

}  // namespace
