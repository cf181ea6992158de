// The wraith in the out-of-body hall: it hides at spawn and appears through
// two activations, flies straight or homes on its enemy at the enemy's eye
// height, shakes after a hit, drains the player's spirit power once per
// touch, kills itself at spawn when told to flee, climbs into the ceiling
// when fleeing, and takes its tunables from its spawn arguments again after
// a load.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/GameLocal.h"
#include "game/specific/ai/DDAManager.h"
#include "game/script/Program.h"
#include "game/specific/monsters/Wraith.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/game/support/MonsterScriptFields.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

// Spawns wraiths beside a real player in the spirit map and checks how they appear, fly, drain and
// die. Flight tests call one move method per tick without advancing the game time, so distances
// follow from ticks times speed. Collision tests place the wraith by hand, push the clock forward
// and ask for one check, which sweeps from the place of the previous check to the new one.
// Appearance, death and removal go through queued events and need RunFor. A second fixture starts
// the map later, so that a test can supply its own main script first.
constexpr const char* WRAITH_DEFS = R"(
entityDef test_wraith {
    "spawnclass" "wqWraith"
    "scriptobject" "creature"
    "size" "16 16 16"
    "health" "50"
    "team" "1"
    "def_dropSoul" "soul_item"
}
entityDef damage_wraithminion { "damage" "1" }
entityDef damage_poke { "damage" "1" }
entityDef func_fx { "spawnclass" "zkEntity" }
)";

class Wraith : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        decls.AddDefinitions(WRAITH_DEFS);
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
    }

    // The manager is global, so a forced difficulty has to be given back here: -1 returns it to
    // the automatic one. The null check covers a setup that ended before there was a manager.
    void TearDown() override {
        if (gameLocal.difficultyManager != nullptr) {
            gameLocal.difficultyManager->SetDifficulty(-1.0f);
        }
        SpiritWorld::TearDown();
    }

    wqWraith* SpawnWraith(const zkVec3& at, const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", "test_wraith");
        args.Set("origin", at.ToString());
        // The extra keys are set last and can therefore replace the class name and the origin as
        // well as add to them.
        for (const auto& [key, value] : extra) {
            args.Set(key, value);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqWraith::Type));
        return static_cast<wqWraith*>(ent);
    }

    // Reads the player's eye height at the time of the call, so a value taken before the player
    // moves is out of date.
    float TargetHeight(const wqWraith* wraith) const {
        return player->GetEyePosition().z + static_cast<float>(wraith->fly_offset);
    }

    // The spawn angle that faces the player from the point.
    std::string YawToPlayer(const zkVec3& from) const {
        // A yaw depends only on x and y, so the height difference does not matter. The angle is
        // returned as text because it goes into a spawn key.
        return std::to_string((player->GetPhysics()->GetOrigin() - from).ToYaw());
    }

    static void SetDifficulty(float value) {
        // A fatal assertion leaves only this helper. The test that called it runs on, though it is
        // marked as failed.
        ASSERT_NE(gameLocal.difficultyManager, nullptr);
        gameLocal.difficultyManager->SetDifficulty(value);
    }
};

TEST_F(Wraith, AVisibleWraithHidesAtSpawnAndAppearsThroughTwoActivations) {
    wqWraith* wraith = SpawnWraith(zkVec3(0, 0, 100));
    // The handle tells whether the entity still exists. It is checked before the pointer is used
    // again, since a removed wraith would leave the pointer dangling.
    const int wraithHandle = gameLocal.HandleOf(wraith);
    EXPECT_TRUE(wraith->IsHidden());
    EXPECT_EQ(wraith->FlightState(), wqWraith::FLIGHT_FLYING);
    EXPECT_TRUE(wraith->entityFlags.neverDormant);
    EXPECT_EQ(wraith->GetPhysics()->GetClipMask(), 0) << "it passes through everything";
    EXPECT_NEAR(wraith->Velocity().Length(), 100.0f, 0.01f);
    // The two runs bracket the one-second appearance: still hidden after 900 ms, visible by 1200
    // ms.
    RunFor(900);
    ASSERT_EQ(gameLocal.EntityForHandle(wraithHandle), wraith);
    EXPECT_TRUE(wraith->IsHidden()) << "the appearance takes a second";
    RunFor(300);
    EXPECT_FALSE(wraith->IsHidden());

    wqWraith* quick = SpawnWraith(zkVec3(0, 100, 100), {{"quickSpawn", "1"}});
    RunFor(100);
    EXPECT_FALSE(quick->IsHidden()) << "a quick wraith shows at once";
}

