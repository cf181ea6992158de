// The hunter in a fight: dodging launched shots, noting impacts, the laser
// kick spring, hit-or-miss launches and the attack cone, voice lines spoken
// once per pair, callouts, strafing directions, the stuck fail-safe, the
// taller arrival box and what its frame does and skips.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/script/Program.h"
#include "game/specific/weapons/BeamSystem.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/spirit/SpiritProxy.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/monsters/hunter/HunterFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

// A hunter whose sounds start without a sound world and are counted.
class HunterProbe : public wqHunterSimple {
    ZK_CLASS_PROTOTYPE(HunterProbe)

public:
    // Reports a length of 0 and success, so the caller goes on as if the sound had started.
    // Durations checked in the voice tests, such as the 3000 ms a line stays up, therefore come
    // from the hunter's own code and not from a sound file.
    bool StartSoundShader(const zkSoundShader*, int, int, bool, int* length) override {
        if (length != nullptr) {
            *length = 0;
        }
        started++;
        return true;
    }
    int started = 0;
};

// The event table is empty, so the probe answers events through the handlers of wqHunterSimple.
// The type must be registered under this name because the spawnclass key of test_hunter_probe
// refers to it.
ZK_CLASS_DECLARATION(wqHunterSimple, HunterProbe)
ZK_END_CLASS

namespace {

using huntertest::HunterWorld;

class HunterCombat : public HunterWorld {
protected:
    void SetUp() override {
        // The base set-up has to run first: test_hunter_probe inherits from test_hunter, which is
        // not defined here, and the definitions are added to what the base prepared.
        HunterWorld::SetUp();
        decls.AddDefinitions(R"(entityDef test_hunter_probe { "inherit" "test_hunter" "spawnclass" "HunterProbe" }
entityDef test_spirit_body { "spawnclass" "wqSpiritProxy" "scriptobject" "hunter" "size" "32 32 72" })");
    }

    HunterProbe* SpawnProbe(const zkVec3& at, const Keys& extra = {}) {
        return SpawnMonster<HunterProbe>("test_hunter_probe", at, 0.0f, extra);
    }

    // A shot owned by the owner, flying with the velocity.
    zkProjectile* Shot(zkEntity* owner, const zkVec3& at, const zkVec3& velocity) {
        // The cast is unchecked, so ai_shot must stay a definition that spawns a zkProjectile. The
        // shot is created but not launched. Tests pass the launch event to the hunter by hand,
        // which lets them choose the moment and the owner.
        auto* shot = static_cast<zkProjectile*>(SpawnPlain("ai_shot", at));
        shot->Create(owner, at, mat3Identity);
        shot->GetPhysics()->SetLinearVelocity(velocity);
        return shot;
    }

    // Scaling to length 1 leaves only the direction, so shots can be compared by height and yaw
    // whatever their speed. The velocity has to be non-zero for the result to mean anything.
    static zkVec3 FlightOf(const zkProjectile* shot) {
        zkVec3 dir = const_cast<zkProjectile*>(shot)->GetPhysics()->GetLinearVelocity();
        dir.Normalize();
        return dir;
    }
};

// ---- dodging and impacts ----

TEST_F(HunterCombat, HalfDifficultyGivesADodgeChanceOf055) {
    // The 0.55 below holds for this difficulty value only. Asserting it first makes a changed
    // default show up here and not as a wrong dodge chance.
    ASSERT_FLOAT_EQ(gameLocal.GetDDAValue(), 0.5f);
    EXPECT_FLOAT_EQ(SpawnHunter(zkVec3(0, 500, 1))->DodgeChance(), 0.55f);
}

// The first two rows differ only in the sign of the shot's y velocity, which picks the side: -600
// gives right and 600 gives left. The other two rows keep -600 and change one thing, the owner or
// the gravity, so that change alone must account for the missing dodge.
TEST_F(HunterCombat, TheEnemysShotsAreDodgedButNotAHuntersNorOnWalls) {
    const zkVec3 normal(0, 0, -1066);
    const zkVec3 wall(1066, 0, 0);
    const struct {
        bool hunterOwned;
        zkVec3 gravity;
        zkVec3 flight;
        const char* expected;
    } cases[] = {
        {false, normal, zkVec3(0, -600, 0), "state_DodgeRight"},
        {false, normal, zkVec3(0, 600, 0), "state_DodgeLeft"},
        {true, normal, zkVec3(0, -600, 0), "state_Combat"},
        {false, wall, zkVec3(0, -600, 0), "state_Combat"},
    };
    for (const auto& c : cases) {
        // With both ends of the dodge range at 1 the random draw cannot refuse, so a row that
        // stays in state_Combat does so because of a rule and not by chance.
        wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1), {{"dda_dodge_min", "1"}, {"dda_dodge_max", "1"}});
        wqHunterSimple* other = SpawnHunter(zkVec3(300, 500, 1));
        zkActor* foe = SpawnVictim(zkVec3(-400, 500, 1));
        hunter->SetEnemy(foe);
        // A known starting state makes "no dodge" visible: the ideal state must still be this
        // function after the event.
        hunter->SetStateFunction(hunter->scriptObject.GetFunction("state_Combat"));
        // Gravity along x stands for a hunter clinging to a wall. It is set after spawning and put
        // back below before the frame runs.
        hunter->GetPhysics()->SetGravity(c.gravity);
        zkProjectile* shot = Shot(c.hunterOwned ? static_cast<zkEntity*>(other) : foe, zkVec3(-300, 500, 40), c.flight);
        hunter->ProcessEvent(&EV_Projectile_OnProjectileLaunch, static_cast<zkEntity*>(shot));
        EXPECT_EQ(hunter->IdealState(), hunter->scriptObject.GetFunction(c.expected)) << c.expected;
        hunter->GetPhysics()->SetGravity(normal);
        for (zkEntity* ent : {static_cast<zkEntity*>(hunter), static_cast<zkEntity*>(other),
                              static_cast<zkEntity*>(foe), static_cast<zkEntity*>(shot)}) {
            // The removal is only queued here; the Frame below carries it out. Without it, hunters
            // and shots of one row would still stand at the same spots when the next row spawns
            // its own.
            ent->PostEventMS(&EV_ImmediateRemove, 0);
        }
        Frame();
    }
}

