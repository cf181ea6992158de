#ifndef GAME_EDIT_EDITENTITIES_H
#define GAME_EDIT_EDITENTITIES_H

// The entity edit modes: with g_editEntityMode set, the entities of one
// family near the player are marked with boxes and texts, and the attack
// button selects the one under the crosshair and opens its editor. The game
// object creates this at the first map start and drops an entity from the
// selection when the entity is unregistered.

#include "baselib/containers/List.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"

class zkEntity;
class zkTypeRecord;

class zkEditEntities {
public:
    static constexpr int SELECT_INTERVAL_MS = 300;
    static constexpr float SELECT_DISTANCE = 4096.0f;
    static constexpr float VIEW_RANGE = 512.0f;
    static constexpr float TEXT_RANGE = 128.0f;
    static constexpr int MODE_COUNT = 7;

    zkEditEntities();

    // Sets the entity's selected flag and lists it once.
    void AddSelectedEntity(zkEntity* ent);
    // Removes the entity from the selection (its selected flag is left).
    void RemoveSelectedEntity(zkEntity* ent);
    // Clears the flag of every listed entity and empties the list.
    void ClearSelectedEntities();
    // Selects the entity of a selectable class along the ray; true also while
    // a recent selection holds the next one back, so the weapon stays quiet.
    bool SelectEntity(const zkVec3& origin, const zkVec3& dir, const zkEntity* skip);
    // Draws the markers of the current mode.
    void DisplayEntities();

    int NumSelected() const { return selectedEntities.Num(); }

private:
    struct SelectableClass {
        const zkTypeRecord* type;
        zkStr textKey;
    };

    // Rebuilds the class list from g_editEntityMode.
    void BuildSelectableClasses();
    // The index of the first selectable class the entity belongs to, -1 for none.
    int SelectableIndex(const zkEntity* ent) const;
    void DisplayEntity(zkEntity* ent, int classIndex, const zkVec3& playerOrigin, const zkMat3& textAxis) const;

    int nextSelectTime = 0;
    zkList<SelectableClass> selectableClasses;
    zkList<zkEntity*> selectedEntities;
};

#endif
