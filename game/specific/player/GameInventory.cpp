/*
 * Applies named stats to a player's inventory and carries that inventory across map changes and
 * save games. Give picks a private giver by stat name, and the givers change the counts, weapon
 * bits and pulse flags, or the owner's health. GetPersistentData and RestoreInventory share one
 * set of dictionary keys, while Save and Restore share one byte order, so a change to one half of
 * a pair needs the same change in the other. RestoreInventory first reads back the written state
 * and then sends the dictionary's "item" and "weapon" lists through Give, so they add to it.
 * Ammunition names and numbers come from the ammunition table, and the helpers here accept that it
 * may be absent.
 */
#include "game/specific/player/GameInventory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "baselib/math/Math.h"
#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "game/GameLocal.h"
#include "game/weapons/Weapon.h"
#include "game/world/WorldSpawn.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"
#include "ui/UserInterface.h"

namespace {

constexpr const char* AMMO_TABLE = "ammo_types";
constexpr const char* NO_AMMO_TYPE = "ammo_none";
constexpr const char* AMMO_PREFIX = "ammo_";
// Must equal the length of AMMO_PREFIX, because Give compares just this many characters to
// recognise an ammunition stat.
constexpr int AMMO_PREFIX_LENGTH = 5;
constexpr const char* FISTS = "weaponobj_fists";
// The bow never becomes the ideal weapon on pickup and gives no weapon pulse.
constexpr const char* BOW = "weaponobj_bow";
// Number 0 stays out of the search, which lets WeaponNumForName return it for "no match".
constexpr int FIRST_WEAPON = 1;

// Requirement keys in the order they are judged.
struct requirementKey_t {
    const char* key;
    uint8_t bit;
};
// An ability needs a row here as well as its enum bit: without the row, UpdateRequirements would
// neither set nor clear the bit.
constexpr requirementKey_t REQUIREMENT_KEYS[] = {
    {"requirement_deathwalk", wqInventory::REQUIRES_DEATHWALK},
    {"requirement_spiritwalk", wqInventory::REQUIRES_SPIRITWALK},
    {"requirement_hawk", wqInventory::REQUIRES_HAWK},
    {"requirement_bowvision", wqInventory::REQUIRES_BOWVISION},
    {"requirement_lighter", wqInventory::REQUIRES_LIGHTER},
    {"requirement_wallwalk", wqInventory::REQUIRES_WALLWALK},
    {"requirement_hunterhand", wqInventory::REQUIRES_HUNTERHAND},
};

// Prefixes of the item keys that travel from map to map, in writing order.
constexpr const char* PERSISTENT_ITEM_PREFIXES[] = {"inv_", "def_", "passtogui_"};
// WritePersistentItems spells this prefix inside its own format string, so the two must change
// together. The underscore keeps the count key "items" and the list key "item" from matching.
constexpr const char* ITEM_KEY_PREFIX = "item_";
constexpr int ITEM_KEY_PREFIX_LENGTH = 5;

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The list split at every ',' with nothing trimmed.
zkList<zkStr> SplitList(const char* text) {
    // An empty text gives one empty name, and "a,,b" gives three with the middle one empty, so
    // both callers skip empty names. Blanks stay in: "a, b" yields "a" and " b".
    zkList<zkStr> names;
    zkStr name;
    for (const char* c = text;; c++) {
        if (*c == ',' || *c == '\0') {
            names.Append(name);
            name = "";
            if (*c == '\0') {
                return names;
            }
        } else {
            name += *c;
        }
    }
}

// The type names by number, as the ammunition table's first key of each
// number's decimal text; without the table no type has a name.
void AmmoNames(const char* names[zkInventory::MAX_AMMO_TYPES]) {
    for (int i = 0; i < zkInventory::MAX_AMMO_TYPES; i++) {
        // Callers pass an uninitialised array and read null as "no name", so each slot is cleared
        // before the table is looked at.
        names[i] = nullptr;
    }
    const zkDict* table = gameLocal.FindEntityDefDict(AMMO_TABLE, false);
    for (int i = 0; table != nullptr && i < table->GetNumPairs(); i++) {
        const zkDictPair* pair = table->GetPair(i);
        const int num = std::atoi(pair->GetValue());
        // atoi alone would read "3x" or "03" as 3 and plain words as 0. Printing the number again
        // and comparing it with the value lets through just the exact form "3". The null test
        // keeps the first key when two share a number.
        if (num >= 0 && num < zkInventory::MAX_AMMO_TYPES && names[num] == nullptr &&
            zkStr::Compare(FormatTemp("%d", num), pair->GetValue()) == 0) {
            names[num] = pair->GetKey();
        }
    }
}

// The number of "ammo_none"; type 0 without a table that names it.
int NoAmmoType() {
    const zkDict* table = gameLocal.FindEntityDefDict(AMMO_TABLE, false);
    return table != nullptr && table->FindKey(NO_AMMO_TYPE) != nullptr ? table->GetInt(NO_AMMO_TYPE) : 0;
}

// ---- what the inventory asks of its owner ----

wqPlayer* GamePlayer(zkEntity* owner) {
    // The givers receive a base player, so the type test has to come before the downcast. Callers
    // take null as an owner without the game's own player functions.
    return owner != nullptr && owner->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(owner) : nullptr;
}

// The definition name of the owner's weapon number ("" when it has none).
const char* WeaponDefName(const zkPlayer* owner, int num) {
    return owner->spawnArgs.GetString(FormatTemp("def_weapon%d", num));
}

// The first weapon number 1..15 whose definition is the name (case-sensitive); 0 when none.
int WeaponNumForName(const zkPlayer* owner, const char* name) {
    for (int num = FIRST_WEAPON; num <= zkInventory::LAST_WEAPON; num++) {
        if (zkStr::Compare(WeaponDefName(owner, num), name) == 0) {
            return num;
        }
    }
    return 0;
}

// An owner that is not a wqPlayer counts as being in its body, so this test does not stop it from
// switching weapons.
bool IsOutOfBody(zkPlayer* owner) {
    const wqPlayer* player = GamePlayer(owner);
    return player != nullptr && player->IsSpiritOrDeathWalking();
}

// Without a world entity the map counts as one that allows weapons.
bool NoWeaponsMap() {
    return gameLocal.worldEntity != nullptr && gameLocal.worldEntity->spawnArgs.GetInt("no_Weapons", "0") != 0;
}

// The pulse travels in the pickup-name event as flag bits alone; no name or icon is written after
// them.
void SendMaxHealthPulse(zkPlayer* owner) {
    uint8_t bytes[MAX_EVENT_PARAM_SIZE];
    zkBitMsg msg;
    msg.Init(bytes, sizeof(bytes));
    msg.WriteBits(zkPlayer::PICKUP_MAX_HEALTH_PULSE, zkPlayer::PICKUP_FLAG_BITS);
    owner->ServerSendEvent(zkPlayer::EVENT_PICKUPNAME, &msg, false, -1, owner->entityNumber, false);
}

// Each flag takes one byte, 0 or 1, so the saved block is MAX_WEAPONS bytes long whatever size the
// platform gives a bool. ReadFlags relies on that same length.
void WriteFlags(zkSaveGame* savefile, const bool (&flags)[zkInventory::MAX_WEAPONS]) {
    uint8_t bytes[zkInventory::MAX_WEAPONS];
    for (int i = 0; i < zkInventory::MAX_WEAPONS; i++) {
        bytes[i] = flags[i] ? 1 : 0;
    }
    savefile->Write(bytes, sizeof(bytes));
}

// Any non-zero byte is set: a save's byte is never read as a bool directly.
void ReadFlags(zkRestoreGame* savefile, bool (&flags)[zkInventory::MAX_WEAPONS]) {
    // Starts zeroed, so a byte that Read does not fill comes out as a cleared flag.
    uint8_t bytes[zkInventory::MAX_WEAPONS] = {};
    savefile->Read(bytes, sizeof(bytes));
    for (int i = 0; i < zkInventory::MAX_WEAPONS; i++) {
        flags[i] = bytes[i] != 0;
    }
}

}  // namespace