// Chances of 0 hold in multiplayer too: the draws they are tested against are fractions.
TEST_F(HunterCombat, InMultiplayerNoChanceToDodgeOrReactMeansNeither) {
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1), {{"dda_dodge_min", "0"}, {"dda_dodge_max", "0"}});
    zkActor* foe = SpawnVictim(zkVec3(-400, 500, 1));
    hunter->SetEnemy(foe);
    const zkScriptFunction* combat = hunter->scriptObject.GetFunction("state_Combat");
    zkProjectile* shot = Shot(foe, zkVec3(-300, 500, 40), zkVec3(0, -600, 0));
    // The guard comes after the spawns and lasts to the end of the test, so the hunter, the enemy
    // and the shot are made under the usual settings and only the launch events run in
    // multiplayer.
    const ScopedMultiplayerSeed multiplayer;
    // A single try could pass by a lucky draw, so the event is sent 8 times. The state is set back
    // on each pass, so one dodge cannot influence the next try.
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        hunter->SetStateFunction(combat);
        hunter->ProcessEvent(&EV_Projectile_OnProjectileLaunch, static_cast<zkEntity*>(shot));
        EXPECT_EQ(hunter->IdealState(), combat) << "dodged";
        EXPECT_FALSE(hunter->AI_ENEMY_RETREAT.Get()) << "reacted";
    }
}

TEST_F(HunterCombat, WithoutDodgeStatesTheScriptStopsAndTheStateStays) {
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1), {{"scriptobject", "hunter_nododge"},
                                                             {"dda_dodge_min", "1"}, {"dda_dodge_max", "1"}});
    zkActor* foe = SpawnVictim(zkVec3(-400, 500, 1));
    hunter->SetEnemy(foe);
    hunter->SetStateFunction(hunter->scriptObject.GetFunction("state_Combat"));
    zkProjectile* shot = Shot(foe, zkVec3(-300, 500, 40), zkVec3(0, -600, 0));
    // The missing state is reported as a game error, which GameError catches and returns as text.
    // The error leaves the handler before a new state is set, which is why state_Combat must still
    // be the ideal state afterwards.
    const std::string error =
        GameError([&] { hunter->ProcessEvent(&EV_Projectile_OnProjectileLaunch, static_cast<zkEntity*>(shot)); });
    EXPECT_NE(error.find("Unknown function 'state_DodgeRight' in 'hunter_nododge'"), std::string::npos) << error;
    EXPECT_EQ(hunter->IdealState(), hunter->scriptObject.GetFunction("state_Combat"));
}

// The rows bracket a limit between 149 and 152 units measured on the horizontal plane. An impact
// 500 units below still counts, and the offset (100, 100) counts because its length is about
// 141.4, although its two parts add up to 200.
TEST_F(HunterCombat, ACloseImpactBlocksTheShotWhateverItsHeight) {
    const struct {
        zkVec3 offset;
        bool blocked;
    } cases[] = {
        {zkVec3(149, 0, -500), true}, {zkVec3(152, 0, 0), false}, {zkVec3(100, 100, 0), true},
        {zkVec3(0, -160, 0), false},
    };
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1));
    hunter->SetEnemy(SpawnVictim(zkVec3(-400, 500, 1)));
    for (const auto& c : cases) {
        // Cleared for each row, since a true left by the row before would pass for a new block.
        hunter->AI_SHOTBLOCK.Set(false);
        zkEntity* impact = SpawnPlain("test_portal", zkVec3(0, 500, 1) + c.offset);
        hunter->ProcessEvent(&EV_Projectile_OnProjectileHit, impact);
        EXPECT_EQ(hunter->AI_SHOTBLOCK.Get(), c.blocked) << c.offset.ToString();
    }
}

// ---- sight lines ----

// Across the hall's wall (x -200 to -184): the enemy sees the hunter only over a clear line, and a line the wall
// stops late, near the enemy, still leaves the enemy worth a shot; one stopped near the hunter does not. A clear line
// leaves the shootable flag as it was.
TEST_F(HunterCombat, TheWallsPlaceOnTheSightLineTellsWhetherTheEnemyIsStillWorthAShot) {
    // Going by the spawn positions, the first line runs 530 units from the hunter and meets the
    // wall at x -184 after 484, about 91 percent of the way, so the enemy stays shootable. The
    // second runs 370 units and is stopped after 34, about 9 percent, so it does not.
    const struct {
        const char* what;
        float enemyX;
        float hunterX;
        bool seen;
        bool shootable;
    } cases[] = {
        {"wall beside the enemy", -230.0f, 300.0f, false, true},
        {"wall beside the hunter", -520.0f, -150.0f, false, false},
        {"no wall between", -100.0f, 300.0f, true, true},
    };
    float y = -200.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wqHunterSimple* hunter = SpawnHunter(zkVec3(c.hunterX, y, 1), {}, 180.0f);
        zkActor* foe = SpawnVictim(zkVec3(c.enemyX, y, 1));
        // Pairs are not removed between rows, so each one gets its own lane 200 units further
        // along y, where the earlier bodies do not stand in the line of sight.
        y += 200.0f;
        hunter->SetEnemy(foe);
        // The flag starts as the opposite of the table's value. In the blocked rows the right
        // answer then proves that the flag was written; in the clear row it must keep this
        // opposite value, which proves that it was left alone.
        hunter->AI_ENEMY_SHOOTABLE.Set(!c.shootable);
        EXPECT_EQ(CallInt(hunter, zkEventDef::FindEvent("enemyCanSee")), c.seen ? 1 : 0);
        EXPECT_EQ(hunter->CanSee(foe, false), c.seen);
        EXPECT_EQ(hunter->AI_ENEMY_SHOOTABLE.Get(), c.seen ? !c.shootable : c.shootable);
    }
}

// ---- laser sight ----

