/*
 * Removes, saves and restores lists of entity handles; each handle is looked up only at removal,
 * so an entity that has already gone is passed over.
 */
#include "game/specific/items/FxHandles.h"

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

namespace {
void PostRemoval(int handle) {
    if (zkEntity* fx = gameLocal.EntityForHandle(handle)) {
        fx->PostEventMS(&EV_ImmediateRemove, 0);
    }
}
}  // namespace

void RemoveFxEntities(zkList<int>& handles, fxRemovalOrder_t order) {
    if (order == fxRemovalOrder_t::NEWEST_FIRST) {
        for (int i = handles.Num() - 1; i >= 0; i--) {
            PostRemoval(handles[i]);
        }
    } else {
        for (int i = 0; i < handles.Num(); i++) {
            PostRemoval(handles[i]);
        }
    }
    // A second call then finds no handles and posts nothing.
    handles.Clear();
}

void SaveFxHandles(zkSaveGame* savefile, const zkList<int>& handles) {
    savefile->WriteInt(handles.Num());
    for (int i = 0; i < handles.Num(); i++) {
        savefile->WriteInt(handles[i]);
    }
}

// The count is not read here: for handles 7 and 9 the record holds 2, 7, 9, and reading starts at
// the 7.
void RestoreFxHandles(zkRestoreGame* savefile, int count, zkList<int>& handles) {
    handles.Clear();
    for (int i = 0; i < count; i++) {
        int handle = 0;
        savefile->ReadInt(handle);
        handles.Append(handle);
    }
}
