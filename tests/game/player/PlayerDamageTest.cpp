// How the player takes damage (scaling, self damage, godmode, team rules,
// knockback, the health floor), suicide and the respawn delay, hit
// feedback, colours, and entering, leaving and following while spectating.

#include <gtest/gtest.h>

#include <string>

#include "game/actors/Actor.h"
#include "game/world/WorldSpawn.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"

namespace {

using playertest::CVarRecord;
using playertest::SpawnedPlayer;

// Most of these set "knockback" to "0", so the damage numbers can be checked without a push
// getting in the way. damage_nudge leaves the key out on purpose, so the default knockback applies
// to it. damage_rocket and damage_rocket_jump differ only in "attackerPushScale", which lets the
// push tests tell the effect of that one key.
constexpr const char* DAMAGE_DEFS =
    "entityDef damage_three { \"damage\" \"3\" \"knockback\" \"0\" }\n"
    "entityDef damage_self { \"damage\" \"3\" \"selfDamageScale\" \"0.5\" \"knockback\" \"0\" }\n"
    "entityDef damage_godless { \"damage\" \"3\" \"noGod\" \"1\" \"knockback\" \"0\" }\n"
    "entityDef damage_friendly { \"damage\" \"30\" \"noTeam\" \"1\" \"knockback\" \"0\" }\n"
    "entityDef damage_rocket { \"damage\" \"30\" \"knockback\" \"150\" }\n"
    "entityDef damage_rocket_jump { \"damage\" \"30\" \"knockback\" \"150\" \"attackerPushScale\" \"0.5\" }\n"
    "entityDef damage_nudge { \"damage\" \"1\" }\n"
    "entityDef damage_huge { \"damage\" \"10000\" \"knockback\" \"0\" \"telefrag\" \"1\" }\n"
    "entityDef damage_fifty { \"damage\" \"50\" \"knockback\" \"0\" }\n"
    "entityDef damage_ignored { \"damage\" \"50\" \"ignore_player\" \"1\" }\n"
    "entityDef damage_suicide { \"damage\" \"10000\" \"knockback\" \"0\" }\n"
    "entityDef weapon_probe { \"spawnclass\" \"wqWeapon\" }\n"
    "entityDef spawn_spot { \"spawnclass\" \"zkPlayerStart\" }\n";

constexpr int GAME_TYPE_TEAM_DEATHMATCH = 3;

// The actor's team is set at spawn only; the tests put players on teams directly.
struct TeamOf : zkActor {
    // A protected member can be named only through the derived class, but the resulting pointer
    // still has the base type zkActor, so it applies to an actor that is not a TeamOf. No TeamOf
    // is ever created and no cast is needed.
    static void Set(zkActor* actor, int team) { actor->*(&TeamOf::team) = team; }
};

// Gives each test a running tiny map and one player at 100 health who can be hurt. Tests change
// the player and gameLocal directly, call one method and read the fields back. What a test changes
// beyond Ready and TearDown it has to put back itself.
class PlayerDamage : public GameWorldTest, protected playertest::PlayerCVarDefaults {
protected:
    // The definitions go in before the map starts, so they can be found by name from the first
    // spawn on. Ready comes last because it overwrites what the spawn left in the player. If no
    // player appears, the fatal assertion also keeps the test body from running.
    void SetUp() override {
        GameWorldTest::SetUp();
        decls.AddDefinitions(DAMAGE_DEFS);
        StartTinyMap();
        player = SpawnedPlayer();
        ASSERT_NE(player, nullptr);
        Ready(player);
    }

    // gameLocal outlives a single test, so a game type or multiplayer flag left behind would
    // change the rules for the next one. isClient is not reset here: the tests that set it clear
    // it again themselves.
    void TearDown() override {
        gameLocal.gameType = 0;
        gameLocal.isMultiplayer = false;
        GameWorldTest::TearDown();
    }

    // Clears only what blocks or bends damage in most cases. Noclip, the team, the velocity and a
    // running knockback timer stay as they are, so a test that depends on one of those sets it
    // separately.
    static void Ready(zkPlayer* p) {
        p->health = 100;
        p->entityFlags.takedamage = true;
        p->spectating = false;
        p->godmode = false;
        p->dialogActive = false;
    }

