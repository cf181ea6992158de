// The game's inventory: its giving rules for health, ammunition, items,
// weapons and limits, its ammunition queries, requirements and pickup
// notices, the persistent dictionary that carries it between maps, and its
// share of a save.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/NetworkSystem.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/GameInventory.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/HudDouble.h"
#include "tests/game/support/ScopedNetworkSystem.h"

namespace {

// The game's ammunition table (ammo_none is number 0), weapons with their fire
// infos (the rifle uses 2 rounds a shot, its alternate fire 5 grenades), items.
const char* INVENTORY_DEFS = R"(
entityDef ammo_types {
    "ammo_none" "0" "ammo_rifle" "1" "ammo_sniper" "2" "ammo_spiritpower" "9" "ammo_grenades" "10"
}
entityDef weaponobj_fists { "def_fireInfo" "fire_none" }
entityDef weaponobj_rifle { "def_fireInfo" "fire_rifle" "def_altFireInfo" "fire_rifle_alt" "ammoRequired" "2" }
entityDef weaponobj_wrench { "def_fireInfo" "fire_none" }
entityDef weaponobj_bow { "def_fireInfo" "fire_none" }
entityDef fire_none { }
entityDef fire_rifle { "ammoType" "ammo_rifle" "ammoRequired" "2" }
entityDef fire_rifle_alt { "ammoType" "ammo_grenades" "ammoRequired" "5" }
entityDef item_key { "inv_name" "Red Key" "inv_icon" "guis/key" "def_door" "door_red" "passtogui_color" "red" "model" "key" }
entityDef item_key_copy { "inv_name" "RED KEY" "inv_icon" "guis/key2" }
entityDef item_hawk { "inv_name" "hawk_feather" }
entityDef item_unnamed { "model" "rock" }
)";

// Keeps the reliable messages a server sends.
class SentMessages : public zkNetworkSystem {
public:
    // The bytes are copied out because the message only points at its sender's buffer. Each call
    // adds one entry to both lists.
    void ServerSendReliableMessage(int clientNum, const zkBitMsg& msg) override {
        clients.push_back(clientNum);
        sent.emplace_back(msg.GetReadData(), msg.GetReadData() + msg.GetSize());
    }
    std::vector<int> clients;
    std::vector<std::vector<uint8_t>> sent;
};

// Fixture for the inventory tests. StartWithPlayer builds a small map and PreparedPlayer puts its
// player into a known state. Give then drives the inventory directly, and the tests read results
// from the player, the HUD double and the recorded messages.
class GameInventory : public MapLogicTest {
protected:
    void SetUp() override {
        MapLogicTest::SetUp();
        // The definitions go in before a test starts its game, so that ammunition, weapon and item
        // names can be looked up when the giving rules ask for them.
        decls.AddDefinitions(INVENTORY_DEFS);
    }

    void TearDown() override {
        // gameLocal is global and outlives the fixture, so a test that turned on multiplayer, the
        // server role or another local client would otherwise change the rules for the next test.
        gameLocal.isMultiplayer = false;
        gameLocal.isClient = false;
        gameLocal.isServer = false;
        gameLocal.localClientNum = 0;
        MapLogicTest::TearDown();
        // The notice test points this at a dictionary on its own stack, which is gone once that
        // test returns. The pointer must not reach the next test.
        TestHost().common.languageDict = nullptr;
        // Restored after the base class has torn the game down, so a test that installed the
        // recorder keeps it during shutdown. This runs for tests that never called UseNetwork as
        // well.
        networkSwap.Restore();
    }

    // The local game player with weapons 1-4, the rifle's ammunition limit and a HUD, on a map
    // of the world keys and a player start.
    wqPlayer* StartWithPlayer(const Keys& worldKeys = {}) {
        // The world's keys are written inside the first entity before its brace closes. Passing
        // {"no_Weapons", "1"}, for example, adds the line "no_Weapons" "1" to worldspawn.
        std::string text = "Version 3\n{\n\"classname\" \"worldspawn\"\n";
        for (const auto& [key, value] : worldKeys) {
            text += std::string("\"") + key + "\" \"" + value + "\"\n";
        }
        text += "}\n{\n\"classname\" \"info_player_start\"\n\"origin\" \"0 0 0\"\n}\n";
        // The map text has to be in the test file system before StartMap loads it by name.
        TestHost().fileSystem.AddFile("maps/inventory.map", text);
        StartGame();
        StartMap("maps/inventory");
        return PreparedPlayer(0);
    }

