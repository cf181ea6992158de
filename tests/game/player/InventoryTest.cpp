// The player's inventory: ammunition counts and use, weapon drops, inventory
// items, the save record, and the player's pickups, persistent information
// and level triggers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "baselib/message/BitMsg.h"
#include "framework/NetworkSystem.h"
#include "game/world/Item.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/HudDouble.h"
#include "tests/game/support/ScopedNetworkSystem.h"

namespace {

// Ammunition types 0-2, and weapons: fists use none, the pistol bullets
// (2 a shot, alternate fire 5 shells), the launcher shells.
const char* WEAPON_DEFS =
    "entityDef ammo_types { \"ammo_none\" \"0\" \"ammo_bullets\" \"1\" \"ammo_shells\" \"2\" }\n"
    "entityDef weapon_fists { \"def_fireInfo\" \"fire_fists\" }\n"
    "entityDef fire_fists { }\n"
    "entityDef weapon_pistol { \"def_fireInfo\" \"fire_pistol\" \"def_altFireInfo\" \"fire_pistol_alt\" }\n"
    "entityDef fire_pistol { \"ammoType\" \"ammo_bullets\" \"ammoRequired\" \"2\" }\n"
    "entityDef fire_pistol_alt { \"ammoType\" \"ammo_shells\" \"ammoRequired\" \"5\" }\n"
    "entityDef weapon_launcher { \"def_fireInfo\" \"fire_launcher\" }\n"
    "entityDef fire_launcher { \"ammoType\" \"ammo_shells\" \"ammoRequired\" \"1\" }\n"
    "entityDef weapon_broken { \"def_fireInfo\" \"fire_nowhere\" }\n";

// Keeps the reliable messages a server sends.
class SentMessages : public zkNetworkSystem {
public:
    // The bytes are copied out of the message, so a test can decode them after the sender's buffer
    // is gone.
    void ServerSendReliableMessage(int clientNum, const zkBitMsg& msg) override {
        clients.push_back(clientNum);
        sent.emplace_back(msg.GetReadData(), msg.GetReadData() + msg.GetSize());
    }
    // Entry i is the recipient of sent[i], which holds only while both lists are cleared together.
    std::vector<int> clients;
    std::vector<std::vector<uint8_t>> sent;
};

// The dictionary is allocated with new, because the items list of an inventory holds pointers. The
// tests put each result straight into such a list.
zkDict* ItemNamed(const char* name) {
    auto* item = new zkDict;
    item->Set("inv_name", name);
    return item;
}

// Plain record tests build a zkInventory on the stack. Tests of pickups, persistence and triggers
// go through StartWithPlayer, which adds a spawned player with a HUD that records what it is told.
class Inventory : public MapLogicTest {
protected:
    void SetUp() override {
        MapLogicTest::SetUp();
        decls.AddDefinitions(WEAPON_DEFS);
        // Slots 0, 2 and 5 are filled, so owning all three weapons is the bit mask 1 + 4 + 32 =
        // 0x25 used by the tests below. The pistol's mixed case makes lookups prove that they
        // ignore case.
        weaponArgs.Set("def_weapon0", "weapon_fists");
        weaponArgs.Set("def_weapon2", "Weapon_Pistol");
        weaponArgs.Set("def_weapon5", "weapon_launcher");
    }

    // These flags live in the global game object and would leak into the next test. They are reset
    // before the base class tears the map down, while the network system is put back last, so the
    // double stays in place during the teardown.
    void TearDown() override {
        gameLocal.isMultiplayer = false;
        gameLocal.isClient = false;
        gameLocal.isServer = false;
        gameLocal.localClientNum = 0;
        MapLogicTest::TearDown();
        networkSwap.Restore();
    }

    // Spawns client 0, which is also the local client, and gives it the recording HUD. The check
    // is an EXPECT because ASSERT cannot be used in a function that returns a value; the null test
    // then keeps a failed spawn from being dereferenced here.
    zkPlayer* StartWithPlayer() {
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        zkPlayer* player = gameLocal.GetLocalPlayer();
        EXPECT_NE(player, nullptr);
        if (player != nullptr) {
            player->hud = &hud;
        }
        return player;
    }

    // Called only by tests that look at messages, and before the game starts. TearDown restores
    // the network system whether or not this was called.
    void UseNetwork() {
        networkSwap.Use(network);
    }

    zkItem* SpawnItem(const Keys& keys) { return SpawnClass<zkItem>(keys); }

    std::string LastError() const {
        return TestHost().common.errors.empty() ? std::string() : TestHost().common.errors.back();
    }

