// The game's player at spawn and respawn: the fire-information rows, the
// map's weapon restrictions, the landing speeds, the weapon chosen at spawn,
// the spectator's placement, the recharge timers and the companions that go
// with a respawn.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"

namespace {

// Checks what a player derives from its keys and the map when it spawns, respawns or is restored.
// Most tests write spawnArgs or si_map on the already spawned player, call Spawn, SpawnToPoint or
// a single build step again, and read the resulting fields. These definitions feed that path: a
// weapon object names its fire definitions, a fire definition names an ammunition type, and
// ammo_types turns that name into a number. The mapDef entries supply the disabled weapon lists.
constexpr const char* WEAPON_DEFS = R"(
entityDef ammo_types { "ammo_none" "0" "ammo_rifle" "1" "ammo_energy" "8" "ammo_spiritpower" "9" }
entityDef weaponobj_rifle { "def_fireInfo" "fire_rifle" "def_altFireInfo" "fire_rifle_alt" }
entityDef weaponobj_wrench { "def_fireInfo" "fire_wrench" }
entityDef weaponobj_bow { "def_fireInfo" "fire_bow" }
entityDef weaponobj_soulstripper { "def_fireInfo" "fire_rifle" }
entityDef fire_rifle { "ammoType" "ammo_rifle" "lowAmmo" "5" "ammoRequired" "2" }
entityDef fire_rifle_alt { "ammoType" "ammo_energy" "lowAmmo" "1" "ammoRequired" "10" }
entityDef fire_wrench { "ammoType" "ammo_none" }
entityDef fire_bow { "ammoType" "ammo_spiritpower" "ammoRequired" "1" }
mapDef m_all { "disableWeapons" "ALL" }
mapDef m_open { }
mapDef m_rifle { "disableWeapons" "Rifle" }
mapDef m_two { "disableWeapons" "wrench,rocketlauncher" }
mapDef m_seven { "disableWeapons" "wrench,rifle,crawler,autocannon,hiderweapon,rocketlauncher,soulstripper" }
)";

class GamePlayerSpawn : public GameWorldTest {
protected:
    // The player has been through its first spawn when SetUp returns, so a test that calls Spawn
    // or SpawnToPoint is looking at a repeat.
    void SetUp() override {
        GameWorldTest::SetUp();
        decls.AddDefinitions(WEAPON_DEFS);
        StartTinyMap();
        player = playertest::SpawnedPlayer(0);
        ASSERT_NE(player, nullptr);
    }

    // Changes the keys only. Derived values stay as they were until the test calls the function
    // that reads the keys again.
    void SetKeys(std::initializer_list<std::pair<const char*, const char*>> keys) {
        for (const auto& key : keys) {
            player->spawnArgs.Set(key.first, key.second);
        }
    }

    playertest::PlayerCVarDefaults cvars;
    wqPlayer* player = nullptr;
};

TEST_F(GamePlayerSpawn, FireInformationRowsComeFromTheWeaponsFireDefinitions) {
    // Weapon 0 shows the whole chain: weaponobj_rifle leads to fire_rifle, its ammo_rifle is
    // number 1, and the limit of 60 comes from the player's own max_ammo_rifle key. The alternate
    // fire goes through fire_rifle_alt to ammo_energy, number 8, with a limit of 40.
    SetKeys({{"def_weapon0", "weaponobj_rifle"}, {"def_weapon1", "weaponobj_wrench"}, {"def_weapon2", "no_such_weapon"},
             {"def_weapon14", "weaponobj_rifle"}, {"max_ammo_rifle", "60"}, {"max_ammo_energy", "40"}});
    player->BuildFireInfo();
    const wqPlayer::fireInfo_t* rifle = player->FireInfoFor(0, false);
    ASSERT_NE(rifle, nullptr) << "weapon 0 has a row";
    EXPECT_EQ(rifle->ammoType, 1);
    EXPECT_EQ(rifle->lowAmmo, 5);
    EXPECT_EQ(rifle->maxAmmo, 60);
    EXPECT_EQ(rifle->ammoRequired, 2);
    const wqPlayer::fireInfo_t* alt = player->FireInfoFor(0, true);
    EXPECT_EQ(alt->ammoType, 8);
    EXPECT_EQ(alt->maxAmmo, 40);
    EXPECT_EQ(alt->ammoRequired, 10);
    const wqPlayer::fireInfo_t* wrench = player->FireInfoFor(1, false);
    EXPECT_EQ(wrench->ammoType, 0);
    EXPECT_EQ(wrench->maxAmmo, 1) << "a weapon without an ammunition limit holds at least 1";
    // A zero row and no row are different answers. Indexes 0 to 14 give a pointer that can be read
    // even when the weapon is missing or unknown; -1 and 15 give null.
    EXPECT_EQ(player->FireInfoFor(1, true)->maxAmmo, 0) << "no alternate fire: a zero row";
    EXPECT_EQ(player->FireInfoFor(2, false)->maxAmmo, 0) << "an unknown weapon: a zero row";
    EXPECT_EQ(player->FireInfoFor(14, false)->ammoRequired, 2);
    EXPECT_EQ(player->FireInfoFor(15, false), nullptr) << "weapon 15 has no row";
    EXPECT_EQ(player->FireInfoFor(-1, false), nullptr);

    // A rebuild forgets what the weapons no longer say.
    player->spawnArgs.Delete("def_weapon0");
    player->BuildFireInfo();
    EXPECT_EQ(player->FireInfoFor(0, false)->maxAmmo, 0);
}

