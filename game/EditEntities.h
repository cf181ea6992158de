#ifndef GAME_EDITENTITIES_H
#define GAME_EDITENTITIES_H

// The entities selected in the entity edit modes. The game object creates
// it at the first map start and drops an entity from the selection when
// the entity is unregistered; selecting and drawing come with the edit
// modes.

#include "baselib/containers/List.h"

class zkEntity;

class zkEditEntities {
public:
    // Removes the entity from the selection (its selected flag is left).
    void RemoveSelectedEntity(zkEntity* ent);

private:
    zkList<zkEntity*> selectedEntities;
};

#endif
