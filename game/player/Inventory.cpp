/*
 * Keeps a player's ammo counts, clips, weapon bits and carried items, and writes them to and reads
 * them from a save. Ammo questions start from a weapon name, which leads through its entity
 * definition to a fire info definition that gives the ammo type and the cost of a shot; HasAmmo
 * and UseAmmo then work on the count for that type. The item dictionaries are owned by the list,
 * so whatever takes one out must also delete it. Save and Restore have to visit the same fields in
 * the same order.
 */
#include "game/player/Inventory.h"

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/weapons/Weapon.h"

namespace {
constexpr int NO_CLIP = -1;

// Smallest stored sizes, so that a count read from a save can be checked against the bytes left.
constexpr int STRING_BYTES = SAVED_INT_BYTES;
constexpr int DICT_BYTES = SAVED_INT_BYTES;
// Two strings, two ints, a float and one byte for the bool, matching the fields Save writes for a
// notice.
constexpr int NOTICE_BYTES = 2 * STRING_BYTES + 2 * SAVED_INT_BYTES + static_cast<int>(sizeof(float)) + 1;
constexpr int TRIGGER_BYTES = 2 * STRING_BYTES;

// Checks the count before the caller starts a loop that allocates or appends that many entries.
int ReadCount(zkRestoreGame* savefile, int minItemBytes, const char* what) {
    int count = 0;
    savefile->ReadInt(count);
    savefile->CheckCount(count, minItemBytes, what);
    return count;
}

}  // namespace

zkInventory::zkInventory() {
    items.SetGranularity(LIST_DEFAULT_GRANULARITY);
    levelTriggers.SetGranularity(LIST_DEFAULT_GRANULARITY);
    pickupItemNames.SetGranularity(LIST_DEFAULT_GRANULARITY);
    Clear();
}

zkInventory::~zkInventory() { DeleteItems(); }

// The list holds plain pointers, so the dictionaries are deleted here before the list itself is
// emptied.
void zkInventory::DeleteItems() {
    for (int i = 0; i < items.Num(); i++) {
        items[i]->Clear();
        delete items[i];
    }
    items.Clear();
}

void zkInventory::Clear() {
    maxHealth = 0;
    weapons = 0;
    for (int i = 0; i < MAX_AMMO_TYPES; i++) {
        ammo[i] = 0;
    }
    for (int i = 0; i < MAX_WEAPONS; i++) {
        // Differs from 0, which is a clip with no rounds in it.
        clip[i] = NO_CLIP;
    }
    DeleteItems();
    levelTriggers.Clear();
    pickupItemNames.Clear();
    ammoPredictTime = 0;
    ammoPulse = false;
    weaponPulse = false;
}

void zkInventory::GetPersistentData(zkDict&) {}

void zkInventory::RestoreInventory(zkPlayer*, const zkDict&) {}

bool zkInventory::Give(zkPlayer*, const zkDict&, const char*, const char*, int*, bool) { return true; }

// Two lookups: the weapon definition names a fire info definition under fireInfoKey, and that one
// holds the ammo type and the cost. Both results are used right after their null checks, so the
// code relies on gameLocal.Error not returning.
int zkInventory::FireInfoAmmo(const char* weaponName, const char* fireInfoKey, int* ammoRequired) const {
    const zkDict* weaponDef = gameLocal.FindEntityDefDict(weaponName, false);
    if (weaponDef == nullptr) {
        gameLocal.Error("Unknown weapon in decl '%s'", weaponName);
    }
    const char* fireInfoName = weaponDef->GetString(fireInfoKey);
    const zkDict* fireInfo = gameLocal.FindEntityDefDict(fireInfoName, false);
    if (fireInfo == nullptr) {
        gameLocal.Error("Unknown fireinfo in decl '%s'", fireInfoName);
    }
    // Optional, since Drop needs just the ammo type and passes null.
    if (ammoRequired != nullptr) {
        *ammoRequired = fireInfo->GetInt("ammoRequired", "0");
    }
    return AmmoIndexForName(fireInfo->GetString("ammoType", ""));
}