    // Spawns a client's player and replaces what the spawn gave it with fixed values. It returns a
    // value, so it can't use the ASSERT macros, which need a void function; it returns null
    // instead, and callers check for that.
    wqPlayer* PreparedPlayer(int clientNum) {
        gameLocal.SpawnPlayer(clientNum);
        zkEntity* ent = gameLocal.entities[clientNum];
        EXPECT_NE(ent, nullptr);
        EXPECT_TRUE(ent != nullptr && ent->IsType(wqPlayer::Type));
        auto* player = static_cast<wqPlayer*>(ent);
        if (player == nullptr) {
            return nullptr;
        }
        // The digit in the key is the weapon's number, and the tests' masks and ideal weapons
        // follow from it: the rifle is number 2, so owning it sets bit 1 << 2.
        player->spawnArgs.Set("def_weapon1", "weaponobj_fists");
        player->spawnArgs.Set("def_weapon2", "weaponobj_rifle");
        player->spawnArgs.Set("def_weapon3", "weaponobj_bow");
        player->spawnArgs.Set("def_weapon4", "weaponobj_wrench");
        // Only the rifle gets a limit here. The sniper rounds stay without one, which the limit
        // and fraction tests rely on.
        player->spawnArgs.Set("max_ammo_rifle", "60");
        // Players prepared in the same test share this one HUD double, so its event list can hold
        // events from more than one of them.
        player->hud = &hud;
        // Clear comes first, then the limit and the health, so that a test starts at 100 of 100
        // with nothing left from the spawn. The pulses are lowered last; one seen later comes from
        // the gift being tested.
        player->inventory.Clear();
        player->inventory.maxHealth = 100;
        player->health = 100;
        player->healthPulse = player->spiritPulse = false;
        return player;
    }

    // Passes the player's own spawn arguments, so a "max_ammo_" key changed by a test counts from
    // the next gift. Leave ideal null when the test doesn't care which weapon would be selected.
    // The result tells whether the gift was taken.
    bool Give(zkPlayer* player, const char* stat, const char* value, int* ideal = nullptr) {
        return player->inventory.Give(player, player->spawnArgs, stat, value, ideal, true);
    }

    // Errors pile up during a test, so this is the latest one, or an empty string when none was
    // reported.
    std::string LastError() const {
        return TestHost().common.errors.empty() ? std::string() : TestHost().common.errors.back();
    }

    // Call this before the game starts if messages are to be recorded; TearDown puts the previous
    // network system back.
    void UseNetwork() {
        networkSwap.Use(network);
    }

    HudDouble hud;
    SentMessages network;
    // Declared after the network it installs, so it is destroyed first and the recorder still
    // exists at that point.
    ScopedNetworkSystem networkSwap;
};

// ---- health and limits ----

TEST_F(GameInventory, HealthStopsAtTheLimitWhichMultiplayerHoldsAt100ForPlainHealth) {
    // Each row gives 25. In multiplayer, 95 + 25 = 120 stops at 100 although the maximum is 150,
    // while special health takes 110 + 25 = 135 and is cut only by its maximum of 120. A gift is
    // refused when the health already stands at the limit that applies.
    const struct {
        bool multiplayer;
        const char* stat;
        int maxHealth;
        int before;
        bool given;
        int after;
    } cases[] = {
        {false, "health", 100, 90, true, 100},        // 25 more is cut at the limit
        {false, "health", 100, 100, false, 100},      // full: nothing given
        {false, "HEALTH", 150, 100, true, 125},       // names ignore case
        {true, "health", 150, 95, true, 100},         // multiplayer health stops at 100
        {true, "health", 150, 100, false, 100},
        {true, "healthspecial", 150, 100, true, 125},  // special health goes to the maximum
        {false, "healthspecial", 120, 110, true, 120},
    };
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    // One player serves all rows, so the mode, the limit, the health and the pulse are set again
    // each time and no row depends on the one before it.
    for (const auto& c : cases) {
        gameLocal.isMultiplayer = c.multiplayer;
        player->inventory.maxHealth = c.maxHealth;
        player->health = c.before;
        player->healthPulse = false;
        EXPECT_EQ(Give(player, c.stat, "25"), c.given) << c.stat << " " << c.before;
        EXPECT_EQ(player->health, c.after) << c.stat << " " << c.before;
        EXPECT_EQ(player->healthPulse, c.given) << "the pulse only with health given";
    }
}

// Being taken and raising the pulse are separate results, and a gift of 0 shows the difference: it
// returns true, yet the count stays at 10 and no pulse is raised.
TEST_F(GameInventory, AmmunitionIsGivenUpToTheOwnersLimit) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    // The limit cuts the sum, not the gift: 30 + 50 = 80 becomes 60. At 60 of 60 the gift is
    // refused, so a pickup could tell that it was not used.
    const struct {
        const char* stat;
        const char* value;
        int before;
        bool given;
        int after;
        bool pulse;
    } cases[] = {
        {"ammo_rifle", "20", 10, true, 30, true},
        {"ammo_rifle", "50", 30, true, 60, true},    // cut at "max_ammo_rifle"
        {"ammo_rifle", "5", 60, false, 60, false},   // full
        {"ammo_rifle", "0", 10, true, 10, false},    // taken, but nothing changes
        {"ammo_sniper", "5", 0, false, 0, false},    // no "max_ammo_sniper": a limit of 0 never adds
        {"AMMO_rifle", "5", 10, true, 15, true},     // the prefix ignores case
    };
    for (const auto& c : cases) {
        // The slot is found from the same spelling that Give receives, so the "AMMO_rifle" row
        // holds only if both resolve to the rifle's slot.
        const int type = zkInventory::AmmoIndexForName(c.stat);
        player->inventory.ammo[type] = c.before;
        player->inventory.ammoPulse = false;
        EXPECT_EQ(Give(player, c.stat, c.value), c.given) << c.stat << " " << c.value;
        EXPECT_EQ(player->inventory.ammo[type], c.after) << c.stat << " " << c.value;
        EXPECT_EQ(player->inventory.ammoPulse, c.pulse) << c.stat << " " << c.value;
    }
    // None of the rows gave spirit power, so its separate pulse must still be down.
    EXPECT_FALSE(player->spiritPulse);
}

