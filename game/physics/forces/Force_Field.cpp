/*
 * Pushes the trace-model bodies that overlap the field's clip model. Evaluate gathers candidates
 * by bounding box, filters them through Selects, confirms the overlap against the real shape and
 * passes each body to Push, which applies a force, a velocity or an impulse. An entity with
 * several touching bodies is pushed once for each. The field owns its clip model, so a model
 * handed to SetClipModel must not be deleted elsewhere.
 */
#include "game/physics/forces/Force_Field.h"


#include "baselib/geometry/Bounds.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics.h"
#include "game/physics/actor/Physics_Monster.h"
#include "game/physics/actor/Physics_Player.h"
#include "game/specific/player/Player.h"
#include "game/world/WorldSpawn.h"

ZK_CLASS_DECLARATION(zkForce, zkForce_Field)
ZK_END_CLASS

namespace {

zkVec3 RandomTorqueDirection() {
    // Drawn in separate statements because C++ leaves the evaluation order of constructor
    // arguments open, and the x, y, z order decides which random number goes where.
    const float x = gameLocal.RandomCentred();
    const float y = gameLocal.RandomCentred();
    const float z = gameLocal.RandomCentred();
    zkVec3 t(x, y, z);
    // Three zero draws have no direction; the z axis replaces them so that the result has unit
    // length.
    if (t.Normalize() == 0.0f) {
        t.Set(0.0f, 0.0f, 1.0f);
    }
    return t;
}
}  // namespace

zkForce_Field::~zkForce_Field() { delete clipModel; }

// Splits the vector into direction and strength: (0, 0, -300) becomes dir (0, 0, -1) and magnitude
// 300.
void zkForce_Field::SetUniform(const zkVec3& force) {
    dir = force;
    magnitude = dir.Normalize();
    type = FORCEFIELD_UNIFORM;
}

void zkForce_Field::SetExplosion(float newMagnitude) {
    magnitude = newMagnitude;
    type = FORCEFIELD_EXPLOSION;
}

void zkForce_Field::SetImplosion(float newMagnitude) {
    magnitude = newMagnitude;
    type = FORCEFIELD_IMPLOSION;
}

void zkForce_Field::SetClipModel(zkClipModel* model) {
    // Setting the model already held must not delete it, or the field would keep a dangling
    // pointer.
    if (clipModel != nullptr && clipModel != model) {
        delete clipModel;
    }
    clipModel = model;
}

bool zkForce_Field::Selects(const zkEntity* ent) const {
    const zkPhysics* physics = ent->GetPhysics();
    // With both flags set, players pass, noclip ones included. With playerOnly alone, players go
    // on to the noclip test below.
    if (playerOnly) {
        if (!physics->IsType(zkPhysics_Player::Type)) {
            return false;
        }
        if (monsterOnly) {
            return true;
        }
    } else if (monsterOnly) {
        return physics->IsType(zkPhysics_Monster::Type);
    }
    // The type test has to come first, as it is what makes the static_cast valid.
    return !(ent->IsType(zkPlayer::Type) && static_cast<const zkPlayer*>(ent)->noclip);
}

zkVec3 zkForce_Field::DirectionFor(const zkVec3& bodyOrigin) const {
    zkVec3 f;
    switch (type) {
        case FORCEFIELD_UNIFORM:
            return dir;
        case FORCEFIELD_EXPLOSION:
            // Points away from the field's origin: with the field at zero and a body at (0, 30,
            // 40) the result is (0, 0.6, 0.8). Implosion gives the opposite. Distance does not
            // weaken the push.
            f = bodyOrigin - clipModel->GetOrigin();
            break;
        case FORCEFIELD_IMPLOSION:
            f = clipModel->GetOrigin() - bodyOrigin;
            break;
        default:
            gameLocal.Error("zkForce_Field: invalid type");
    }
    f.Normalize();
    return f;
}