// Its flying effect starts turned the way the wraith faces, not along the world's axes.
TEST_F(Wraith, TheFlyingEffectStartsTurnedTheWayTheWraithFaces) {
    wqWraith* wraith =
        SpawnWraith(zkVec3(0, 0, 200),
                    {{"quickSpawn", "1"}, {"possess", "0"}, {"angle", "90"}, {"fx_fly", "fx/trail"}});
    RunFor(100);
    ASSERT_FALSE(wraith->IsHidden());
    zkEntity* fx = wraith->FlyFx();
    ASSERT_NE(fx, nullptr);
    zkMat3 rotation;
    // The default is the identity matrix, so an effect spawned without the key reads as unturned
    // and fails the check. At yaw 90 the first row, the forward direction, is (0, 1, 0) instead of
    // (1, 0, 0).
    fx->spawnArgs.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", rotation);
    EXPECT_NEAR(rotation[0].y, 1.0f, 0.01f) << rotation[0].ToString();
    EXPECT_NEAR(rotation[0].x, 0.0f, 0.01f) << rotation[0].ToString();
}

TEST_F(Wraith, WithoutPossessionItNeverTurnsAndKeepsToTheEnemysEyeHeight) {
    // Facing yaw 90, the wraith moves along +y only, so any turn shows up as a change in x.
    wqWraith* wraith = SpawnWraith(zkVec3(0, 0, 200), {{"possess", "0"}, {"angle", "90"}});
    wraith->SetEnemy(player);
    const zkVec3 start = wraith->GetPhysics()->GetOrigin();
    const int powerBefore = player->GetSpiritPower();
    for (int tick = 0; tick < 200; tick++) {
        wraith->FlyToEnemyMove();
        ASSERT_EQ(wraith->YawDelta(), 0.0f) << "tick " << tick;
    }
    const zkVec3 end = wraith->GetPhysics()->GetOrigin();
    EXPECT_NEAR(end.x, start.x, 0.01f) << "the spawn heading is kept";
    // Two hundred ticks of 7 units make 1400 units, with no wall stopping it because its clip mask
    // is empty.
    EXPECT_NEAR(end.y - start.y, 200 * 7.0f, 0.5f) << "7 units a tick at the middle difficulty";
    // Starting above the target height, it comes down only until it is within 20 units, so it ends
    // at the upper edge of the band and not at the target height itself.
    EXPECT_NEAR(end.z, TargetHeight(wraith) + 20.0f, 1.0f) << "it sinks until inside the dead band";
    EXPECT_EQ(player->GetSpiritPower(), powerBefore);
}

