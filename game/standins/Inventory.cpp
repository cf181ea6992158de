/*
 * Looks up ammunition limits and finds or removes carried items by walking the list.
 */
#include "game/standins/Inventory.h"

#include "baselib/text/Str.h"

int zkInventory::MaxAmmoForAmmoName(const zkDict& playerArgs, const char* ammoName) const {
    // The name "shells" reads the key "max_shells".
    return playerArgs.GetInt(FormatTemp("max_%s", ammoName), "100");
}

zkDict* zkInventory::FindInventoryItem(const char* name) {
    for (int i = 0; i < items.Num(); i++) {
        if (zkStr::CompareNoCase(items[i].GetString("inv_name"), name) == 0) {
            return &items[i];
        }
    }
    return nullptr;
}

void zkInventory::RemoveInventoryItem(const zkDict* item) {
    for (int i = 0; i < items.Num(); i++) {
        // Compares addresses, not contents: a copy of a record removes nothing, so pass the
        // pointer FindInventoryItem gave.
        if (&items[i] == item) {
            items.RemoveIndex(i);
            return;
        }
    }
}
