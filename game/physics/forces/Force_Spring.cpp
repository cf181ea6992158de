/*
 * Pulls two points together when the spring between them is longer than its rest length and pushes
 * them apart when it is shorter. Each Evaluate resolves the stored handles into world positions,
 * works out one force along the line between them and applies it with opposite signs to the ends
 * that still have an entity. InitSpring and SetEndpoints only store values, so their order does
 * not matter.
 */
#include "game/physics/forces/Force_Spring.h"

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/entity/Entity.h"

ZK_CLASS_DECLARATION(zkForce, zkForce_Spring)
ZK_END_CLASS

void zkForce_Spring::InitSpring(float newKstretch, float newKcompress, float newDamping, float newRestLength) {
    Kstretch = newKstretch;
    Kcompress = newKcompress;
    damping = newDamping;
    restLength = newRestLength;
}

void zkForce_Spring::SetEndpoints(zkEntity* ent1, int body1, const zkVec3& point1, zkEntity* ent2, int body2,
                                  const zkVec3& point2) {
    ends[0] = {gameLocal.GetSpawnId(ent1), body1, point1};
    ends[1] = {gameLocal.GetSpawnId(ent2), body2, point2};
}

void zkForce_Spring::RemoveEntity(zkEntity* ent) {
    for (end_t& end : ends) {
        if (gameLocal.EntityForHandle(end.handle) == ent) {
            end.handle = 0;
        }
    }
}

bool zkForce_Spring::Place(const end_t& end, zkVec3& position, zkVec3& velocity) const {
    // Set before the lookup, so an end without an entity still gives the other end a resting point
    // to work against.
    position = end.point;
    velocity = vec3Zero;
    const zkEntity* ent = gameLocal.EntityForHandle(end.handle);
    if (ent == nullptr) {
        return false;
    }
    const zkPhysics* physics = ent->GetPhysics();
    position = physics->GetOrigin(end.body) + end.point * physics->GetAxis(end.body);
    // Only the damping term uses the velocity, so an undamped spring skips the impact query.
    if (damping > 0.0f) {
        impactInfo_t info;
        physics->GetImpactInfo(end.body, position, &info);
        velocity = info.velocity;
    }
    return true;
}

void zkForce_Spring::Evaluate(int) {
    zkVec3 position[2];
    zkVec3 velocity[2];
    const bool live[2] = {Place(ends[0], position[0], velocity[0]), Place(ends[1], position[1], velocity[1])};

    zkVec3 v = position[1] - position[0];
    const float lengthSqr = v.LengthSqr();
    // The part of the ends' relative velocity that lies along the spring. It needs v at full
    // length, so it comes before Normalize; coinciding ends would divide by zero.
    const zkVec3 dampingForce =
        lengthSqr != 0.0f ? v * (damping * ((velocity[1] - velocity[0]) * v / lengthSqr)) : vec3Zero;
    const float length = v.Normalize();

    // Stretched, end 1 is pulled towards end 2; compressed, pushed away.
    const bool stretched = length > restLength;
    const float stiffness = stretched ? Kstretch : Kcompress;
    // Leaves before the damping too: with Kcompress 0 a shortened spring applies nothing.
    if (stiffness <= 0.0f) {
        return;
    }
    const float extension = length - restLength;
    // Grows with the square of the extension: 3 units at stiffness 100 give 900 before damping.
    // Squaring loses the direction, hence the separate sign.
    const zkVec3 force = v * (extension * extension * stiffness) - dampingForce;
    const float sign = stretched ? 1.0f : -1.0f;
    for (int i = 0; i < 2; i++) {
        if (live[i]) {
            zkPhysics* physics = gameLocal.EntityForHandle(ends[i].handle)->GetPhysics();
            physics->AddForce(ends[i].body, position[i], force * (i == 0 ? sign : -sign));
        }
    }
}

void zkForce_Spring::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(Kstretch);
    savefile->WriteFloat(Kcompress);
    savefile->WriteFloat(damping);
    savefile->WriteFloat(restLength);
    for (const end_t& end : ends) {
        savefile->WriteInt(end.handle);
        savefile->WriteInt(end.body);
        savefile->WriteVec3(end.point);
    }
}

void zkForce_Spring::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(Kstretch);
    savefile->ReadFloat(Kcompress);
    savefile->ReadFloat(damping);
    savefile->ReadFloat(restLength);
    for (end_t& end : ends) {
        savefile->ReadInt(end.handle);
        savefile->ReadInt(end.body);
        savefile->ReadVec3(end.point);
    }
}
