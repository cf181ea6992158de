/*
 * Picks a wound manager by whether the animator has a model, and resolves joint names to world
 * transforms at the current game time.
 */
#include "game/standins/AnimatedEntity.h"

#include "game/GameLocal.h"
#include "game/standins/WoundManager.h"

ZK_CLASS_DECLARATION(zkAnimatedEntity, wqAnimatedEntity)
ZK_END_CLASS

wqWoundManagerRenderEntity* wqAnimatedEntity::CreateWoundManager() const {
    auto* self = const_cast<wqAnimatedEntity*>(this);
    if (self->animator.ModelHandle() != nullptr) {
        return new wqWoundManagerAnimatedEntity(self);
    }
    return new wqWoundManagerRenderEntity(self);
}

bool wqAnimatedEntity::GetJointWorldTransformByName(const char* jointName, zkVec3& origin, zkMat3& axis) {
    const int joint = animator.GetJointHandle(jointName);
    // An unknown name gives -1, which stops here and leaves origin and axis untouched.
    return joint != -1 && GetJointWorldTransformAt(joint, gameLocal.time, origin, axis);
}