    // The slot table handed to Drop, which maps a weapon name to its slot number and back.
    zkDict weaponArgs;
    SentMessages network;
    ScopedNetworkSystem networkSwap;
    // A member and not a local of StartWithPlayer, because the player keeps a pointer to it after
    // that function returns.
    HudDouble hud;
};

TEST_F(Inventory, ClearEmptiesTheRecordAndLeavesNoClip) {
    zkInventory inventory;
    // Every field checked below first gets a value other than its cleared one, so a field that
    // Clear forgets shows up.
    inventory.maxHealth = 100;
    inventory.weapons = 7;
    inventory.ammo[3] = 9;
    inventory.clip[3] = 4;
    inventory.ammoPredictTime = 50;
    inventory.ammoPulse = inventory.weaponPulse = true;
    inventory.items.Append(ItemNamed("key"));
    inventory.levelTriggers.Append({"maps/two", "gate"});
    inventory.pickupItemNames.Append({"key", "icon", 0, 0, 0.0f, false});
    inventory.Clear();
    EXPECT_EQ(inventory.maxHealth, 0);
    EXPECT_EQ(inventory.weapons, 0);
    EXPECT_EQ(inventory.ammoPredictTime, 0);
    EXPECT_FALSE(inventory.ammoPulse);
    EXPECT_FALSE(inventory.weaponPulse);
    for (int i = 0; i < zkInventory::MAX_AMMO_TYPES; i++) {
        EXPECT_EQ(inventory.ammo[i], 0) << i;
        // A cleared clip is -1 while a cleared ammunition count is 0, so the two arrays cannot be
        // reset with the same value.
        EXPECT_EQ(inventory.clip[i], -1) << i;
    }
    EXPECT_EQ(inventory.items.Num(), 0);
    EXPECT_EQ(inventory.levelTriggers.Num(), 0);
    EXPECT_EQ(inventory.pickupItemNames.Num(), 0);
}

TEST_F(Inventory, HasAmmoCountsShotsWithUnlimitedCases) {
    zkInventory inventory;
    // A result of -1 means unlimited, and otherwise it is the count divided by the amount, rounded
    // down: 10 / 3 gives 3 and 2 / 3 gives 0.
    const struct {
        int type;
        int amount;
        int count;
        int shots;
    } cases[] = {
        {1, 0, 0, -1},     // no amount per shot is unlimited, even with nothing left
        {0, 3, 0, -1},     // type 0 needs no ammunition
        {1, 3, -5, -1},    // a negative count is unlimited
        {1, 3, 10, 3},     // whole shots only
        {1, 3, 2, 0},
        {15, 1, 4, 4},
        {16, 1, 4, 0},     // no such type: no shots
        {-1, 1, 4, 0},
    };
    for (const auto& c : cases) {
        // Types 16 and -1 have no entry in the array. Writing their count would go out of bounds,
        // so only the query is made for them.
        if (c.type >= 0 && c.type < zkInventory::MAX_AMMO_TYPES) {
            inventory.ammo[c.type] = c.count;
        }
        EXPECT_EQ(inventory.HasAmmo(c.type, c.amount), c.shots) << c.type << " " << c.amount << " " << c.count;
    }
}

TEST_F(Inventory, UseAmmoTakesTheAmountUnlessUnlimitedOrTooLittle) {
    StartTinyMap();
    // A time other than zero lets the stamp in ammoPredictTime be told apart from the reset value.
    gameLocal.time = 480;
    zkInventory inventory;
    // Taking 3 from 10 leaves 7 and stamps the time. With 2 left the shot is refused and nothing
    // changes. A count of -1 succeeds with neither a deduction nor a stamp, whereas an amount of 0
    // succeeds and does stamp the time, although the count stays 0.
    const struct {
        int count;
        int amount;
        bool used;
        int left;
        int predictTime;
    } cases[] = {{10, 3, true, 7, 480}, {2, 3, false, 2, 0}, {-1, 3, true, -1, 0}, {0, 0, true, 0, 480}};
    for (const auto& c : cases) {
        inventory.ammo[1] = c.count;
        // The inventory is shared by all cases, so the stamp of the first would otherwise appear
        // in the refused second one.
        inventory.ammoPredictTime = 0;
        EXPECT_EQ(inventory.UseAmmo(1, c.amount), c.used) << c.count;
        EXPECT_EQ(inventory.ammo[1], c.left) << c.count;
        EXPECT_EQ(inventory.ammoPredictTime, c.predictTime) << c.count;
    }
}

TEST_F(Inventory, AWeaponsAmmoComesFromItsFireInfo) {
    StartTinyMap();
    zkInventory inventory;
    int required = -1;
    EXPECT_EQ(inventory.GetWeaponAmmoInfo("weapon_pistol", &required), 1);
    EXPECT_EQ(required, 2);
    EXPECT_EQ(inventory.GetWeaponAltAmmoInfo("weapon_pistol", &required), 2);
    EXPECT_EQ(required, 5);
    // The fists' fire definition has no ammunition keys, which gives type 0 and amount 0. Since
    // required held 5 from the call before, the 0 also shows that the output is written when the
    // key is absent.
    EXPECT_EQ(inventory.GetWeaponAmmoInfo("weapon_fists", &required), 0);
    EXPECT_EQ(required, 0);
    // Nine bullets at two a shot make four whole shots, the odd one being left over. The fists
    // report -1, as type 0 is unlimited.
    inventory.ammo[1] = 9;
    EXPECT_EQ(inventory.HasAmmoForWeapon("weapon_pistol"), 4);
    EXPECT_EQ(inventory.HasAmmoForWeapon("weapon_fists"), -1);

    // Three different links of the chain are broken in turn: the weapon has no definition, the
    // weapon names fire info that has none, and the launcher has no alternate fire key at all.
    EXPECT_THROW(inventory.GetWeaponAmmoInfo("weapon_none", nullptr), zkException);
    EXPECT_EQ(LastError(), "Unknown weapon in decl 'weapon_none'");
    EXPECT_THROW(inventory.GetWeaponAmmoInfo("weapon_broken", nullptr), zkException);
    EXPECT_EQ(LastError(), "Unknown fireinfo in decl 'fire_nowhere'");
    EXPECT_THROW(inventory.GetWeaponAltAmmoInfo("weapon_launcher", nullptr), zkException);
    EXPECT_EQ(LastError(), "Unknown fireinfo in decl ''");
}

TEST_F(Inventory, DroppingAWeaponClearsItsBitAndOnlyWithAmmoItsClipAndCount) {
    StartTinyMap();
    // Starting from 0x25, dropping slot 0 leaves 0x24, slot 2 leaves 0x21 and slot 5 leaves 0x05.
    // A slot of -1 means the weapon has to be found by its name.
    const struct {
        const char* name;
        int slot;
        int type;
        int weaponsLeft;
        int clipLeft;
        int ammoLeft;
    } cases[] = {
        {"WEAPON_FISTS", -1, 0, 0x24, 6, 30},   // found by name without case; type 0 keeps clip and ammo
        {"weapon_pistol", -1, 1, 0x21, -1, 0},
        {nullptr, 5, 2, 0x05, -1, 0},            // the slot's own weapon
    };
    for (const auto& c : cases) {
        zkInventory inventory;
        inventory.weapons = 0x25;
        // For the cases that search by name, the slot to check is worked out here: type 0 is the
        // fists in slot 0, and the other one is the pistol in slot 2.
        const int slot = c.slot >= 0 ? c.slot : (c.type == 0 ? 0 : 2);
        inventory.clip[slot] = 6;
        inventory.ammo[c.type] = 30;
        // A count of an unrelated type, which shows that only the dropped weapon's ammunition is
        // cleared.
        inventory.ammo[3] = 11;
        EXPECT_EQ(inventory.Drop(weaponArgs, c.name, c.slot), c.type);
        EXPECT_EQ(inventory.weapons, c.weaponsLeft) << c.type;
        EXPECT_EQ(inventory.clip[slot], c.clipLeft) << c.type;
        EXPECT_EQ(inventory.ammo[c.type], c.ammoLeft) << c.type;
        EXPECT_EQ(inventory.ammo[3], 11) << "other types stay";
    }
    zkInventory inventory;
    // No slot of weaponArgs holds this name, and the search ends in an error and not in a silent
    // return.
    EXPECT_THROW(inventory.Drop(weaponArgs, "weapon_bfg", -1), zkException);
    EXPECT_EQ(LastError(), "Unknown weapon 'weapon_bfg'");
    EXPECT_THROW(inventory.Drop(weaponArgs, nullptr, 16), zkException) << "no slot 16";
}

TEST_F(Inventory, ItemsAreFoundAndRemovedByNameFirstMatchOnly) {
    zkInventory inventory;
    // The nameless item takes index 0, so the first match for the key is at index 1 and its
    // duplicate at 2. It also gives the search for an empty name something it could wrongly match.
    inventory.items.Append(new zkDict);
    inventory.items.Append(ItemNamed("Key"));
    inventory.items.Append(ItemNamed("key"));
    inventory.items.Append(ItemNamed("cell"));
    EXPECT_EQ(inventory.FindInventoryItem("KEY"), inventory.items[1]);
    EXPECT_EQ(inventory.FindInventoryItem("gem"), nullptr);
    EXPECT_EQ(inventory.FindInventoryItem(""), nullptr) << "an item without a name is never found";
    // This pointer identifies the duplicate after the removal. The list becomes nameless, second,
    // cell, which proves that the first match went and that the order was kept.
    zkDict* second = inventory.items[2];
    inventory.RemoveInventoryItem("kEy");
    ASSERT_EQ(inventory.items.Num(), 3);
    EXPECT_EQ(inventory.items[1], second) << "later items move down";
    EXPECT_STREQ(inventory.items[2]->GetString("inv_name"), "cell");
    inventory.RemoveInventoryItem("gem");
    EXPECT_EQ(inventory.items.Num(), 3);
    // This overload takes the entry itself and not a name, and removes the cell at index 2.
    inventory.RemoveInventoryItem(inventory.items[2]);
    ASSERT_EQ(inventory.items.Num(), 2);
    EXPECT_EQ(inventory.items[1], second);
}

TEST_F(Inventory, TheAmmoLimitIsTheOwnersMaxKey) {
    zkPlayer* player = StartWithPlayer();
    // The limit is read from the owner's key made of "max_" and the type name. Without such a key
    // it is 0, as for the shells, and a null type name gives 0 too.
    player->spawnArgs.Set("max_ammo_bullets", "120");
    EXPECT_EQ(zkInventory::MaxAmmoForTypeBase(player, "ammo_bullets"), 120);
    EXPECT_EQ(zkInventory::MaxAmmoForTypeBase(player, "ammo_shells"), 0);
    EXPECT_EQ(player->inventory.MaxAmmoForType(player, nullptr), 0);
}

// ---- save and restore ----

class InventorySave : public Inventory {
protected:
    static void Fill(zkInventory& inventory) {
        inventory.maxHealth = 150;
        // Bits 0, 2 and 15 are set, so the highest of the sixteen weapon slots has to survive the
        // save.
        inventory.weapons = 0x8005;
        inventory.ammoPredictTime = 3200;
        for (int i = 0; i < zkInventory::MAX_AMMO_TYPES; i++) {
            // The counts run from -4 to 41 and the clips from 15 down to 0, so a shifted or
            // swapped entry is noticed and negative counts are covered. Type 2 gets 2 * 3 - 4 = 2,
            // which the round trip test later fires.
            inventory.ammo[i] = i * 3 - 4;
            inventory.clip[i] = 15 - i;
        }
        inventory.items.Append(ItemNamed("key"));
        inventory.items.Append(ItemNamed("cell"));
        inventory.items[1]->Set("inv_icon", "guis/cell");
        inventory.pickupItemNames.Append({"Cell", "guis/cell", 250, 9, 0.5f, true});
        // The first trigger belongs to the map the tests run on and the second to another map, so
        // only the first may fire after loading.
        inventory.levelTriggers.Append({"tiny", "gate"});
        inventory.levelTriggers.Append({"two", "door"});
        // Only one of the two pulses is raised. If saving and loading mixed them up, the round
        // trip would show it.
        inventory.ammoPulse = true;
    }

