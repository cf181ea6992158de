#ifndef GAME_STANDINS_INVENTORY_H
#define GAME_STANDINS_INVENTORY_H

// Stand-in for the player's inventory until the inventory issue builds it.

#include "baselib/containers/List.h"
#include "baselib/containers/Dict.h"

// What the player carries: maximum health, owned weapons, ammunition counts
// and item records (each a dictionary named by its "inv_name").
struct zkInventory {
    static constexpr int MAX_AMMO_TYPES = 16;
    int maxHealth = 100;
    int weapons = 0;
    int ammo[MAX_AMMO_TYPES] = {};
    zkList<zkDict> items;
    // The maximum count of an ammunition type: the player's "max_<name>" key, 100 without one.
    int MaxAmmoForAmmoName(const zkDict& playerArgs, const char* ammoName) const;
    // The item whose "inv_name" equals the name ignoring case; null when none.
    zkDict* FindInventoryItem(const char* name);
    // Removes the item (a record of this inventory); later items move up.
    void RemoveInventoryItem(const zkDict* item);
};

#endif
