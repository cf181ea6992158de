/*
 * Registers the actor class and answers where its eyes are and whose body an attachment stands
 * for.
 */
#include "game/standins/Actor.h"

#include "game/physics/Physics.h"

ZK_CLASS_DECLARATION(zkAFEntity_Gibbable, zkActor)
ZK_END_CLASS

zkVec3 zkActor::GetEyePosition() const {
    const zkPhysics* body = GetPhysics();
    // Gravity (0,0,-1) and origin height 100 give eyes at 168.
    return body->GetOrigin() - body->GetGravityNormal() * eyeHeight;
}

zkEntity* AttachmentBodyOrSelf(zkEntity* ent) {
    if (ent != nullptr && ent->IsType(zkAFAttachment::Type)) {
        return static_cast<zkAFAttachment*>(ent)->GetBody();
    }
    return ent;
}