TEST_F(HunterCombat, TheLaserIsBoundOffAndItsKickSpringsBack) {
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1), {{"def_beamLaser", "laser"}, {"laser_bone", "eye"}});
    wqBeamSystem* beam = static_cast<wqBeamSystem*>(hunter->LaserBeam());
    ASSERT_NE(beam, nullptr);
    EXPECT_TRUE(beam->IsBoundTo(hunter));
    EXPECT_FALSE(beam->IsActivated());
    // The beam is switched on only after an enemy is set, so the frames below have something to
    // aim the laser at.
    hunter->SetEnemy(SpawnVictim(zkVec3(-300, 500, 1)));
    hunter->ProcessEvent(zkEventDef::FindEvent("laserOn"));
    EXPECT_TRUE(beam->IsActivated());
    hunter->ProcessEvent(zkEventDef::FindEvent("kickAngle"), zkVec3(10, 0, 0));
    Frame();
    // A frame lasts 16 ms. The first one takes 6.4 percent off the kick of 10, giving 9.36, and
    // then moves the angle by the new velocity: 9.36 * 0.016 = 0.1498. The velocity is updated
    // before the angle; the other order would give 0.16.
    EXPECT_NEAR(hunter->kickVelocity.pitch, 9.36f, 1e-4f);
    EXPECT_NEAR(hunter->kickAngles.pitch, 0.1498f, 1e-4f);
    Frame();
    // The same damping gives 9.36 * 0.936 = 8.761. The angle is no longer zero, so the spring also
    // pulls back by about 0.072, leaving 8.689. The angle then grows by 8.689 * 0.016 = 0.139 to
    // 0.2888.
    EXPECT_NEAR(hunter->kickVelocity.pitch, 8.689f, 1e-3f);
    EXPECT_NEAR(hunter->kickAngles.pitch, 0.2888f, 1e-4f);
    EXPECT_EQ(hunter->kickAngles.yaw, 0.0f);
    // The beam ends 100 units past the body it hits... or at the wall behind: either way west of the hunter.
    EXPECT_LT(beam->GetTargetLocation().x, -200.0f);
    // The beam pointer is still read after the kill, so no frame may run before the last check:
    // the beam entity could be gone by then.
    hunter->Killed(nullptr, nullptr, 100, zkVec3(1, 0, 0), -1);
    EXPECT_EQ(hunter->laserBeam, 0);
    EXPECT_FALSE(beam->IsBound());
}

// The joint's modification, or null when none is set.
const jointMod_t* ModOf(const zkAnimator& animator, int joint) {
    // A linear search, as the list is not indexed by joint number. The entry found stays the
    // animator's own, so callers should read it straight away and fetch it again after the joints
    // are updated.
    const zkList<jointMod_t*>& mods = animator.JointMods();
    for (int i = 0; i < mods.Num(); i++) {
        if (mods[i]->jointnum == joint) {
            return mods[i];
        }
    }
    return nullptr;
}

TEST_F(HunterCombat, TheHeadFollowsTheLaserSpotOnlyWhileTheEnemyIsTheFocus) {
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1), {{"def_beamLaser", "laser"}, {"laser_bone", "eye"}});
    auto* beam = static_cast<wqBeamSystem*>(hunter->LaserBeam());
    ASSERT_NE(beam, nullptr);
    zkActor* foe = SpawnVictim(zkVec3(-300, 500, 1));
    zkActor* mark = SpawnTarget(zkVec3(0, 800, 1));
    hunter->SetEnemy(foe);
    Frame();
    const zkVec3 spot(123.0f, 456.0f, 78.0f);
    // The point is arbitrary, so a focus equal to it can only have come from the beam. No frame
    // may run before the last comparison with it, because the hunter's own frame aims the beam
    // anew.
    beam->SetTargetLocation(spot);
    const zkVec3 eye = hunter->GetEyePosition();
    const zkMat3 axis = hunter->ViewAxisInWorld();
    // A duration of -1 keeps the look going with no end, while the 0.5 used further down runs out
    // after half a second.
    hunter->ProcessEvent(zkEventDef::FindEvent("lookAtEnemy"), -1.0f);
    const zkVec3 enemyFocus = hunter->LookFocus(eye, axis);
    EXPECT_NE(enemyFocus, spot) << "laser off: the enemy's seen eye";
    hunter->ProcessEvent(zkEventDef::FindEvent("laserOn"));
    EXPECT_EQ(hunter->LookFocus(eye, axis), spot);
    hunter->GetAIPhysics().SetGravity(zkVec3(1066.0f, 0.0f, 0.0f));
    EXPECT_EQ(hunter->LookFocus(eye, axis), spot) << "on a wall the look is kept";
    hunter->GetAIPhysics().SetGravity(zkVec3(0.0f, 0.0f, -1066.0f));
    // The entity is passed by hand as a tagged event argument, with its pointer carried in an
    // integer wide enough to hold it.
    const zkEventArg markArg(D_EVENT_ENTITY_NULL, reinterpret_cast<intptr_t>(mark));
    hunter->ProcessEvent(zkEventDef::FindEvent("lookAt"), markArg, -1.0f);
    EXPECT_NE(hunter->LookFocus(eye, axis), spot) << "another focus ignores the laser";
    hunter->ProcessEvent(zkEventDef::FindEvent("lookAt"), markArg, 0.5f);
    // 40 frames of 16 ms are 640 ms, safely past the 500 ms look. The focus then falls back to a
    // point 512 units along the forward row of the view axis.
    Frames(40);
    EXPECT_EQ(hunter->LookFocus(eye, axis), eye + axis[0] * 512.0f) << "an ended look looks ahead";
}

