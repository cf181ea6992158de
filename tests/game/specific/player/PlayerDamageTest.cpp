// The game player's landings (the speed table, water, soft landings, what
// it lands on), its damage (difficulty scaling, monster statistics,
// kill-credit windows, freeing from a cocoon), its death (death walk or final
// death, drops at their joints), suicide, the freeze, the regeneration events
// and the save of its landing and death state.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/specific/ai/DDAManager.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/monsters/DeathWraith.h"
#include "game/world/WorldSpawn.h"
#include "tests/game/net/MultiplayerFixture.h"
#include "tests/game/specific/spirit/SpiritFixture.h"
#include "tests/support/TestHost.h"

namespace {

// SetUp adds these before the map starts, so hits and spawns below can name them. The damage defs
// have a knockback of 0, so the numbers checked are health alone: at neutral difficulty
// damage_twenty takes 100 to 80.
const char* const DAMAGE_DEFS = R"(
entityDef damage_twenty { "damage" "20" "knockback" "0" }
entityDef damage_no_god { "damage" "20" "knockback" "0" "noGod" "1" }
entityDef damage_free_cocoon { "damage" "1" "knockback" "0" "free_cocoon" "1" }
entityDef drop_health { "spawnclass" "zkEntity" }
entityDef drop_ammo { "spawnclass" "zkEntity" }
entityDef landing_target { "spawnclass" "zkEntity" "health" "100" }
entityDef func_fx { "spawnclass" "wqEntityFx" }
)";

// Reaches the physics' water level, which only the physics' own water test sets.
struct WaterLevelAccess : wqPhysics_Player {
    // Naming the protected member through the derived struct passes the access check, and the
    // member pointer still applies to a plain wqPhysics_Player. No WaterLevelAccess object is made
    // and nothing is cast.
    static void Set(wqPhysics_Player& physics, int level) { physics.*(&WaterLevelAccess::waterLevel) = level; }
};

// Reaches the ground trace, to stand the landing on another entity.
struct GroundTraceAccess : wqPhysics_Player {
    // Returns a reference into the live physics, so what a test writes is what the next CrashLand
    // reads.
    static traceResult_t& Of(wqPhysics_Player& physics) { return physics.*(&GroundTraceAccess::groundTrace); }
};

// The expected landing numbers are worked out from these three speeds and need them in this order:
// the damage share runs over 900 - 500 = 400, the view dip over 900 - 300 = 600. Changing one
// means working out the table again.
constexpr float JUMP_SPEED = 300.0f;
constexpr float SOFT_SPEED = 500.0f;
constexpr float FATAL_SPEED = 900.0f;

class GamePlayerDamage : public spirittest::SpiritWorld {
protected:
    // The base set-up comes first, then the definitions, then the map that creates the player.
    // Health and fall speeds can only be written after that, and they replace whatever the player
    // spawned with, so the tests may use absolute numbers.
    void SetUp() override {
        spirittest::SpiritWorld::SetUp();
        decls.AddDefinitions(DAMAGE_DEFS);
        ASSERT_NE(StartSpiritMap(), nullptr);
        Frame();
        Frame();
        player->health = 100;
        player->jumpFallSpeed = JUMP_SPEED;
        player->softFallSpeed = SOFT_SPEED;
        player->fatalFallSpeed = FATAL_SPEED;
        // The tests start from a standing player. Without ground contact the airborne and grounded
        // cases below would not differ as they expect, so the set-up stops here.
        ASSERT_TRUE(player->physicsObj.HasGroundContacts()) << "the player stands on the hall's floor";
    }

    // GoogleTest runs this even when an ASSERT in SetUp failed, so the manager may still be null.
    // Difficulty and the server's death-walk key are put back before the base class takes the
    // world down.
    void TearDown() override {
        if (gameLocal.difficultyManager != nullptr) {
            gameLocal.difficultyManager->SetDifficulty(-1.0f);
        }
        gameLocal.serverInfo.Delete("deathwalkmap");
        spirittest::SpiritWorld::TearDown();
    }

    // Lands now at the speed along gravity, as if the last frame was still in the air.
    void LandAt(float speed, int waterLevel = 0) {
        // CrashLand ignores a player that was on the ground in the last frame, so this flag has to
        // be cleared before every landing. No frame runs here: the landing is judged at once, at
        // the present game time.
        player->physicsObj.SetWasOnGround(false);
        WaterLevelAccess::Set(player->physicsObj, waterLevel);
        // The speed is passed as a positive number and turned into a velocity along negative z,
        // which is down in this map. A speed of 700 becomes (0, 0, -700).
        player->CrashLand(player->physicsObj.GetOrigin(), zkVec3(0.0f, 0.0f, -speed));
        // The level is put back so that it applies to this one landing; the next call starts dry
        // unless it asks for water.
        WaterLevelAccess::Set(player->physicsObj, 0);
    }

    // Script flags are floats, so callers compare with 0.0f and 1.0f rather than with a bool.
    float Flag(zkPlayer::scriptFlag_t flag) const { return player->ScriptFlag(flag); }

    // Grants the ability and names a map, and must run before the player is killed. The ability
    // alone is not enough: with it but no map name the death is final, as the Sources cases below
    // check.
    void AllowDeathWalk() {
        player->inventory.requirementFlags |= wqInventory::REQUIRES_DEATHWALK;
        gameLocal.serverInfo.Set("deathwalkmap", "deathwalk");
    }
};