int zkInventory::GetWeaponAmmoInfo(const char* weaponName, int* ammoRequired) const {
    return FireInfoAmmo(weaponName, "def_fireInfo", ammoRequired);
}

int zkInventory::GetWeaponAltAmmoInfo(const char* weaponName, int* ammoRequired) const {
    return FireInfoAmmo(weaponName, "def_altFireInfo", ammoRequired);
}

int zkInventory::AmmoIndexForName(const char* ammoName) { return zkWeapon::GetAmmoNumForName(ammoName); }

int zkInventory::MaxAmmoForTypeBase(const zkEntity* owner, const char* ammoName) {
    // The limit comes from the owner's spawn arguments: an ammo name of "shells" reads the key
    // "max_shells", and a missing key gives 0.
    return owner->spawnArgs.GetInt(FormatTemp("max_%s", ammoName), "0");
}

// Number of shots the count allows, rounded down: 7 rounds at 2 a shot give 3, and 1 round gives
// 0. A result of -1 means no limit, so callers must test for 0 and not for a positive number.
int zkInventory::HasAmmo(int ammoType, int amount) {
    if (!ValidAmmoType(ammoType)) {
        return 0;
    }
    // Type 0, a free shot and a negative count all mean unlimited. Testing amount here also keeps
    // the division below from dividing by zero.
    if (ammoType == 0 || amount == 0 || ammo[ammoType] < 0) {
        return -1;
    }
    return ammo[ammoType] / amount;
}

int zkInventory::HasAmmoForWeapon(const char* weaponName) {
    int ammoRequired = 0;
    const int ammoType = GetWeaponAmmoInfo(weaponName, &ammoRequired);
    return HasAmmo(ammoType, ammoRequired);
}

bool zkInventory::UseAmmo(int ammoType, int amount) {
    if (HasAmmo(ammoType, amount) == 0) {
        return false;
    }
    // A negative count stands for unlimited ammo and must stay as it is; subtracting from it would
    // be pointless and no time is stamped.
    if (ammo[ammoType] >= 0) {
        ammo[ammoType] -= amount;
        ammoPredictTime = gameLocal.time;
    }
    return true;
}

zkDict* zkInventory::FindInventoryItem(const char* name) {
    for (int i = 0; i < items.Num(); i++) {
        const char* itemName = items[i]->GetString("inv_name");
        // Items without an inv_name are passed over, so an empty name finds nothing.
        if (itemName[0] != '\0' && zkStr::CompareNoCase(itemName, name) == 0) {
            return items[i];
        }
    }
    return nullptr;
}

// Matches by address, so an equal copy of the dictionary removes nothing. On a match the caller's
// pointer is dangling afterwards.
void zkInventory::RemoveInventoryItem(const zkDict* item) {
    for (int i = 0; i < items.Num(); i++) {
        if (items[i] == item) {
            delete items[i];
            items.RemoveIndex(i);
            return;
        }
    }
}

void zkInventory::RemoveInventoryItem(const char* name) {
    for (int i = 0; i < items.Num(); i++) {
        if (zkStr::CompareNoCase(items[i]->GetString("inv_name"), name) == 0) {
            delete items[i];
            // Takes out the pointer that was just deleted. Only the first item with the name goes;
            // the return also avoids walking on through a list whose indexes have shifted.
            items.RemoveIndex(i);
            return;
        }
    }
}

