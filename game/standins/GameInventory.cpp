/*
 * Queues pickup notices for display names and icons, and reads health and ammunition limits.
 */
#include "game/standins/GameInventory.h"

void wqInventory::AddPickupName(const char* name, const char* icon, bool isWeapon) {
    if (icon[0] == '\0') {
        return;
    }
    zkPickupItemName notice;
    notice.name = name;
    notice.icon = icon;
    notice.isWeapon = isWeapon;
    pickupItemNames.Append(notice);
}

int wqInventory::MaxAmmoForType(const zkEntity* owner, const char* ammoName) const {
    // Null stops here, so MaxAmmoForTypeBase gets only real names.
    return ammoName != nullptr ? MaxAmmoForTypeBase(owner, ammoName) : 0;
}

// Only maxHealth changes; the owner is unused.
void wqInventory::RestoreInventory(zkPlayer*, const zkDict& dict) { maxHealth = dict.GetInt("maxhealth", "100"); }