// The rows run in order on one player, and the fatal one has to stay last: resetting the health
// does not undo a final death.
TEST_F(GamePlayerDamage, LandingsFollowTheSpeedTable) {
    const struct {
        const char* name;
        float speed;
        // Whether the landing registers at all, which shows as landTime taking the current time
        // instead of keeping its -1.
        bool counted;
        float soft;
        float hard;
        // The dip grows with the speed between the jump and the fatal speed and is cut to a whole
        // number: at 450 it is 32 * 150 / 600 = 8, at 700 it is 32 * 400 / 600 = 21.3, so 21.
        // Above the fatal speed it stays at 32.
        int landChange;
        // A positive value is compared exactly. Zero or less only selects the fatal branch below,
        // so the -900 of the last row is never compared itself.
        int health;
    } cases[] = {
        {"just below the jump speed is ignored", JUMP_SPEED - 0.5f, false, 0, 0, 77, 100},
        {"exactly the jump speed counts", JUMP_SPEED, true, 1, 0, 0, 100},
        {"a soft landing never hurts", 450.0f, true, 1, 0, -8, 100},
        // (700 - 500) / 400 = 0.5 of 15 points, at the neutral difficulty: 7.
        {"a hard landing hurts by its share", 700.0f, true, 0, 1, -21, 93},
        {"at the fatal speed the dip is full", FATAL_SPEED + 300.0f, true, 0, 1, -32, 100 - 1000},
    };
    // The player does have a def for soft falls here, and the 450 row still expects the full 100
    // health.
    player->spawnArgs.Set("def_damageSoftFall", "damage_soft_fall");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->health = 100;
        // 77 and -1 are values no row produces by landing, so an ignored landing can be told from
        // one that wrote 0.
        player->landChange = 77;
        player->landTime = -1;
        // Every row lands at its own moment, so a landTime equal to the current time was written
        // by this landing.
        gameLocal.time += 16;
        LandAt(c.speed);
        EXPECT_EQ(Flag(zkPlayer::AI_SOFTLANDING), c.soft);
        EXPECT_EQ(Flag(zkPlayer::AI_HARDLANDING), c.hard);
        EXPECT_EQ(player->landChange, c.landChange);
        EXPECT_EQ(player->landTime, c.counted ? gameLocal.time : -1);
        // Past the fatal speed the exact remainder does not matter, only that no health is left
        // and that the death is final, as no death-walk map is named.
        if (c.health > 0) {
            EXPECT_EQ(player->health, c.health);
        } else {
            EXPECT_LE(player->health, 0);
            EXPECT_TRUE(player->finalDeath) << "without a death walk the fatal fall is the end";
        }
    }
}

TEST_F(GamePlayerDamage, WaterSlowsTheLandingAndTheHeadUnderWaterStopsIt) {
    // 1000 in waist-deep water lands as 250: below the jump speed.
    LandAt(1000.0f, 2);
    // A quarter of 1000 is 250, under the 300 of the jump speed, so neither flag nor health
    // changes. Unscaled, the same speed would have been fatal.
    EXPECT_EQ(Flag(zkPlayer::AI_HARDLANDING), 0.0f);
    EXPECT_EQ(player->health, 100);
    // At the feet it halves: 1400 lands as 700, a hard landing.
    LandAt(1400.0f, 1);
    EXPECT_EQ(Flag(zkPlayer::AI_HARDLANDING), 1.0f);
    EXPECT_EQ(player->health, 93);
    player->landChange = 5;
    // The hard-landing flag is still 1 from the landing before, so reading 0 afterwards proves
    // that it was cleared. The dip keeps its 5 although 2000 is far above the fatal speed.
    LandAt(2000.0f, 3);
    EXPECT_EQ(Flag(zkPlayer::AI_HARDLANDING), 0.0f) << "the flags are cleared and nothing more happens";
    EXPECT_EQ(player->landChange, 5);
    EXPECT_EQ(player->health, 93);
}