    // Writes the inventory alone into a memory file. The bytes are copied before Close, so the
    // string ends with the inventory's own data, as the check for leftover bytes in Load expects.
    static std::string Saved(const zkInventory& inventory) {
        zkFile_Memory file("save");
        zkSaveGame savefile(&file);
        inventory.Save(&savefile);
        const std::string bytes(file.GetDataPtr(), file.Length());
        savefile.Close();
        return bytes;
    }

    // Having no bytes left proves that Restore read exactly as much as Save wrote. A field added
    // to one of them but not to the other breaks this check or runs past the end. For a damaged
    // save the exception leaves before the check is reached.
    static void Load(const std::string& bytes, zkInventory& into) {
        zkFile_Memory in("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame restore(&in);
        into.Restore(&restore);
        EXPECT_EQ(restore.BytesLeft(), 0);
    }

    // The save with the int at the byte offset replaced.
    static std::string WithInt(std::string bytes, size_t offset, int value) {
        // The same number of bytes is overwritten, so everything after the offset stays where it
        // was. The string is passed by value, which leaves the caller's save intact for the next
        // case.
        bytes.replace(offset, sizeof(value), reinterpret_cast<const char*>(&value), sizeof(value));
        return bytes;
    }

    // Offset of the item count: three ints and the 32 ammo and clip counts come first.
    static constexpr size_t ITEM_COUNT_OFFSET = (3 + 2 * zkInventory::MAX_AMMO_TYPES) * sizeof(int);
};

TEST_F(InventorySave, ARoundTripKeepsEveryFieldAndPlaysOn) {
    zkPlayer* player = StartWithPlayer();
    zkInventory saved;
    Fill(saved);
    // Loading into the inventory of a live player lets the rest of the test use the restored data
    // in the game.
    Load(Saved(saved), player->inventory);
    const zkInventory& back = player->inventory;
    EXPECT_EQ(back.maxHealth, 150);
    EXPECT_EQ(back.weapons, 0x8005);
    EXPECT_EQ(back.ammoPredictTime, 3200);
    for (int i = 0; i < zkInventory::MAX_AMMO_TYPES; i++) {
        EXPECT_EQ(back.ammo[i], saved.ammo[i]) << i;
        EXPECT_EQ(back.clip[i], saved.clip[i]) << i;
    }
    ASSERT_EQ(back.items.Num(), 2);
    EXPECT_STREQ(back.items[1]->GetString("inv_icon"), "guis/cell");
    ASSERT_EQ(back.pickupItemNames.Num(), 1);
    const zkPickupItemName& notice = back.pickupItemNames[0];
    EXPECT_EQ(notice.name, "Cell");
    EXPECT_EQ(notice.icon, "guis/cell");
    EXPECT_EQ(notice.age, 250);
    EXPECT_EQ(notice.slideTime, 9);
    EXPECT_EQ(notice.fade, 0.5f);
    EXPECT_TRUE(notice.isWeapon);
    ASSERT_EQ(back.levelTriggers.Num(), 2);
    EXPECT_EQ(back.levelTriggers[1].levelName, "two");
    EXPECT_EQ(back.levelTriggers[1].triggerName, "door");
    EXPECT_TRUE(back.ammoPulse);
    EXPECT_FALSE(back.weaponPulse);

    // Played on: the restored items open doors, the ammunition fires, the trigger fires.
    SpawnTarget("gate");
    // The search ignores case and the last argument asks for the item to be taken, so of the two
    // restored items only the cell remains.
    EXPECT_TRUE(gameLocal.RequirementMet(player, "KEY", true));
    EXPECT_EQ(player->inventory.items.Num(), 1);
    // The restored count of type 2 is 2, so one shot of 2 is just covered and leaves 0.
    EXPECT_TRUE(player->inventory.UseAmmo(2, 2));
    EXPECT_EQ(player->inventory.ammo[2], 0);
    player->ProcessEvent(&EV_Player_LevelTrigger);
    // Activation is posted for a later time, so the game has to run a little before the target can
    // report it. The trigger named for map "two" stays silent.
    RunUntil(gameLocal.time + 32);
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"gate by player1"}));
}

