#ifndef GAME_SPECIFIC_PLAYER_GAMEINVENTORY_H
#define GAME_SPECIFIC_PLAYER_GAMEINVENTORY_H

// The game's own inventory, embedded in every player: the game's rules for
// giving stats, weapons, items and ammunition, the dictionary that carries
// the inventory from map to map, the ammunition limits taken from the
// owner's "max_" keys, and the game's own state (abilities unlocked by items,
// the spirit-power limit, the death-walk flag, a stored health, the energy
// weapon's energy, per-weapon alternate-mode, raised and switch lock-out
// state, and the zoom field of view).
//
// Restoring the persistent dictionary reads counts from it, so it takes no
// count larger than the dictionary could have written: a count past the
// number of pairs would only make empty items or triggers.

#include <cstdint>

#include "game/player/Inventory.h"

class wqInventory : public zkInventory {
public:
    // Abilities whose requirement the owner meets, one bit per requirement key.
    enum requirement_t : uint8_t {
        REQUIRES_WALLWALK = 0x01,    // "requirement_wallwalk"
        REQUIRES_SPIRITWALK = 0x02,  // "requirement_spiritwalk"
        REQUIRES_HAWK = 0x04,        // "requirement_hawk"
        REQUIRES_BOWVISION = 0x08,   // "requirement_bowvision"
        REQUIRES_LIGHTER = 0x10,     // "requirement_lighter"
        REQUIRES_HUNTERHAND = 0x20,  // "requirement_hunterhand"
        REQUIRES_DEATHWALK = 0x40,   // "requirement_deathwalk"
    };
    static constexpr const char* DEFAULT_ENERGY_TYPE = "energy_plasma";
    static constexpr const char* SPIRIT_POWER_AMMO = "ammo_spiritpower";
    // Health givers stop here in multiplayer ("healthspecial" goes to the maximum).
    static constexpr int MULTIPLAYER_HEALTH_LIMIT = 100;

    wqInventory();

    // Zeroes the game's fields (the energy type back to plasma), then the base record.
    void Clear() override;
    // Writes counts, flags, items with "inv_" keys, the owned weapons and level triggers.
    void GetPersistentData(zkDict& dict) override;
    // Clears, then rebuilds from the dictionary and gives its "item" and "weapon" lists.
    void RestoreInventory(zkPlayer* owner, const zkDict& dict) override;
    // One stat: "health"/"healthspecial", an "ammo_" type, "item" and "weapon"
    // lists, "maxhealth" or "maxspirit". True when something was given. An
    // unknown weapon name is a game error.
    bool Give(zkPlayer* owner, const zkDict& spawnArgs, const char* statName, const char* value, int* idealWeapon,
              bool updateHud) override;
    // -1 (unlimited) for the "ammo_none" type or an amount of 0 or a negative
    // count, else whole shots; 0 for a type outside the table's range.
    int HasAmmo(int ammoType, int amount) override;
    // The limit of the type for the owner: the spirit-power limit, else the
    // owner's "max_<name>" key; 0 for a null name or without the key.
    virtual int MaxAmmoForType(const zkEntity* owner, const char* ammoName) const;

    // Appends a pickup notice (language text for a "#str_" name); an empty icon gives none.
    void AddPickupName(const char* name, const char* icon, bool isWeapon);
    // The count over the larger of 1 and the type's limit.
    float AmmoFraction(const zkEntity* owner, int ammoType) const;
    // Recomputes the requirement bits from the owner's "requirement_" keys.
    void UpdateRequirements(zkEntity* owner);
    // Carries a copy of the definition unless an item of its non-empty "inv_name" is held.
    bool GiveItemDef(const zkDict* itemDef);
    // Shots the alternate fire's ammunition allows; -1 is unlimited.
    int HasAltAmmoForWeapon(const char* weaponName);
    // The ammunition number of a name the ammunition table lists; -1 when it does not, so that
    // a data set without that ammunition simply has none of it (HasAmmo gives 0 for -1).
    static int ListedAmmoIndex(const char* ammoName);
    bool HasRequirement(requirement_t bit) const { return (requirementFlags & bit) != 0; }

    // The base record, then the game's fields (the switch lock-outs are not saved).
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    uint8_t requirementFlags = 0;
    int maxSpiritPower = 0;
    bool hasDeathwalked = false;
    int storedHealth = 0;
    zkStr energyType;
    bool altMode[MAX_WEAPONS] = {};
    bool weaponRaised[MAX_WEAPONS] = {};
    int weaponSwitchBlockTime[MAX_WEAPONS] = {};  // game ms; multiplayer only
    int zoomFov = 0;

private:
    bool GiveHealth(zkPlayer* owner, const char* statName, const char* value);
    bool GiveAmmo(zkPlayer* owner, const char* statName, const char* value);
    bool GiveItems(const char* value);
    bool GiveWeapons(zkPlayer* owner, const char* value, int* idealWeapon);
    bool GiveMaxHealth(zkPlayer* owner, const char* value);
    bool GiveMaxSpirit(zkPlayer* owner, const char* value);
    void WritePersistentItems(zkDict& dict) const;
    void RestorePersistentItems(const zkDict& dict);
    void RestoreLevelTriggers(const zkDict& dict);
};

#endif