// Only a landing that hurts hurts what it lands on.
TEST_F(GamePlayerDamage, ALandingOnAnotherEntityHurtsItByTheFellOntoDamage) {
    zkEntity* spawned = gameLocal.SpawnObject("landing_target");
    ASSERT_NE(spawned, nullptr);
    // The target has to accept damage, or the hard landing would leave its health at 100 too and
    // the two rows could not be told apart.
    spawned->entityFlags.takedamage = true;
    player->spawnArgs.Set("def_damageFellOnto", "damage_twenty");
    // The player's share at 700 is 7 points, but the target loses the full 20 of damage_twenty, so
    // the share must not be applied to it.
    const struct {
        const char* name;
        float speed;
        int lost;
    } cases[] = {
        {"a soft landing leaves it alone", 450.0f, 0},
        // A plain entity takes the def's whole damage whatever the landing's share.
        {"a hard landing hurts it", 700.0f, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spawned->health = 100;
        player->health = 100;
        // The contact is written by hand: a trace that stopped at once, on the target, with the
        // normal pointing up. No frame runs between this and LandAt, so the landing reads just
        // this contact. It is written anew for every row.
        traceResult_t& ground = GroundTraceAccess::Of(player->physicsObj);
        ground.fraction = 0.0f;
        ground.c.entityNum = spawned->entityNumber;
        ground.c.normal = zkVec3(0, 0, 1);
        gameLocal.time += 16;
        LandAt(c.speed);
        EXPECT_EQ(spawned->health, 100 - c.lost);
    }
}

TEST_F(GamePlayerDamage, WithoutFallDistancesALandingNeverHurts) {
    // With all three speeds equal, the ranges that the dip and the damage share are measured over
    // are 0 wide. The landing must then give a dip of 0 and no damage instead of dividing by them.
    player->jumpFallSpeed = player->softFallSpeed = player->fatalFallSpeed = 0.0f;
    LandAt(2000.0f);
    EXPECT_EQ(player->health, 100);
    EXPECT_EQ(player->landChange, 0);
    EXPECT_EQ(Flag(zkPlayer::AI_HARDLANDING), 1.0f) << "the landing still counts as a hard one";
}

TEST_F(GamePlayerDamage, NoLandingWhileStandingRisingOrOutOfBody) {
    // The 5 marks an untouched dip. Each of the three landings below has a speed of 700, which
    // would otherwise write -21 and take 7 health, and each is refused for a different reason.
    player->landChange = 5;
    player->physicsObj.SetWasOnGround(true);
    player->CrashLand(player->physicsObj.GetOrigin(), zkVec3(0, 0, -700));
    EXPECT_EQ(player->landChange, 5) << "already on the ground last frame";
    // Clearing the flag removes the first reason, so only the upward velocity can be what stops
    // the next landing.
    player->physicsObj.SetWasOnGround(false);
    player->CrashLand(player->physicsObj.GetOrigin(), zkVec3(0, 0, 700));
    EXPECT_EQ(player->landChange, 5) << "moving against gravity";
    player->StartSpiritWalk(false, false);
    ASSERT_TRUE(player->IsSpiritWalking());
    // LandAt clears the ground flag and falls downward, which leaves the spirit walk as the one
    // thing that prevents the landing.
    LandAt(700.0f);
    EXPECT_EQ(player->landChange, 5) << "a spirit lands without harm";
    EXPECT_EQ(player->health, 100);
}

TEST_F(GamePlayerDamage, DifficultyScalesSinglePlayerDamage) {
    player->Damage(nullptr, nullptr, vec3Zero, "damage_twenty", 1.0f, -1);
    EXPECT_EQ(player->health, 80) << "the neutral difficulty leaves the damage as it is";
    ASSERT_NE(gameLocal.difficultyManager, nullptr);
    // The change stays in force for the rest of the test, so the multiplayer hit further down is
    // made at 0.75 as well.
    gameLocal.difficultyManager->SetDifficulty(0.75f);
    player->health = 100;
    player->Damage(nullptr, nullptr, vec3Zero, "damage_twenty", 1.0f, -1);
    // 20 * 1.5 = 30, which leaves 70.
    EXPECT_EQ(player->health, 70) << "0.75 gives one and a half times the damage";
    EXPECT_EQ(player->lastDamageTime, gameLocal.time);
    // The flag is raised around the one hit only. The difficulty is still 0.75, so a remaining
    // health of 80 instead of 70 shows that the scaling was skipped.
    gameLocal.isMultiplayer = true;
    player->health = 100;
    player->Damage(nullptr, nullptr, vec3Zero, "damage_twenty", 1.0f, -1);
    gameLocal.isMultiplayer = false;
    EXPECT_EQ(player->health, 80) << "multiplayer damage is never scaled by the difficulty";
}

TEST_F(GamePlayerDamage, NoGodDamageReachesAPlayerThatIgnoresDamage) {
    // The ordinary hit comes first because the noGod one switches takedamage back on; in the other
    // order both would hurt.
    player->entityFlags.takedamage = false;
    player->Damage(nullptr, nullptr, vec3Zero, "damage_twenty", 1.0f, -1);
    EXPECT_EQ(player->health, 100);
    player->Damage(nullptr, nullptr, vec3Zero, "damage_no_god", 1.0f, -1);
    EXPECT_EQ(player->health, 80);
    EXPECT_TRUE(player->entityFlags.takedamage);
}

TEST_F(GamePlayerDamage, AMonsterKeepsCountOfItsHitsAndTheHealthTheyTook) {
    zkEntity* spawned = gameLocal.SpawnObject("wraith_death");
    ASSERT_NE(spawned, nullptr);
    // The type is checked before the static_cast, which does no check of its own.
    ASSERT_TRUE(spawned->IsType(wqMonsterAI::Type));
    auto* monster = static_cast<wqMonsterAI*>(spawned);
    player->Damage(monster, monster, vec3Zero, "damage_twenty", 1.0f, -1);
    // The second hit asks for 20 but finds only 10, so the total becomes 20 + 10 = 30 while the
    // hit count still goes up to 2.
    player->health = 10;
    player->Damage(monster, monster, vec3Zero, "damage_twenty", 1.0f, -1);
    EXPECT_EQ(monster->ddaHitCount, 2);
    EXPECT_FLOAT_EQ(monster->ddaDamageDealt, 20.0f + 10.0f) << "only the health there was to lose counts";
}

// The damage-direction indicators read the attacker slots: a death wraith's
// hit fills one in the body and out of it; a network client leaves the
// recording to its server.
TEST_F(GamePlayerDamage, EveryHitNotesItsAttackerInTheAttackerSlots) {
    const struct {
        const char* name;
        bool spiritWalking;
        bool client;
        bool noted;
    } cases[] = {
        {"in the body", false, false, true},
        {"on a network client", false, true, false},
        {"spirit walking", true, false, true},  // last: the walk goes on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The slots are emptied for each row, so an entry found afterwards can only come from this
        // row's hit.
        for (auto& slot : player->attackerSlots) {
            slot = {};
        }
        // Every row gets its own wraith, so the handle compared below cannot be one left by the
        // row before.
        zkEntity* wraith = gameLocal.SpawnObject("wraith_death");
        ASSERT_NE(wraith, nullptr);
        if (c.spiritWalking) {
            player->StartSpiritWalk(false, false);
            ASSERT_TRUE(player->IsSpiritWalking());
        }
        // The client flag is up only while the hit is dealt; spawning and removing the wraith run
        // as on a server.
        gameLocal.isClient = c.client;
        player->Damage(wraith, wraith, vec3Zero, "damage_twenty", 1.0f, -1);
        gameLocal.isClient = false;
        // An empty slot has the handle 0, which is what the client row expects, together with a
        // time of 0.
        EXPECT_EQ(player->attackerSlots[0].handle, c.noted ? gameLocal.HandleOf(wraith) : 0);
        EXPECT_EQ(player->attackerSlots[0].time, c.noted ? gameLocal.time : 0);
        player->health = 100;
        // The removal is only posted here. The time moves on and the events are serviced so that
        // the wraith is gone before the next row, where it could otherwise hit the player itself.
        wraith->PostEventMS(&EV_Remove, 0);
        gameLocal.time += 16;
        zkEvent::ServiceEvents();
    }
}

// Damage notes the attacker and an end time for the credit, and KillCredit later reads both. The
// window is 100 ms for a victim on the ground and 300 ms for one in the air, and its last moment
// is already outside: 99 counts, 100 does not.
TEST_F(GamePlayerDamage, AnotherPlayersHitCreditsTheKillForItsWindow) {
    wqPlayer* other = playertest::SpawnedPlayer(1);
    ASSERT_NE(other, nullptr);
    const struct {
        const char* name;
        bool airborne;
        int later;
        bool credited;
    } cases[] = {
        {"on the ground, 99 ms later", false, 99, true},
        {"on the ground, 100 ms later", false, 100, false},
        {"in the air, 250 ms later", true, 250, true},
        {"in the air, 300 ms later", true, 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The height decides the case: 1 is on the floor, 400 is well above it. The frame after
        // the teleport brings the ground contacts up to date, and the assertion makes sure of it
        // before the hit.
        player->Teleport(zkVec3(-400, 0, c.airborne ? 400.0f : 1.0f), zkAngles(0, 0, 0), nullptr);
        Frame();
        ASSERT_EQ(player->physicsObj.HasGroundContacts(), !c.airborne);
        player->health = 100;
        player->Damage(other, other, vec3Zero, "damage_tiny", 1.0f, -1);
        EXPECT_EQ(player->lastAttacker, gameLocal.HandleOf(other));
        // The clock is moved by hand and set back at the end of the row. Running frames instead
        // would let the airborne player fall and land within the window.
        const int hitAt = gameLocal.time;
        gameLocal.time = hitAt + c.later;
        EXPECT_EQ(player->KillCredit(nullptr), c.credited ? other : nullptr);
        // A player given as the killer is returned as it is, even in the rows where the window has
        // closed.
        EXPECT_EQ(player->KillCredit(other), other) << "a killing player is always credited";
        gameLocal.time = hitAt;
    }
    player->Damage(nullptr, nullptr, vec3Zero, "damage_tiny", 1.0f, -1);
    EXPECT_EQ(player->lastAttacker, gameLocal.HandleOf(other)) << "a hit from no player leaves the credit alone";
    // The attacker is kept as a handle, not a pointer, so it can outlive its entity. The credit
    // window is opened by hand for an entity that is then removed, and the handle must resolve to
    // nothing.
    auto* gone = SpawnClass<zkEntity>({{"name", "gone"}});
    player->lastAttacker = gameLocal.HandleOf(gone);
    player->attackerCreditEndTime = gameLocal.time + 300;
    ASSERT_NE(player->lastAttacker, 0);
    gone->PostEventMS(&EV_Remove, 0);
    Settle();
    EXPECT_EQ(player->KillCredit(nullptr), nullptr) << "a stale attacker is credited with nothing";
}

TEST_F(GamePlayerDamage, ACocoonHoldsUntilItsTimeOrAFreeingHit) {
    // The time is in seconds, while RunFor takes milliseconds. The freeze and the weapon lock
    // apply at once, but the movement type changes only when the next frame runs.
    player->Freeze(1.0f);
    EXPECT_TRUE(player->frozen);
    EXPECT_TRUE(player->weaponsLocked) << "a cocooned player cannot raise a weapon and fire";
    Frame();
    EXPECT_EQ(player->physicsObj.GetCurrentState().movementType, wqPlayer::MOVE_FROZEN);
    // A plain hit comes before the freeing one, so the release can be put down to the free_cocoon
    // key and not to damage as such.
    player->Damage(nullptr, nullptr, vec3Zero, "damage_tiny", 1.0f, -1);
    EXPECT_TRUE(player->frozen) << "only a freeing hit breaks the cocoon";
    player->Damage(nullptr, nullptr, vec3Zero, "damage_free_cocoon", 1.0f, -1);
    EXPECT_FALSE(player->frozen);
    EXPECT_FALSE(player->weaponsLocked);
    Frame();
    EXPECT_EQ(player->physicsObj.GetCurrentState().movementType, wqPlayer::MOVE_NORMAL);

    // 400 ms is inside the half second and 400 + 200 = 600 ms is past it, so the timer has to fire
    // between the two checks.
    player->Freeze(0.5f);
    RunFor(400);
    EXPECT_TRUE(player->frozen);
    RunFor(200);
    EXPECT_FALSE(player->frozen) << "the cocoon's time ran out";
    // A time of 0 means no timer at all rather than an immediate release: the player is still held
    // after two seconds.
    player->Freeze(0.0f);
    RunFor(2000);
    EXPECT_TRUE(player->frozen) << "without a time only a hit or the event frees the player";
}

TEST_F(GamePlayerDamage, KilledGoesToTheDeathWalkOnlyWhereTheGameAllowsIt) {
    player->Damage(nullptr, nullptr, vec3Zero, "damage_fatal_fall", 1.0f, -1);
    EXPECT_TRUE(player->finalDeath) << "no death-walk map, no death walk";
    EXPECT_FALSE(player->IsDeathWalking());
    EXPECT_TRUE(player->IsHidden());
    EXPECT_EQ(player->GetPhysics()->GetContents(), 0);
    // The player may respawn from two seconds after the death, and the later limit is seven
    // seconds after it. Both are counted from the time of death.
    EXPECT_EQ(player->minRespawnTime, gameLocal.time + 2000);
    EXPECT_EQ(player->maxRespawnTime, gameLocal.time + 7000);
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_DEAD), 1.0f);
    EXPECT_EQ(player->weapon, 0);
    const int respawnAt = player->minRespawnTime;
    // The clock moves on before the second death, so a respawn time computed again would come out
    // 100 ms later and fail the check.
    gameLocal.time += 100;
    player->Killed(nullptr, nullptr, 50, vec3Zero, -1);
    EXPECT_EQ(player->minRespawnTime, respawnAt) << "a second death does nothing";
}