void zkForce_Field::Push(zkEntity* ent, const zkClipModel* body) {
    const zkVec3& origin = body->GetOrigin();
    const zkVec3 f = DirectionFor(origin);
    const bool twist = randomTorque != 0.0f;
    const zkVec3 torque = twist ? RandomTorqueDirection() : vec3Zero;
    // The offset is perpendicular to dir, so a push along dir gains a lever arm and spins the
    // body.
    const zkVec3 point = twist ? origin + torque.Cross(dir) * randomTorque : origin;
    const zkVec3 push = (twist ? dir : f) * magnitude;
    switch (applyType) {
        case FORCEFIELD_APPLY_FORCE:
            ent->AddForce(gameLocal.worldEntity, body->GetId(), point, push);
            break;
        case FORCEFIELD_APPLY_VELOCITY: {
            zkPhysics* physics = ent->GetPhysics();
            // Replaces the body's linear velocity, so magnitude is a speed here and mass does not
            // matter.
            physics->SetLinearVelocity(f * magnitude, body->GetId());
            if (twist) {
                // Averages the random spin with the present one, so spin does not pile up: torque
                // (0, 0, 1) with randomTorque 2 and a current spin of (0, 0, 4) gives (0, 0, 3).
                physics->SetAngularVelocity((torque * randomTorque + physics->GetAngularVelocity(body->GetId())) * 0.5f,
                                            body->GetId());
            }
            break;
        }
        case FORCEFIELD_APPLY_IMPULSE:
            ent->ApplyImpulse(gameLocal.worldEntity, body->GetId(), point, push);
            break;
        default:
            gameLocal.Error("zkForce_Field: invalid apply type");
    }
}

void zkForce_Field::Evaluate(int) {
    // A force-field entity without a model of its own has no volume, and its field pushes nothing.
    if (clipModel == nullptr) {
        return;
    }
    // A world-aligned box around the possibly rotated model; it can take in bodies that miss the
    // model itself.
    zkBounds bounds;
    bounds.FromTransformedBounds(clipModel->GetBounds(), clipModel->GetOrigin(), clipModel->GetAxis());
    // Static keeps the array off the stack, but all fields share it, so an Evaluate started from
    // within Push would overwrite the entries still to be visited.
    static zkClipModel* touched[zkClip::MAX_GATHERED];
    const int count = gameLocal.clip.ClipModelsTouchingBounds(bounds, -1, touched, zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        zkClipModel* body = touched[i];
        zkEntity* ent = body->GetEntity();
        // The null test has to precede Selects, which dereferences the entity.
        if (!body->IsTraceModel() || ent == nullptr || !Selects(ent)) {
            continue;
        }
        // Tests the body's shape against the field's own; zero means that only the boxes met.
        if (gameLocal.clip.ContentsModel(body->GetOrigin(), body, body->GetAxis(), -1, clipModel->Handle(),
                                         clipModel->GetOrigin(), clipModel->GetAxis()) == 0) {
            continue;
        }
        Push(ent, body);
    }
}

void zkForce_Field::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(type);
    savefile->WriteInt(applyType);
    savefile->WriteFloat(magnitude);
    savefile->WriteVec3(dir);
    savefile->WriteFloat(randomTorque);
    savefile->WriteBool(playerOnly);
    savefile->WriteBool(monsterOnly);
    savefile->WriteClipModel(clipModel);
}

void zkForce_Field::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(type);
    savefile->ReadInt(applyType);
    savefile->ReadFloat(magnitude);
    savefile->ReadVec3(dir);
    savefile->ReadFloat(randomTorque);
    savefile->ReadBool(playerOnly);
    savefile->ReadBool(monsterOnly);
    // Checked here so that a damaged save fails its load, not a later frame.
    if (type < FORCEFIELD_UNIFORM || type > FORCEFIELD_IMPLOSION || applyType < FORCEFIELD_APPLY_FORCE ||
        applyType > FORCEFIELD_APPLY_IMPULSE) {
        savefile->Error("zkForce_Field::Restore: bad field type %d or apply type %d", type, applyType);
    }
    // Nulled before the read so that, if the read does not complete, the destructor cannot delete
    // the old model a second time.
    delete clipModel;
    clipModel = nullptr;
    savefile->ReadClipModel(clipModel);
}