// Spirit power is stored in the ammunition array under number 9, but its limit is the inventory's
// maxSpiritPower. That limit is 0 after Clear, so the first gift is refused despite the spawn
// argument of 500. After "maxspirit" adds 40, a gift of 100 fills the slot to 40.
TEST_F(GameInventory, SpiritPowerUsesItsOwnLimitAndPulses) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    wqInventory& inventory = player->inventory;
    player->spawnArgs.Set("max_ammo_spiritpower", "500");  // not the spirit-power limit
    EXPECT_FALSE(Give(player, wqInventory::SPIRIT_POWER_AMMO, "10")) << "no spirit-power limit yet";
    EXPECT_TRUE(Give(player, "maxspirit", "40"));
    EXPECT_EQ(inventory.maxSpiritPower, 40);
    EXPECT_EQ(inventory.MaxAmmoForType(player, "AMMO_SPIRITPOWER"), 40);
    EXPECT_TRUE(Give(player, wqInventory::SPIRIT_POWER_AMMO, "100"));
    EXPECT_EQ(inventory.ammo[9], 40);
    EXPECT_TRUE(player->spiritPulse);
    // Raising the limit is what reached the HUD. The refused gift and the accepted spirit power
    // added no event; the latter shows only in the player's spiritPulse.
    EXPECT_EQ(hud.events, (std::vector<std::string>{"maxSpiritPulse"}));
    EXPECT_EQ(inventory.MaxAmmoForType(player, nullptr), 0);
}

// The same stat follows two rules: 100 + 25 = 125 in single player, but 150 replaces 125 in
// multiplayer rather than making 275.
TEST_F(GameInventory, MaxHealthAddsInSinglePlayerAndSetsInMultiplayer) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(Give(player, "maxhealth", "25"));
    EXPECT_EQ(player->inventory.maxHealth, 125);
    EXPECT_EQ(hud.events, (std::vector<std::string>{"maxHealthPulse"})) << "the local player's HUD pulses";
    gameLocal.isMultiplayer = true;
    EXPECT_TRUE(Give(player, "maxhealth", "150"));
    EXPECT_EQ(player->inventory.maxHealth, 150);
    EXPECT_FALSE(Give(player, "armor", "5")) << "an unknown stat gives nothing";
}

// An item's or a console's amount at the int range's end adds up to that end at most.
TEST_F(GameInventory, AmountsAtTheIntRangesEndStopThereInsteadOfWrapping) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    const char* most = "2147483647";
    player->health = 90;
    EXPECT_TRUE(Give(player, "health", most));
    EXPECT_EQ(player->health, 100) << "cut at the limit";
    const int rifle = zkInventory::AmmoIndexForName("ammo_rifle");
    player->inventory.ammo[rifle] = 10;
    EXPECT_TRUE(Give(player, "ammo_rifle", most));
    EXPECT_EQ(player->inventory.ammo[rifle], 60);
    // With the limit at the top of the range as well, no smaller cap hides the addition: 10 +
    // 2147483647 must stop at INT32_MAX instead of turning negative.
    player->spawnArgs.Set("max_ammo_rifle", most);
    player->inventory.ammo[rifle] = 10;
    EXPECT_TRUE(Give(player, "ammo_rifle", most));
    EXPECT_EQ(player->inventory.ammo[rifle], INT32_MAX);
    EXPECT_TRUE(Give(player, "maxhealth", most));
    EXPECT_EQ(player->inventory.maxHealth, INT32_MAX);
    // Given twice on purpose. The first gift goes from 0 to the end of the range without
    // overflowing; the second would pass it, and is still reported as taken.
    EXPECT_TRUE(Give(player, "maxspirit", most));
    EXPECT_TRUE(Give(player, "maxspirit", most));
    EXPECT_EQ(player->inventory.maxSpiritPower, INT32_MAX);
    // Relies on the maximum health raised to INT32_MAX above. With the earlier limit of 100 this
    // gift would be refused, and the health addition would never come near the end of the range.
    player->health = 100;
    EXPECT_TRUE(Give(player, "health", most));
    EXPECT_EQ(player->health, INT32_MAX);
}

TEST_F(GameInventory, AnotherPlayersMaxHealthPulseTravelsAsItsPickupEvent) {
    // The recorder is installed before the game and the map start, so the player is spawned with
    // it already in place.
    UseNetwork();
    StartGame();
    StartMap("maps/tiny", true);
    wqPlayer* player = PreparedPlayer(0);
    ASSERT_NE(player, nullptr);
    gameLocal.isMultiplayer = true;
    gameLocal.isServer = true;
    // The player under test is client 0, so making client 1 the local one turns it into somebody
    // else's player, and the pulse has to travel as a message instead of reaching the HUD.
    gameLocal.localClientNum = 1;
    network.sent.clear();
    EXPECT_TRUE(Give(player, "maxhealth", "120"));
    EXPECT_TRUE(hud.events.empty()) << "not the local player";
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.clients[0], player->entityNumber);
    zkBitMsg in;
    in.Init(network.sent[0].data(), static_cast<int>(network.sent[0].size()));
    in.SetSize(static_cast<int>(network.sent[0].size()));
    // Each read moves the cursor, so widths and order must match the message: type in 8 bits,
    // spawn id in 32, event number in 8, 32 bits that are skipped unchecked, then the payload size
    // in 8. The notice takes the low 6 bits of the single payload byte.
    EXPECT_EQ(in.ReadBits(8), GAME_RELIABLE_MESSAGE_EVENT);
    EXPECT_EQ(in.ReadBits(32), gameLocal.GetSpawnId(player));
    EXPECT_EQ(in.ReadBits(8), 11);
    in.ReadBits(32);
    EXPECT_EQ(in.ReadBits(8), 1) << "only the flag byte";
    EXPECT_EQ(in.ReadBits(6), zkPlayer::PICKUP_MAX_HEALTH_PULSE);
}