TEST_F(Wraith, AHomingWraithBanksTowardItsEnemyThenRunsStraight) {
    // The player stands far off at -x: facing +y the enemy lies counter-clockwise, facing -y clockwise.
    const float turn = 130.0f * 0.017453292f;
    // A positive turn is counter-clockwise. The size is the same for both headings, 130 degrees or
    // about 2.269 radians; only the sign follows the side on which the enemy lies.
    for (const auto& [angle, expected] : {std::pair{"90", turn}, std::pair{"-90", -turn}}) {
        wqWraith* wraith = SpawnWraith(zkVec3(0, 0, 100), {{"angle", angle}});
        wraith->SetEnemy(player);
        wraith->FlyToEnemyMove();
        EXPECT_NEAR(wraith->YawDelta(), expected, 1e-5f)
            << "the per-tick turn is turn_radius_max in radians, facing " << angle;
    }
    // Facing 350 degrees with the enemy 20 degrees clockwise, at 330: the wraith banks right.
    const zkVec3 behind = player->GetPhysics()->GetOrigin() - zkAngles(0.0f, 330.0f, 0.0f).ToForward() * 600.0f;
    wqWraith* past = SpawnWraith(zkVec3(behind.x, behind.y, 100), {{"angle", "350"}});
    past->SetEnemy(player);
    past->FlyToEnemyMove();
    EXPECT_NEAR(past->YawDelta(), -turn, 1e-5f) << "an enemy just clockwise of the x axis lies clockwise";
    const zkVec3 at(0, 0, 100);
    wqWraith* aimed = SpawnWraith(at, {{"angle", YawToPlayer(at).c_str()}});
    aimed->SetEnemy(player);
    aimed->FlyToEnemyMove();
    EXPECT_EQ(aimed->YawDelta(), 0.0f);
    EXPECT_EQ(aimed->StraightTicks(), 30) << "aimed: a straight run of straight_ticks starts";
    // The first aimed tick sets the count to 30 and each later tick takes one off. The loop ends
    // with 1 left, before the run is over and turning becomes possible again.
    for (int tick = 1; tick < 30; tick++) {
        aimed->FlyToEnemyMove();
        ASSERT_EQ(aimed->YawDelta(), 0.0f) << "no turn inside the straight run, tick " << tick;
        ASSERT_EQ(aimed->StraightTicks(), 30 - tick);
    }
}

TEST_F(Wraith, DifficultyShortensTheStraightRunAndQuickensTheFlight) {
    struct Case {
        float difficulty;
        int straightTicks;
        float speed;
    };
    // With the 30 ticks and 7 units of the middle difficulty, these rows lie on straight lines: 55
    // ticks falling to 5, and a speed factor rising from 0.5 to 1.5. That makes 10.5 units a tick
    // at the hardest and 3.5 at the easiest.
    for (const Case& c : {Case{1.0f, 5, 7.0f * 1.5f}, Case{0.0f, 55, 7.0f * 0.5f}}) {
        SetDifficulty(c.difficulty);
        // Aimed at the player, so the first tick goes straight and starts the run.
        const zkVec3 at(0, 300, 100);
        wqWraith* wraith = SpawnWraith(at, {{"angle", YawToPlayer(at).c_str()}});
        wraith->SetEnemy(player);
        const zkVec3 before = wraith->GetPhysics()->GetOrigin();
        wraith->FlyToEnemyMove();
        EXPECT_EQ(wraith->StraightTicks(), c.straightTicks) << c.difficulty;
        const zkVec3 step = wraith->GetPhysics()->GetOrigin() - before;
        // Only the horizontal part is measured, because the height correction moves the wraith
        // along z in the same tick.
        EXPECT_NEAR(zkVec3(step.x, step.y, 0).Length(), c.speed, 0.01f) << c.difficulty;
    }
}

// Reaches the wraith's protected chatter time.
struct WraithChatterTime : wqWraith {
    // Naming the member through the derived struct satisfies the protected access rule, while the
    // pointer's type stays "member of wqWraith". It can therefore be applied to any wraith, and no
    // object of this struct is ever needed.
    static int& Of(wqWraith* wraith) { return wraith->*(&WraithChatterTime::nextChatterTime); }
};

TEST_F(Wraith, InMultiplayerTheNextChatterStillComesBetweenItsBounds) {
    wqWraith* wraith = SpawnWraith(zkVec3(0, 0, 100),
                                   {{"quickSpawn", "1"}, {"min_chatter_time", "2"}, {"max_chatter_time", "6"}});
    RunFor(100);
    ASSERT_FALSE(wraith->IsHidden());
    // Multiplayer begins only once the wraith is visible and holds until the end of the test, so
    // the spawn and the appearance run under the usual settings.
    const ScopedMultiplayerSeed multiplayer;
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        // Setting the time to now makes the chatter due, so each Think has to draw a new one. The
        // keys are in seconds: 2 and 6 become 2000 and 6000 ms.
        WraithChatterTime::Of(wraith) = gameLocal.time;
        wraith->Think();
        EXPECT_GE(WraithChatterTime::Of(wraith), gameLocal.time + 2000);
        EXPECT_LE(WraithChatterTime::Of(wraith), gameLocal.time + 6000);
    }
}