TEST_F(InventorySave, HostileCountsFailTheLoad) {
    StartTinyMap();
    zkInventory saved;
    Fill(saved);
    const std::string bytes = Saved(saved);
    // One count is below the range and the other is far more than this save could hold. Both
    // overwrite the int at byte (3 + 2 * 16) * 4 = 140, so everything before it still loads
    // normally and the item count is what fails.
    for (int hostile : {-1, 1 << 30}) {
        zkInventory into;
        EXPECT_THROW(Load(WithInt(bytes, ITEM_COUNT_OFFSET, hostile), into), zkException) << hostile;
        EXPECT_NE(LastError().find("invalid item count"), std::string::npos);
    }
    // A truncated save ends the load too, never reading past its end.
    zkInventory into;
    EXPECT_THROW(Load(bytes.substr(0, bytes.size() - 1), into), zkException);
}

// ---- the player's pickups ----

TEST_F(Inventory, AnItemThatGivesNothingIsRefusedUnlessForced) {
    zkPlayer* player = StartWithPlayer();
    // A missing key and an explicit "0" must behave alike, and only "1" has the item taken.
    const struct {
        const char* forcePickup;
        bool taken;
        int notices;
    } cases[] = {{nullptr, false, 0}, {"0", false, 0}, {"1", true, 1}};
    for (const auto& c : cases) {
        player->inventory.pickupItemNames.Clear();
        // The item has just a name and an icon, so there is nothing in it the player could gain
        // and the forcePickup key alone decides.
        Keys keys = {{"inv_name", "Gem"}, {"inv_icon", "guis/gem"}};
        if (c.forcePickup != nullptr) {
            keys.push_back({"forcePickup", c.forcePickup});
        }
        zkItem* item = SpawnItem(keys);
        EXPECT_EQ(player->GiveItem(item), c.taken) << (c.forcePickup != nullptr ? c.forcePickup : "none");
        // This must end the test on a mismatch, because the first notice is read right after it.
        ASSERT_EQ(player->inventory.pickupItemNames.Num(), c.notices);
        if (c.notices > 0) {
            EXPECT_EQ(player->inventory.pickupItemNames[0].name, "Gem");
            EXPECT_FALSE(player->inventory.pickupItemNames[0].isWeapon);
        }
    }
    EXPECT_EQ(player->inventory.items.Num(), 0) << "a pickup is no inventory item";
}

