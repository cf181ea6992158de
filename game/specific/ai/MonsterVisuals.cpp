// Where a monster's model is drawn: a pilot and a monster bound with
// "bindOrient" turn with what they are bound to, and with "bindAxis" the
// render axis is the bind master's outright.

#include "game/GameLocal.h"
#include "game/actors/AFEntity.h"
#include "game/physics/Physics.h"
#include "game/specific/ai/MonsterAI.h"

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

// A bound body (a rider, a pilot) moves with its master after its head's own think: the head is placed on
// the body's joint again first, so that it is drawn where the body is drawn. Only here and not in
// ComputeRenderTransform, which the head's placement itself asks of the body.
void wqMonsterAI::UpdateModelTransform() {
    if (zkAFAttachment* headEnt = GetHeadEntity(); headEnt != nullptr && GetBindMaster() != nullptr) {
        headEnt->GetPhysics()->Evaluate(gameLocal.time - gameLocal.previousTime, gameLocal.time);
    }
    zkActor::UpdateModelTransform();
}

// A pilot takes its vehicle's axis; any other bound monster only refreshes its visuals, since its model
// offset is a position here and a turn of the master must not slide the model.
void wqMonsterAI::UpdateFromPhysics(bool /*moveBack*/) {
    if (zkEntity* master = GetBindMaster(); master != nullptr && InVehicle()) {
        physicsObj.SetAxis(master->GetPhysics()->GetAxis());
    }
    if (UpdateJointControllers()) {
        BecomeActive(THINK_PRESENT);
    }
    RefreshVisuals();
}