TEST_F(Wraith, HugeOrNonNumberTickKeysHoldTheirCountsInRange) {
    struct Case {
        const char* spawnTime;
        int riseTicks;
        bool risingAfterATick;
    };
    // Half a second gives 30 ticks, so the key is counted at 60 ticks a second. Huge values stop
    // at the period limit of their sign and "nan" becomes 0. One tick ends the rise when the count
    // is zero or negative, while a positive count goes on rising.
    for (const Case& c : {Case{"1e30", MAX_PERIOD_MS, true}, Case{"-1e30", -MAX_PERIOD_MS, false},
                          Case{"nan", 0, false}, Case{"0.5", 30, true}}) {
        wqWraith* wraith = SpawnWraith(zkVec3(0, 0, 100), {{"spawnFlyUp", "1"}, {"spawnTime", c.spawnTime}});
        EXPECT_EQ(wraith->RiseTicks(), c.riseTicks) << c.spawnTime;
        wraith->FlyUpMove();
        EXPECT_EQ(wraith->FlightState() == wqWraith::FLIGHT_RISING, c.risingAfterATick) << c.spawnTime;
    }
    // The straight run of the greatest "straight_ticks" is held in range too.
    const zkVec3 at(0, 0, 100);
    wqWraith* aimed = SpawnWraith(at, {{"angle", YawToPlayer(at).c_str()}, {"straight_ticks", "2147483647"}});
    aimed->SetEnemy(player);
    // The first tick starts the straight run at the limit and the second takes exactly one off,
    // which shows that the count neither wraps nor gets set again.
    aimed->FlyToEnemyMove();
    EXPECT_EQ(aimed->StraightTicks(), MAX_PERIOD_MS);
    aimed->FlyToEnemyMove();
    EXPECT_EQ(aimed->StraightTicks(), MAX_PERIOD_MS - 1);
}

TEST_F(Wraith, AHitMakesItShakeAtReducedSpeedForItsDamageTicks) {
    // Without an angle the wraith faces +x, and without possession it keeps that heading, so
    // movement along y can come only from the jitter.
    wqWraith* wraith = SpawnWraith(zkVec3(0, 0, 100), {{"possess", "0"}, {"damage_ticks", "3"}});
    wraith->SetEnemy(player);
    // At the enemy's height the vertical jitter is replaced by the height correction.
    const float height = TargetHeight(wraith);
    wraith->SetOrigin(zkVec3(0, 0, height));
    // One point of damage out of 50 health leaves the wraith alive, so the hit starts the shaking
    // and nothing else.
    wraith->Damage(player, player, vec3Zero, "damage_poke", 1.0f, -1);
    EXPECT_EQ(wraith->DamageTicks(), 3);
    int shaken = 0;
    for (int tick = 0; tick < 3; tick++) {
        const zkVec3 before = wraith->GetPhysics()->GetOrigin();
        wraith->FlyToEnemyMove();
        const zkVec3 step = wraith->GetPhysics()->GetOrigin() - before;
        EXPECT_NEAR(step.z, 0.0f, 1e-4f);
        // A shaken tick covers 7 * 0.85 = 5.95 units along the heading, plus a random offset of at
        // most 10 on each axis.
        EXPECT_LE(std::abs(step.x - 7.0f * 0.85f), 10.0f);
        EXPECT_LE(std::abs(step.y), 10.0f);
        // A random offset may happen to be close to zero in one tick, so the test asks for
        // sideways movement in at least one of the three.
        shaken += std::abs(step.y) > 1e-4f ? 1 : 0;
    }
    EXPECT_GT(shaken, 0) << "the jitter moves it off its line";
    EXPECT_EQ(wraith->DamageTicks(), 0);
    const zkVec3 before = wraith->GetPhysics()->GetOrigin();
    wraith->FlyToEnemyMove();
    EXPECT_NEAR((wraith->GetPhysics()->GetOrigin() - before).x, 7.0f, 1e-4f) << "full speed again";
}