TEST_F(GamePlayerSpawn, TheBowAndSoulStripperLimitsComeBackWithThePersistentInfo) {
    SetKeys({{"def_weapon3", "weaponobj_bow"}, {"def_weapon15", "weaponobj_soulstripper"},
             {"max_ammo_spiritpower", "120"}, {"max_ammo_energy", "77"}});
    // No separate BuildFireInfo call is made here: restoring has to fill the rows by itself.
    player->RestorePersistentInfo();
    EXPECT_EQ(player->FireInfoFor(3, false)->maxAmmo, 120);
    // 77 is given to one key only, so meeting it in any row would show that weapon 15 had written
    // past its place.
    for (int n = 0; n < wqPlayer::FIRE_INFO_SLOTS; n++) {
        EXPECT_NE(player->FireInfoFor(n, false)->maxAmmo, 77) << "the soul stripper at 15 writes no row, " << n;
    }
}

TEST_F(GamePlayerSpawn, TheMapDefinitionsDisabledWeaponsLockTheirBits) {
    const struct {
        const char* map;
        int mask;
    } cases[] = {
        {"m_all", 0},
        {"m_open", -1},
        {"m_rifle", 0x7F & ~0x02},
        {"m_two", 0x7F & ~0x01 & ~0x20},
        {"m_seven", -1},
        {"no_such_map", -1},
    };
    for (const auto& c : cases) {
        gameLocal.serverInfo.Set("si_map", c.map);
        // A value that no case expects, so a parse that left the field untouched would fail even
        // where the answer is -1.
        player->unlockedWeapons = 12345;
        player->ParseMapWeaponRestrictions();
        EXPECT_EQ(player->unlockedWeapons, c.mask) << c.map;
    }
}

TEST_F(GamePlayerSpawn, FallHeightsBecomeLandingSpeedsUnderTheGravity) {
    // A fall from height h lands at sqrt(2 * h * g), which is the fall time sqrt(2 * h / g) times
    // g; the two checks below use one form each. A gravity of 1066 would turn 600 units into about
    // 1131 and 150 units, a quarter of the height, into half that speed.
    SetKeys({{"fallDist_fatal", "600"}, {"fallDist_soft", "150"}, {"fallDist_jump", "0"}});
    player->Spawn();
    const float g = player->physicsObj.GetGravity().Length();
    // The first expected value divides by g, so a world without gravity has to stop the test here.
    ASSERT_GT(g, 1.0f);
    EXPECT_NEAR(player->fatalFallSpeed, std::sqrt(2.0f * 600.0f / g) * g, 1e-2f);
    EXPECT_NEAR(player->softFallSpeed, std::sqrt(2.0f * 150.0f * g), 1e-2f);
    EXPECT_EQ(player->jumpFallSpeed, 0.0f);

    // Without gravity the fall time form would be infinity times 0, which is not a number. The
    // expected answer is a plain 0.
    player->physicsObj.SetGravity(vec3Zero);
    player->Spawn();
    EXPECT_EQ(player->fatalFallSpeed, 0.0f) << "no gravity, no landing speed";
}

// Past the int range of milliseconds (2 147 484 s and more) an interval is held at the longest
// period a game time takes, 2^29 ms, instead of turning negative.
TEST_F(GamePlayerSpawn, TheHeartbeatIntervalsAreSecondsInMilliseconds) {
    const struct {
        const char* seconds;
        int ms;
    } cases[] = {{"0.4", 400}, {"2.5", 2500}, {"100000", 100000000}, {"536871", 1 << 29},
                 {"2147484", 1 << 29}, {"1e30", 1 << 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        SetKeys({{"spiritDrainHeartbeat", c.seconds}, {"dda_heartbeat", c.seconds}});
        player->Spawn();
        EXPECT_EQ(player->spiritDrainInterval, c.ms);
        EXPECT_EQ(player->ddaHeartbeatInterval, c.ms);
    }
    // The loop has called Spawn once for each row, yet only a single heartbeat may be waiting.
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, &EV_Player_DDAHeartBeat), 1);
    player->Spawn();
    EXPECT_EQ(zkEvent::NumQueuedEvents(player, &EV_Player_DDAHeartBeat), 1) << "one heartbeat pending at most";
}

