/*
 * Resolves the entity handle to its physics object on each evaluation, then takes one of four
 * paths: alignment to a reference entity, a set velocity for articulated figures, a soft spring
 * for light bodies, or a critically damped spring for the rest. The physics pointer is only a
 * cache of the last evaluation, so SetEntity and Restore null it and the next Evaluate fills it
 * again. The handles are what a save carries.
 */
#include "game/physics/forces/Force_Converge.h"

#include <cmath>

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/actors/Actor.h"
#include "game/entity/Entity.h"

ZK_CLASS_DECLARATION(zkForce, wqForce_Converge)
ZK_END_CLASS

namespace {
constexpr float ALIGN_SPRING_SHARE = 0.5f;
// Critical damping is 2 * sqrt(k * m), written here as sqrt(4 * k * m): tension 100 and mass 25
// give 100.
constexpr float CRITICAL_DAMPING_FACTOR = 4.0f;

// Players' physics is looked up by name: the articulated-figure branch
// keeps only the vertical pull of a player standing on ground.
bool IsPlayerPhysics(const zkPhysics* physics) {
    const zkTypeRecord* playerPhysics = zkClass::GetClass("zkPhysics_Player");
    return playerPhysics != nullptr && physics->IsType(*playerPhysics);
}
}  // namespace

void wqForce_Converge::SetEntity(zkEntity* ent, int newBodyId, const zkVec3& newBodyPoint) {
    entityHandle = gameLocal.GetSpawnId(ent);
    bodyId = newBodyId;
    bodyPoint = newBodyPoint;
    physics = nullptr;
}

void wqForce_Converge::SetReferenceEntity(zkEntity* ent) { referenceHandle = gameLocal.GetSpawnId(ent); }

void wqForce_Converge::SetConvergeTime(float time) { convergeTime = time < MIN_CONVERGE_TIME ? MIN_CONVERGE_TIME : time; }

// Matches only the object cached by the last Evaluate. The reference, target and spring settings
// survive, so a later SetEntity continues with them.
void wqForce_Converge::RemovePhysics(const zkPhysics* phys) {
    if (gameLocal.EntityForHandle(entityHandle) != nullptr && phys == physics) {
        entityHandle = 0;
        bodyId = 0;
        bodyPoint = vec3Zero;
        physics = nullptr;
    }
}

// Pulls the two ends of the entity's x extent onto swapped ends of the same extent laid along the
// reference's axis[1], so axis[0] comes to point against it. With lo = -10 and hi = 30, the ends
// are drawn to +30 and -10 there, which puts the entity's origin 20 along that axis.
void wqForce_Converge::EvaluateAligned(const zkEntity* ent, const zkEntity* reference) {
    const zkBounds& bounds = physics->GetBounds(-1);
    const float lo = bounds.min.x;
    const float hi = bounds.max.x;
    const zkVec3& origin = ent->GetPhysics()->GetOrigin();
    const zkMat3& axis = ent->GetAxis();
    const zkVec3& referenceOrigin = reference->GetPhysics()->GetOrigin();
    const zkMat3& referenceAxis = reference->GetAxis();
    const zkVec3 a = origin + axis[0] * lo;
    const zkVec3 b = referenceOrigin + referenceAxis[1] * hi;
    const zkVec3 c = origin + axis[0] * hi;
    const zkVec3 d = referenceOrigin + referenceAxis[1] * lo;
    const zkVec3 velocity = physics->GetLinearVelocity(0);
    const float mass = physics->GetMass(-1);
    const float damping = std::sqrt(tension * CRITICAL_DAMPING_FACTOR * mass);
    // The low end gets a damped spring at half strength. The high end gets an undamped pull that
    // grows with mass and ignores tension and slack; acting at separate points, the two also turn
    // the body.
    physics->AddForce(bodyId, a, ((a - b) * (-tension * slack) - velocity * damping) * ALIGN_SPRING_SHARE);
    physics->AddForce(bodyId, c, (d - c) * (CRITICAL_DAMPING_FACTOR * mass));
}