TEST_F(Inventory, AWeaponPickupPulsesTheHudAndMarksItsNotice) {
    zkPlayer* player = StartWithPlayer();
    // The game player takes only weapons its own definition numbers.
    player->spawnArgs.Set("def_weapon2", "weapon_pistol");
    // With no weapon key the HUD gets no pulse. Both inv_weapon and INV_weapon_alt pulse it, so
    // the search takes the beginning of the key without case, but only the exact key inv_weapon
    // marks the notice as a weapon.
    const struct {
        const char* weaponKey;
        bool pulse;
    } cases[] = {{nullptr, false}, {"inv_weapon", true}, {"INV_weapon_alt", true}};
    for (const auto& c : cases) {
        // Emptying the HUD's records for each case makes the counts below belong to this pickup
        // alone.
        hud.events.clear();
        hud.ints.clear();
        player->inventory.pickupItemNames.Clear();
        Keys keys = {{"forcePickup", "1"}, {"inv_icon", "guis/pistol"}};
        if (c.weaponKey != nullptr) {
            keys.push_back({c.weaponKey, "weapon_pistol"});
        }
        EXPECT_TRUE(player->GiveItem(SpawnItem(keys)));
        EXPECT_EQ(static_cast<int>(hud.events.size()), c.pulse ? 1 : 0) << (c.weaponKey != nullptr ? c.weaponKey : "none");
        if (c.pulse) {
            EXPECT_EQ(hud.events[0], "weaponPulse");
        }
        EXPECT_EQ(hud.ints.count("idealweapon"), c.pulse ? 1u : 0u) << "the HUD's weapon keys are refreshed first";
        if (c.pulse) {
            EXPECT_EQ(hud.ints["idealweapon"], player->idealWeapon);
        }
        ASSERT_EQ(player->inventory.pickupItemNames.Num(), 1);
        EXPECT_EQ(player->inventory.pickupItemNames[0].isWeapon, c.weaponKey != nullptr &&
                                                                    zkStr(c.weaponKey) == "inv_weapon");
    }
}

