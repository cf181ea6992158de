#ifndef GAME_STANDINS_GAMEINVENTORY_H
#define GAME_STANDINS_GAMEINVENTORY_H

// Stand-in for the game's own inventory until the game's player issue builds
// it: it keeps the base record's rules, notes pickup notices and knows the
// ammunition limits; abilities unlocked by items are not built.

#include "game/Inventory.h"

class wqInventory : public zkInventory {
public:
    // Appends a notice with the name and icon; an empty icon gives none.
    void AddPickupName(const char* name, const char* icon, bool isWeapon);
    // Takes the health limit ("maxhealth", 100 without it); the rest of the record is not built.
    void RestoreInventory(zkPlayer* owner, const zkDict& dict) override;
    // The abilities that items unlock are not built: nothing changes.
    void UpdateRequirements(zkEntity*) {}
    // The owner's "max_<name>" key; 0 for a null name.
    int MaxAmmoForType(const zkEntity* owner, const char* ammoName) const;
};

#endif