TEST_F(HunterCombat, LookJointsTurnInWorldSpaceAndOnlyPitchOnAWall) {
    // The three numbers are the joint's shares of the head's pitch, yaw and roll. A head yaw of 40
    // degrees, for example, turns the waist by 20 when upright and by 0 on a wall, while the pitch
    // share is the same in both.
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1), {{"look_joint waist", "0.5 0.5 0"}});
    const int waist = hunter->GetAnimator()->GetJointHandle("waist");
    ASSERT_NE(waist, -1);
    hunter->SetEnemy(SpawnVictim(zkVec3(300, 700, 60)));
    Frame();
    hunter->ProcessEvent(zkEventDef::FindEvent("lookAtEnemy"), -1.0f);
    // The head turns over time, so it gets 30 frames to move off centre before its angles are
    // used.
    Frames(30);
    for (const bool onWall : {false, true}) {
        SCOPED_TRACE(onWall ? "on a wall" : "upright");
        hunter->GetAIPhysics().SetGravity(onWall ? zkVec3(1066.0f, 0.0f, 0.0f) : zkVec3(0.0f, 0.0f, -1066.0f));
        hunter->headAlignForcedUntil = gameLocal.time + 1000;
        // Called directly and not through a frame, so the new gravity affects only the joints and
        // the hunter does not start to fall. The head angles are read after this call, because the
        // joint's matrix must match the angles of this same update.
        hunter->UpdateJointControllers();
        const zkAngles look = hunter->headAngles;
        // With a yaw of 0 the upright and wall cases would expect the same matrix, and the test
        // could not tell them apart.
        ASSERT_NE(look.yaw, 0.0f);
        const jointMod_t* mod = ModOf(*hunter->GetAnimator(), waist);
        ASSERT_NE(mod, nullptr);
        EXPECT_EQ(mod->transform_axis, JMOD_WORLD);
        const zkAngles expected(look.pitch * 0.5f, onWall ? 0.0f : look.yaw * 0.5f, 0.0f);
        const zkMat3 want = expected.ToMat3();
        for (int row = 0; row < 3; row++) {
            EXPECT_LT((mod->mat[row] - want[row]).Length(), 1e-5f) << "row " << row;
        }
    }
}

// ---- firing ----

TEST_F(HunterCombat, MissesErrUpAndDownByTurnsAndToOneSide) {
    // A hit chance of 0 turns every launch into a miss, and the accuracy value is the size of its
    // error. The toggle flips at each miss, so the first and second launches must err in opposite
    // directions.
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1), {{"hit_chance", "0"}, {"miss_accuracy", "10"}});
    zkActor* foe = SpawnVictim(zkVec3(400, 500, 1));
    hunter->SetEnemy(foe);
    zkProjectile* first = hunter->LaunchProjectile("eye", foe, false, nullptr);
    EXPECT_TRUE(hunter->missToggle);
    zkProjectile* second = hunter->LaunchProjectile("eye", foe, false, nullptr);
    EXPECT_FALSE(hunter->missToggle);
    // The key is read at launch, so changing it now affects the third shot only. With no error
    // left, that miss flies straight and serves as the reference for the other two.
    hunter->spawnArgs.Set("miss_accuracy", "0");
    zkProjectile* exact = hunter->LaunchProjectile("eye", foe, false, nullptr);
    ASSERT_TRUE(first != nullptr && second != nullptr && exact != nullptr);
    const zkVec3 a = FlightOf(first);
    const zkVec3 b = FlightOf(second);
    const zkVec3 e = FlightOf(exact);
    EXPECT_GT(a.z, e.z) << "pitch taken off: upward";
    EXPECT_LT(b.z, e.z) << "pitch added: downward";
    // The enemy lies near yaw 0, where a slight turn to one side could read as 355 instead of -5.
    // Bringing yaws into the range around zero keeps the smaller-than comparison right.
    EXPECT_LT(NormalizeYaw180(a.ToYaw()), NormalizeYaw180(e.ToYaw()));
    EXPECT_LT(NormalizeYaw180(b.ToYaw()), NormalizeYaw180(e.ToYaw()));
}

TEST_F(HunterCombat, TheConeHoldsTheAimExceptOnWalls) {
    const struct {
        zkVec3 gravity;
        bool clamped;
    } cases[] = {{zkVec3(0, 0, -1066), true}, {zkVec3(0, 1066, 0), false}};
    for (const auto& c : cases) {
        wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1), {{"attack_cone", "30"}});
        zkActor* foe = SpawnVictim(zkVec3(0, 700, 1));  // at yaw 90, the hunter faces yaw 0
        hunter->SetEnemy(foe);
        hunter->GetPhysics()->SetGravity(c.gravity);
        // The third argument asks for the attack cone; the miss tests above pass false. The enemy
        // is 90 degrees off the hunter's facing, so a cone of 30 must turn the shot to exactly 30.
        zkProjectile* shot = hunter->LaunchProjectile("eye", foe, true, nullptr);
        ASSERT_NE(shot, nullptr);
        const float yaw = NormalizeYaw180(FlightOf(shot).ToYaw());
        if (c.clamped) {
            EXPECT_NEAR(yaw, 30.0f, 0.01f);
        } else {
            // On a wall the shot only has to be clearly outside the cone of 30, so the bound is
            // left loose and not tied to 90.
            EXPECT_GT(yaw, 60.0f);
        }
        hunter->GetPhysics()->SetGravity(zkVec3(0, 0, -1066));
        for (zkEntity* ent : {static_cast<zkEntity*>(hunter), static_cast<zkEntity*>(foe),
                              static_cast<zkEntity*>(shot)}) {
            ent->PostEventMS(&EV_ImmediateRemove, 0);
        }
        Frame();
    }
}

// The count is read as a number: two launch two, and one that is no number launches as a zero count does.
TEST_F(HunterCombat, AProjectileCountThatIsNoNumberLaunchesAsAZeroCountDoes) {
    zkActor* foe = SpawnVictim(zkVec3(400, 500, 1));
    // Counts by difference, because shots from earlier calls may still be alive. Each call gets
    // its own y so the hunters do not stand inside one another.
    const auto madeBy = [&](const char* count, float y) {
        wqHunterSimple* hunter = SpawnHunter(zkVec3(0, y, 1), {{"num_projectiles", count}});
        hunter->SetEnemy(foe);
        const size_t before = LiveProjectiles().size();
        hunter->LaunchProjectile("eye", foe, false, nullptr);
        return LiveProjectiles().size() - before;
    };
    EXPECT_EQ(madeBy("2", 500), 2u);
    // The test does not say what a count of zero launches, only that text which is no number gives
    // the same result.
    const size_t zero = madeBy("0", 300);
    EXPECT_EQ(madeBy("nan", 100), zero);
}

