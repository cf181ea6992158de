// Where a monster's model is drawn: a pilot and a monster bound with
// "bindOrient" turn with what they are bound to, and with "bindAxis" the
// render axis is the bind master's outright.

#include "game/physics/Physics.h"
#include "game/specific/monsters/MonsterAI.h"

bool wqMonsterAI::GetVisualOffset(zkVec3& origin, zkMat3& axis) {
    if (IsActiveAF() || GetBindJoint() != -1) {
        return zkActor::GetVisualOffset(origin, axis);
    }
    origin = modelOffset;
    zkEntity* master = GetBindMaster();
    axis = master != nullptr && (IsPiloting() || bindOrient) ? master->GetPhysics()->GetAxis() : viewAxis;
    return true;
}

void wqMonsterAI::ComputeRenderTransform(zkVec3& origin, zkMat3& axis) {
    zkVec3 offsetOrigin;
    zkMat3 offsetAxis;
    GetVisualOffset(offsetOrigin, offsetAxis);
    zkEntity* master = GetBindMaster();
    axis = bindAxis && master != nullptr ? master->GetPhysics()->GetAxis() : offsetAxis * GetPhysics()->GetAxis();
    origin = GetPhysics()->GetOrigin() + offsetOrigin * axis;
}