TEST_F(Inventory, AMultiplayerSpectatorTakesNothing) {
    zkPlayer* player = StartWithPlayer();
    zkItem* item = SpawnItem({{"forcePickup", "1"}, {"inv_icon", "guis/gem"}});
    zkDict key;
    key.Set("inv_name", "key");
    // Spectating alone does not block pickups; it takes multiplayer as well. The same item and key
    // are offered again once multiplayer is off, so the refusals can only come from that flag.
    player->spectating = true;
    gameLocal.isMultiplayer = true;
    EXPECT_FALSE(player->GiveItem(item));
    EXPECT_FALSE(player->GiveInventoryItem(&key));
    gameLocal.isMultiplayer = false;
    EXPECT_TRUE(player->GiveItem(item)) << "a single-player spectator still picks up";
    EXPECT_TRUE(player->GiveInventoryItem(&key));
    // One item and not two, since the refused attempt must not have added its key.
    EXPECT_EQ(player->inventory.items.Num(), 1);
}

TEST_F(Inventory, AnInventoryItemIsACopyWithANoticeAndAHudEvent) {
    zkPlayer* player = StartWithPlayer();
    zkDict item;
    item.Set("inv_name", "Key");
    item.Set("inv_icon", "guis/key");
    hud.events.clear();
    EXPECT_TRUE(player->GiveInventoryItem(&item));
    // Changing the caller's dictionary after the call shows that the inventory holds its own copy.
    // The local dictionary therefore stays the caller's to change or destroy.
    item.Set("inv_name", "changed");
    ASSERT_EQ(player->inventory.items.Num(), 1);
    EXPECT_STREQ(player->inventory.items[0]->GetString("inv_name"), "Key");
    ASSERT_EQ(player->inventory.pickupItemNames.Num(), 1);
    EXPECT_EQ(player->inventory.pickupItemNames[0].icon, "guis/key");
    ASSERT_EQ(static_cast<int>(hud.events.size()), 1);
    EXPECT_EQ(hud.events[0], "invPickup");
    player->RemoveInventoryItem("KEY");
    EXPECT_EQ(player->inventory.items.Num(), 0);
}

TEST_F(Inventory, PickupFlagsCarrySixBitsWithTheItemNoticeAlwaysSet) {
    zkPlayer* player = StartWithPlayer();
    // The values follow from the cases: the item notice is 32, health adds 1, spirit and weapon
    // together add 20, and ammunition adds the remaining 8. All four give 32 + 1 + 20 + 8 = 61,
    // which leaves out only the bit worth 2, checked separately below.
    const struct {
        bool health;
        bool spirit;
        bool ammo;
        bool weapon;
        int flags;
    } cases[] = {{false, false, false, false, 32},
                 {true, false, false, false, 33},
                 {false, true, false, true, 52},
                 {true, true, true, true, 61}};
    for (const auto& c : cases) {
        player->healthPulse = c.health;
        player->spiritPulse = c.spirit;
        player->inventory.ammoPulse = c.ammo;
        player->inventory.weaponPulse = c.weapon;
        EXPECT_EQ(player->PickupNoticeFlags(), c.flags);
        EXPECT_EQ(player->PickupNoticeFlags() & zkPlayer::PICKUP_MAX_HEALTH_PULSE, 0);
        // The pickup event writes these flags into six bits, so a value of 64 or more would lose
        // its top part on the way.
        EXPECT_LT(player->PickupNoticeFlags(), 64) << "six bits";
    }
}