TEST_F(GamePlayerDamage, WithTheAbilityAndTheMapTheDeathBecomesADeathWalk) {
    AllowDeathWalk();
    player->Damage(nullptr, nullptr, vec3Zero, "damage_fatal_fall", 1.0f, -1);
    // The same hit as in the test before, with only AllowDeathWalk added, now starts a walk, and
    // IsDead stays false throughout it.
    EXPECT_FALSE(player->finalDeath);
    EXPECT_TRUE(player->IsDeathWalking());
    EXPECT_FALSE(player->IsDead());
    // 1500 ms pass before the white-out, its 20 steps of 20 ms each take two frames of 16 ms, and
    // 100 ms are to spare: 2240 ms in all.
    RunFor(1500 + 20 * 32 + 100);
    EXPECT_EQ(player->health, 50) << "the death world heals to its floor";
    // True means that the death world has dealt with the hit itself. For this def that is the
    // final death, even though the walk is allowed.
    EXPECT_TRUE(player->DeathWalkDamage("damage_really_kill", 1.0f));
    EXPECT_TRUE(player->finalDeath);
    EXPECT_TRUE(player->IsHidden()) << "a really-killing hit in the death world ends in the final death";
    EXPECT_LE(player->health, 0);
    EXPECT_TRUE(player->IsDead());
}

