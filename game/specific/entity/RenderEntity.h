#ifndef GAME_SPECIFIC_RENDERENTITY_H
#define GAME_SPECIFIC_RENDERENTITY_H

// The first game layer above the plain entity. It can keep a combat model:
// a clip model of the entity's render model (the "rendermodel" contents
// bit), linked exactly where the render entity is drawn, so traces against
// that bit hit the drawn pose. Only entities with "useCombatModel" build one.
// It also announces, with "<modelDefHandleIsValid>", the moment its render
// entity first gets a definition in the render world.

#include "game/entity/Entity.h"

class wqRenderEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqRenderEntity)

public:
    wqRenderEntity() = default;
    ~wqRenderEntity() override;

    void Think() override;
    void PresentRenderEntity() override;

    virtual void CreateCombatModel(int handle);
    virtual void UpdateCombatModel(zkEntity* owner, int handle);

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    const zkClipModel* GetCombatModel() const { return combatModel; }

private:
    bool UsesCombatModel() const;
    // Builds the combat model when missing and refits it to the handle's render entity.
    void FitCombatModel(int handle);
    void Event_ModelDefHandleIsValid();

    zkClipModel* combatModel = nullptr;
};

#endif
