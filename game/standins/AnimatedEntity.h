#ifndef GAME_STANDINS_ANIMATEDENTITY_H
#define GAME_STANDINS_ANIMATEDENTITY_H

// Stand-in for the game's animated entity until its issue builds it: it
// gives the classes below it (figures, actors, players, weapons) the hooks
// they call (combat model, last think hook, wound manager, joints by name);
// the game's own animated behaviour is not built.

#include "game/AnimatedEntity.h"

class zkClipModel;

class wqAnimatedEntity : public zkAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqAnimatedEntity)

public:
    // With a model on the animator, a wound manager for animated entities.
    wqWoundManagerRenderEntity* CreateWoundManager() const override;
    virtual zkClipModel* GetCombatModel() const { return nullptr; }
    // Called last by the articulated-figure entity's think; nothing here.
    virtual void AnimatedHook138() {}
    // The named joint's world transform now; false for an unknown joint.
    bool GetJointWorldTransformByName(const char* jointName, zkVec3& origin, zkMat3& axis);
};

#endif