    // Asks for the points only and applies nothing, so many cases can run on one player without
    // health running down. Both results start at -1, which no case expects, so an output that was
    // never written shows up as a failure. The same entity serves as inflictor and attacker.
    int PointsOf(const char* defName, float scale, zkEntity* attacker) {
        int healthDamage = -1;
        int armorDamage = -1;
        player->CalcDamagePoints(attacker, attacker, gameLocal.FindEntityDefDict(defName, false), scale, -1,
                                 &healthDamage, &armorDamage);
        EXPECT_EQ(armorDamage, 0);
        return healthDamage;
    }

    // The expected pushes in the tests below contain this 1000 as a factor: 150 * 1000 / 200 =
    // 750. Changing the value here means changing those sums as well.
    CVarRecord knockback{g_knockback, "1000"};
    wqPlayer* player = nullptr;
};

TEST_F(PlayerDamage, PointsFollowScaleSelfDamageGodmodeAndTeamRules) {
    wqPlayer* mate = SpawnedPlayer(1);
    ASSERT_NE(mate, nullptr);
    struct Case {
        const char* name;
        const char* def;
        float scale;
        bool selfInflicted;
        bool god;
        int gameType;
        bool teamDamage;
        int attackerTeam;
        int expected;
    };
    // The scaled cases show how fractions end. 3 * 0.4 / 3 is 0.4, which is raised to 1 instead of
    // vanishing, while 3 * 0.5 is 1.5 and is cut to 1. The team cases need all three conditions at
    // once: team deathmatch, equal teams and team damage off. Drop any one of them, or add
    // "noTeam" to the damage, and the full points come through.
    const Case cases[] = {
        {"plain", "damage_three", 1.0f, false, false, 0, false, 0, 3},
        {"scaled to 0.4 still deals one", "damage_three", 0.4f / 3.0f, false, false, 0, false, 0, 1},
        {"scaled by two", "damage_three", 2.0f, false, false, 0, false, 0, 6},
        {"self damage halved and truncated", "damage_self", 1.0f, true, false, 0, false, 0, 1},
        {"godmode", "damage_three", 1.0f, false, true, 0, false, 0, 0},
        {"godmode cannot stop noGod", "damage_godless", 1.0f, false, true, 0, false, 0, 3},
        {"teammate without team damage", "damage_three", 1.0f, false, false, GAME_TYPE_TEAM_DEATHMATCH, false, 0, 0},
        {"teammate with team damage", "damage_three", 1.0f, false, false, GAME_TYPE_TEAM_DEATHMATCH, true, 0, 3},
        {"other team", "damage_three", 1.0f, false, false, GAME_TYPE_TEAM_DEATHMATCH, false, 1, 3},
        {"noTeam hurts a teammate", "damage_friendly", 1.0f, false, false, GAME_TYPE_TEAM_DEATHMATCH, false, 0, 30},
        {"teams do not count outside team play", "damage_three", 1.0f, false, false, 1, false, 0, 3},
    };
    // Every condition is written anew on each pass, including the ones a case leaves at their
    // plain value, so the order of the cases does not matter.
    for (const Case& c : cases) {
        player->godmode = c.god;
        TeamOf::Set(player, 0);
        TeamOf::Set(mate, c.attackerTeam);
        gameLocal.gameType = c.gameType;
        gameLocal.serverInfo.Set("si_teamDamage", c.teamDamage ? "1" : "0");
        EXPECT_EQ(PointsOf(c.def, c.scale, c.selfInflicted ? static_cast<zkEntity*>(player) : mate), c.expected)
            << c.name;
    }
}

TEST_F(PlayerDamage, KnockbackTimeIsTwiceTheKnockbackWithinFiftyAndTwoHundredMs) {
    struct Case {
        const char* def;
        int expectedMs;
    };
    // A fresh player per case: a running knockback timer is not restarted.
    int slot = 1;
    // Doubling gives 2 * 150 = 300 for the rocket, which is cut to 200. The nudge uses the default
    // knockback, whose double ends on the lower bound of 50.
    for (const Case& c : {Case{"damage_nudge", 50}, Case{"damage_rocket", 200}}) {
        wqPlayer* hit = SpawnedPlayer(slot++);
        ASSERT_NE(hit, nullptr);
        Ready(hit);
        // The spawn's first move lands the player, which holds its own short landing timer.
        for (int frame = 0; frame < 30 && hit->physicsObj.GetMovementTime() != 0; frame++) {
            Frame();
        }
        // Thirty frames are a limit on the wait, not its expected length. If the landing timer
        // were still running here, the hit would not start its own and the next check would read
        // the wrong timer.
        ASSERT_EQ(hit->physicsObj.GetMovementTime(), 0);
        hit->Damage(nullptr, nullptr, zkVec3(2.0f, 0.0f, 0.0f), c.def, 1.0f, -1);
        EXPECT_EQ(hit->physicsObj.GetMovementTime(), c.expectedMs) << c.def;
    }
}

TEST_F(PlayerDamage, ATeammatesRocketDealsNothingButStillPushes) {
    wqPlayer* mate = SpawnedPlayer(1);
    ASSERT_NE(mate, nullptr);
    gameLocal.gameType = GAME_TYPE_TEAM_DEATHMATCH;
    gameLocal.serverInfo.Set("si_teamDamage", "0");
    TeamOf::Set(player, 1);
    TeamOf::Set(mate, 1);
    // The checks below read the whole velocity, not the change in it, so the player has to start
    // at rest.
    player->physicsObj.SetLinearVelocity(vec3Zero);
    player->Damage(mate, mate, zkVec3(0.0f, 4.0f, 0.0f), "damage_rocket", 1.0f, -1);
    EXPECT_EQ(player->health, 100);
    // The direction passed in is 4 units long, yet the push is 150 * 1000 / 200 = 750 and not four
    // times that: only the heading of the vector counts. The refused damage does not reduce the
    // push either, since knockback comes from the definition and not from the points dealt.
    EXPECT_NEAR(player->physicsObj.GetLinearVelocity().y, 150.0f * 1000.0f / 200.0f, 0.01f);
    EXPECT_NEAR(player->physicsObj.GetLinearVelocity().x, 0.0f, 0.01f);
}

// The player's own blast pushes it only as far as the damage's "attackerPushScale" says, none by default.
TEST_F(PlayerDamage, AnOwnBlastPushesOnlyByTheAttackerPushScale) {
    wqPlayer* other = SpawnedPlayer(1);
    ASSERT_NE(other, nullptr);
    struct Case {
        const char* name;
        const char* def;
        bool own;
        float push;
    };
    // The full push is 750. The scale of 0.5 turns the player's own blast into 375, and the same
    // definition from another attacker still gives 750, because the scale is read only when
    // attacker and victim are the same.
    const Case cases[] = {
        {"own rocket", "damage_rocket", true, 0.0f},
        {"own rocket with a push scale", "damage_rocket_jump", true, 0.5f * 150.0f * 1000.0f / 200.0f},
        {"another's rocket with a push scale", "damage_rocket_jump", false, 150.0f * 1000.0f / 200.0f},
    };
    // Health and velocity are restored on each pass, as the hits of the cases before would
    // otherwise add up.
    for (const Case& c : cases) {
        Ready(player);
        player->physicsObj.SetLinearVelocity(vec3Zero);
        zkEntity* attacker = c.own ? static_cast<zkEntity*>(player) : other;
        player->Damage(attacker, attacker, zkVec3(0.0f, 0.0f, 3.0f), c.def, 1.0f, -1);
        EXPECT_NEAR(player->physicsObj.GetLinearVelocity().z, c.push, 0.01f) << c.name;
    }
}

TEST_F(PlayerDamage, AnEntityThatRefusesKnockbackIsNotPushed) {
    // The flag holds back the push alone. The 30 points still land, which is why 70 health is
    // expected at the end.
    player->entityFlags.noknockback = true;
    player->physicsObj.SetLinearVelocity(vec3Zero);
    player->Damage(nullptr, nullptr, zkVec3(1.0f, 0.0f, 0.0f), "damage_rocket", 1.0f, -1);
    EXPECT_EQ(player->physicsObj.GetLinearVelocity(), vec3Zero);
    EXPECT_EQ(player->health, 70);
}

TEST_F(PlayerDamage, HealthStopsAtOneInADialogAndAtMinus999OtherwiseAndRecordsTheHit) {
    struct Case {
        const char* name;
        int health;
        bool dialog;
        const char* def;
        int expected;
    };
    // The sums before the limits are 60 - 50 = 10, 5 - 50 = -45 and 5 - 10000 = -9995. The dialog
    // raises the second to 1, and the floor holds the third at -999. The last case is dropped
    // before any subtraction because its definition carries "ignore_player".
    const Case cases[] = {
        {"ordinary hit", 60, false, "damage_fifty", 10},
        {"dialog keeps one", 5, true, "damage_fifty", 1},
        {"floor of -999", 5, false, "damage_huge", -999},
        {"ignored by players", 60, false, "damage_ignored", 60},
    };
    for (const Case& c : cases) {
        Ready(player);
        player->health = c.health;
        player->dialogActive = c.dialog;
        player->Damage(nullptr, nullptr, zkVec3(0.0f, 0.0f, 3.0f), c.def, 1.0f, 2);
        EXPECT_EQ(player->health, c.expected) << c.name;
    }
    Ready(player);
    // damage_huge was already used in the loop above and carries "telefrag", so the flag has to be
    // cleared for the next hit to prove anything.
    player->telefragged = false;
    player->Damage(nullptr, nullptr, zkVec3(0.0f, 0.0f, 3.0f), "damage_huge", 1.0f, 2);
    EXPECT_TRUE(player->telefragged);
    EXPECT_EQ(player->lastDmgTime, gameLocal.time);
    EXPECT_EQ(player->lastDamageDefIndex, gameLocal.FindEntityDef("damage_huge", false)->GetIndex());
    // The hit came in with a direction 3 units long; what is kept has length one.
    EXPECT_EQ(player->lastDamageDir, zkVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(player->lastDamageLocation, 2);
}

TEST_F(PlayerDamage, NoDamageReachesASpectatorANoclipperOrAClientAndAnUnknownDefWarns) {
    struct Case {
        const char* name;
        // A lambda without captures converts to a plain function pointer, so each case can carry
        // its own preparation in a simple array.
        void (*prepare)(zkPlayer* p);
    };
    const Case cases[] = {
        {"spectating", [](zkPlayer* p) { p->spectating = true; }},
        {"noclip", [](zkPlayer* p) { p->noclip = true; }},
        {"not taking damage", [](zkPlayer* p) { p->entityFlags.takedamage = false; }},
        {"network client", [](zkPlayer*) { gameLocal.isClient = true; }},
    };
    for (const Case& c : cases) {
        Ready(player);
        c.prepare(player);
        player->Damage(nullptr, nullptr, vec3Zero, "damage_fifty", 1.0f, -1);
        // Ready does not touch these two, so they are cleared by hand before the next case.
        // Otherwise noclip would still protect the player there and hide a fault in the condition
        // under test.
        gameLocal.isClient = false;
        player->noclip = false;
        EXPECT_EQ(player->health, 100) << c.name;
    }
    Ready(player);
    // Emptying the output first makes sure that a warning found afterwards came from this call.
    TestHost().common.Clear();
    player->Damage(nullptr, nullptr, vec3Zero, "damage_unheard_of", 1.0f, -1);
    EXPECT_EQ(player->health, 100);
    EXPECT_NE(Output().find("WARNING: ^1Unknown damageDef 'damage_unheard_of'"), std::string::npos) << Output();
}

TEST_F(PlayerDamage, SuicideWithADelayWaitsTheWholeSecondsOfTheRespawnDelay) {
    struct Case {
        const char* delay;
        int expectedMs;
    };
    // Past the int range of milliseconds the delay is held at the longest period, 2^29 ms.
    for (const Case& c : {Case{"2.9", 2000}, Case{"0", 0}, Case{"5", 5000}, Case{"1e7", 1 << 29}}) {
        // The player died in the pass before, and Kill does nothing to the dead, so each delay
        // needs a living player.
        Ready(player);
        player->spawnArgs.Set("respawn_delay", c.delay);
        // Set to true so that the check after Kill shows it being cleared, not merely never set.
        player->forceRespawn = true;
        player->Kill(true, false);
        EXPECT_TRUE(player->IsDead()) << c.delay;
        EXPECT_FALSE(player->forceRespawn) << c.delay;
        EXPECT_EQ(player->minRespawnTime, gameLocal.time + c.expectedMs) << c.delay;
        EXPECT_EQ(player->maxRespawnTime, player->minRespawnTime + 10000) << c.delay;
    }
}

TEST_F(PlayerDamage, KillLeavesNoclipAndTheDeadAloneAndDropsGodmode) {
    player->noclip = true;
    player->Kill(false, false);
    EXPECT_EQ(player->health, 100) << "noclip";
    player->noclip = false;
    // Godmode would stop the suicide damage, so Kill has to switch it off before the player can
    // die.
    player->godmode = true;
    player->Kill(false, false);
    EXPECT_FALSE(player->godmode);
    EXPECT_TRUE(player->IsDead());
    const int deadHealth = player->health;
    // An arbitrary mark. A delayed Kill of a living player would overwrite it with a new respawn
    // time, so finding it unchanged shows that the call returned early for a dead one.
    player->minRespawnTime = 1234;
    player->Kill(true, false);
    EXPECT_EQ(player->health, deadHealth);
    EXPECT_EQ(player->minRespawnTime, 1234) << "already dead";
}

TEST_F(PlayerDamage, KillWithoutDamageSpectatesAndAsksForARespawn) {
    // With the second argument set, the player becomes a spectator without losing health and the
    // respawn is requested at once, whereas the delayed suicide above clears that request.
    player->Kill(false, true);
    EXPECT_TRUE(player->spectating);
    EXPECT_TRUE(player->forceRespawn);
    EXPECT_EQ(player->health, 100);
}

TEST_F(PlayerDamage, HitFeedbackFlipsOncePerNewTime) {
    wqPlayer* victim = SpawnedPlayer(1);
    ASSERT_NE(victim, nullptr);
    // Feedback compares the game time with the last hit time, so a frame has to pass first: at
    // time 0 a new hit could not be told from no hit at all.
    Frame();
    ASSERT_NE(gameLocal.time, 0);
    const bool toggle = player->lastHitToggle;
    int damage = 5;
    player->DamageFeedback(victim, player, damage);
    EXPECT_NE(player->lastHitToggle, toggle);
    EXPECT_EQ(player->lastHitTime, gameLocal.time);
    player->DamageFeedback(victim, player, damage);
    EXPECT_NE(player->lastHitToggle, toggle) << "the same time flips nothing";
    int none = 0;
    // Back to 0, which differs from the current time, so that any feedback from the next two calls
    // would be visible.
    player->lastHitTime = 0;
    player->DamageFeedback(victim, player, none);
    EXPECT_EQ(player->lastHitTime, 0) << "no damage, no feedback";
    player->DamageFeedback(player, player, damage);
    EXPECT_EQ(player->lastHitTime, 0) << "hitting oneself gives none";
    player->SetLastHitTime(0);
    EXPECT_EQ(player->lastHitTime, 0);
}

// The hit sound of a network game plays for a hit more than 10 ms after the last one that played it.
TEST_F(PlayerDamage, TheHitSoundOfANetworkGameWaitsMoreThanTenMs) {
    player->SetLastHitTime(1000);
    EXPECT_EQ(player->lastSndHitTime, 0) << "single player has no hit sound";
    gameLocal.isMultiplayer = true;
    struct Case {
        int time;
        int soundTime;
    };
    // The cases build on each other and must stay in this order. 2010 is exactly 10 ms after 2000
    // and stays silent, 2011 is 11 ms after and plays, and 2015 is measured from 2011, not from
    // 2000. The hit time itself moves on with every hit, whether or not the sound plays.
    for (const Case& c : {Case{2000, 2000}, Case{2010, 2000}, Case{2011, 2011}, Case{2015, 2011}}) {
        player->SetLastHitTime(c.time);
        EXPECT_EQ(player->lastHitTime, c.time);
        EXPECT_EQ(player->lastSndHitTime, c.soundTime) << c.time;
    }
}

TEST_F(PlayerDamage, ColoursFollowTheTeamOnlyInTeamDeathmatch) {
    struct Case {
        int gameType;
        int team;
        zkVec3 colour;
    };
    // Team 1 appears both in and out of team deathmatch, so the third case shows that the team is
    // ignored there and the player's usual colour is given.
    const Case cases[] = {
        {GAME_TYPE_TEAM_DEATHMATCH, 0, zkVec3(1.0f, 0.0f, 0.0f)},
        {GAME_TYPE_TEAM_DEATHMATCH, 1, zkVec3(0.2f, 0.5f, 0.8f)},
        {1, 1, zkVec3(1.0f, 0.8f, 0.1f)},
        {0, 0, zkVec3(1.0f, 0.8f, 0.1f)},
    };
    for (const Case& c : cases) {
        gameLocal.gameType = c.gameType;
        TeamOf::Set(player, c.team);
        EXPECT_EQ(player->GetPlayerColor(), c.colour) << c.gameType << " " << c.team;
    }
}

TEST_F(PlayerDamage, EnteringSpectatingRemovesTheWeaponHidesAndDisablesWeapons) {
    zkDict args;
    args.Set("classname", "weapon_probe");
    zkEntity* gun = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &gun));
    player->weapon = gameLocal.HandleOf(gun);
    player->Spectate(true);
    EXPECT_TRUE(player->spectating);
    EXPECT_EQ(player->GetWeaponEntity(), nullptr);
    EXPECT_TRUE(player->IsHidden());
    EXPECT_FALSE(player->weaponEnabled);
    // A spectator whose number is its own entity number follows nobody.
    EXPECT_EQ(player->spectator, player->entityNumber);
    // Gives the removal of the weapon time to finish before the player leaves spectating, where a
    // weapon that is still valid is an error.
    Frame();
    Frame();