// The energy type stays empty until Clear or one of the restores sets it; the other fields get
// their start values in the class.
wqInventory::wqInventory() { energyType = ""; }

void wqInventory::Clear() {
    // The persistent dictionary does not carry these bits, so after RestoreInventory they stay 0
    // until UpdateRequirements runs.
    requirementFlags = 0;
    maxSpiritPower = 0;
    hasDeathwalked = false;
    storedHealth = 0;
    energyType = DEFAULT_ENERGY_TYPE;
    for (int i = 0; i < MAX_WEAPONS; i++) {
        altMode[i] = false;
        weaponRaised[i] = false;
        weaponSwitchBlockTime[i] = 0;
    }
    zoomFov = 0;
    zkInventory::Clear();
}

// ---- limits and queries ----

int wqInventory::MaxAmmoForType(const zkEntity* owner, const char* ammoName) const {
    if (ammoName == nullptr) {
        return 0;
    }
    // Answered before the owner is looked at, because this limit is kept in the inventory itself
    // and works with a null owner too.
    if (zkStr::CompareNoCase(ammoName, SPIRIT_POWER_AMMO) == 0) {
        return maxSpiritPower;
    }
    return owner != nullptr ? MaxAmmoForTypeBase(owner, ammoName) : 0;
}

int wqInventory::ListedAmmoIndex(const char* ammoName) {
    const zkDict* table = gameLocal.FindEntityDefDict(AMMO_TABLE, false);
    // AmmoIndexForName is asked only for names the table holds, so the -1 for an unlisted name
    // does not depend on how that call treats unknown names.
    if (table == nullptr || table->FindKey(ammoName) == nullptr) {
        return -1;
    }
    return AmmoIndexForName(ammoName);
}