TEST_F(HunterCombat, NoProjectileWarnsAndTheDeadLaunchNothingQuietly) {
    wqHunterSimple* unarmed = SpawnHunter(zkVec3(0, 500, 1), {{"def_projectile", ""}});
    zkActor* foe = SpawnVictim(zkVec3(400, 500, 1));
    const size_t before = LiveProjectiles().size();
    EXPECT_EQ(unarmed->LaunchProjectile("eye", foe, false, nullptr), nullptr);
    EXPECT_EQ(WarningCount("doesn't have a projectile specified"), 1);
    wqHunterSimple* dead = SpawnHunter(zkVec3(0, 300, 1));
    dead->AI_DEAD.Set(true);
    EXPECT_EQ(dead->LaunchProjectile("eye", foe, false, nullptr), nullptr);
    // The warning count runs over the whole test, so still finding 1 means that the dead hunter
    // added none.
    EXPECT_EQ(WarningCount("doesn't have a projectile specified"), 1);
    EXPECT_EQ(LiveProjectiles().size(), before);
}

// ---- voice ----

TEST_F(HunterCombat, AVoiceLineWithoutARepeatDelayIsSpokenOnce) {
    // Recorded times and deadlines of 0 mean none: the game clock is past its start.
    gameLocal.time += 5000;
    HunterProbe* hunter = SpawnProbe(zkVec3(0, 500, 1));
    EXPECT_TRUE(hunter->StartSound("snd_over_here", wqHunterSimple::VOICE_CHANNEL, 0, false, nullptr));
    // The text is the sound's key without its "snd_" prefix. It is also what the debug drawing
    // shows.
    EXPECT_STREQ(hunter->voiceText.c_str(), "over_here");
    EXPECT_EQ(hunter->voiceTextEndTime, gameLocal.time + 3000);
    EXPECT_FALSE(hunter->StartSound("snd_over_here", wqHunterSimple::VOICE_CHANNEL, 0, false, nullptr));
    EXPECT_TRUE(hunter->StartSound("snd_taunt", 1, 0, false, nullptr));
    EXPECT_TRUE(hunter->StartSound("snd_taunt", 1, 0, false, nullptr)) << "other channels repeat";
}

TEST_F(HunterCombat, ALineOnePartnerSaidIsGoneForTheOther) {
    HunterProbe* a = SpawnProbe(zkVec3(0, 500, 1));
    // The partner has a repeat delay, so its line would normally be allowed again. The refusal
    // below must therefore come from the other hunter having said it, not from the once-only rule.
    HunterProbe* b = SpawnProbe(zkVec3(0, 300, 1), {{"min_snd_over_here", "2"}});
    a->ally = gameLocal.HandleOf(b);
    b->ally = gameLocal.HandleOf(a);
    CallFloat(a, zkEventDef::FindEvent("saySound"), "snd_over_here");
    EXPECT_STREQ(a->voiceText.c_str(), "over_here");
    // The fallback "x" would come back if the key were missing, so this shows that the key is
    // still there but has been blanked.
    EXPECT_STREQ(b->spawnArgs.GetString("snd_over_here", "x"), "");
    EXPECT_FALSE(b->StartSound("snd_over_here", wqHunterSimple::VOICE_CHANNEL, 0, false, nullptr));
}

TEST_F(HunterCombat, ARepeatDelayOfTwoSecondsAllowsTheLineAtExactly2000ms) {
    // Recorded times and deadlines of 0 mean none: the game clock is past its start.
    gameLocal.time += 5000;
    HunterProbe* hunter = SpawnProbe(zkVec3(0, 500, 1), {{"min_snd_taunt", "2"}});
    ASSERT_TRUE(hunter->StartSound("snd_taunt", wqHunterSimple::VOICE_CHANNEL, 0, false, nullptr));
    const int started = gameLocal.time;
    gameLocal.time = started + 1999;
    // This refused attempt must not restart the delay, or the attempt one millisecond later would
    // be refused as well.
    EXPECT_FALSE(hunter->StartSound("snd_taunt", wqHunterSimple::VOICE_CHANNEL, 0, false, nullptr));
    gameLocal.time = started + 2000;
    EXPECT_TRUE(hunter->StartSound("snd_taunt", wqHunterSimple::VOICE_CHANNEL, 0, false, nullptr));
}

// The action and speech texts turn to where the local player looks, not to its upright body.
TEST_F(HunterCombat, DebugTextsFaceTheLocalPlayersView) {
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(gameLocal.GetLocalPlayer(), player);
    // The view is turned by 90 degrees so that it differs from an unturned body; with a yaw of 0
    // the two could not be told apart.
    player->viewAngles = zkAngles(0.0f, 90.0f, 0.0f);
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1));
    hunter->actionText = "attack";
    hunter->voiceText = "over_here";
    ScopedCVarValue action{ai_debugAction, 1};
    ScopedCVarValue speech{ai_printSpeech, 1};
    // Cleared just before the direct call, so the two axes counted below come from this hunter's
    // texts alone.
    renderWorld.textAxes.clear();
    hunter->DrawDebugTexts();
    ASSERT_EQ(renderWorld.textAxes.size(), 2u) << "the action and the line";
    const zkMat3 view = player->viewAngles.ToMat3();
    for (const zkMat3& axis : renderWorld.textAxes) {
        for (int row = 0; row < 3; row++) {
            EXPECT_LT((axis[row] - view[row]).Length(), 0.001f) << "row " << row;
        }
    }
}

TEST_F(HunterCombat, SkippedSpeechSaysNothingAndLeavesTheAnswer) {
    ScopedCVarValue quiet{ai_skipSpeech, 1};
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1));
    EXPECT_EQ(CallFloat(hunter, zkEventDef::FindEvent("saySound"), "snd_taunt"), -12345.0f);
    EXPECT_EQ(hunter->voiceText.Length(), 0);
}