TEST_F(Inventory, AServerSendsAnotherClientsPlayerItsPickupEvent) {
    UseNetwork();
    StartGame();
    StartMap("maps/tiny", true);
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    gameLocal.isMultiplayer = true;
    // The player belongs to client 0, so making the local client 1 turns it into another client's
    // player in the eyes of the server.
    gameLocal.localClientNum = 1;
    player->spectating = false;  // a multiplayer player spawns spectating; the rules bring it into play
    zkItem* item = SpawnItem({{"forcePickup", "1"}, {"inv_icon", "guis/gem"}});
    // Both pulses are raised before the pickup. They must be neither kept nor sent, so the message
    // below carries the item notice alone.
    player->healthPulse = true;
    player->inventory.ammoPulse = true;
    network.sent.clear();
    network.clients.clear();
    EXPECT_TRUE(player->GiveItem(item));
    EXPECT_FALSE(player->healthPulse) << "another client's pulses start cleared";
    EXPECT_FALSE(player->inventory.ammoPulse);
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.clients[0], player->entityNumber) << "to the player's own client";
    // The message has no field markers, so the reads below must follow the sender's order and
    // widths exactly. One wrong width shifts every value after it.
    zkBitMsg in;
    in.Init(network.sent[0].data(), static_cast<int>(network.sent[0].size()));
    in.SetSize(static_cast<int>(network.sent[0].size()));
    EXPECT_EQ(in.ReadBits(8), GAME_RELIABLE_MESSAGE_EVENT);
    EXPECT_EQ(in.ReadBits(32), gameLocal.GetSpawnId(player));
    EXPECT_EQ(in.ReadBits(8), 11);
    // The value of this field is not checked, but its 32 bits must be read to get to the payload
    // size.
    in.ReadBits(32);
    // Six bits of flags and 32 bits of spawn id make 38 bits, which round up to 5 bytes.
    EXPECT_EQ(in.ReadBits(8), (6 + 32 + 7) / 8) << "payload bytes";
    EXPECT_EQ(in.ReadBits(6), zkPlayer::PICKUP_ITEM_NOTICE);
    EXPECT_EQ(in.ReadBits(32), gameLocal.GetSpawnId(item));

    network.sent.clear();
    // Now the player is the server's own, so the same pickup must take the local path, with its
    // pulses kept and no message sent.
    gameLocal.localClientNum = 0;
    player->healthPulse = true;
    EXPECT_TRUE(player->GiveItem(item));
    EXPECT_TRUE(player->healthPulse) << "the server's own player keeps its pulses";
    EXPECT_TRUE(network.sent.empty()) << "and gets no event";
}

// ---- weapons the player loses ----

TEST_F(Inventory, RemovingAWeaponDropsTheOneThePlayersKeyNames) {
    zkPlayer* player = StartWithPlayer();
    // RemoveWeapon takes a key and looks it up in the player's own arguments, so the slot table
    // has to be copied there first.
    for (int i = 0; i < weaponArgs.GetNumPairs(); i++) {
        player->spawnArgs.Set(weaponArgs.GetPair(i)->GetKey(), weaponArgs.GetPair(i)->GetValue());
    }
    player->inventory.weapons = 0x25;
    player->inventory.ammo[1] = 40;
    // Null, an empty key and a key that names no weapon are all ignored without an error, unlike
    // an unknown name given to Drop.
    const char* ignored[] = {nullptr, "", "def_weapon9"};
    for (const char* key : ignored) {
        player->RemoveWeapon(key);
        EXPECT_EQ(player->inventory.weapons, 0x25);
    }
    // The key leads to the pistol in slot 2, so bit 4 goes and 0x25 becomes 0x21. Its bullets go
    // with it, as in any drop of a weapon that uses ammunition.
    player->RemoveWeapon("def_weapon2");
    EXPECT_EQ(player->inventory.weapons, 0x21);
    EXPECT_EQ(player->inventory.ammo[1], 0);
}

// ---- what travels between maps ----