// The server's "deathwalkmap" decides; where it gives none, the map's own worldspawn key does, so a map that holds
// its death world sends its dead there while every other map's dead die for good.
struct deathWalkMapCase_t {
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* server;  // null: the server names none
    const char* world;   // null: the worldspawn names none
    // finalDeath is checked as the exact opposite: a death ends in one or the other, never in both
    // or neither.
    bool deathWalk;
};

// Inherits the whole fixture, so each case gets a fresh map and the clean-up of the server key.
class GamePlayerDeathWalkMap : public GamePlayerDamage, public testing::WithParamInterface<deathWalkMapCase_t> {};

TEST_P(GamePlayerDeathWalkMap, TheServerOrElseTheMapsWorldspawnNamesTheDeathWalkMap) {
    const deathWalkMapCase_t& c = GetParam();
    player->inventory.requirementFlags |= wqInventory::REQUIRES_DEATHWALK;
    // A null in the case has to mean that the key is absent, so it is removed before the case sets
    // its own.
    gameLocal.serverInfo.Delete("deathwalkmap");
    if (c.server != nullptr) {
        gameLocal.serverInfo.Set("deathwalkmap", c.server);
    }
    ASSERT_NE(gameLocal.worldEntity, nullptr);
    if (c.world != nullptr) {
        // The key is written after the map has started, so it takes effect only because it is read
        // at the time of death.
        gameLocal.worldEntity->spawnArgs.Set("deathwalkmap", c.world);
    }
    // Calls Killed directly, so the outcome does not depend on a damage def or on how much health
    // was left.
    player->Killed(nullptr, nullptr, 100, vec3Zero, -1);
    EXPECT_EQ(player->IsDeathWalking(), c.deathWalk)
        << "server " << gameLocal.serverInfo.GetString("deathwalkmap", "-") << ", worldspawn "
        << gameLocal.worldEntity->spawnArgs.GetString("deathwalkmap", "-") << ", multiplayer "
        << gameLocal.isMultiplayer << ", dead flag " << player->ScriptFlag(zkPlayer::AI_DEAD);
    EXPECT_EQ(player->finalDeath, !c.deathWalk);
}

// A null and a "0" differ. With no server key the worldspawn's "monsters" gives a walk; with "0"
// on the server the same worldspawn gives none, because a server key that is set wins even when it
// says no.
INSTANTIATE_TEST_SUITE_P(
    Sources, GamePlayerDeathWalkMap,
    testing::Values(deathWalkMapCase_t{"neither", nullptr, nullptr, false},
                    deathWalkMapCase_t{"theMapsOwn", nullptr, "monsters", true},
                    deathWalkMapCase_t{"theMapSaysNone", nullptr, "0", false},
                    deathWalkMapCase_t{"theServerSaysNone", "0", "monsters", false},
                    deathWalkMapCase_t{"theServers", "deathwalk", nullptr, true}),
    [](const testing::TestParamInfo<deathWalkMapCase_t>& info) { return std::string(info.param.name); });

TEST_F(GamePlayerDamage, AResurrectedPlayerCanDieAgain) {
    AllowDeathWalk();
    // Marks the first walk as done, so this death is treated as a later one.
    player->inventory.hasDeathwalked = true;
    player->Killed(nullptr, nullptr, 100, vec3Zero, -1);
    ASSERT_TRUE(player->IsDeathWalking());
    RunFor(1500 + 20 * 32 + 100);
    player->ResurrectFromDeathWalk();
    ASSERT_FALSE(player->IsDeathWalking());
    // A resurrected player takes no damage for three seconds, so the next hit has to wait until
    // that is over.
    RunFor(3100);
    player->health = 10;
    // 20 points against 10 health kill. A walk that left some of its state behind would show here
    // as a final death or as no death at all.
    player->Damage(nullptr, nullptr, vec3Zero, "damage_twenty", 1.0f, -1);
    EXPECT_TRUE(player->IsDeathWalking()) << "the second death starts a second walk";
}

TEST_F(GamePlayerDamage, SuicideKillsOnlyALivingBodilyPlayer) {
    // Noclip is tried first because that call must change nothing. God mode does not protect: Kill
    // switches it off and then kills the player.
    player->noclip = true;
    player->Kill(false, false);
    EXPECT_EQ(player->health, 100) << "not in noclip";
    player->noclip = false;
    player->godmode = true;
    player->Kill(false, false);
    EXPECT_FALSE(player->godmode);
    EXPECT_LE(player->health, 0);
    EXPECT_TRUE(player->finalDeath);
}