// ---- weapons ----

TEST_F(GameInventory, AWeaponIsOwnedUnlockedAndBecomesIdealExceptTheBow) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    int ideal = 0;
    EXPECT_TRUE(Give(player, "weapon", "weaponobj_rifle", &ideal));
    EXPECT_EQ(ideal, 2);
    // The two masks are shifted by one against each other. For weapon number 2, inventory.weapons
    // uses bit 2 (value 4) while unlockedWeapons uses bit 1 (value 2).
    EXPECT_EQ(player->inventory.weapons, 1 << 2);
    EXPECT_TRUE(player->inventory.weaponPulse);
    EXPECT_NE(player->unlockedWeapons & (1 << (2 - 1)), 0) << "the player unlocks the weapon";

    // Pulse and ideal are reset, otherwise the values left by the rifle would hide whether the bow
    // touched them.
    player->inventory.weaponPulse = false;
    ideal = 0;
    EXPECT_TRUE(Give(player, "weapon", "weaponobj_bow", &ideal));
    EXPECT_EQ(ideal, 0) << "the bow never becomes ideal here";
    EXPECT_FALSE(player->inventory.weaponPulse);
    EXPECT_EQ(player->inventory.weapons, (1 << 2) | (1 << 3));

    ideal = 0;
    EXPECT_FALSE(Give(player, "weapon", "weaponobj_rifle", &ideal)) << "owned already";
    EXPECT_EQ(ideal, 0);

    EXPECT_TRUE(Give(player, "weapon", "weaponobj_fists,weaponobj_wrench", &ideal)) << "a list gives each";
    EXPECT_EQ(ideal, 4);
    // Weapons 1 to 4 are now owned: 2 + 4 + 8 + 16 = 30, or 0x1e. Bit 0 stays clear because
    // numbering starts at 1.
    EXPECT_EQ(player->inventory.weapons, 0x1e);
    EXPECT_FALSE(Give(player, "weapon", "", &ideal)) << "an empty list names no weapon";
}

TEST_F(GameInventory, AnUnknownWeaponNameIsAGameError) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    // One bad name fails the whole call even after a good one, as the second list shows. The last
    // entry matters for the check below the loop, which reads the most recent error.
    for (const char* list : {"weaponobj_cannon", "weaponobj_rifle,weaponobj_cannon", "WEAPONOBJ_RIFLE"}) {
        EXPECT_THROW(Give(player, "weapon", list), zkException) << list;
    }
    EXPECT_EQ(LastError(), "Unknown weapon 'WEAPONOBJ_RIFLE'") << "weapon names keep their case";
}

// Ownership and selection are separate: in each of these states the weapon is still given, and
// only the ideal weapon is left alone.
TEST_F(GameInventory, OutOfTheBodyOrWithoutAutoSwitchTheIdealWeaponStays) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    int ideal = 0;
    player->spiritWalking = true;
    EXPECT_TRUE(Give(player, "weapon", "weaponobj_rifle", &ideal));
    EXPECT_EQ(ideal, 0) << "spirit walking";
    player->spiritWalking = false;
    player->deathWalking = true;
    EXPECT_TRUE(Give(player, "weapon", "weaponobj_fists", &ideal));
    EXPECT_EQ(ideal, 0) << "death walking";
    player->deathWalking = false;

    gameLocal.isMultiplayer = true;
    EXPECT_TRUE(Give(player, "weapon", "weaponobj_wrench", &ideal));
    EXPECT_EQ(ideal, 0) << "multiplayer without ui_autoSwitch";
    // The setting is read from the user info of client 0, the player under test.
    gameLocal.userInfo[0].Set("ui_autoSwitch", "1");
    player->inventory.weaponPulse = false;
    // In multiplayer an owned weapon can be given again if its definition has "ammoRequired", as
    // the rifle's does with 2. The wrench has no such key and is refused. In single player the
    // owned rifle is refused too, as an earlier test expects.
    EXPECT_TRUE(Give(player, "weapon", "weaponobj_rifle", &ideal)) << "owned, but the rifle needs ammunition";
    EXPECT_EQ(ideal, 2);
    EXPECT_TRUE(player->inventory.weaponPulse);
    ideal = 0;
    EXPECT_FALSE(Give(player, "weapon", "weaponobj_wrench", &ideal)) << "owned and needs none: skipped";
    EXPECT_EQ(ideal, 0);
}