TEST_F(HunterCombat, CalloutsTellThePartnerWhereTheEnemyIs) {
    // In the first two rows the partner is 78 units from the enemy and only the hunter's own
    // distance differs: 300 says nothing, 500 gives "over_there". The third row keeps the 300 but
    // puts the partner about 603 units away. The last uses the spots where
    // AnUnseenEnemyIsNeverRecorded finds the enemy hidden.
    const struct {
        zkVec3 self;
        zkVec3 ally;
        zkVec3 enemy;
        int said;
        const char* line;
    } cases[] = {
        {zkVec3(0, 500, 1), zkVec3(-250, 560, 1), zkVec3(-300, 500, 1), 0, ""},
        {zkVec3(0, 500, 1), zkVec3(-450, 560, 1), zkVec3(-500, 500, 1), 1, "over_there"},
        {zkVec3(0, 500, 1), zkVec3(300, 560, 1), zkVec3(-300, 500, 1), 1, "over_here"},
        {zkVec3(40, 40, 1), zkVec3(300, 560, 1), zkVec3(-520, 100, 1), 1, "behind_cover"},
    };
    for (const auto& c : cases) {
        HunterProbe* hunter = SpawnProbe(c.self);
        wqHunterSimple* partner = SpawnHunter(c.ally);
        zkActor* foe = SpawnVictim(c.enemy);
        hunter->SetEnemy(foe);
        hunter->ally = gameLocal.HandleOf(partner);
        partner->ally = gameLocal.HandleOf(hunter);
        EXPECT_EQ(CallInt(hunter, zkEventDef::FindEvent("sayEnemyInfo")), c.said) << c.line;
        EXPECT_STREQ(hunter->voiceText.c_str(), c.line);
        // A spoken callout also holds the partner's voice back for a second; a silent one leaves
        // its time untouched at 0.
        EXPECT_EQ(partner->nextVoiceTime, c.said == 1 ? gameLocal.time + 1000 : 0) << c.line;
        for (zkEntity* ent : {static_cast<zkEntity*>(hunter), static_cast<zkEntity*>(partner),
                              static_cast<zkEntity*>(foe)}) {
            ent->PostEventMS(&EV_ImmediateRemove, 0);
        }
        Frame();
    }
}

// ---- think and movement ----

TEST_F(HunterCombat, APointVeryNearTurnsTheHunterOnlyWithoutAnEnemy) {
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1));
    hunter->idealYaw = 0.0f;
    hunter->TurnTowardPoint(zkVec3(0, 501.5f, 1));
    EXPECT_FLOAT_EQ(hunter->idealYaw, 90.0f);
    hunter->SetEnemy(SpawnVictim(zkVec3(-300, 500, 1)));
    // Reset so that an unchanged 0 proves that the call did nothing: turning to the point would
    // give 90, and turning to the enemy 180.
    hunter->idealYaw = 0.0f;
    hunter->TurnTowardPoint(zkVec3(0, 501.5f, 1));
    EXPECT_FLOAT_EQ(hunter->idealYaw, 0.0f);
}

TEST_F(HunterCombat, StrafingFacesTheEnemyAndHoldsItsDirectionForASecond) {
    // Recorded times and deadlines of 0 mean none: the game clock is past its start.
    gameLocal.time += 5000;
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1));
    hunter->SetEnemy(SpawnVictim(zkVec3(-300, 500, 1)));
    hunter->AI_DIR_MOVEMENT.Set(true);
    hunter->TurnTowardPoint(zkVec3(100, 500, 1));
    // The values fit the way of travel minus the facing, in steps of 45 degrees. Going along yaw 0
    // while facing 180 gives 180, or 4. Going along yaw 90 while facing 180 gives -90, which is
    // 270, or 6.
    EXPECT_EQ(hunter->AI_DIR.Get(), 4.0f) << "the enemy is straight behind the way it goes";
    EXPECT_FLOAT_EQ(hunter->idealYaw, 180.0f);
    EXPECT_EQ(hunter->AI_NEXT_DIR_TIME.Get(), static_cast<float>(gameLocal.time + 1000));
    hunter->TurnTowardPoint(zkVec3(0, 600, 1));
    EXPECT_EQ(hunter->AI_DIR.Get(), 4.0f) << "held";
    // One millisecond past the hold of 1000 ms, so the same call that was ignored before may now
    // pick a new direction.
    gameLocal.time += 1001;
    hunter->TurnTowardPoint(zkVec3(0, 600, 1));
    EXPECT_EQ(hunter->AI_DIR.Get(), 6.0f) << "moving to its right while facing the enemy";
    EXPECT_FLOAT_EQ(hunter->idealYaw, 180.0f);
    // Following a path overrides strafing: the next turn switches directional movement off and
    // sets the direction back to 0.
    hunter->AI_PATHING.Set(true);
    hunter->TurnTowardPoint(zkVec3(0, 600, 1));
    EXPECT_FALSE(hunter->AI_DIR_MOVEMENT.Get());
    EXPECT_EQ(hunter->AI_DIR.Get(), 0.0f);
}