void wqForce_Converge::ConvergeFigure(const zkEntity* ent, const zkVec3& displacement) {
    if (ent->entityFlags.tooHeavyForTractor) {
        return;
    }
    // Covers the whole displacement in convergeTime: 12 units at 0.1 s give a speed of 120. The
    // velocity is replaced, not added to, so mass plays no part.
    zkVec3 velocity = -displacement / convergeTime;
    if (ent->IsType(zkActor::Type) && IsPlayerPhysics(physics) && physics->HasGroundContacts()) {
        // Only the pull along the up axis survives, and in its own direction: a player standing on a
        // ceiling is still drawn towards the target, not pushed away from it.
        const zkVec3& down = physics->GetGravityNormal();
        velocity.Set(velocity.x * std::fabs(down.x), velocity.y * std::fabs(down.y), velocity.z * std::fabs(down.z));
    }
    physics->SetLinearVelocity(velocity, bodyId);
}

void wqForce_Converge::Evaluate(int) {
    const zkEntity* ent = gameLocal.EntityForHandle(entityHandle);
    if (ent == nullptr) {
        physics = nullptr;
        return;
    }
    // Fetched anew each time, so a physics object the entity has since exchanged is not used.
    physics = ent->GetPhysics();
    if (physics == nullptr) {
        return;
    }
    const zkVec3 pos = physics->GetOrigin(bodyId) + bodyPoint * physics->GetAxis(bodyId);
    // Tested before the kind of body, so figures and light bodies are aligned too. Once the
    // reference no longer resolves, the pull towards the target takes over.
    if (const zkEntity* reference = gameLocal.EntityForHandle(referenceHandle)) {
        EvaluateAligned(ent, reference);
        return;
    }
    const zkVec3 displacement = (pos - target) * slack;
    if (ent->IsType(zkAFEntity_Base::Type)) {
        ConvergeFigure(ent, displacement);
        return;
    }
    const float mass = physics->GetMass(-1);
    const zkVec3 velocity = physics->GetLinearVelocity(0);
    if (lowMassLaw && mass < LOW_MASS_LIMIT) {
        // Multiplying the whole force by mass makes the acceleration the same for every light
        // body. Tension 50000 gives soft = 10 and a damping of about 3.16, half the critical 6.32
        // when slack is 1, so the body overshoots a little before it settles.
        const float soft = LOW_MASS_TENSION_SCALE * tension;
        physics->AddForce(bodyId, pos, (displacement * -soft - velocity * std::sqrt(soft)) * mass);
        return;
    }
    const float damping = std::sqrt(tension * CRITICAL_DAMPING_FACTOR * mass);
    physics->AddForce(bodyId, pos, displacement * -tension - velocity * damping);
}

void wqForce_Converge::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(entityHandle);
    savefile->WriteInt(referenceHandle);
    savefile->WriteVec3(target);
    savefile->WriteVec3(bodyPoint);
    savefile->WriteInt(bodyId);
    savefile->WriteFloat(convergeTime);
    savefile->WriteFloat(tension);
    savefile->WriteFloat(slack);
    savefile->WriteBool(lowMassLaw);
}

// Reads in the order Save wrote; a field added to one has to be added at the same place in the
// other.
void wqForce_Converge::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(entityHandle);
    savefile->ReadInt(referenceHandle);
    savefile->ReadVec3(target);
    savefile->ReadVec3(bodyPoint);
    savefile->ReadInt(bodyId);
    float restoredTime = DEFAULT_CONVERGE_TIME;
    savefile->ReadFloat(restoredTime);
    // The figure branch divides by it: a stored 0 must not come back as 0.
    SetConvergeTime(restoredTime);
    savefile->ReadFloat(tension);
    savefile->ReadFloat(slack);
    savefile->ReadBool(lowMassLaw);
    physics = nullptr;
}