TEST_F(GamePlayerDamage, ADeathWalkerCannotKillItself) {
    AllowDeathWalk();
    player->Killed(nullptr, nullptr, 100, vec3Zero, -1);
    RunFor(1500 + 20 * 32 + 100);
    // The check has to wait for the death world: health is 0 until the entry lifts it to 50, and
    // 50 is what Kill must leave alone.
    ASSERT_EQ(player->health, 50);
    player->Kill(false, false);
    EXPECT_EQ(player->health, 50);
    EXPECT_TRUE(player->IsDeathWalking());
}

// The body left for the death walk, and the placement the player comes back to, keep the player's view axis (a
// turn about the body's up): the look's pitch would lean them.
TEST_F(GamePlayerDamage, ADeathWhileLookingDownLeavesTheBodyUprightFacingTheLooksYaw) {
    AllowDeathWalk();
    // Out of the safe volume around the start, which would send the player to its own spot.
    player->Teleport(zkVec3(0, 300, 1), zkAngles(0, 0, 0), nullptr);
    Frame();
    // Pitch 60 and yaw 90 tell the two apart. With yaw alone the forward vector is (0, 1, 0); with
    // the pitch let in, its z would be about -0.87 and its y 0.5.
    player->ApplyLocalViewAngles(zkAngles(60.0f, 90.0f, 0.0f));
    player->Killed(nullptr, nullptr, 100, vec3Zero, -1);
    ASSERT_TRUE(player->IsDeathWalking());
    const wqSpiritProxy* body = Proxy();
    ASSERT_NE(body, nullptr);
    // Both are checked because they are stored apart: the proxy stands in the world, while the
    // placement waits for the resurrection.
    for (const zkVec3& forward : {body->GetAxis()[0], player->deathPlacement.viewAxis[0]}) {
        EXPECT_NEAR(forward.z, 0.0f, 0.001f) << "no pitch: " << forward.ToString();
        EXPECT_NEAR(forward.y, 1.0f, 0.001f) << "the look's yaw: " << forward.ToString();
    }
}

TEST_F(GamePlayerDamage, DropsAppearAtTheirJointsOrTheViewAndReportAMissingJoint) {
    player->SetName("player1");
    player->viewAngles = zkAngles(0.0f, 90.0f, 0.0f);
    // The five keys cover a good joint, an unknown joint, no joint, an empty class and an unknown
    // class. The second joint key is spelled with a small j on purpose of the lookup check further
    // down.
    player->spawnArgs.Set("def_drops_a", "drop_health");
    player->spawnArgs.Set("def_drops_aJoint", "chest");
    player->spawnArgs.Set("def_drops_b", "drop_ammo");
    player->spawnArgs.Set("def_drops_bjoint", "no_such_joint");
    player->spawnArgs.Set("def_drops_c", "drop_ammo");
    player->spawnArgs.Set("def_drops_d", "");
    player->spawnArgs.Set("def_drops_e", "not_an_entity_def");
    player->SpawnDrops();
    // Keyed by class name, so the two drop_ammo entities share one entry and the later one in the
    // list replaces the other. That is why the drops are counted in a loop of their own.
    std::map<std::string, zkEntity*> drops;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (std::string(ent->spawnArgs.GetString("monsterSpawnedBy")) == "player1") {
            drops[ent->spawnArgs.GetString("classname")] = ent;
            EXPECT_EQ(ent->spawnArgs.GetString("def_drops_a", "-"), std::string("-")) << "the drop has its own keys";
        }
    }
    int count = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        count += std::string(ent->spawnArgs.GetString("monsterSpawnedBy")) == "player1" ? 1 : 0;
    }
    EXPECT_EQ(count, 3) << "one per named class, the empty and unknown ones skipped";
    // The warning spells the key with a capital J although it was set with a small one, so the
    // joint was found under either spelling and then reported as unknown.
    EXPECT_NE(TestHost().common.Output().find(
                  "def_drops_bJoint refers to invalid joint 'no_such_joint' on entity 'player1'"),
              std::string::npos)
        << "the joint key is looked up without regard to case";
    ASSERT_EQ(drops.count("drop_health"), 1u);
    // The joint is read at the same game time the drop was spawned at, as no frame has run since,
    // so the two origins can be compared closely.
    const int chest = player->animator.GetJointHandle("chest");
    ASSERT_GE(chest, 0);
    zkVec3 chestOrigin;
    zkMat3 chestAxis;
    ASSERT_TRUE(player->GetJointWorldTransformAt(chest, gameLocal.time, chestOrigin, chestAxis));
    EXPECT_TRUE(drops["drop_health"]->GetPhysics()->GetOrigin().Compare(chestOrigin, 0.01f));
    // Guards the check before it: if the joint lay at the player's origin, a drop that ignored its
    // joint would pass as well.
    EXPECT_GT((chestOrigin - player->physicsObj.GetOrigin()).Length(), 4.0f) << "the chest is not where the feet are";
    ASSERT_EQ(drops.count("drop_ammo"), 1u);
    // Whichever of the two ammo drops is in the map, it had no usable joint and must still appear
    // close to the player.
    EXPECT_LT((drops["drop_ammo"]->GetPhysics()->GetOrigin() - player->physicsObj.GetOrigin()).Length(), 64.0f);
}

