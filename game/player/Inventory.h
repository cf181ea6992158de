#ifndef GAME_INVENTORY_H
#define GAME_INVENTORY_H

// What a player carries: its maximum health, the weapon slots it owns, an
// ammunition count per ammunition type and a clip count per weapon slot, the
// inventory items (each a dictionary named by its "inv_name"), the triggers
// to fire when a named map starts, and the pickup notices the HUD shows.
// Every player embeds the game's own inventory, which derives from this one
// and overrides most of the virtual operations.

#include "baselib/containers/Dict.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkEntity;
class zkPlayer;
class zkSaveGame;
class zkRestoreGame;

// A trigger to activate when the player reaches the named map.
struct zkLevelTrigger {
    zkStr levelName;
    zkStr triggerName;
};

// A pickup notice for the HUD, which ages and fades it.
struct zkPickupItemName {
    zkStr name;
    zkStr icon;
    int age = 0;        // ms shown so far
    int slideTime = 0;  // kept with the notice in saves
    float fade = 0.0f;
    bool isWeapon = false;
};

class zkInventory {
public:
    static constexpr int MAX_AMMO_TYPES = 16;
    static constexpr int MAX_WEAPONS = 16;
    static constexpr int LAST_WEAPON = MAX_WEAPONS - 1;

    zkInventory();
    virtual ~zkInventory();
    zkInventory(const zkInventory&) = delete;
    zkInventory& operator=(const zkInventory&) = delete;

    // Empties the record: no health limit, weapons, ammunition, clips, items, triggers or notices.
    virtual void Clear();
    // Writes what travels to the next map; nothing here.
    virtual void GetPersistentData(zkDict& dict);
    // Rebuilds the record from what travelled from the last map; nothing here.
    virtual void RestoreInventory(zkPlayer* owner, const zkDict& dict);
    // Gives one stat; the game's inventory decides what that means, here everything is taken.
    virtual bool Give(zkPlayer* owner, const zkDict& spawnArgs, const char* statName, const char* value,
                      int* idealWeapon, bool updateHud);
    // Shots the ammunition allows for the weapon definition; -1 is unlimited.
    virtual int HasAmmoForWeapon(const char* weaponName);
    // Shots of the amount each; -1 (unlimited) for type 0, an amount of 0 or a negative count.
    virtual int HasAmmo(int ammoType, int amount);
    // Takes the amount unless no shot is left; an unlimited count never changes.
    virtual bool UseAmmo(int ammoType, int amount);

    // The ammunition type and amount per shot of the weapon's fire (alternate fire); the
    // amount is written only when asked for. Unknown weapons and fire infos stop the game.
    int GetWeaponAmmoInfo(const char* weaponName, int* ammoRequired) const;
    int GetWeaponAltAmmoInfo(const char* weaponName, int* ammoRequired) const;
    static int AmmoIndexForName(const char* ammoName);
    // The owner's "max_<ammo name>" key; 0 without one.
    static int MaxAmmoForTypeBase(const zkEntity* owner, const char* ammoName);

    // The first item whose non-empty "inv_name" equals the name, ignoring case; null when none.
    zkDict* FindInventoryItem(const char* name);
    // Removes and deletes the item; later items move down one place.
    void RemoveInventoryItem(const zkDict* item);
    void RemoveInventoryItem(const char* name);

    // Gives up the weapon (found by name when the slot is -1, or the slot's weapon when the
    // name is null): clears its owned bit, and its clip and ammunition when it uses any.
    // Returns its ammunition type.
    int Drop(const zkDict& spawnArgs, const char* weaponName, int weaponSlot);

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int maxHealth = 0;
    int weapons = 0;  // bit n: the player owns weapon slot n
    int ammo[MAX_AMMO_TYPES] = {};
    int clip[MAX_WEAPONS] = {};
    int ammoPredictTime = 0;  // game ms of the last ammunition use
    zkList<zkDict*> items;
    bool ammoPulse = false;
    bool weaponPulse = false;
    zkList<zkLevelTrigger> levelTriggers;
    zkList<zkPickupItemName> pickupItemNames;

private:
    int FireInfoAmmo(const char* weaponName, const char* fireInfoKey, int* ammoRequired) const;
    void DeleteItems();
    static bool ValidAmmoType(int ammoType) { return ammoType >= 0 && ammoType < MAX_AMMO_TYPES; }
};

#endif