int zkInventory::Drop(const zkDict& spawnArgs, const char* weaponName, int weaponSlot) {
    zkStr name = weaponName != nullptr ? weaponName : "";
    // With slot -1 the slot is searched by weapon name; with a slot but no name, the name is read
    // from the slot's key. When both are given they are used as they are, without checking that
    // they belong together.
    if (weaponSlot == -1) {
        for (weaponSlot = 0; weaponSlot < MAX_WEAPONS; weaponSlot++) {
            if (zkStr::CompareNoCase(spawnArgs.GetString(FormatTemp("def_weapon%d", weaponSlot)), name.c_str()) == 0) {
                break;
            }
        }
        if (weaponSlot == MAX_WEAPONS) {
            gameLocal.Error("Unknown weapon '%s'", name.c_str());
        }
    } else if (weaponName == nullptr) {
        name = spawnArgs.GetString(FormatTemp("def_weapon%d", weaponSlot));
    }
    // The slot is used as a shift count and as an index into clip, so it has to be in range from
    // here on.
    if (weaponSlot < 0 || weaponSlot >= MAX_WEAPONS) {
        gameLocal.Error("Unknown weapon '%s'", name.c_str());
    }
    // Clears just this weapon's bit: dropping slot 3 turns 13 into 5.
    weapons &= ~(1 << weaponSlot);
    const int ammoType = GetWeaponAmmoInfo(name.c_str(), nullptr);
    // Ammo is counted by type, so other weapons that use the same type lose theirs as well. For
    // type 0 the clip and the counts stay untouched.
    if (ammoType != 0) {
        clip[weaponSlot] = NO_CLIP;
        ammo[ammoType] = 0;
    }
    return ammoType;
}

void zkInventory::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(maxHealth);
    savefile->WriteInt(weapons);
    savefile->WriteInt(ammoPredictTime);
    // The ammo and clip arrays are stored without a length, so changing MAX_AMMO_TYPES or
    // MAX_WEAPONS changes the save layout.
    for (int count : ammo) {
        savefile->WriteInt(count);
    }
    for (int rounds : clip) {
        savefile->WriteInt(rounds);
    }
    savefile->WriteInt(items.Num());
    for (int i = 0; i < items.Num(); i++) {
        savefile->WriteDict(items[i]);
    }
    savefile->WriteInt(pickupItemNames.Num());
    for (int i = 0; i < pickupItemNames.Num(); i++) {
        const zkPickupItemName& notice = pickupItemNames[i];
        savefile->WriteString(notice.icon.c_str());
        savefile->WriteString(notice.name.c_str());
        savefile->WriteInt(notice.age);
        savefile->WriteInt(notice.slideTime);
        savefile->WriteFloat(notice.fade);
        savefile->WriteBool(notice.isWeapon);
    }
    savefile->WriteInt(levelTriggers.Num());
    for (int i = 0; i < levelTriggers.Num(); i++) {
        savefile->WriteString(levelTriggers[i].levelName.c_str());
        savefile->WriteString(levelTriggers[i].triggerName.c_str());
    }
    savefile->WriteBool(ammoPulse);
    savefile->WriteBool(weaponPulse);
}

// Items, notices and triggers are appended to what is already there, so the inventory should be
// empty when this is called.
void zkInventory::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(maxHealth);
    savefile->ReadInt(weapons);
    savefile->ReadInt(ammoPredictTime);
    for (int& count : ammo) {
        savefile->ReadInt(count);
    }
    for (int& rounds : clip) {
        savefile->ReadInt(rounds);
    }
    const int numItems = ReadCount(savefile, DICT_BYTES, "zkInventory::Restore: invalid item count");
    for (int i = 0; i < numItems; i++) {
        zkDict* item = new zkDict;
        // Appended before it is read, so the list already owns the dictionary if reading it does
        // not finish.
        items.Append(item);
        savefile->ReadDict(item);
    }
    const int numNotices = ReadCount(savefile, NOTICE_BYTES, "zkInventory::Restore: invalid pickup notice count");
    for (int i = 0; i < numNotices; i++) {
        zkPickupItemName notice;
        savefile->ReadString(notice.icon);
        savefile->ReadString(notice.name);
        savefile->ReadInt(notice.age);
        savefile->ReadInt(notice.slideTime);
        savefile->ReadFloat(notice.fade);
        savefile->ReadBool(notice.isWeapon);
        pickupItemNames.Append(notice);
    }
    const int numTriggers = ReadCount(savefile, TRIGGER_BYTES, "zkInventory::Restore: invalid level trigger count");
    for (int i = 0; i < numTriggers; i++) {
        zkLevelTrigger trigger;
        savefile->ReadString(trigger.levelName);
        savefile->ReadString(trigger.triggerName);
        levelTriggers.Append(trigger);
    }
    savefile->ReadBool(ammoPulse);
    savefile->ReadBool(weaponPulse);
}