TEST_F(GamePlayerSpawn, AnIdealWeaponOutOfRangeBecomesTheBestAndALockedOneNone) {
    // Weapon 2 is made a valid best choice in every respect: it has a definition, is marked best,
    // is owned through bit 2, and has 10 rounds where a shot needs 2.
    SetKeys({{"def_weapon2", "weaponobj_rifle"}, {"weapon2_best", "1"}, {"max_ammo_rifle", "60"}});
    player->inventory.weapons |= 1 << 2;
    player->inventory.ammo[1] = 10;
    player->idealWeapon = 9;
    player->Spawn();
    EXPECT_EQ(player->idealWeapon, 2) << "9 is above 8: the best weapon";
    player->idealWeapon = 0;
    player->Spawn();
    EXPECT_EQ(player->idealWeapon, 2) << "0 is below 1: the best weapon";
    player->idealWeapon = 8;
    player->Spawn();
    EXPECT_EQ(player->idealWeapon, 8) << "8 is kept";

    player->idealWeapon = 2;
    // The lock mask and the owned weapons count their bits differently: the rifle is weapon 2,
    // owned as 1 << 2, but its lock bit is 0x02.
    gameLocal.serverInfo.Set("si_map", "m_rifle");
    player->Spawn();
    EXPECT_EQ(player->idealWeapon, 0) << "the map locks the rifle";
    EXPECT_EQ(player->currentWeapon, 0) << "cycling finds no weapon and leaves both numbers at 0";
}

TEST_F(GamePlayerSpawn, ASpectatorSpawnsRaisedAndHidden) {
    const zkVec3 spot(100, 20, 0);
    player->spectating = true;
    player->SpawnToPoint(spot, zkAngles(0, 90, 0));
    // The spectator ends up 35 units above the spot, at (100, 20, 35).
    EXPECT_EQ(player->GetPhysics()->GetOrigin(), spot + zkVec3(0, 0, 74.0f - 39.0f));
    EXPECT_TRUE(player->IsHidden());

    // The same player spawned again without spectating must land exactly on the spot and be
    // visible, so neither the raise nor the hiding may linger.
    player->spectating = false;
    player->SpawnToPoint(spot, zkAngles(0, 90, 0));
    EXPECT_EQ(player->GetPhysics()->GetOrigin(), spot);
    EXPECT_FALSE(player->IsHidden());
}

TEST_F(GamePlayerSpawn, ARespawnPlacesTheViewAndFallsAlongTheSpotsDown) {
    player->SpawnToPoint(zkVec3(60, 0, 0), zkAngles(0, 45, 0));
    EXPECT_FLOAT_EQ(player->GetLocalViewAngles().yaw, 45.0f);
    EXPECT_FLOAT_EQ(player->viewAngles.yaw, 45.0f);
    EXPECT_FLOAT_EQ(player->viewSensitivity, 1.0f);
    EXPECT_FALSE(player->respawning);
    // Down at this spot is the negative z axis, so the whole gravity lies in z. The eye then sits
    // 68 units above the feet.
    const zkVec3 gravity = player->physicsObj.GetGravity();
    EXPECT_NEAR(gravity.z, -1066.0f, 1e-2f);
    EXPECT_NEAR(gravity.x, 0.0f, 1e-3f);
    EXPECT_TRUE(player->spawnEyePosition.Compare(zkVec3(60, 0, 68), 1e-3f));
}

TEST_F(GamePlayerSpawn, TheFirstSpawnLeavesTheThinkToTheFrameARespawnThinksAtOnce) {
    EXPECT_FALSE(player->spawnAnglesSet) << "no think ran inside the entity's own spawn";

    // The command is cleared before its one button is set, so the comparison below proves that the
    // think copied slot 0, this player's client number.
    gameLocal.usercmds[0] = userCommand_t{};
    gameLocal.usercmds[0].buttons = BUTTON_RUN;
    player->SpawnToPoint(zkVec3(60, 0, 0), zkAngles(0, 45, 0));
    EXPECT_TRUE(player->spawnAnglesSet) << "the respawn's think applied the spawn angles";
    EXPECT_EQ(player->usercmd.buttons, BUTTON_RUN) << "and took this frame's command";
    EXPECT_TRUE(player->firstPersonViewOrigin.Compare(zkVec3(60, 0, 68), 1e-2f))
        << "the view was built at the new place: " << player->firstPersonViewOrigin.ToString();
    EXPECT_NEAR(player->viewAngles.yaw, 45.0f, 0.01f);
}