TEST_F(GameInventory, AMapWithoutWeaponsGrantsOnlyTheFists) {
    wqPlayer* player = StartWithPlayer({{"no_Weapons", "1"}});
    ASSERT_NE(player, nullptr);
    int ideal = 0;
    // Taken before the refused gift, so the check doesn't depend on what the player had unlocked
    // at spawn.
    const int unlockedBefore = player->unlockedWeapons;
    // The list returns false because no weapon in it was granted. The fists further down are
    // accepted on the same map, so the rule looks at the weapon and not only at the map.
    EXPECT_FALSE(Give(player, "weapon", "weaponobj_rifle,weaponobj_wrench", &ideal));
    EXPECT_EQ(player->inventory.weapons, 0);
    EXPECT_EQ(player->unlockedWeapons, unlockedBefore) << "a refused grant unlocks nothing";
    EXPECT_TRUE(Give(player, "weapon", "weaponobj_fists", &ideal));
    EXPECT_EQ(player->inventory.weapons, 1 << 1);
    EXPECT_EQ(ideal, 1);
}

TEST_F(GameInventory, AmmunitionQueriesFollowTheFireInfos) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    wqInventory& inventory = player->inventory;
    // The counts are whole shots, rounded down: 9 rounds at 2 a shot give 4, and 12 grenades at 5
    // a shot give 2.
    inventory.ammo[1] = 9;
    inventory.ammo[10] = 12;
    EXPECT_EQ(inventory.HasAmmoForWeapon("weaponobj_rifle"), 4);
    EXPECT_EQ(inventory.HasAltAmmoForWeapon("weaponobj_rifle"), 2);
    EXPECT_EQ(inventory.HasAmmoForWeapon("weaponobj_fists"), -1) << "ammo_none is unlimited";
    EXPECT_THROW(inventory.HasAltAmmoForWeapon("weaponobj_fists"), zkException);
    EXPECT_EQ(LastError(), "Unknown fireinfo in decl ''");
    EXPECT_THROW(inventory.HasAltAmmoForWeapon("weaponobj_laser"), zkException);
    EXPECT_EQ(LastError(), "Unknown weapon in decl 'weaponobj_laser'");

    // A result of -1 means unlimited: type 0, a shot that costs nothing, or a negative count.
    // Otherwise it is count divided by amount, so 7 at 2 gives 3 and 1 at 2 gives 0. Types 16 and
    // -1 are outside the table and have no shots.
    const struct {
        int type;
        int amount;
        int count;
        int shots;
    } cases[] = {{0, 3, 0, -1}, {1, 0, 0, -1}, {1, 2, -1, -1}, {1, 2, 7, 3}, {1, 2, 1, 0}, {16, 1, 0, 0}, {-1, 1, 0, 0}};
    for (const auto& c : cases) {
        // Rows with an invalid type test the query alone; without this guard the test itself would
        // write outside the array.
        if (c.type >= 0 && c.type < zkInventory::MAX_AMMO_TYPES) {
            inventory.ammo[c.type] = c.count;
        }
        EXPECT_EQ(inventory.HasAmmo(c.type, c.amount), c.shots) << c.type << " " << c.amount << " " << c.count;
    }
    inventory.ammo[1] = 10;
    // The second argument is the number of rounds used, not shots: 10 - 2 = 8.
    EXPECT_TRUE(inventory.UseAmmo(1, 2));
    EXPECT_EQ(inventory.ammo[1], 8);
}

TEST_F(GameInventory, TheFillFractionDividesByTheLimitOrAtLeastOne) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    wqInventory& inventory = player->inventory;
    inventory.ammo[1] = 30;
    inventory.ammo[2] = 3;
    // 30 of 60 rounds is 0.5. The divisor is never below 1, which avoids dividing by zero for the
    // sniper rounds but lets the fraction go past 1, here 3 / 1. A type outside the table gives 0.
    EXPECT_FLOAT_EQ(inventory.AmmoFraction(player, 1), 0.5f);
    EXPECT_FLOAT_EQ(inventory.AmmoFraction(player, 2), 3.0f) << "no limit: divided by 1";
    EXPECT_FLOAT_EQ(inventory.AmmoFraction(player, 16), 0.0f);
}

// ---- items, requirements and notices ----

TEST_F(GameInventory, AnItemOfAHeldNameIsNotGivenTwice) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    wqInventory& inventory = player->inventory;
    // Six entries leave three items. The second key is dropped for its name, the unknown
    // definition and the empty entry are skipped, and both unnamed rocks stay because there is no
    // name to compare.
    EXPECT_TRUE(Give(player, "item", "item_key,item_key_copy,item_missing,,item_unnamed,item_unnamed"));
    ASSERT_EQ(inventory.items.Num(), 3) << "one key (the copy's name differs only in case), two unnamed rocks";
    // The first holder of a name wins: the icon is still the key's, not the copy's "guis/key2".
    EXPECT_STREQ(inventory.items[0]->GetString("inv_icon"), "guis/key");
    EXPECT_FALSE(inventory.GiveItemDef(nullptr));
    EXPECT_TRUE(gameLocal.RequirementMet(player, "red key", false)) << "the given item is held";
}