TEST_F(Wraith, BrushingThePlayerDrainsSpiritOncePerTouch) {
    player->SetSpiritPower(60);
    const zkVec3 at = player->GetPhysics()->GetOrigin() + zkVec3(0, 0, 30);
    wqWraith* wraith = SpawnWraith(at + zkVec3(-100, 0, 0));
    wraith->SetEnemy(player);
    wraith->health = 10;
    // Sweep from beside the player through it.
    gameLocal.time += 1000;
    wraith->SetOrigin(at + zkVec3(60, 0, 0));
    wraith->CheckWallCollision();
    // One touch takes 25 spirit power from the player, 60 to 35, and gives the wraith 5 health, 10
    // to 15.
    EXPECT_EQ(player->GetSpiritPower(), 35);
    EXPECT_EQ(wraith->health, 15);

    gameLocal.time += 1000;
    wraith->SetOrigin(at + zkVec3(-60, 0, 0));
    wraith->CheckWallCollision();
    EXPECT_EQ(player->GetSpiritPower(), 35) << "the same actor is drained once until something else is touched";

    // Touching the floor is touching something else.
    gameLocal.time += 1000;
    // This point is below the floor, so the sweep down to it meets the floor and the wraith
    // forgets the player as the last thing it touched.
    wraith->SetOrigin(at + zkVec3(-60, 0, -100));
    wraith->CheckWallCollision();
    wraith->health = wraith->GetMaxHealth();
    player->SetSpiritPower(30);
    gameLocal.time += 1000;
    // The way back up stays 60 units to the side of the player. It drains nothing and only sets
    // the starting point for the next sweep through the player.
    wraith->SetOrigin(at + zkVec3(-60, 0, 0));
    wraith->CheckWallCollision();
    gameLocal.time += 1000;
    wraith->SetOrigin(at + zkVec3(60, 0, 0));
    wraith->CheckWallCollision();
    // The forgotten touch allows a second drain, 30 to 5. Health was set to the maximum
    // beforehand, so a gain without a cap would show.
    EXPECT_EQ(player->GetSpiritPower(), 5);
    EXPECT_EQ(wraith->health, wraith->GetMaxHealth()) << "healing stops at the maximum";
}

// A wall-check interval at either end of the int range is held to a period the game time can take: the greatest
// keeps the check waiting, the least lets it run at once.
TEST_F(Wraith, AHugeWallCheckIntervalHoldsTheCheckWithinTheGameTime) {
    struct Case {
        const char* interval;
        int drainedPower;
    };
    const zkVec3 at = player->GetPhysics()->GetOrigin() + zkVec3(0, 0, 30);
    // The greatest interval leaves the power at 60 because the check is still waiting. If it were
    // added to the clock without a limit, the sum would overflow and the check could seem due.
    for (const Case& c : {Case{"2147483647", 60}, Case{"-2147483648", 35}}) {
        player->SetSpiritPower(60);
        wqWraith* wraith = SpawnWraith(at + zkVec3(-60, 0, 0), {{"trace_check_time", c.interval}});
        wraith->SetEnemy(player);
        gameLocal.time += 1000;
        wraith->SetOrigin(at + zkVec3(60, 0, 0));
        wraith->CheckWallCollision();
        EXPECT_EQ(player->GetSpiritPower(), c.drainedPower) << c.interval;
        // Removed at once, so the first row's wraith cannot touch the player during the second.
        // The pointer must not be used after this.
        wraith->ImmediateRemove();
    }
}