float wqInventory::AmmoFraction(const zkEntity* owner, int ammoType) const {
    if (ammoType < 0 || ammoType >= MAX_AMMO_TYPES) {
        return 0.0f;
    }
    const float limit = static_cast<float>(MaxAmmoForType(owner, zkWeapon::GetAmmoNameForNum(ammoType)));
    // The floor of 1 avoids a division by zero for a type without a limit. With 40 rounds of 200
    // the result is 0.2, but 5 rounds with limit 0 give 5.0, so the result is not confined to the
    // range 0 to 1.
    return static_cast<float>(ammo[ammoType]) / (limit > 1.0f ? limit : 1.0f);
}

int wqInventory::HasAmmo(int ammoType, int amount) {
    if (ammoType < 0 || ammoType >= MAX_AMMO_TYPES) {
        return 0;
    }
    // The test for amount 0 must stay ahead of the division below. The range test comes earlier
    // still, so a type outside the table gives 0 even when the amount is 0.
    if (ammoType == NoAmmoType() || amount == 0 || ammo[ammoType] < 0) {
        return -1;
    }
    // Integer division drops the remainder: 7 rounds at 2 per shot give 3 shots, and 1 round gives
    // none.
    return ammo[ammoType] / amount;
}

int wqInventory::HasAltAmmoForWeapon(const char* weaponName) {
    // Starts at 0, so if the lookup sets no cost, HasAmmo reports a type within range as
    // unlimited.
    int ammoRequired = 0;
    const int ammoType = GetWeaponAltAmmoInfo(weaponName, &ammoRequired);
    return HasAmmo(ammoType, ammoRequired);
}

void wqInventory::AddPickupName(const char* name, const char* icon, bool isWeapon) {
    if (icon == nullptr || icon[0] == '\0') {
        return;
    }
    zkPickupItemName notice;
    if (zkStr::CompareNoCaseN(name, zkLangDict::ID_PREFIX, zkLangDict::ID_PREFIX_LENGTH) == 0) {
        notice.name = common->GetLanguageDict().GetString(name);
    } else {
        notice.name = name;
    }
    notice.icon = icon;
    notice.isWeapon = isWeapon;
    pickupItemNames.Append(notice);
}

void wqInventory::UpdateRequirements(zkEntity* owner) {
    if (owner == nullptr) {
        return;
    }
    // Each bit is either set or cleared on every call, so an ability goes away again once its
    // requirement is no longer met. The hawk step must follow the loop because it reads the bit
    // decided here.
    for (const requirementKey_t& requirement : REQUIREMENT_KEYS) {
        const zkStr required = owner->spawnArgs.GetString(requirement.key, "");
        if (gameLocal.RequirementMet(owner, required, false)) {
            requirementFlags |= requirement.bit;
        } else {
            // The complement is computed as an int and cut back to eight bits, so 0x04 becomes
            // 0xFB and the other abilities keep their bits.
            requirementFlags &= static_cast<uint8_t>(~requirement.bit);
        }
    }
    // A player whose definition names no bird has none to call: asking would only warn of an empty class name.
    if (owner->IsType(wqPlayer::Type) && HasRequirement(REQUIRES_HAWK) &&
        owner->spawnArgs.GetString("def_hawkpower")[0] != '\0') {
        static_cast<wqPlayer*>(owner)->GiveHawk();
    }
}