TEST_F(GameInventory, RequirementsFollowTheHeldItems) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    wqInventory& inventory = player->inventory;
    // The spawn arguments name the item that meets each requirement. The hawk feather exists as an
    // item in the definitions, while the death token is never given, so its bit stays clear
    // throughout.
    player->spawnArgs.Set("requirement_hawk", "hawk_feather");
    player->spawnArgs.Set("requirement_deathwalk", "death_token");
    inventory.UpdateRequirements(player);
    EXPECT_FALSE(inventory.HasRequirement(wqInventory::REQUIRES_HAWK));
    EXPECT_FALSE(inventory.HasRequirement(wqInventory::REQUIRES_DEATHWALK));
    constexpr int UNMET = wqInventory::REQUIRES_HAWK | wqInventory::REQUIRES_DEATHWALK;
    // The mask has seven bits. Those with no key on the player count as met, so only the two
    // configured above are off.
    EXPECT_EQ(inventory.requirementFlags, 0x7f & ~UNMET) << "no key: nothing is required";
    Give(player, "item", "item_hawk");
    inventory.UpdateRequirements(player);
    EXPECT_TRUE(inventory.HasRequirement(wqInventory::REQUIRES_HAWK));
    EXPECT_FALSE(inventory.HasRequirement(wqInventory::REQUIRES_DEATHWALK));
    EXPECT_EQ(inventory.items.Num(), 1) << "judging takes nothing away";
    inventory.RemoveInventoryItem("hawk_feather");
    inventory.UpdateRequirements(player);
    EXPECT_FALSE(inventory.HasRequirement(wqInventory::REQUIRES_HAWK)) << "a lost item clears its bit";
    // Without an owner there is nothing to judge by, so the flags keep their last value instead of
    // being cleared.
    inventory.UpdateRequirements(nullptr);
    EXPECT_EQ(inventory.requirementFlags, 0x7f & ~UNMET) << "no owner: nothing changes";
}

TEST_F(GameInventory, PickupNoticesTranslateLanguageNamesAndNeedAnIcon) {
    StartWorld();
    zkLangDict language;
    const std::string id = language.AddString("Rifle Rounds");
    TestHost().common.languageDict = &language;
    wqInventory inventory;
    // The first name is a language id and must come out as its text, while "Gem" passes through
    // unchanged. Of the four calls only the one without an icon is dropped, so index 2 is the
    // repeated gem.
    inventory.AddPickupName(id.c_str(), "guis/rounds", true);
    inventory.AddPickupName("Gem", "", false);
    inventory.AddPickupName("Gem", "guis/gem", false);
    inventory.AddPickupName("Gem", "guis/gem", false);
    ASSERT_EQ(inventory.pickupItemNames.Num(), 3) << "no icon, no notice; repeats are listed again";
    EXPECT_EQ(inventory.pickupItemNames[0].name, "Rifle Rounds");
    EXPECT_TRUE(inventory.pickupItemNames[0].isWeapon);
    EXPECT_EQ(inventory.pickupItemNames[0].age, 0);
    EXPECT_EQ(inventory.pickupItemNames[2].name, "Gem");
    EXPECT_EQ(inventory.pickupItemNames[2].icon, "guis/gem");
}

// ---- the persistent dictionary ----

class GameInventoryPersistence : public GameInventory {
protected:
    // Gives the fields values that the tests can recognise later. The weapon mask 0x16 has bits 1,
    // 2 and 4: fists, rifle and wrench. The unnamed item sits between two named ones so that a
    // dropped entry would show in the numbering.
    static void Fill(wqPlayer* player) {
        wqInventory& inventory = player->inventory;
        inventory.maxHealth = 140;
        inventory.maxSpiritPower = 80;
        inventory.hasDeathwalked = true;
        inventory.storedHealth = 35;
        inventory.energyType = "energy_freeze";
        inventory.zoomFov = 45;
        inventory.ammo[1] = 33;
        inventory.ammo[9] = 70;
        inventory.ammo[12] = 5;  // no name in the table: does not travel
        inventory.altMode[4] = true;
        inventory.weaponRaised[15] = true;
        inventory.weapons = 0x16;
        inventory.requirementFlags = 0x7f;
        inventory.weaponSwitchBlockTime[2] = 9000;
        inventory.GiveItemDef(gameLocal.FindEntityDefDict("item_key", false));
        inventory.GiveItemDef(gameLocal.FindEntityDefDict("item_unnamed", false));
        inventory.GiveItemDef(gameLocal.FindEntityDefDict("item_hawk", false));
        inventory.levelTriggers.Append({"site2", "gate"});
        inventory.levelTriggers.Append({"site3", "lift"});
    }
};