    player->Spectate(false);
    EXPECT_FALSE(player->spectating);
    EXPECT_FALSE(player->IsHidden());
    EXPECT_TRUE(player->weaponEnabled);
    EXPECT_EQ(player->currentWeapon, -1);
}

TEST_F(PlayerDamage, LeavingSpectatingWithAWeaponIsAGameError) {
    // The weapon has to be given after this call, since entering spectating would remove one given
    // earlier.
    player->Spectate(true);
    zkDict args;
    args.Set("classname", "weapon_probe");
    zkEntity* gun = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &gun));
    player->weapon = gameLocal.HandleOf(gun);
    try {
        player->Spectate(false);
        // Reached only if no exception was thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "no error";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "Valid weapon on player 0 when coming out of spectator.");
    }
}

TEST_F(PlayerDamage, ASpectatorFollowsAnotherPlayerAtItsEyeWithItsViewAngles) {
    wqPlayer* followed = SpawnedPlayer(1);
    ASSERT_NE(followed, nullptr);
    Ready(followed);
    followed->SetOrigin(zkVec3(200.0f, 40.0f, 0.0f));
    // The roll of 5 is there to be dropped: the follower is expected to take over pitch and yaw
    // but keep a level view.
    followed->viewAngles = zkAngles(10.0f, 75.0f, 5.0f);
    player->spectating = true;
    player->spectator = 1;
    // The spectator jumps to the followed player once and is then on its own again, so its
    // spectator number returns to its own and has to be set to 1 again for the second call below.
    player->SpectateFreeFly(true);
    EXPECT_EQ(player->spectator, player->entityNumber);
    const zkVec3 origin = player->GetPhysics()->GetOrigin();
    EXPECT_NEAR(origin.x, 200.0f, 0.01f);
    EXPECT_NEAR(origin.y, 40.0f, 0.01f);
    EXPECT_GE(origin.z, 16.0f - 0.01f) << "no lower than the start of the view box trace";
    EXPECT_LE(origin.z, 68.0f - 39.0f + 0.01f);
    EXPECT_EQ(player->viewAngles, zkAngles(10.0f, 75.0f, 0.0f));
    EXPECT_EQ(player->spectateCycleTime, gameLocal.time + 500);

    // New angles on the followed player make a second copy visible. No frame has passed, so the
    // time is still 500 ms short of the next allowed change and the old angles have to remain.
    followed->viewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    player->spectator = 1;
    player->SpectateFreeFly(false);
    EXPECT_EQ(player->viewAngles, zkAngles(10.0f, 75.0f, 0.0f)) << "not before the cycle time";
}

}  // namespace