TEST_F(Inventory, PersistentInfoWritesHealthWeaponAndEnergyLimitAsIntegers) {
    zkPlayer* player = StartWithPlayer();
    // A negative health is written as it is, with no clamping to zero.
    player->health = -7;
    player->currentWeapon = 3;
    // The case without a key must come first, since the later ones set it on the same player. A
    // fraction is cut off and not rounded, so 12.9 is written as 12.
    const struct {
        const char* maxEnergy;
        const char* written;
    } cases[] = {{nullptr, "0"}, {"250", "250"}, {"12.9", "12"}};
    for (const auto& c : cases) {
        if (c.maxEnergy != nullptr) {
            player->spawnArgs.Set("max_ammo_energy", c.maxEnergy);
        }
        zkDict info;
        info.Set("stale", "1");
        player->SavePersistentInfo(info);
        EXPECT_STREQ(info.GetString("health"), "-7");
        EXPECT_STREQ(info.GetString("current_weapon"), "3");
        EXPECT_STREQ(info.GetString("max_ammo_energy"), c.written);
        EXPECT_EQ(info.FindKey("stale"), nullptr) << "the dictionary starts empty";
    }
}

TEST_F(Inventory, RestoringPersistentInfoTakesItsKeysHealthAndIdealWeapon) {
    // Single player takes health and weapon from the saved keys. Multiplayer drops them and starts
    // with health 100 and weapon 1. A client takes the health but leaves the ideal weapon alone,
    // so the -1 set before the call remains.
    const struct {
        bool multiplayer;
        bool client;
        int health;
        int idealWeapon;
    } cases[] = {{false, false, 37, 4}, {true, false, 100, 1}, {false, true, 37, -1}};
    zkPlayer* player = StartWithPlayer();
    for (const auto& c : cases) {
        // Restoring copies the saved keys into the player's arguments. If they were not deleted,
        // the multiplayer case would still find the 12 bullets of the case before it.
        for (const char* key : {"health", "current_weapon", "ammo_bullets"}) {
            player->spawnArgs.Delete(key);
        }
        zkDict& persistent = gameLocal.persistentPlayerInfo[0];
        persistent.Clear();
        persistent.Set("health", "37");
        persistent.Set("current_weapon", "4");
        persistent.Set("ammo_bullets", "12");
        gameLocal.isMultiplayer = c.multiplayer;
        gameLocal.isClient = c.client;
        player->idealWeapon = -1;
        player->RestorePersistentInfo();
        gameLocal.isMultiplayer = false;
        gameLocal.isClient = false;
        EXPECT_EQ(player->health, c.health) << c.multiplayer << c.client;
        EXPECT_EQ(player->idealWeapon, c.idealWeapon) << c.multiplayer << c.client;
        EXPECT_EQ(persistent.GetNumPairs(), c.multiplayer ? 0 : 3) << "multiplayer starts afresh";
        EXPECT_STREQ(player->spawnArgs.GetString("ammo_bullets"), c.multiplayer ? "" : "12");
        persistent.Clear();
    }
}

// A trigger kept in the persistent inventory from an earlier map fires when
// the player spawns on the map it names.
TEST_F(Inventory, ACarriedLevelTriggerFiresWhenThePlayerSpawns) {
    // StartWithPlayer cannot be used here, because the persistent keys have to be in place before
    // the player spawns, and so does the target the trigger names.
    StartTinyMap();
    SpawnTarget("gate");
    zkDict& persistent = gameLocal.persistentPlayerInfo[0];
    persistent.Clear();
    // The number of triggers comes first, and each trigger then has a level key and a trigger key
    // ending in its index from 0.
    persistent.Set("levelTriggers", "1");
    persistent.Set("levelTrigger_Level_0", "tiny");
    persistent.Set("levelTrigger_Trigger_0", "gate");
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->inventory.levelTriggers.Num(), 1);
    RunUntil(gameLocal.time + 32);
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"gate by player1"}));
    // This dictionary belongs to the global game object, and a player spawned by a later test
    // would inherit the trigger.
    persistent.Clear();
}

TEST_F(Inventory, LevelTriggersFireLastToFirstForTheMapNamedWithoutCase) {
    zkPlayer* player = StartWithPlayer();
    SpawnTarget("first");
    SpawnTarget("second");
    SpawnTarget("elsewhere");
    // The two entries with an empty level or trigger name are dropped, which leaves four. Of
    // these, one names another map and one a target that does not exist, so "first" and "second"
    // are left, and they fire in the reverse of the order they were added.
    const struct {
        const char* level;
        const char* trigger;
    } triggers[] = {{"TINY", "first"}, {"two", "elsewhere"}, {"", "first"}, {"tiny", ""},
                    {"tiny", "missing"}, {"Tiny", "second"}};
    for (const auto& t : triggers) {
        player->AddLevelTrigger(t.level, t.trigger);
    }
    EXPECT_EQ(player->inventory.levelTriggers.Num(), 4) << "both names are needed";
    player->ProcessEvent(&EV_Player_LevelTrigger);
    EXPECT_TRUE(mapLogicActivations.empty()) << "activated a millisecond later";
    RunUntil(gameLocal.time + 32);
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"second by player1", "first by player1"}));
}

}  // namespace