bool wqInventory::GiveItemDef(const zkDict* itemDef) {
    if (itemDef == nullptr) {
        return false;
    }
    if (FindInventoryItem(itemDef->GetString("inv_name")) != nullptr) {
        return false;
    }
    // The list holds a pointer to a dictionary allocated here, so the inventory does not depend on
    // the definition passed in.
    items.Append(new zkDict(*itemDef));
    return true;
}

// ---- giving ----

// An amount from an item or a console may reach the int range's end: the sums stop there instead of wrapping.
bool wqInventory::Give(zkPlayer* owner, const zkDict&, const char* statName, const char* value, int* idealWeapon,
                       bool) {
    // Whole names are compared, ignoring case, so "maxhealth" does not land here. Ammunition is
    // the one stat matched by prefix, with the full name passed on to find its type.
    if (zkStr::CompareNoCase(statName, "health") == 0 || zkStr::CompareNoCase(statName, "healthspecial") == 0) {
        return GiveHealth(owner, statName, value);
    }
    if (zkStr::CompareNoCaseN(statName, AMMO_PREFIX, AMMO_PREFIX_LENGTH) == 0) {
        return GiveAmmo(owner, statName, value);
    }
    if (zkStr::CompareNoCase(statName, "item") == 0) {
        return GiveItems(value);
    }
    if (zkStr::CompareNoCase(statName, "weapon") == 0) {
        return GiveWeapons(owner, value, idealWeapon);
    }
    if (zkStr::CompareNoCase(statName, "maxhealth") == 0) {
        return GiveMaxHealth(owner, value);
    }
    if (zkStr::CompareNoCase(statName, "maxspirit") == 0) {
        return GiveMaxSpirit(owner, value);
    }
    return false;
}

bool wqInventory::GiveHealth(zkPlayer* owner, const char* statName, const char* value) {
    if (owner == nullptr) {
        return false;
    }
    // Suppose maxHealth is 150 and the owner has 100 health in multiplayer: "health" is refused at
    // the limit of 100, while "healthspecial" with 25 raises it to 125. In single player both
    // names use maxHealth.
    int limit = maxHealth;
    if (gameLocal.isMultiplayer && zkStr::CompareNoCase(statName, "health") == 0) {
        limit = MULTIPLAYER_HEALTH_LIMIT;
    }
    if (owner->health >= limit) {
        return false;
    }
    owner->health = ClampToInt(static_cast<int64_t>(owner->health) + std::atoi(value));
    if (owner->health > limit) {
        owner->health = limit;
    }
    owner->healthPulse = true;
    return true;
}

bool wqInventory::GiveAmmo(zkPlayer* owner, const char* statName, const char* value) {
    const int type = AmmoIndexForName(statName);
    const int limit = MaxAmmoForType(owner, statName);
    // A type without a limit key has limit 0, so a count of 0 already counts as full and nothing
    // is given.
    if (ammo[type] >= limit) {
        return false;
    }
    const int amount = std::atoi(value);
    // An amount of 0 changes no count and starts no pulse, yet the stat is still reported as
    // given. Otherwise the sum is cut to the limit: 45 plus 10 with a limit of 50 leaves 50.
    if (amount != 0) {
        ammo[type] = ClampToInt(static_cast<int64_t>(ammo[type]) + amount);
        if (limit > 0 && ammo[type] > limit) {
            ammo[type] = limit;
        }
        ammoPulse = true;
        if (owner != nullptr && zkStr::CompareNoCase(statName, SPIRIT_POWER_AMMO) == 0) {
            owner->spiritPulse = true;
        }
    }
    return true;
}

bool wqInventory::GiveItems(const char* value) {
    const zkList<zkStr> names = SplitList(value);
    for (int i = 0; i < names.Num(); i++) {
        if (names[i].Length() > 0) {
            // An item name without a definition arrives as null and is passed over quietly,
            // whereas an unknown weapon name raises a game error.
            GiveItemDef(gameLocal.FindEntityDefDict(names[i].c_str(), false));
        }
    }
    // True whatever the list held, even when each named item was already carried.
    return true;
}