// A drop without a joint faces the way the body faces: dying while looking down does not tip it over.
TEST_F(GamePlayerDamage, ADropWithoutAJointTakesTheBodysFacingNotTheLooksPitch) {
    player->SetName("player1");
    // The same angles as in the upright-body test: a leaked pitch would give a z of about -0.87
    // instead of 0.
    player->ApplyLocalViewAngles(zkAngles(60.0f, 90.0f, 0.0f));
    player->spawnArgs.Set("def_drops_a", "drop_ammo");
    player->SpawnDrops();
    const zkEntity* drop = nullptr;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (std::string(ent->spawnArgs.GetString("monsterSpawnedBy")) == "player1") {
            drop = ent;
        }
    }
    ASSERT_NE(drop, nullptr);
    const zkVec3 forward = drop->GetPhysics()->GetAxis()[0];
    EXPECT_NEAR(forward.z, 0.0f, 0.001f) << "no pitch: " << forward.ToString();
    EXPECT_NEAR(forward.y, 1.0f, 0.001f) << "the look's yaw: " << forward.ToString();
}

// The clean-up after a death lets go of the effects riding on the player: each is unbound and removed, unless it
// is made to outlive its binding. Whatever else rides on the player stays bound.
TEST_F(GamePlayerDamage, TheCleanUpAfterADeathRemovesTheEffectsBoundToThePlayer) {
    zkEntity* glow = gameLocal.SpawnObject("func_fx");
    zkEntity* lasting = gameLocal.SpawnObject("func_fx");
    zkEntity* rider = gameLocal.SpawnObject("drop_ammo");
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(lasting, nullptr);
    ASSERT_NE(rider, nullptr);
    // Set before the clean-up, as it is what decides whether being unbound also removes the
    // effect.
    lasting->entityFlags.noRemoveWhenUnbound = true;
    for (zkEntity* ent : {glow, lasting, rider}) {
        ent->Bind(player, false);
    }
    // The handles are taken while the entities exist. After the removal the glow pointer is
    // dangling, and only the handle can still be asked about.
    const int glowHandle = gameLocal.HandleOf(glow);
    const int lastingHandle = gameLocal.HandleOf(lasting);
    player->ProcessEvent(&EV_Player_RespawnCleanup);
    // Read before the events are serviced: the unbinding is immediate, but the removal is only
    // queued, so the pointers are still valid here.
    EXPECT_EQ(glow->GetBindMaster(), nullptr);
    EXPECT_EQ(lasting->GetBindMaster(), nullptr);
    EXPECT_EQ(rider->GetBindMaster(), player) << "only effects are let go";
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.EntityForHandle(glowHandle), nullptr) << "the effect is removed";
    EXPECT_EQ(gameLocal.EntityForHandle(lastingHandle), lasting) << "the lasting effect stays";
}

TEST_F(GamePlayerDamage, HealthRegeneratesOnlyUpToItsLimitAfterTheDelay) {
    player->spawnArgs.Set("healthRecharge", "25");
    player->spawnArgs.Set("healthRechargeDelay", "1500");
    player->health = 23;
    player->lastDamageTime = gameLocal.time;
    player->ProcessEvent(&EV_Player_RechargeHealth);
    EXPECT_EQ(player->health, 23) << "too soon after the last hit";
    // Exactly 1500 ms since the hit is already long enough. Five runs from 23 would pass 25 if the
    // limit did not hold.
    player->lastDamageTime = gameLocal.time - 1500;
    for (int i = 0; i < 5; i++) {
        player->ProcessEvent(&EV_Player_RechargeHealth);
    }
    EXPECT_EQ(player->health, 25) << "never above the limit";
    player->health = 10;
    player->StartSpiritWalk(false, false);
    player->ProcessEvent(&EV_Player_RechargeHealth);
    EXPECT_EQ(player->health, 10) << "never while out of body";
    // The handler has been run seven times by hand, and each run posts the next one, yet only one
    // may be waiting. Otherwise the regeneration would speed up with every extra call.
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, &EV_Player_RechargeHealth), 1) << "posted again every time";
}

// A regeneration or difficulty period under a frame would run its event again inside the frame that
// ran it, until the event queue gave up on the map: each becomes a frame, with one warning.
TEST_F(GamePlayerDamage, RegenerationAndDifficultyEventsRunAtMostOnceAFrameWhateverTheirPeriod) {
    // These three handlers post themselves again after their period, so they share the same risk
    // when the period is 0.
    const zkEventDef* const events[] = {&EV_Player_RechargeHealth, &EV_Player_RechargeRifleAmmo,
                                        &EV_Player_UpdateDDA};
    for (const char* key : {"healthRechargeRate", "rifleAmmoRechargeRate", "updateDDARate"}) {
        player->spawnArgs.Set(key, "0");
    }
    // The first run of each starts its chain, and the frames below then service whatever it
    // posted.
    for (const zkEventDef* ev : events) {
        player->ProcessEvent(ev);
    }
    for (int frame = 0; frame < 4; frame++) {
        // An event queue that never empties ends in an exception, which is why the frame is
        // checked for throwing as well.
        ASSERT_NO_THROW(Frame());
        for (const zkEventDef* ev : events) {
            EXPECT_EQ(zkEvent::NumQueuedEvents(player, ev), 1) << ev->GetName() << " after frame " << frame;
        }
    }
    // The raised period, one frame of 16 ms, is written back into the spawn args, so later runs
    // read a usable value and do not warn again.
    EXPECT_STREQ(player->spawnArgs.GetString("healthRechargeRate"), "0.016") << "raised once, with its warning";
}

