/*
 * Drops an entity from the selection; one that is not selected is ignored.
 */
#include "game/EditEntities.h"

void zkEditEntities::RemoveSelectedEntity(zkEntity* ent) {
    const int index = selectedEntities.FindIndex(ent);
    if (index >= 0) {
        selectedEntities.RemoveIndex(index);
    }
}