bool wqInventory::GiveWeapons(zkPlayer* owner, const char* value, int* idealWeapon) {
    if (owner == nullptr) {
        return false;
    }
    bool gave = false;
    const zkList<zkStr> names = SplitList(value);
    for (int i = 0; i < names.Num(); i++) {
        const char* name = names[i].c_str();
        // An empty name (no list, or ",,") names no weapon; it would match the first number without a definition.
        if (name[0] == '\0') {
            continue;
        }
        const int num = WeaponNumForName(owner, name);
        if (num == 0) {
            gameLocal.Error("Unknown weapon '%s'", name);
        }
        // Weapon numbers start at 1, so bit 0 is not used by this list; number 3, for example, is
        // bit 0x8.
        const int bit = 1 << num;
        // Read afresh for each name, so a weapon listed twice is already owned the second time.
        const bool owned = (weapons & bit) != 0;
        // In multiplayer an owned weapon can be given again, which returns true, unless its
        // definition needs no ammunition and a second one would add nothing.
        if (gameLocal.isMultiplayer && owned) {
            const zkDict* def = gameLocal.FindEntityDefDict(name, false);
            if (def != nullptr && def->GetInt("ammoRequired", "0") == 0) {
                continue;
            }
        }
        // Comes before the unlock, so a weapon the map forbids is neither unlocked nor added. The
        // fists are exempt.
        if (NoWeaponsMap() && zkStr::Compare(name, FISTS) != 0) {
            continue;
        }
        // Must precede the test for owned weapons. RestoreInventory sets the weapon bits before it
        // gives the list, so a listed weapon may arrive here as already owned and would otherwise
        // miss its unlock.
        if (wqPlayer* player = GamePlayer(owner); player != nullptr) {
            player->UnlockWeapon(num);
        }
        if (owned && !gameLocal.isMultiplayer) {
            continue;
        }
        const bool isBow = zkStr::Compare(name, BOW) == 0;
        // Single player switches whatever the user setting says; multiplayer follows
        // "ui_autoSwitch".
        const bool autoSwitch = owner->GetUserInfo().GetInt("ui_autoSwitch", "0") != 0 || !gameLocal.isMultiplayer;
        // Each qualifying name overwrites the one before, so the last one in the list becomes the
        // ideal weapon. RestoreInventory passes null and so leaves the choice alone.
        if (autoSwitch && idealWeapon != nullptr && !IsOutOfBody(owner) && !isBow) {
            *idealWeapon = num;
        }
        if (!isBow) {
            weaponPulse = true;
        }
        weapons |= bit;
        gave = true;
    }
    return gave;
}

bool wqInventory::GiveMaxHealth(zkPlayer* owner, const char* value) {
    // The owner is tested for null first, so a null owner cannot match a null local player. The
    // local player's display is pulsed directly; on a server, another player's pulse goes out as
    // an event.
    if (owner != nullptr && owner == gameLocal.GetLocalPlayer()) {
        if (owner->hud != nullptr) {
            owner->hud->HandleNamedEvent("maxHealthPulse");
        }
    } else if (owner != nullptr && gameLocal.isMultiplayer && gameLocal.isServer && !gameLocal.isClient) {
        SendMaxHealthPulse(owner);
    }
    // In multiplayer the value replaces the maximum, in single player it is added. With a maximum
    // of 100, a value of "25" gives 25 in the first case and 125 in the second.
    if (gameLocal.isMultiplayer) {
        maxHealth = std::atoi(value);
    } else {
        maxHealth = ClampToInt(static_cast<int64_t>(maxHealth) + std::atoi(value));
    }
    return true;
}

bool wqInventory::GiveMaxSpirit(zkPlayer* owner, const char* value) {
    // Only the limit grows; the spirit power held in the ammunition counts stays as it was.
    maxSpiritPower = ClampToInt(static_cast<int64_t>(maxSpiritPower) + std::atoi(value));
    if (owner != nullptr && owner->hud != nullptr) {
        owner->hud->HandleNamedEvent("maxSpiritPulse");
    }
    return true;
}

// ---- the persistent dictionary ----