TEST_F(GamePlayerSpawn, OutsideMultiplayerTheRechargeTimersArePostedOnce) {
    const zkEventDef* timers[] = {&EV_Player_RechargeHealth, &EV_Player_RechargeRifleAmmo, &EV_Player_UpdateDDA};
    for (const zkEventDef* timer : timers) {
        EXPECT_EQ(zkEvent::NumQueuedEvents(player, timer), 1) << timer->GetName();
    }
    player->SpawnToPoint(zkVec3(60, 0, 0), zkAngles(0, 0, 0));
    for (const zkEventDef* timer : timers) {
        EXPECT_EQ(zkEvent::NumQueuedEvents(player, timer), 1) << "reposted, not doubled: " << timer->GetName();
    }
    // The timers from the earlier spawns have to go first, or they would be counted as if the
    // multiplayer spawn had posted them.
    zkEvent::CancelEvents(player);
    gameLocal.isMultiplayer = true;
    player->SpawnToPoint(zkVec3(60, 0, 0), zkAngles(0, 0, 0));
    // gameLocal is shared by all tests, so the flag is put back before anything is checked.
    gameLocal.isMultiplayer = false;
    for (const zkEventDef* timer : timers) {
        EXPECT_EQ(zkEvent::NumQueuedEvents(player, timer), 0) << "multiplayer: " << timer->GetName();
    }
}

TEST_F(GamePlayerSpawn, ARespawnRemovesTheCompanionsAndPutsTheLighterOut) {
    zkEntity* hand = SpawnNamed("hand");
    zkEntity* bird = SpawnNamed("bird");
    player->hand = gameLocal.HandleOf(hand);
    player->hawk = gameLocal.HandleOf(bird);
    // The same entity is named by two handles, so the respawn meets it twice and must still end
    // with both handles at 0.
    player->spiritProxy = gameLocal.HandleOf(hand);
    player->LighterOn();
    ASSERT_TRUE(player->IsLighterOn());
    player->SpawnToPoint(zkVec3(60, 0, 0), zkAngles(0, 0, 0));
    EXPECT_FALSE(player->IsLighterOn());
    EXPECT_EQ(player->hand, 0);
    EXPECT_EQ(player->hawk, 0);
    EXPECT_EQ(player->spiritProxy, 0);
    // The handles are cleared at once, but the entities may stay until the next frame, so the
    // lookup by name waits for one.
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("hand"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("bird"), nullptr);
}

TEST_F(GamePlayerSpawn, HawkCommentsDrawTheGamesRandomNumberAndWaitTheirTime) {
    SetKeys({{"numAttackComments", "4"}, {"hawkAttackCommentTime", "5000"}});
    // The seed shows whether a random number was drawn: one draw turns it into seed * 69069 + 1,
    // wrapping as unsigned arithmetic does, and a refused comment leaves it alone.
    const unsigned int seedBefore = gameLocal.random;
    player->PlayHawkAttackComment();
    EXPECT_EQ(gameLocal.random, seedBefore) << "no hawk: no draw";
    player->hawkActive = true;
    player->nextHawkCommentTime = gameLocal.time - 1;
    player->PlayHawkAttackComment();
    EXPECT_EQ(gameLocal.random, seedBefore * 69069u + 1u);
    EXPECT_EQ(player->nextHawkCommentTime, gameLocal.time + 5000);
    const unsigned int seedAfter = gameLocal.random;
    player->PlayHawkAttackComment();
    EXPECT_EQ(gameLocal.random, seedAfter) << "too soon for another";
    // The waiting time is cleared so that the death walk is the only thing left that can refuse
    // the comment.
    player->nextHawkCommentTime = 0;
    player->deathWalking = true;
    player->PlayHawkAttackComment();
    EXPECT_EQ(gameLocal.random, seedAfter) << "not in the death walk";
}

TEST_F(GamePlayerSpawn, SpiritPowerIsCappedByTheInventoryLimit) {
    player->inventory.maxSpiritPower = 50;  // the inventory keeps the spirit-power limit itself
    player->SetSpiritPower(30);
    EXPECT_EQ(player->GetSpiritPower(), 30);
    // Spirit power has no store of its own here: it is the ammunition count at 9, the number
    // ammo_types gives to ammo_spiritpower.
    EXPECT_EQ(player->inventory.ammo[9], 30);
    player->SetSpiritPower(80);
    EXPECT_EQ(player->GetSpiritPower(), 50);
}

}  // namespace