TEST_F(GameInventoryPersistence, ARoundTripKeepsCountsFlagsItemsAndTriggers) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    Fill(player);
    zkDict dict;
    player->inventory.GetPersistentData(dict);
    // Items are stored under "item_<number> <key>" and numbered without gaps. The feather was
    // third in the inventory but becomes item_1, since the rock between it and the key is left
    // out.
    EXPECT_STREQ(dict.GetString("items"), "2") << "the item without an inv_ key is left out";
    EXPECT_STREQ(dict.GetString("item_0 def_door"), "door_red");
    EXPECT_STREQ(dict.GetString("item_0 passtogui_color"), "red");
    EXPECT_EQ(dict.FindKey("item_0 model"), nullptr) << "only inv_, def_ and passtogui_ keys travel";
    EXPECT_STREQ(dict.GetString("item_1 inv_name"), "hawk_feather");
    EXPECT_STREQ(dict.GetString("bHasDeathwalked"), "1");

    // A second client stands in for the player on the next map, so nothing can be left over from
    // the inventory that was written.
    wqPlayer* next = PreparedPlayer(1);
    ASSERT_NE(next, nullptr);
    next->spawnArgs.Set("requirement_hawk", "hawk_feather");
    // The source had all seven bits set. Starting from 0 here shows that restoring doesn't bring
    // them over.
    next->inventory.requirementFlags = 0;
    next->inventory.RestoreInventory(next, dict);
    const wqInventory& back = next->inventory;
    EXPECT_EQ(back.maxHealth, 140);
    EXPECT_EQ(back.maxSpiritPower, 80);
    EXPECT_TRUE(back.hasDeathwalked);
    EXPECT_EQ(back.storedHealth, 35);
    EXPECT_EQ(back.energyType, "energy_freeze");
    EXPECT_EQ(back.zoomFov, 45);
    EXPECT_EQ(back.ammo[1], 33);
    EXPECT_EQ(back.ammo[9], 70);
    EXPECT_EQ(back.ammo[12], 0);
    // Checking all slots catches a flag restored to the wrong index as well as one that is lost.
    for (int i = 0; i < zkInventory::MAX_WEAPONS; i++) {
        EXPECT_EQ(back.altMode[i], i == 4) << i;
        EXPECT_EQ(back.weaponRaised[i], i == 15) << i;
        EXPECT_EQ(back.weaponSwitchBlockTime[i], 0) << "lock-outs do not travel";
    }
    EXPECT_EQ(back.weapons, 0x16);
    EXPECT_FALSE(back.weaponPulse);
    EXPECT_EQ(back.requirementFlags, 0) << "requirements are judged again, not carried";
    ASSERT_EQ(back.items.Num(), 2);
    EXPECT_STREQ(back.items[0]->GetString("inv_icon"), "guis/key");
    EXPECT_STREQ(back.items[0]->GetString("def_door"), "door_red");
    EXPECT_EQ(back.items[0]->FindKey("model"), nullptr);
    ASSERT_EQ(back.levelTriggers.Num(), 2);
    EXPECT_EQ(back.levelTriggers[1].levelName, "site3");
    EXPECT_EQ(back.levelTriggers[1].triggerName, "lift");

    // Played on: the carried feather meets the hawk requirement and opens a locked way.
    next->inventory.UpdateRequirements(next);
    EXPECT_TRUE(next->inventory.HasRequirement(wqInventory::REQUIRES_HAWK));
    // With true as its last argument the check also takes the key away, which is why one item of
    // two remains.
    EXPECT_TRUE(gameLocal.RequirementMet(next, "Red Key", true));
    EXPECT_EQ(next->inventory.items.Num(), 1);
}

TEST_F(GameInventoryPersistence, RestoringGivesTheDictionarysItemAndWeaponLists) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    zkDict dict;
    // Weapons come from two sources that add up: the names give bits 1 and 2, and "weapon_bits"
    // adds bit 3. Listed items and numbered items are merged in the same way, by name.
    dict.Set("item", "item_key,item_hawk");
    dict.Set("weapon", "weaponobj_fists,weaponobj_rifle");
    dict.Set("weapon_bits", FormatTemp("%i", 1 << 3));
    dict.Set("item_0 inv_name", "Red Key");  // the same name as a listed item: kept once
    dict.Set("items", "1");
    player->inventory.RestoreInventory(player, dict);
    EXPECT_EQ(player->inventory.weapons, (1 << 1) | (1 << 2) | (1 << 3));
    EXPECT_FALSE(player->inventory.weaponPulse);
    EXPECT_EQ(player->inventory.items.Num(), 2);
    EXPECT_EQ(player->inventory.maxHealth, 100) << "the default limit";
    EXPECT_EQ(player->inventory.energyType, wqInventory::DEFAULT_ENERGY_TYPE);
}

TEST_F(GameInventoryPersistence, HostileCountsMakeNoMoreThanTheDictionaryHolds) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    zkDict dict;
    // The dictionary has 7 pairs, so at most 7 items may be made whatever the count claims, and at
    // most 3 triggers, as each needs a level name and a trigger name. At least 4 items are needed
    // for index 3 to keep its place.
    dict.Set("items", "2000000000");
    dict.Set("levelTriggers", "2000000000");
    dict.Set("item_0 inv_name", "first");
    dict.Set("item_3 inv_name", "fourth");
    dict.Set("item_x inv_name", "not an index");
    dict.Set("item_-1 inv_name", "negative");
    dict.Set("item_01 inv_name", "not the writer's form");
    player->inventory.RestoreInventory(player, dict);
    const wqInventory& back = player->inventory;
    EXPECT_LE(back.items.Num(), dict.GetNumPairs());
    ASSERT_GE(back.items.Num(), 4);
    EXPECT_STREQ(back.items[0]->GetString("inv_name"), "first");
    EXPECT_STREQ(back.items[1]->GetString("inv_name"), "") << "the malformed keys reach no item";
    EXPECT_STREQ(back.items[3]->GetString("inv_name"), "fourth");
    EXPECT_LE(back.levelTriggers.Num(), dict.GetNumPairs() / 2);

    // Restored into the same player on purpose: negative counts make no entries, and the items
    // from the first dictionary are gone as well.
    zkDict negative;
    negative.Set("items", "-4");
    negative.Set("levelTriggers", "-1");
    player->inventory.RestoreInventory(player, negative);
    EXPECT_EQ(player->inventory.items.Num(), 0);
    EXPECT_EQ(player->inventory.levelTriggers.Num(), 0);
}