void wqInventory::GetPersistentData(zkDict& dict) {
    dict.Set("maxhealth", FormatTemp("%i", maxHealth));
    dict.Set("max_ammo_spiritpower", FormatTemp("%i", maxSpiritPower));
    dict.Set("bHasDeathwalked", FormatTemp("%i", hasDeathwalked ? 1 : 0));
    dict.Set("storedHealth", FormatTemp("%i", storedHealth));
    dict.Set("energyType", energyType.c_str());
    dict.Set("zoomFov", FormatTemp("%i", zoomFov));
    const char* names[MAX_AMMO_TYPES];
    AmmoNames(names);
    // Counts are stored under type names instead of numbers, so they still find their type if the
    // table is renumbered. A type the table does not name is not carried over.
    for (int i = 0; i < MAX_AMMO_TYPES; i++) {
        if (names[i] != nullptr) {
            dict.Set(names[i], FormatTemp("%i", ammo[i]));
        }
    }
    for (int i = 0; i < MAX_WEAPONS; i++) {
        dict.Set(FormatTemp("altMode_%i", i), altMode[i] ? "1" : "0");
        dict.Set(FormatTemp("weaponRaised_%i", i), weaponRaised[i] ? "1" : "0");
    }
    WritePersistentItems(dict);
    dict.Set("weapon_bits", FormatTemp("%i", weapons));
    dict.Set("levelTriggers", FormatTemp("%i", levelTriggers.Num()));
    for (int i = 0; i < levelTriggers.Num(); i++) {
        dict.Set(FormatTemp("levelTrigger_Level_%i", i), levelTriggers[i].levelName.c_str());
        dict.Set(FormatTemp("levelTrigger_Trigger_%i", i), levelTriggers[i].triggerName.c_str());
    }
}

void wqInventory::WritePersistentItems(zkDict& dict) const {
    // Counts written items, not list positions, so the numbers have no gaps. If the first of three
    // items has no "inv_" key, the other two become item_0 and item_1 and "items" is 2.
    int written = 0;
    for (int i = 0; i < items.Num(); i++) {
        const zkDict& item = *items[i];
        bool hasInventoryKey = false;
        for (int k = 0; k < item.GetNumPairs() && !hasInventoryKey; k++) {
            hasInventoryKey = StartsWith(item.GetPair(k)->GetKey(), PERSISTENT_ITEM_PREFIXES[0]);
        }
        if (!hasInventoryKey) {
            continue;
        }
        for (const char* prefix : PERSISTENT_ITEM_PREFIXES) {
            for (int k = 0; k < item.GetNumPairs(); k++) {
                const zkDictPair* pair = item.GetPair(k);
                if (StartsWith(pair->GetKey(), prefix)) {
                    // The blank ends the number for the reader: "inv_name" of the first written
                    // item becomes "item_0 inv_name". Item keys with none of the three prefixes
                    // are lost at the map change.
                    dict.Set(FormatTemp("item_%i %s", written, pair->GetKey()), pair->GetValue());
                }
            }
        }
        written++;
    }
    dict.Set("items", FormatTemp("%i", written));
}

void wqInventory::RestoreInventory(zkPlayer* owner, const zkDict& dict) {
    // Items and level triggers are appended below, so the old ones have to go first or they would
    // mix with the restored ones.
    Clear();
    maxHealth = dict.GetInt("maxhealth", "100");
    hasDeathwalked = dict.GetInt("bHasDeathwalked", "0") != 0;
    storedHealth = dict.GetInt("storedHealth", "0");
    energyType = dict.GetString("energyType", DEFAULT_ENERGY_TYPE);
    zoomFov = dict.GetInt("zoomFov", "0");
    maxSpiritPower = dict.GetInt("max_ammo_spiritpower", "0");
    const char* names[MAX_AMMO_TYPES];
    AmmoNames(names);
    for (int i = 0; i < MAX_AMMO_TYPES; i++) {
        if (names[i] != nullptr) {
            ammo[i] = dict.GetInt(names[i], "0");
        }
    }
    for (int i = 0; i < MAX_WEAPONS; i++) {
        altMode[i] = dict.GetInt(FormatTemp("altMode_%i", i), "0") != 0;
        weaponRaised[i] = dict.GetInt(FormatTemp("weaponRaised_%i", i), "0") != 0;
    }
    RestorePersistentItems(dict);
    // Runs after the written items are back, so GiveItemDef can refuse a listed item whose
    // "inv_name" is already carried.
    Give(owner, dict, "item", dict.GetString("item"), nullptr, true);
    // This assignment replaces the whole mask, so it must come before the "weapon" list, whose
    // bits it would otherwise wipe out.
    weapons = dict.GetInt("weapon_bits", "0");
    Give(owner, dict, "weapon", dict.GetString("weapon"), nullptr, false);
    RestoreLevelTriggers(dict);
    // Stays after the weapon list, because GiveWeapons sets the pulse and a restored weapon would
    // otherwise look like a new pickup.
    weaponPulse = false;
}

