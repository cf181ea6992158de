#include "game/physics/Physics.h"

#include "game/GameLocal.h"
#include "game/entity/Entity.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"

// The interface cannot be created by class name: a warning and no object.
zkTypeRecord zkPhysics::Type("zkPhysics", "zkClass", zkPhysics::eventCallbacks, zkPhysics::CreateInstance,
                             static_cast<classSpawnFunc_t>(&zkPhysics::Spawn),
                             static_cast<classSaveFunc_t>(&zkPhysics::Save),
                             static_cast<classRestoreFunc_t>(&zkPhysics::Restore));
zkClass* zkPhysics::CreateInstance() {
    gameLocal.Warning("Cannot instanciate abstract class %s.", "zkPhysics");
    return nullptr;
}
zkTypeRecord* zkPhysics::GetType() const { return &zkPhysics::Type; }
const zkEventCallback zkPhysics::eventCallbacks[] = {
ZK_END_CLASS

void zkPhysics::RestoreSelf(zkRestoreGame* savefile, zkEntity*& self) {
    zkEntity* named = nullptr;
    savefile->ReadObject(named);
    const zkClass* owner = savefile->RestoringObject();
    // Refused before it is taken: the failed load's deletions still reach the entity the physics has.
    if (named != nullptr && owner != nullptr && named != owner) {
        savefile->Error("zkPhysics::RestoreSelf: the physics of a '%s' names '%s' as its entity",
                        owner->GetClassname(), named->GetName());
    }
    self = named;
}

void zkPhysics::RefuseForeignClipModel(zkRestoreGame* savefile, const zkClipModel* model, const zkEntity* self) {
    if (model != nullptr && model->GetEntity() != nullptr && model->GetEntity() != self) {
        savefile->Error("zkPhysics: a clip model of the physics of '%s' belongs to another entity",
                        self != nullptr ? self->GetName() : "");
    }
}

void zkPhysics::SetClipBox(const zkBounds& bounds, float density) {
    zkTraceModel trm;
    trm.InitBoxTopology();
    trm.SetupBox(bounds);
    SetClipModel(new zkClipModel(trm), density, 0, true);
}

zkVec3 OriginFromMaster(const zkEntity& self, const zkVec3& localOrigin) {
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    self.GetMasterTransform(masterOrigin, masterAxis);
    return masterOrigin + localOrigin * masterAxis;
}

zkMat3 AxisFromMaster(const zkEntity& self, const zkMat3& localAxis) {
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    self.GetMasterTransform(masterOrigin, masterAxis);
    return localAxis * masterAxis;
}

void PlacementUnderMaster(const zkEntity& self, const zkVec3& origin, const zkMat3& axis, bool orientated,
                          zkVec3& localOrigin, zkMat3& localAxis) {
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    self.GetMasterTransform(masterOrigin, masterAxis);
    const zkMat3 inverse = masterAxis.Transpose();
    localOrigin = (origin - masterOrigin) * inverse;
    localAxis = orientated ? axis * inverse : axis;
}

traceResult_t CollisionAtRest(const zkPhysics& physics, const zkVec3& normal, int entityNum) {
    traceResult_t trace{};
    trace.fraction = 0.0f;
    trace.endpos = physics.GetOrigin();
    trace.endAxis = physics.GetAxis();
    trace.c.point = trace.endpos;
    trace.c.normal = normal;
    trace.c.entityNum = entityNum;
    return trace;
}

int zkPhysics::SnapTimeToPhysicsFrame(int time) {
    const int sum = time + PHYSICS_FRAME_MSEC - 1;
    return sum - sum % PHYSICS_FRAME_MSEC;
}

void ClearImpactInfo(impactInfo_t* info) {
    info->invMass = 0.0f;
    info->invInertiaTensor.Zero();
    info->position = vec3Zero;
    info->velocity = vec3Zero;
}