TEST_F(Wraith, ALowPlayerIsEmptiedAndThrownOutOfSpiritWalk) {
    // Twenty is less than the 25 a touch takes, so the power ends at zero instead of going
    // negative. Running empty is what ends the spirit walk.
    player->SetSpiritPower(20);
    player->StartSpiritWalk(false, true);
    ASSERT_TRUE(player->IsSpiritWalking());
    // The spirit walks off, away from the body it left.
    player->SetOrigin(player->GetPhysics()->GetOrigin() + zkVec3(0, 200, 0));
    // Taken after the player has moved, because the sweep has to pass through the spirit and not
    // through the body 200 units away.
    const zkVec3 at = player->GetPhysics()->GetOrigin() + zkVec3(0, 0, 30);
    wqWraith* wraith = SpawnWraith(at + zkVec3(-60, 0, 0));
    wraith->SetEnemy(player);
    gameLocal.time += 1000;
    wraith->SetOrigin(at + zkVec3(60, 0, 0));
    wraith->CheckWallCollision();
    EXPECT_EQ(player->GetSpiritPower(), 0);
    EXPECT_FALSE(player->IsSpiritWalking());
    EXPECT_EQ(player->spiritLockoutEndTime, gameLocal.time + 5000);
    // Besides the player's lockout of five seconds, the wraith itself waits one second before its
    // next drain.
    EXPECT_EQ(wraith->NextSpiritDrainTime(), gameLocal.time + 1000);

    // A player who is not the wraith's enemy is only emptied; thrown out, the player is back at its body.
    const zkVec3 back = player->GetPhysics()->GetOrigin() + zkVec3(0, 0, 30);
    wqWraith* other = SpawnWraith(back + zkVec3(-60, 0, 0));
    player->SetSpiritPower(20);
    // Clearing the old lockout lets the last check tell whether this wraith set a new one. No
    // enemy is set for it, so it should not.
    player->spiritLockoutEndTime = 0;
    gameLocal.time += 1000;
    other->SetOrigin(back + zkVec3(60, 0, 0));
    other->CheckWallCollision();
    EXPECT_EQ(player->GetSpiritPower(), 0);
    EXPECT_EQ(player->spiritLockoutEndTime, 0);
}

TEST_F(Wraith, FleeingAtSpawnKillsItWithoutASoul) {
    wqWraith* wraith = SpawnWraith(zkVec3(0, 0, 100), {{"flee_at_spawn", "1"}, {"scaleStart", "0.2"}});
    EXPECT_TRUE(wraith->AI_DEAD.Get());
    // The definition names a soul item, so an empty value here means that the wraith cleared the
    // key itself before dying.
    EXPECT_STREQ(wraith->spawnArgs.GetString("def_dropSoul", ""), "") << "a wraith that kills itself drops no soul";
    EXPECT_FLOAT_EQ(wraith->renderEntity.materialParms[10], 0.2f);
    EXPECT_FLOAT_EQ(wraith->renderEntity.materialParms[9], 1.0f);

    // One that waits for its trigger lives until the activation that follows its appearance.
    wqWraith* waiting = SpawnWraith(zkVec3(0, 100, 100), {{"flee_at_spawn", "1"}, {"trigger", "1"},
                                                          {"quickSpawn", "1"}});
    EXPECT_FALSE(waiting->AI_DEAD.Get());
    const int handle = gameLocal.HandleOf(waiting);
    // The cast gives the event a plain entity pointer as its argument, the activator, instead of a
    // player pointer.
    waiting->ProcessEvent(zkEventDef::FindEvent("activate"), static_cast<zkEntity*>(player));
    EXPECT_FALSE(waiting->AI_DEAD.Get()) << "the first activation only makes it appear";
    // With quickSpawn the second activation follows within these 100 ms, and that is the one that
    // kills it. The handle is checked first, so the dead wraith is read while it still exists.
    RunFor(100);
    ASSERT_EQ(gameLocal.EntityForHandle(handle), waiting);
    EXPECT_TRUE(waiting->AI_DEAD.Get());
}