// One pass over the pairs: each "item_<k> <key>" goes to item k. Every written
// item has at least one key, so no more items than pairs are made.
void wqInventory::RestorePersistentItems(const zkDict& dict) {
    int count = dict.GetInt("items", "0");
    // With "items" at 1000 and 12 pairs in the dictionary, 12 items are made. A negative count
    // makes none, and each key below then fails the test against it.
    if (count > dict.GetNumPairs()) {
        count = dict.GetNumPairs();
    }
    for (int k = 0; k < count; k++) {
        items.Append(new zkDict);
    }
    for (int i = 0; i < dict.GetNumPairs(); i++) {
        const zkDictPair* pair = dict.GetPair(i);
        const char* key = pair->GetKey();
        if (std::strncmp(key, ITEM_KEY_PREFIX, ITEM_KEY_PREFIX_LENGTH) != 0) {
            continue;
        }
        const char* digits = key + ITEM_KEY_PREFIX_LENGTH;
        char* end = nullptr;
        // strtol also accepts leading blanks, signs and zeros, so the test below checks the first
        // digit and compares the number printed again: "item_01 x" is refused. A number too large
        // for a long comes back as the largest long, which the count test rejects before the cast
        // to int.
        const long k = std::strtol(digits, &end, 10);
        // Only the form "item_%i " that the writer makes: decimal digits, then one blank.
        if (end == digits || *end != ' ' || digits[0] < '0' || digits[0] > '9' || k >= count ||
            zkStr::CompareN(FormatTemp("%i ", static_cast<int>(k)), digits, static_cast<int>(end - digits) + 1) != 0) {
            continue;
        }
        // For "item_1 inv_name" k is 1 and end points at the blank, so item 1 gets its original
        // key "inv_name" back.
        items[static_cast<int>(k)]->Set(end + 1, pair->GetValue());
    }
}

void wqInventory::RestoreLevelTriggers(const zkDict& dict) {
    int count = dict.GetInt("levelTriggers", "0");
    // Each trigger was written as two pairs.
    if (count > dict.GetNumPairs() / 2) {
        count = dict.GetNumPairs() / 2;
    }
    for (int k = 0; k < count; k++) {
        zkLevelTrigger trigger;
        trigger.levelName = dict.GetString(FormatTemp("levelTrigger_Level_%i", k));
        trigger.triggerName = dict.GetString(FormatTemp("levelTrigger_Trigger_%i", k));
        levelTriggers.Append(trigger);
    }
}

// ---- save games ----

void wqInventory::Save(zkSaveGame* savefile) const {
    // The stream carries no field names, so this order and these sizes are the format; Restore has
    // to read the same sequence.
    zkInventory::Save(savefile);
    savefile->WriteBool(hasDeathwalked);
    savefile->Write(&maxSpiritPower, sizeof(maxSpiritPower));
    savefile->Write(&requirementFlags, sizeof(requirementFlags));
    savefile->WriteInt(storedHealth);
    savefile->WriteString(energyType.c_str());
    WriteFlags(savefile, altMode);
    WriteFlags(savefile, weaponRaised);
    savefile->WriteInt(zoomFov);
}

void wqInventory::Restore(zkRestoreGame* savefile) {
    zkInventory::Restore(savefile);
    savefile->ReadBool(hasDeathwalked);
    savefile->Read(&maxSpiritPower, sizeof(maxSpiritPower));
    savefile->Read(&requirementFlags, sizeof(requirementFlags));
    savefile->ReadInt(storedHealth);
    savefile->ReadString(energyType);
    ReadFlags(savefile, altMode);
    ReadFlags(savefile, weaponRaised);
    savefile->ReadInt(zoomFov);
    // The save holds no lock-out times, so those left from before the load are dropped; otherwise
    // they would go on blocking weapons by a different game clock.
    for (int& blockTime : weaponSwitchBlockTime) {
        blockTime = 0;
    }
}