TEST_F(GamePlayerDamage, RifleAmmoRechargesByTwoUpToItsMaximum) {
    // The hall's ammunition table numbers the rifle's ammunition 1.
    player->spawnArgs.Set("rifleAmmoRechargeMax", "20");
    // One below the maximum: 19 + 2 would be 21, so a result of 20 shows the cut. The run after it
    // must stay there.
    player->inventory.ammo[1] = 19;
    player->ProcessEvent(&EV_Player_RechargeRifleAmmo);
    EXPECT_EQ(player->inventory.ammo[1], 20);
    player->ProcessEvent(&EV_Player_RechargeRifleAmmo);
    EXPECT_EQ(player->inventory.ammo[1], 20);
    player->inventory.ammo[1] = 4;
    player->SetScriptFlag(zkPlayer::AI_ATTACK_HELD, 1.0f);
    player->ProcessEvent(&EV_Player_RechargeRifleAmmo);
    EXPECT_EQ(player->inventory.ammo[1], 4) << "not while the trigger is held";
    // A held trigger skips the ammunition but not the next posting, so recharging goes on once the
    // trigger is released.
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, &EV_Player_RechargeRifleAmmo), 1);
}

// Makes the game a multiplayer server for its lifetime and keeps every
// reliable message it hands to the network, with the client it goes to.
class HitServer : public mptest::RecordingServer {
public:
    // The entity event a message carries: after its type (8 bits) and the entity's spawn id (32).
    static int EventOf(const Sent& message) {
        // Byte 0 is the type and bytes 1 to 4 the spawn id, so the event is byte 5 and the message
        // needs at least six bytes. Shorter messages and other types give -1.
        return message.bytes.size() > 5 && message.Type() == GAME_RELIABLE_MESSAGE_EVENT ? message.bytes[5] : -1;
    }
};

// A multiplayer server: a remote attacker learns of its hit from its own
// client; only the listen server's own player hears it on the server.
TEST_F(GamePlayerDamage, AServerConfirmsAHitToTheAttackersOwnClient) {
    wqPlayer* remote = playertest::SpawnedPlayer(1);
    ASSERT_NE(remote, nullptr);
    HitServer network;
    gameLocal.time += 2000;
    const struct {
        const char* name;
        // The player is number 0 and the remote one number 1, so 0 here makes the first of them
        // the listen server's own player.
        int localClientNum;  // -1: a dedicated server
        wqPlayer* attacker;
        wqPlayer* victim;
        bool sentToAttacker;
    } cases[] = {
        {"a remote attacker", 0, remote, player, true},
        {"the listen server's own player", 0, player, remote, false},
        {"any attacker of a dedicated server", -1, player, remote, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gameLocal.localClientNum = c.localClientNum;
        // Messages from the row before are dropped, since the count below covers all that are
        // kept.
        network.server.clear();
        c.victim->health = 100;
        // Cleared so that a server that does not mark the victim leaves a plain 0 to check for.
        c.victim->SetShaderParm(wqPlayer::HIT_TIME_PARM, 0.0f);
        c.victim->Damage(c.attacker, c.attacker, vec3Zero, "damage_tiny", 1.0f, -1);
        int confirmations = 0;
        for (const HitServer::Sent& message : network.server) {
            if (HitServer::EventOf(message) == wqPlayer::EVENT_HIT_CONFIRM) {
                confirmations++;
                // Other messages may go elsewhere; just the hit confirmation is tied to the
                // attacker.
                EXPECT_EQ(message.to, c.attacker->entityNumber) << "only to the attacker's client";
            }
        }
        EXPECT_EQ(confirmations, c.sentToAttacker ? 1 : 0);
        const float hitTime = c.victim->GetRenderEntity()->materialParms[wqPlayer::HIT_TIME_PARM];
        if (c.sentToAttacker) {
            EXPECT_EQ(hitTime, 0.0f) << "the attacker's client marks the victim, not the server";
        } else {
            // The time is stored in seconds, times -2: at 3000 ms the parameter would be -6.
            EXPECT_EQ(hitTime, -2.0f * static_cast<float>(gameLocal.time) * 0.001f) << "marked here";
        }
    }
}

}  // namespace

// Every monster hunting the player in view is sampled unless its index is -1; an index
// past the manager's sixteen channels is warned about and read as channel 0, not skipped.
TEST_F(GamePlayerDamage, TheDifficultySampleCountsEveryHunterButTheUnindexed) {
    ASSERT_NE(gameLocal.difficultyManager, nullptr);
    const int area = 0;
    // The visible set is built by hand for area 0, and the monsters are put into that area below,
    // so they count as in view wherever they really stand.
    gameLocal.playerPVS = gameLocal.pvs.SetupCurrentPVSFromAreas(&area, 1);
    // 3 is an ordinary channel, 16 is the first one past the end as the channels run from 0 to 15,
    // and -1 opts out.
    for (const char* index : {"3", "16", "-1"}) {
        zkDict args;
        args.Set("ddaIndex", index);
        zkEntity* spawned = gameLocal.SpawnObject("wraith_death", &args);
        ASSERT_NE(spawned, nullptr);
        ASSERT_TRUE(spawned->IsType(wqMonsterAI::Type));
        auto* monster = static_cast<wqMonsterAI*>(spawned);
        // A wraith waits unseen until it appears: this one has appeared.
        monster->Show();
        monster->BecomeActive(THINK_GENERAL);
        // The monster's area list is written directly and must come before the InPlayerPVS check,
        // which relies on it.
        monster->numPVSAreas = 1;
        monster->pvsAreas[0] = 0;
        monster->SetEnemy(player);
        // The three assertions hold for the unindexed monster too, so its index is the only reason
        // left for it not to be counted.
        ASSERT_EQ(monster->GetEnemy(), player) << index;
        ASSERT_TRUE(gameLocal.InPlayerPVS(monster)) << index;
        ASSERT_FALSE(monster->IsHidden()) << index;
    }
    player->ProcessEvent(&EV_Player_UpdateDDA);
    EXPECT_EQ(player->ddaEnemyCount, 2) << "indexes 3 and 16 count, -1 does not";
    // The handle was set up by this test, so it is released here, and its index is then set to -1
    // so that it no longer refers to the freed set.
    gameLocal.pvs.FreeCurrentPVS(gameLocal.playerPVS);
    gameLocal.playerPVS.i = -1;
}