TEST_F(Wraith, AFleeingWraithClimbsIntoTheCeilingAndGoes) {
    wqWraith* wraith = SpawnWraith(zkVec3(0, 0, 150), {{"quickSpawn", "1"}});
    const int handle = gameLocal.HandleOf(wraith);
    RunFor(100);
    ASSERT_FALSE(wraith->IsHidden());
    // The wraith flew on during the 100 ms, so it is put back at a known height for the climb.
    wraith->SetOrigin(zkVec3(0, 0, 150));
    wraith->Event_Flee();
    EXPECT_EQ(wraith->FlightState(), wqWraith::FLIGHT_FLEEING);
    int ticks = 0;
    // The tick limit keeps a wraith that never reaches the ceiling from hanging the test; the
    // state check below then fails.
    while (wraith->FlightState() == wqWraith::FLIGHT_FLEEING && ticks < 100) {
        wraith->FleeMove();
        ticks++;
    }
    EXPECT_EQ(wraith->FlightState(), wqWraith::FLIGHT_DONE);
    EXPECT_TRUE(wraith->IsHidden());
    // The ceiling is at 256: 48 above, the wraith's 16-unit box reaches into it from 200 on.
    EXPECT_NEAR(wraith->GetPhysics()->GetOrigin().z, 200.0f, 0.01f);
    // Reaching the ceiling only hides the wraith. The entity stays for a while and has to be gone
    // after this run.
    RunFor(2100);
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr);
}

TEST_F(Wraith, WithoutAnyEnemyItKillsItself) {
    wqWraith* hunter = SpawnWraith(zkVec3(0, 50, 100));
    hunter->Event_FindEnemy(0);
    EXPECT_EQ(hunter->GetEnemy(), player) << "a teamed wraith hunts the nearest living client";

    // Team 0 replaces the definition's team 1, and such a wraith does not choose the player as the
    // other one did. It is left without an enemy and dies by its own hand.
    wqWraith* wraith = SpawnWraith(zkVec3(0, 0, 100), {{"team", "0"}, {"quickSpawn", "1"}});
    const int handle = gameLocal.HandleOf(wraith);
    RunFor(300);
    EXPECT_EQ(wraith->GetEnemy(), nullptr);
    EXPECT_TRUE(wraith->AI_DEAD.Get()) << "no monster to hunt: the suicide damage";
    EXPECT_TRUE(wraith->IsHidden()) << "its pending appearance does not show it again";
    EXPECT_FALSE(wraith->entityFlags.takedamage);
    // Death hides it and turns damage off at once, but the entity itself is removed later, within
    // these four seconds.
    RunFor(4000);
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr);
}

TEST_F(Wraith, ALoadTakesTheTunablesFromTheSpawnArgumentsAndFliesOn) {
    wqWraith* wraith = SpawnWraith(zkVec3(0, 0, 120), {{"name", "loaded_wraith"}, {"possess", "0"}});
    wraith->SetEnemy(player);
    RunFor(1200);
    // The key changes only after the spawn, so the running wraith still flies at its old speed and
    // that speed is what gets saved. A step of 3 after the load proves that the key was read
    // again.
    wraith->spawnArgs.Set("velocity_xy", "3");
    SaveAndLoad();
    // Loading builds the entities anew, so pointers from before it are no longer valid. The wraith
    // is found by name, and the player is fetched again below for the same reason.
    zkEntity* ent = gameLocal.FindEntity("loaded_wraith");
    ASSERT_TRUE(ent != nullptr && ent->IsType(wqWraith::Type));
    auto* loaded = static_cast<wqWraith*>(ent);
    EXPECT_EQ(loaded->FlightState(), wqWraith::FLIGHT_FLYING);
    // The drain time is set afresh on loading, half a second ahead of the clock, instead of being
    // carried over from the save.
    EXPECT_EQ(loaded->NextSpiritDrainTime(), gameLocal.time + 500);
    const zkVec3 before = loaded->GetPhysics()->GetOrigin();
    loaded->SetEnemy(static_cast<zkActor*>(gameLocal.GetLocalPlayer()));
    loaded->FlyToEnemyMove();
    const zkVec3 step = loaded->GetPhysics()->GetOrigin() - before;
    EXPECT_NEAR(zkVec3(step.x, step.y, 0).Length(), 3.0f, 0.01f) << "the saved speed gave way to the key";
    RunFor(100);
    EXPECT_EQ(gameLocal.FindEntity("loaded_wraith"), loaded);
}