// ---- save games ----

class GameInventorySave : public GameInventoryPersistence {
protected:
    // Writes a save into memory and returns its bytes. They are copied before Close, so the string
    // holds the file as Save left it.
    static std::string Saved(const wqInventory& inventory) {
        zkFile_Memory file("save");
        zkSaveGame savefile(&file);
        inventory.Save(&savefile);
        const std::string bytes(file.GetDataPtr(), file.Length());
        savefile.Close();
        return bytes;
    }

    // The check for leftover bytes makes every load also test that Restore reads exactly as much
    // as Save wrote. When the data is too short, the exception leaves before that line.
    static void Load(const std::string& bytes, wqInventory& into) {
        zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame restore(&in);
        into.Restore(&restore);
        EXPECT_EQ(restore.BytesLeft(), 0);
    }

    // The qualified call skips virtual dispatch and writes only the base class's part, which gives
    // the tests the offset where the game's own fields begin.
    static std::string BaseSaved(const wqInventory& inventory) {
        zkFile_Memory file("save");
        zkSaveGame savefile(&file);
        inventory.zkInventory::Save(&savefile);
        const std::string bytes(file.GetDataPtr(), file.Length());
        savefile.Close();
        return bytes;
    }
};

TEST_F(GameInventorySave, TheGamesFieldsFollowTheBaseRecordAndPlayOn) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    Fill(player);
    const std::string bytes = Saved(player->inventory);
    const std::string base = BaseSaved(player->inventory);
    ASSERT_EQ(bytes.compare(0, base.size(), base), 0) << "the base record comes first";
    // deathwalked 1, spirit limit 4, requirements 1, stored health 4, energy 4 + 13, two flag rows 16 each, zoom 4
    EXPECT_EQ(bytes.size() - base.size(), 1u + 4 + 1 + 4 + 4 + 13 + 16 + 16 + 4);
    // Offset 5 comes after the one-byte deathwalk flag and the 4-byte spirit limit.
    EXPECT_EQ(static_cast<uint8_t>(bytes[base.size() + 5]), 0x7f) << "the requirement byte";

    wqPlayer* next = PreparedPlayer(1);
    ASSERT_NE(next, nullptr);
    // Set to a value other than 0 beforehand, so the later check proves that loading clears the
    // slot rather than leaving it as it was.
    next->inventory.weaponSwitchBlockTime[5] = 100;
    Load(bytes, next->inventory);
    const wqInventory& back = next->inventory;
    EXPECT_TRUE(back.hasDeathwalked);
    EXPECT_EQ(back.maxSpiritPower, 80);
    EXPECT_EQ(back.requirementFlags, 0x7f);
    EXPECT_EQ(back.storedHealth, 35);
    EXPECT_EQ(back.energyType, "energy_freeze");
    EXPECT_TRUE(back.altMode[4]);
    EXPECT_TRUE(back.weaponRaised[15]);
    EXPECT_EQ(back.zoomFov, 45);
    EXPECT_EQ(back.weaponSwitchBlockTime[5], 0) << "lock-outs are not saved";
    EXPECT_EQ(back.weaponSwitchBlockTime[2], 0);
    // A save keeps the unnamed rock too, unlike the dictionary carried between maps, which leaves
    // it out.
    EXPECT_EQ(back.items.Num(), 3);
    // Played on: the restored limit takes spirit power.
    next->inventory.ammo[9] = 70;
    // 70 + 30 = 100 is cut to 80, so the limit in force is the one from the save.
    EXPECT_TRUE(Give(next, wqInventory::SPIRIT_POWER_AMMO, "30"));
    EXPECT_EQ(next->inventory.ammo[9], 80);
}

TEST_F(GameInventorySave, AnyNonZeroFlagByteReadsAsSetAndATruncatedSaveFails) {
    wqPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    std::string bytes = Saved(player->inventory);
    // Counted from the end, where the sizes are fixed: 4 bytes of zoom, 16 raised flags, then the
    // 16 alternate mode flags. Adding 7 picks the byte of weapon slot 7. New fields at the end of
    // the record would move this offset.
    const size_t altModeOffset = bytes.size() - 4 - 16 - 16;
    bytes[altModeOffset + 7] = 2;
    wqInventory read;
    Load(bytes, read);
    EXPECT_TRUE(read.altMode[7]);
    // The neighbour must stay clear, which shows that the byte that was changed belongs to slot 7.
    EXPECT_FALSE(read.altMode[6]);
    wqInventory cut;
    // One missing byte cuts into the last field, the 4-byte zoom value. Loading has to throw
    // instead of going on with part of a number.
    EXPECT_THROW(Load(bytes.substr(0, bytes.size() - 1), cut), zkException);
}

}  // namespace