// With "ai_debugMove" the walk leaves out the AI's trail of the step (a yellow line) and keeps the
// body box; "ai_debugBrain" draws the hunter's own three arrows from its origin instead.
TEST_F(HunterCombat, ItsWalkDrawsNoTrailButTheBodyAndItsOwnArrows) {
    auto count = [&](const std::string& prefix) {
        return std::count_if(renderWorld.drawn.begin(), renderWorld.drawn.end(),
                             [&](const std::string& item) { return item.rfind(prefix, 0) == 0; });
    };
    wqHunterSimple* hunter = SpawnHunter(zkVec3(-300, -200, 1));
    Frames(3);
    Walk(hunter);
    ASSERT_TRUE(hunter->MoveToPosition(hunter->GetPhysics()->GetOrigin() + zkVec3(400, 0, 0), false));
    Frame();
    {
        ScopedCVarValue debugMove{ai_debugMove, 1};
        renderWorld.drawn.clear();
        const float before = hunter->GetPhysics()->GetOrigin().x;
        Frame();
        // Without a real step in this frame, a missing trail line would prove nothing.
        ASSERT_GT(hunter->GetPhysics()->GetOrigin().x, before) << "it walked this frame";
        EXPECT_EQ(count("line 1 1 0 1 "), 0) << "no trail";
        EXPECT_EQ(count("bounds 0 1 0 1 "), 1) << "the body box";
        EXPECT_EQ(count("arrow 1 0 0 1 "), 0);
    }
    ScopedCVarValue debugBrain{ai_debugBrain, 1};
    renderWorld.drawn.clear();
    Frame();
    // Read after the frame, since the arrows start from where the step ended. The text built from
    // it must match the recorded drawing character for character.
    const zkVec3& origin = hunter->GetPhysics()->GetOrigin();
    char from[96];
    std::snprintf(from, sizeof(from), " %g %g %g to", static_cast<double>(origin.x), static_cast<double>(origin.y),
                  static_cast<double>(origin.z));
    EXPECT_EQ(count(std::string("arrow 1 0 0 1") + from), 1) << "red along the step";
    EXPECT_EQ(count(std::string("arrow 0 1 0 1") + from), 2) << "green along the model's side and the physics' up";
}

TEST_F(HunterCombat, TheFailSafeNeedsAnEnemyAndNoPathing) {
    // Recorded times and deadlines of 0 mean none: the game clock is past its start.
    gameLocal.time += 5000;
    const struct {
        bool enemy;
        bool pathing;
        bool fires;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1));
        if (c.enemy) {
            hunter->SetEnemy(SpawnVictim(zkVec3(-300, 500, 1)));
        }
        hunter->AI_PATHING.Set(c.pathing);
        // The hunter counts as stuck when it stays within this radius for longer than
        // blockedMoveTime. No frame runs between the two checks, so it does not move at all, and
        // only the clock is advanced.
        hunter->blockedRadius = 20.0f;
        // Set directly so that the hunter counts as moving without needing a real path.
        hunter->move.command = MOVE_TO_POSITION;
        hunter->CheckBlocked();
        EXPECT_FALSE(hunter->AI_BLOCKED_FAILSAFE.Get()) << "the first check only records";
        EXPECT_EQ(hunter->failSafePosition == hunter->GetPhysics()->GetOrigin(), c.enemy && !c.pathing);
        gameLocal.time += hunter->blockedMoveTime + 1;
        hunter->CheckBlocked();
        EXPECT_EQ(hunter->AI_BLOCKED_FAILSAFE.Get(), c.fires) << c.enemy << c.pathing;
        hunter->PostEventMS(&EV_ImmediateRemove, 0);
        if (zkEntity* foe = hunter->GetEnemy(); foe != nullptr) {
            foe->PostEventMS(&EV_ImmediateRemove, 0);
        }
        Frame();
    }
}

TEST_F(HunterCombat, TheArrivalBoxIsTallerThanTheAIs) {
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1));
    const zkVec3 origin = hunter->GetPhysics()->GetOrigin();
    // The rows bracket the box: 16 units sideways and 8 below are still inside, 17 sideways is
    // out, 80 above is in and 91 is out.
    const struct {
        zkVec3 offset;
        int command;
        bool hunterReached;
    } cases[] = {
        {zkVec3(0, 0, 80), MOVE_TO_POSITION, true},   {zkVec3(0, 0, 91), MOVE_TO_POSITION, false},
        {zkVec3(16, -16, -8), MOVE_TO_POSITION, true}, {zkVec3(17, 0, 0), MOVE_TO_POSITION, false},
        {zkVec3(0, 0, 80), MOVE_TO_ENTITY, true},     {zkVec3(30, 0, 0), MOVE_TO_ENEMY, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hunter->ReachedPos(origin + c.offset, c.command), c.hunterReached) << c.offset.ToString();
    }
    // The qualified name bypasses the hunter's override and asks the base AI, which must reject
    // the height of 80 that the hunter accepts.
    EXPECT_FALSE(hunter->zkAI::ReachedPos(origin + zkVec3(0, 0, 80), MOVE_TO_POSITION));
}

TEST_F(HunterCombat, TheFrameNotesTheEnemyAndSkippedThinkDoesNothing) {
    wqHunterSimple* hunter = SpawnHunter(zkVec3(0, 500, 1), {{"health_warning", "25"}});
    zkActor* foe = SpawnVictim(zkVec3(-300, 500, 1));
    foe->health = 20;
    hunter->SetEnemy(foe);
    {
        ScopedCVarValue skip{ai_skipThink, 1};
        hunter->flashlightReadyTime = gameLocal.time - 1;
        Frame();
        // The value was set to one millisecond before the old time and the frame added 16, so a
        // difference of 17 shows that the skipped think left it alone. The next real frame clears
        // the expired time to 0.
        EXPECT_EQ(hunter->flashlightReadyTime, gameLocal.time - 17);
        EXPECT_FALSE(hunter->AI_ENEMY_HEALTH_LOW.Get());
    }
    Frame();
    EXPECT_EQ(hunter->flashlightReadyTime, 0);
    EXPECT_TRUE(hunter->AI_ENEMY_HEALTH_LOW.Get());
    EXPECT_TRUE(hunter->AI_ENEMY_VISIBLE.Get());
    // Sightings are stored in whole seconds: a time of 5016 ms is kept as 5.
    EXPECT_EQ(hunter->AI_ENEMY_LAST_SEEN.Get(), std::trunc(static_cast<float>(gameLocal.time) * 0.001f));
    // A network client replaying an older frame still counts the sighting on its newest clock.
    const int newest = gameLocal.time + 2500;
    gameLocal.clientFrameTime = newest;
    // Think is called directly so that the game clock stays put. The newest clock is 2500 ms
    // ahead, which changes the whole seconds by at least 2, so the two clocks cannot give the same
    // answer.
    hunter->Think();
    ASSERT_TRUE(hunter->AI_ENEMY_VISIBLE.Get());
    EXPECT_EQ(hunter->AI_ENEMY_LAST_SEEN.Get(), std::trunc(static_cast<float>(newest) * 0.001f));
}