// The wraith's death state comes from content: a script object without one
// costs a warning, not the game, and the data set's creature object has one.
class WraithDeathState : public spirittest::SpiritWorld {
protected:
    void SetUp() override {
        SpiritWorld::SetUp();
        decls.AddDefinitions(WRAITH_DEFS);
    }
    // Files have to be in place before the map starts, because that is when the main script is
    // read. For this reason SetUp here does not start the map, as the other fixture's does.
    void Start(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [name, text] : files) {
            TestHost().fileSystem.AddFile(name.c_str(), text);
        }
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
    }

    // A visible wraith of the script object, killed outright.
    wqWraith* KilledWraith(const char* scriptObject) {
        zkDict args;
        args.Set("classname", "test_wraith");
        args.Set("name", "dying_wraith");
        args.Set("origin", "0 0 100");
        args.Set("quickSpawn", "1");
        args.Set("scriptobject", scriptObject);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqWraith::Type));
        auto* wraith = static_cast<wqWraith*>(ent);
        // Lets the quick appearance finish first, so that the wraith is killed while visible.
        RunFor(100);
        EXPECT_FALSE(wraith->IsHidden());
        // Warnings from the map start and the spawn are dropped, so Warned sees only those that
        // the death causes.
        TestHost().common.warnings.clear();
        // A script error during the death arrives as an exception. Catching it reports its text as
        // a failure and lets the caller go on to its own checks.
        try {
            wraith->Damage(wraith, wraith, vec3Zero, "damage_suicide", 1.0f, -1);
            RunFor(100);
        } catch (const zkException& error) {
            ADD_FAILURE() << error.error;
        }
        return wraith;
    }

    static bool Warned(const std::string& text) {
        for (const std::string& warning : TestHost().common.warnings) {
            if (warning.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Gives the full name of the state, object included, or an empty string when the wraith has no
    // state at all.
    static std::string StateOf(const wqWraith* wraith) {
        const zkScriptFunction* state = wraith->CurrentState();
        return state != nullptr ? state->name.c_str() : "";
    }
};

TEST_F(WraithDeathState, AScriptObjectWithoutADeathStateWarnsAndTheWraithStillDies) {
    // The object declares the fields a monster needs and an empty init, but no state_Killed. It is
    // added to the end of the usual main script, so everything else in that script still compiles
    // as before.
    const std::string object = "object deathless {\n" + monsterscript::Declarations() +
                               "    void init();\n};\nvoid deathless::init() { }\n";
    Start({{zkGameLocal::MAIN_SCRIPT, ReadTestData("game/script/vesk_main.script") + object}});
    wqWraith* wraith = KilledWraith("deathless");
    // Only 100 ms have passed since the kill, so the entity still exists and a handle can be
    // taken. After four more seconds that handle must lead nowhere.
    const int handle = gameLocal.HandleOf(wraith);
    EXPECT_TRUE(wraith->AI_DEAD.Get());
    EXPECT_TRUE(Warned("'dying_wraith' has no state 'state_Killed' in 'deathless'"));
    // Setting the missing state must leave the old one alone. This object never enters a state, so
    // the name stays empty.
    EXPECT_EQ(StateOf(wraith), "") << "the state it had: none";
    RunFor(4000);
    EXPECT_EQ(gameLocal.EntityForHandle(handle), nullptr) << "removed as any dead wraith";
}

}  // namespace