// The body a spirit left behind is the enemy until the check, then the hunter turns to the local
// player; without one to turn to, the body stays.
TEST_F(HunterCombat, AfterTheSpiritCheckTheHunterTurnsToThePlayerIfThereIsOne) {
    // The case without a player has to come first, because the player spawned in the second pass
    // would otherwise already be there. The assertion on the local player checks this.
    for (const bool withPlayer : {false, true}) {
        SCOPED_TRACE(withPlayer ? "a local player" : "no local player");
        zkPlayer* player = withPlayer ? playertest::SpawnedPlayer(0) : nullptr;
        ASSERT_EQ(gameLocal.GetLocalPlayer(), player);
        const float y = withPlayer ? 300.0f : 500.0f;
        wqHunterSimple* hunter = SpawnHunter(zkVec3(0, y, 1), {{"spirit_check_delay", "0.5"}});
        zkEntity* body = SpawnPlain("test_spirit_body", zkVec3(-300, y, 1));
        ASSERT_TRUE(body->IsType(wqSpiritProxy::Type));
        hunter->SetEnemy(SpawnVictim(zkVec3(-300, y - 100.0f, 1)));
        hunter->Event_EnemyIsSpirit(player, body);
        EXPECT_EQ(hunter->nextSpiritCheckTime, gameLocal.time + 500);
        ASSERT_EQ(hunter->GetEnemy(), body);
        // Set by hand so that the false expected at the end shows that the check clears it, with
        // or without a player to turn to.
        hunter->AI_ENEMY_DEAD.Set(true);
        // 16 frames are 256 ms, short of the 500 ms delay; the next 16 bring it to 512 ms, just
        // past it.
        Frames(16);
        EXPECT_EQ(hunter->GetEnemy(), body) << "not before the delay";
        Frames(16);
        EXPECT_EQ(hunter->nextSpiritCheckTime, 0) << "the check ran";
        EXPECT_EQ(hunter->GetEnemy(), withPlayer ? static_cast<zkEntity*>(player) : body);
        EXPECT_FALSE(hunter->AI_ENEMY_DEAD.Get());
    }
}

TEST_F(HunterCombat, AnUnseenEnemyIsNeverRecorded) {
    wqHunterSimple* hunter = SpawnHunter(zkVec3(40, 40, 1));
    zkActor* foe = SpawnVictim(zkVec3(-520, 100, 1));
    hunter->SetEnemy(foe);
    // A marker that no real sighting would produce, so finding it unchanged proves that the unseen
    // enemy's place was not written.
    hunter->visibleEnemyPos = zkVec3(1, 2, 3);
    hunter->UpdateEnemyPosition();
    EXPECT_FALSE(hunter->AI_ENEMY_VISIBLE.Get());
    EXPECT_EQ(hunter->visibleEnemyPos, zkVec3(1, 2, 3));
    foe->SetOrigin(zkVec3(300, 40, 1));
    hunter->UpdateEnemyPosition();
    EXPECT_TRUE(hunter->AI_ENEMY_VISIBLE.Get());
    EXPECT_NEAR(hunter->visibleEnemyPos.x, 300.0f, 0.5f);
}

// ---- a pair in a fight ----

TEST_F(HunterCombat, APairTakesCoverCallsOutDodgesFiresAndLeaves) {
    SpawnNode(zkVec3(140, 140, 1), "east_a");
    SpawnNode(zkVec3(140, -60, 1), "east_b");
    wqHunterSimple* first = SpawnHunter(zkVec3(40, 40, 1), {{"target", "east_a"}, {"dda_dodge_min", "1"},
                                                            {"dda_dodge_max", "1"}, {"hit_chance", "1"}});
    wqHunterSimple* second = SpawnHunter(zkVec3(40, -100, 1), {{"target", "east_b"}});
    Settle();
    zkActor* foe = SpawnVictim(zkVec3(-520, 100, 1));
    first->SetEnemy(foe);
    second->SetEnemy(foe);
    // No ally is set by hand in this test, so the pair comes from the hunters' own search. The
    // blanked line and the final ally check below depend on that link.
    EXPECT_EQ(first->FindAlly(), second);
    // Set by hand because the enemy stands where the wall hides it from the hunters.
    first->AI_ENEMY_VISIBLE.Set(true);
    second->AI_ENEMY_VISIBLE.Set(true);
    EXPECT_EQ(CallVector(first, "getCoverNode"), zkVec3(140, 140, 1));
    EXPECT_EQ(CallVector(second, "getCoverNode"), zkVec3(140, -60, 1));
    EXPECT_EQ(CallInt(first, zkEventDef::FindEvent("sayEnemyInfo")), 1);
    EXPECT_STREQ(second->spawnArgs.GetString("snd_behind_cover", "x"), "");
    first->SetStateFunction(first->scriptObject.GetFunction("state_Combat"));
    zkProjectile* incoming = Shot(foe, zkVec3(-300, 100, 40), zkVec3(600, 0, 0));
    first->ProcessEvent(&EV_Projectile_OnProjectileLaunch, static_cast<zkEntity*>(incoming));
    // The shot flies along x, towards the hunter and not across it, so either side is accepted.
    // The dodge itself is certain, as both chances are 1.
    EXPECT_TRUE(first->IdealState() == first->scriptObject.GetFunction("state_DodgeLeft") ||
                first->IdealState() == first->scriptObject.GetFunction("state_DodgeRight"));
    EXPECT_NE(first->LaunchProjectile("eye", foe, false, nullptr), nullptr);
    first->ProcessEvent(zkEventDef::FindEvent("escapePortal"));
    EXPECT_EQ(CountOfClassName("test_fakeportal"), 1);
    // A few frames run after the portal appears, to show that leaving does not by itself break the
    // link to the partner.
    Frames(3);
    EXPECT_EQ(first->GetAllyEntity(), second);
}

}  // namespace
