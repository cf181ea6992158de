/*
 * Carries entities along with, or out of the way of, a moving pusher. MovePusher runs the
 * translation and then the rotation; each gathers candidates, may clip the pusher's own motion,
 * and sends the candidates through PushEach. A try that finds room records the entity with
 * RememberEntity before moving it, and a blocked try goes to HandleBlocker, which decides whether
 * the push ends. A blocked push does not move anything back by itself: entities displaced so far
 * stay there until RestoreRemembered is called. The pusher's clip model is switched off and on
 * along the way, so its enabled state is noted first and put back on exit.
 */
#include "game/physics/Push.h"

#include <cmath>

#include "game/GameLocal.h"
#include "game/world/MoveableItem.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics.h"
#include "game/physics/actor/Physics_Actor.h"
#include "game/physics/Physics_Vehicle.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/actors/AFEntity.h"
#include "game/actors/Actor.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/HarvesterMine.h"
#include "game/standins/PushedEntities.h"
#include "game/projectiles/Projectile.h"
#include "game/props/Moveable.h"

namespace {

constexpr float PUSH_IMPULSE_SCALE = 10.0f;
constexpr float AXIS_DUST = 1e-30f;

// Starts a result as a complete, unhindered move, so that every early return afterwards reads as
// not blocked.
void ClearResults(traceResult_t& results, const zkVec3& endpos, const zkMat3& endAxis) {
    results = traceResult_t{};
    results.fraction = 1.0f;
    results.endpos = endpos;
    results.endAxis = endAxis;
}

// A blocked try reports the contact as seen from the pusher.
pushResult_t Blocked(traceResult_t& results) {
    // Normal and distance are negated together so they still describe the same plane, faced from
    // the other side: (0, 0, 1) at 64 becomes (0, 0, -1) at -64.
    results.c.normal = -results.c.normal;
    results.c.dist = -results.c.dist;
    return PUSHRESULT_BLOCKED;
}

void RestoreEnabled(zkClipModel* model, bool wasEnabled) {
    if (wasEnabled) {
        model->Enable();
    } else {
        model->Disable();
    }
}

void SetClipOfAll(zkEntity** list, int count, bool enable) {
    for (int i = 0; i < count; i++) {
        if (enable) {
            list[i]->GetPhysics()->EnableClip();
        } else {
            list[i]->GetPhysics()->DisableClip();
        }
    }
}

// Keeps the pivot and the axis and replaces only the angle. The tries use it for shortened turns
// and, with a negative angle, for turning backwards.
zkRotation WithAngle(const zkRotation& rotation, float angle) {
    return zkRotation(rotation.GetOrigin(), rotation.GetVec(), angle);
}

zkVec3 RotatePoint(const zkVec3& point, const zkRotation& rotation) {
    return (point - rotation.GetOrigin()) * rotation.ToMat3() + rotation.GetOrigin();
}

// Bodies a rotating pusher must leave upright: vehicles, and characters
// whose actor asks for it.
bool KeepsUpright(const zkEntity* check, const zkPhysics* physics) {
    if (physics->IsType(wqPhysics_Vehicle::Type)) {
        return true;
    }
    return physics->IsType(zkPhysics_Actor::Type) && check->IsType(zkActor::Type) &&
           static_cast<const zkActor*>(check)->ActorQuery157();
}

// A character riding the pusher turns its view with it.
void TurnRider(zkEntity* check, const zkPhysics* physics, const zkClipModel* pusherModel,
               const zkRotation& rotation) {
    if (!check->IsType(zkActor::Type) || !physics->IsType(zkPhysics_Actor::Type) ||
        !physics->IsGroundClipModel(pusherModel->GetEntity()->entityNumber, pusherModel->GetId())) {
        return;
    }
    auto* actor = static_cast<zkActor*>(check);
    zkAngles viewTurn = actor->GetDeltaViewAngles();
    // The first row of the matrix is the turned forward axis, so its yaw is how far the turn
    // swings a heading: a 30 degree turn about the vertical adds 30. Tilting alone, by less than
    // 90 degrees, adds nothing.
    viewTurn.yaw += rotation.ToMat3()[0].ToYaw();
    actor->SetDeltaViewAngles(viewTurn);
}

// The rows of a rotation matrix have unit length, so ones on the diagonal already mean identity.
// The comparison is exact; an axis a hair away does not count.
bool IsUnitDiagonal(const zkMat3& axis) { return axis[0][0] == 1.0f && axis[1][1] == 1.0f && axis[2][2] == 1.0f; }

void SnapRow(zkVec3& row) {
    int nonZero = 0;
    int last = 0;
    int unit = -1;
    for (int i = 0; i < 3; i++) {
        if (row[i] != 0.0f) {
            nonZero++;
            last = i;
        }
        if (std::fabs(row[i]) == 1.0f) {
            unit = i;
        }
    }
    // A row with a single non-zero component becomes exactly plus or minus one there: (0,
    // -0.9999999, 0) turns into (0, -1, 0). Otherwise a component that is already exactly one wins
    // and the rest is cleared: (1, 1e-9, 0) turns into (1, 0, 0). Other rows stay as they are.
    if (nonZero == 1) {
        const float sign = row[last] < 0.0f ? -1.0f : 1.0f;
        row = vec3Zero;
        row[last] = sign;
    } else if (unit >= 0) {
        const float value = row[unit];
        row = vec3Zero;
        row[unit] = value;
    }
}

}  // namespace

void zkPush::CleanAxis(zkMat3& axis) {
    // Row 0 keeps its direction and row 1 absorbs the skew: row 2 is built from rows 0 and 1, then
    // row 1 is rebuilt from rows 2 and 0. The order matters, since each cross product uses the
    // rows already corrected.
    axis[0].Normalize();
    axis[2] = axis[0].Cross(axis[1]);
    axis[2].Normalize();
    axis[1] = axis[2].Cross(axis[0]);
    axis[1].Normalize();
    for (int row = 0; row < 3; row++) {
        for (int col = 0; col < 3; col++) {
            // Tiny values must be zeroed before SnapRow, which counts components that are exactly
            // non-zero; one speck would hide a row with a single real component.
            if (std::fabs(axis[row][col]) < AXIS_DUST) {
                axis[row][col] = 0.0f;
            }
        }
        SnapRow(axis[row]);
    }
}

float zkPush::MovePusher(traceResult_t& results, zkEntity* pusher, int flags, const zkVec3& oldOrigin,
                         const zkMat3& oldAxis, zkVec3& newOrigin, zkMat3& newAxis) {
    ClearResults(results, newOrigin, newAxis);
    float totalMass = 0.0f;
    const zkVec3 translation = newOrigin - oldOrigin;
    if (translation != vec3Zero) {
        totalMass = PushAlongTranslation(results, pusher, flags, newOrigin, translation);
        // A blocked translation gives up the whole move, so the rotation is not tried. The
        // returned mass still includes what was pushed before the block.
        if (results.fraction < 1.0f) {
            newOrigin = oldOrigin;
            newAxis = oldAxis;
            return totalMass;
        }
    } else {
        newOrigin = oldOrigin;
    }
    // Vectors are rows here, so oldAxis times the turn equals newAxis, and the turn is the
    // transposed old axis times the new one. It pivots on the translated origin, and Normalize180
    // picks the short way round: 270 degrees becomes -90.
    zkRotation rotation = (oldAxis.Transpose() * newAxis).ToRotation();
    rotation.SetOrigin(newOrigin);
    rotation.Normalize180();
    rotation.ToMat3();
    if (rotation.GetAngle() == 0.0f) {
        newAxis = oldAxis;
        return totalMass;
    }
    // The final axis is rebuilt from the very rotation the entities are pushed by, then cleaned,
    // so it can differ slightly from the one passed in.
    newAxis = oldAxis * rotation.ToMat3();
    CleanAxis(newAxis);
    // A pusher without a shape has nothing to push with.
    zkClipModel* clipModel = pusher->GetPhysics()->GetClipModel(0);
    if (clipModel == nullptr) {
        return totalMass;
    }
    // PushAlongRotation takes its starting placement from the clip model, so the model must
    // already stand at the translated origin, still with the old axis.
    clipModel->SetPosition(newOrigin, oldAxis);
    totalMass += PushAlongRotation(results, pusher, flags, newAxis, rotation);
    // A blocked turn also cancels the translation that had succeeded, so the pusher ends at its
    // old placement in full.
    if (results.fraction < 1.0f) {
        newOrigin = oldOrigin;
        newAxis = oldAxis;
    }
    return totalMass;
}

// Returns with the model still disabled; the callers enable it before the tries or restore its
// earlier state when they leave early. The list needs room for MAX_GENTITIES entries.
int zkPush::GatherPushable(zkEntity** list, zkClipModel* clipModel, const zkBounds& sweptBounds, int flags,
                           const zkEntity* pusher) const {
    // The pusher's own model stays out of the queries until the move is decided.
    clipModel->Disable();
    const int count = gameLocal.clip.EntitiesTouchingBounds(sweptBounds, -1, list, MAX_GENTITIES);
    return CollectPushable(list, count, flags, pusher);
}

template <class TryPush, class Pushed>
float zkPush::PushEach(traceResult_t& results, zkEntity* pusher, zkClipModel* clipModel, int flags, zkEntity** list,
                       int count, bool translational, const TryPush& tryPush, const Pushed& pushed) {
    float totalMass = 0.0f;
    for (int i = 0; i < count; i++) {
        zkEntity* check = list[i];
        zkPhysics* physics = check->GetPhysics();
        traceResult_t pushResults;
        // The entity's own clip is off only during the try, so its traces cannot stop on itself.
        // It is on again before pushed runs and before a blocker is handled.
        physics->DisableClip();
        const pushResult_t result = tryPush(pushResults, check);
        physics->EnableClip();
        // With PUSHFLAG_UNBLOCKABLE even an entity that was not touched, or could not make room,
        // gets the callback and adds its mass.
        if (result == PUSHRESULT_MOVED || (flags & PUSHFLAG_UNBLOCKABLE) != 0) {
            pushed(check, physics);
            totalMass += physics->GetMass(-1);
        }
        if (result == PUSHRESULT_BLOCKED &&
            HandleBlocker(results, pushResults, pusher, check, clipModel, flags, translational)) {
            break;
        }
    }
    return totalMass;
}

float zkPush::PushAlongTranslation(traceResult_t& results, zkEntity* pusher, int flags, const zkVec3& newOrigin,
                                   const zkVec3& translation) {
    zkClipModel* clipModel = pusher->GetPhysics()->GetClipModel(0);
    ClearResults(results, newOrigin, clipModel != nullptr ? clipModel->GetAxis() : mat3Identity);
    if (clipModel == nullptr || translation == vec3Zero) {
        return 0.0f;
    }
    zkVec3 dir = translation;
    dir.Normalize();
    // Bounds without extent along x count as empty: nothing can be swept, and the cleared result
    // reports a free move.
    if (clipModel->GetBounds().min.x >= clipModel->GetBounds().max.x) {
        return 0.0f;
    }
    // Tilts the push upwards by adding one to the unit direction's z before scaling. A move along
    // x gives (10, 0, 10), straight up (0, 0, 20) and straight down zero. The impulse below
    // multiplies this by the entity's mass.
    const zkVec3 pushDir = zkVec3(dir.x, dir.y, dir.z + 1.0f) * PUSH_IMPULSE_SCALE;
    zkBounds totalBounds;
    totalBounds.FromTranslatedBoundsSweep(clipModel->GetBounds(), clipModel->GetOrigin(), clipModel->GetAxis(),
                                          translation);
    const bool wasEnabled = clipModel->IsEnabled();
    zkEntity* list[MAX_GENTITIES];
    const int count = GatherPushable(list, clipModel, totalBounds, flags, pusher);

    zkVec3 clipMove = translation;
    zkVec3 clipOrigin = newOrigin;
    if ((flags & PUSHFLAG_CLIP_PUSHER) != 0) {
        // The candidates step out of the clip world for this trace, so the pusher is stopped only
        // by things it is not about to push.
        SetClipOfAll(list, count, false);
        const zkVec3 start = clipModel->GetOrigin();
        gameLocal.clip.Translation(results, start, start + translation, clipModel, clipModel->GetAxis(),
                                   pusher->GetPhysics()->GetClipMask(-1), nullptr);
        SetClipOfAll(list, count, true);
        if (results.fraction == 0.0f) {
            RestoreEnabled(clipModel, wasEnabled);
            return 0.0f;
        }
        // Entities are pushed only as far as the pusher itself got: a move of 10 stopped at
        // fraction 0.4 pushes them by 4. The results keep that 0.4, which MovePusher reads as
        // blocked.
        clipMove = results.endpos - start;
        clipOrigin = results.endpos;
    }
    clipModel->Enable();
    const zkVec3 oldOrigin = clipModel->GetOrigin();
    const auto tryPush = [&](traceResult_t& pushResults, zkEntity* check) {
        return TryTranslateEntity(pushResults, check, clipModel, flags, clipOrigin, clipMove);
    };
    const auto pushed = [&](zkEntity* check, zkPhysics* physics) {
        // The model is linked at its destination just long enough for the entity to find its
        // contacts there. It then goes back, because the next entity's try must start from the old
        // placement.
        clipModel->Link(gameLocal.clip, clipModel->GetEntity(), clipModel->GetId(), newOrigin, clipModel->GetAxis());
        physics->EvaluateContacts();
        clipModel->Link(gameLocal.clip, clipModel->GetEntity(), clipModel->GetId(), oldOrigin, clipModel->GetAxis());
        const zkVec3 impulse = (flags & PUSHFLAG_APPLY_IMPULSE) != 0 ? pushDir * physics->GetMass(-1) : vec3Zero;
        check->ApplyImpulse(pusher, clipModel->GetId(), clipModel->GetOrigin(), impulse);
        if (physics->IsType(wqPhysics_Player::Type)) {
            // The player's next step must report a change even when its own move did not make one.
            static_cast<wqPhysics_Player*>(physics)->SetForceChanged(true);
        }
    };
    const float totalMass = PushEach(results, pusher, clipModel, flags, list, count, true, tryPush, pushed);
    RestoreEnabled(clipModel, wasEnabled);
    return totalMass;
}

float zkPush::PushAlongRotation(traceResult_t& results, zkEntity* pusher, int flags, const zkMat3& newAxis,
                                const zkRotation& rotation) {
    zkClipModel* clipModel = pusher->GetPhysics()->GetClipModel(0);
    ClearResults(results, clipModel != nullptr ? clipModel->GetOrigin() : vec3Zero, newAxis);
    if (clipModel == nullptr || rotation.GetAngle() == 0.0f) {
        return 0.0f;
    }
    if (clipModel->GetBounds().min.x >= clipModel->GetBounds().max.x) {
        return 0.0f;
    }
    zkBounds totalBounds;
    totalBounds.FromRotatedBoundsSweep(clipModel->GetBounds(), clipModel->GetOrigin(), clipModel->GetAxis(),
                                       rotation);
    const bool wasEnabled = clipModel->IsEnabled();
    zkEntity* list[MAX_GENTITIES];
    const int count = GatherPushable(list, clipModel, totalBounds, flags, pusher);

    zkRotation clipRotation = rotation;
    zkMat3 clipAxis = newAxis;
    if ((flags & PUSHFLAG_CLIP_PUSHER) != 0) {
        SetClipOfAll(list, count, false);
        gameLocal.clip.Rotation(results, clipModel->GetOrigin(), rotation, clipModel, clipModel->GetAxis(),
                                pusher->GetPhysics()->GetClipMask(-1), nullptr);
        SetClipOfAll(list, count, true);
        if (results.fraction == 0.0f) {
            RestoreEnabled(clipModel, wasEnabled);
            return 0.0f;
        }
        // The turn is shortened in the same way: 90 degrees stopped at fraction 0.5 pushes the
        // entities by 45, with the axis the trace ended on.
        clipRotation = WithAngle(rotation, rotation.GetAngle() * results.fraction);
        clipAxis = results.endAxis;
    }
    clipModel->Enable();
    const zkMat3 oldAxis = clipModel->GetAxis();
    const auto tryPush = [&](traceResult_t& pushResults, zkEntity* check) {
        return TryRotateEntity(pushResults, check, clipModel, flags, clipAxis, clipRotation);
    };
    const auto pushed = [&](zkEntity* check, zkPhysics* physics) {
        clipModel->Link(gameLocal.clip, clipModel->GetEntity(), clipModel->GetId(), clipModel->GetOrigin(), newAxis);
        physics->EvaluateContacts();
        // Going back to the old axis also undoes the link TryRotateEntity makes after turning an
        // entity. The impulse that follows is zero whatever the flags, as only translations give
        // one.
        clipModel->Link(gameLocal.clip, clipModel->GetEntity(), clipModel->GetId(), clipModel->GetOrigin(), oldAxis);
        check->ApplyImpulse(pusher, clipModel->GetId(), clipModel->GetOrigin(), vec3Zero);
    };
    const float totalMass = PushEach(results, pusher, clipModel, flags, list, count, false, tryPush, pushed);
    RestoreEnabled(clipModel, wasEnabled);
    return totalMass;
}

bool zkPush::HandleBlocker(traceResult_t& results, const traceResult_t& pushResults, zkEntity* pusher,
                           zkEntity* check, const zkClipModel* clipModel, int flags, bool translational) const {
    // The order of these tests decides what happens: a projectile explodes and lets the push go on
    // under any flags, then crushing is considered, then the unblockable flag. Only a blocker that
    // passes all three ends the push.
    if (check->IsType(zkProjectile::Type)) {
        check->ProcessEvent(&EV_Explode);
        return false;
    }
    if ((flags & PUSHFLAG_CRUSH) != 0) {
        const int id = pushResults.c.contactId;
        // A negative contact id is turned into an index with ~, so -1 gives 0 and -3 gives 2; zero
        // and positive ids give -1.
        check->Damage(pusher, pusher, vec3Zero, CRUSH_DAMAGE_DEF, 1.0f, id < 0 ? ~id : -1);
        return false;
    }
    if ((flags & PUSHFLAG_UNBLOCKABLE) != 0) {
        return false;
    }
    bool gibs = false;
    check->spawnArgs.GetBool("gib", "0", gibs);
    const bool squeezedFigure =
        check->IsType(zkAFEntity_Base::Type) && gibs && static_cast<zkAFEntity_Base*>(check)->IsActiveAF();
    // Items gib only when squeezed by a translation, active articulated figures by a rotation as
    // well. Gibbing does not clear the way: the push still ends here.
    const bool squeezedItem = translational && check->IsType(zkMoveableItem::Type) && gibs;
    if (squeezedFigure || squeezedItem) {
        check->ProcessEvent(&EV_Gib, "damage_Gib");
    }
    results = pushResults;
    // The fraction is forced to zero because the try's own value can be anything, even 1 when
    // StraightenEntity failed after clear traces. The callers recognise a block only by a fraction
    // below 1.
    results.fraction = 0.0f;
    results.endAxis = clipModel->GetAxis();
    results.endpos = clipModel->GetOrigin();
    results.c.entityNum = check->entityNumber;
    results.c.contactId = 0;
    return true;
}

int zkPush::CollectPushable(zkEntity** list, int count, int flags, const zkEntity* pusher) const {
    const zkPhysics* pusherPhysics = pusher->GetPhysics();
    int kept = 0;
    for (int i = 0; i < count; i++) {
        zkEntity* check = list[i];
        const zkPhysics* physics = check->GetPhysics();
        // An entity qualifies only if its clip mask shares a bit with the pusher's contents;
        // otherwise the two pass through each other.
        if (!physics->IsPushable() || (physics->GetClipMask(-1) & pusherPhysics->GetContents(-1)) == 0) {
            continue;
        }
        if (check->IsType(zkPlayer::Type) && static_cast<const zkPlayer*>(check)->noclip) {
            continue;
        }
        if ((flags & PUSHFLAG_MOVEABLES_ONLY) != 0 && !check->IsType(zkMoveable::Type) &&
            !check->IsType(wqHarvesterMine::Type)) {
            continue;
        }
        if ((flags & PUSHFLAG_SKIP_GROUND_ENTITIES) != 0 && pusherPhysics->IsGroundEntity(check->entityNumber)) {
            continue;
        }
        // Filters the list in place and keeps its order. The write index never runs ahead of the
        // read index, so no unread entry is overwritten.
        list[kept++] = check;
    }
    return kept;
}

pushResult_t zkPush::TryTranslateEntity(traceResult_t& results, zkEntity* check, zkClipModel* pusherModel,
                                        int /*flags*/, const zkVec3& newOrigin, const zkVec3& move) {
    ClearResults(results, newOrigin, pusherModel->GetAxis());
    zkPhysics* physics = check->GetPhysics();
    zkVec3 checkMove;
    // An entity standing on the pusher is carried by the whole move, traced with the pusher out of
    // the way. If it is stopped at 0.25 of a move of 8 it gets 2, and the remaining 6 are traced
    // backwards against the pusher. A hit there means the pusher would run into it.
    if (physics->IsGroundClipModel(pusherModel->GetEntity()->entityNumber, pusherModel->GetId())) {
        traceResult_t trace;
        pusherModel->Disable();
        physics->ClipTranslation(trace, move, nullptr);
        pusherModel->Enable();
        if (trace.fraction >= 1.0f) {
            checkMove = move;
        } else {
            checkMove = move * trace.fraction;
            physics->ClipTranslation(results, -(move - checkMove), pusherModel);
            if (results.fraction < 1.0f) {
                return Blocked(results);
            }
        }
    } else {
        // For an entity not riding, the pusher's advance is tested by moving the entity backwards
        // into it. A hit at 0.75 of a move of 8 means contact after 6, so the entity has to give
        // way by the last 2.
        physics->ClipTranslation(results, -move, pusherModel);
        if (results.fraction >= 1.0f) {
            return PUSHRESULT_NONE;
        }
        checkMove = move * (1.0f - results.fraction);
        pusherModel->Disable();
        physics->ClipTranslation(results, checkMove, nullptr);
        pusherModel->Enable();
        if (results.fraction < 1.0f) {
            return Blocked(results);
        }
    }
    // Must come before Translate, or the saved state would already contain the push.
    RememberEntity(check);
    physics->Translate(checkMove, -1);
    return PUSHRESULT_MOVED;
}

pushResult_t zkPush::TryRotateEntity(traceResult_t& results, zkEntity* check, zkClipModel* pusherModel,
                                     int /*flags*/, const zkMat3& newAxis, const zkRotation& rotation) {
    ClearResults(results, pusherModel->GetOrigin(), newAxis);
    zkPhysics* physics = check->GetPhysics();
    const float angle = rotation.GetAngle();
    float checkAngle = angle;
    zkVec3 rotationPoint;
    const bool rider = physics->IsGroundClipModel(pusherModel->GetEntity()->entityNumber, pusherModel->GetId());
    if (rider) {
        traceResult_t trace;
        pusherModel->Disable();
        physics->ClipRotation(trace, rotation, nullptr);
        pusherModel->Enable();
        if (trace.fraction < 1.0f) {
            // A rider that can follow only part of the turn is checked against the rest: of 40
            // degrees with fraction 0.25 it gets 10, and the other 30 are turned back against the
            // pusher.
            physics->ClipRotation(results, WithAngle(rotation, -(angle - angle * trace.fraction)), pusherModel);
            if (results.fraction < 1.0f) {
                return Blocked(results);
            }
            checkAngle = angle * trace.fraction;
        }
        rotationPoint = physics->GetOrigin(0);
    } else {
        physics->ClipRotation(results, WithAngle(rotation, -angle), pusherModel);
        if (results.fraction >= 1.0f) {
            return PUSHRESULT_NONE;
        }
        // The contact point serves later as the pivot for straightening, so it is read before the
        // next trace overwrites results. A rider uses its own origin instead.
        rotationPoint = results.c.point;
        checkAngle = angle * (1.0f - results.fraction);
        pusherModel->Disable();
        physics->ClipRotation(results, WithAngle(rotation, checkAngle), nullptr);
        pusherModel->Enable();
        if (results.fraction < 1.0f) {
            return Blocked(results);
        }
    }
    RememberEntity(check);
    const zkRotation newRotation = WithAngle(rotation, checkAngle);
    // The pivot has to travel with the entity, which is about to be turned by the same rotation.
    rotationPoint = RotatePoint(rotationPoint, newRotation);
    physics->Rotate(newRotation, -1);
    // Straightening traces against the surroundings, so the pusher has to stand at its turned
    // placement by then.
    pusherModel->Link(gameLocal.clip, pusherModel->GetEntity(), pusherModel->GetId(), pusherModel->GetOrigin(), newAxis);
    if (KeepsUpright(check, physics)) {
        // Taken between the turn and the straightening, since this is the place KeepPlaceOnPusher
        // steers back to.
        const zkVec3 carried = physics->GetOrigin(0);
        if (!StraightenEntity(check, rotationPoint)) {
            // The entity has already been turned at this point, and only RestoreRemembered puts it
            // back.
            return PUSHRESULT_BLOCKED;
        }
        if (rider) {
            KeepPlaceOnPusher(physics, carried);
        }
    }
    // Uses the turn the entity really made, which may be shorter than the pusher's.
    TurnRider(check, physics, pusherModel, newRotation);
    return PUSHRESULT_MOVED;
}

// Turns the entity back to the identity axis, yaw included, pivoting on the given point. Each hit
// moves the pivot to the new contact: a 20 degree tilt stopped halfway keeps its 10 degrees of
// progress and tries the rest from there. After the last attempt it gives up, leaving the entity
// partly straightened.
bool zkPush::StraightenEntity(zkEntity* ent, zkVec3 rotationPoint) const {
    zkPhysics* physics = ent->GetPhysics();
    if (IsUnitDiagonal(physics->GetAxis(0))) {
        return true;
    }
    for (int attempt = 0; attempt < MAX_STRAIGHTEN_ATTEMPTS; attempt++) {
        zkRotation rotation = physics->GetAxis(0).ToRotation();
        rotation.SetOrigin(rotationPoint);
        rotation.SetAngle(-rotation.GetAngle());
        if (rotation.GetAngle() == 0.0f) {
            physics->SetAxis(mat3Identity);
            return true;
        }
        traceResult_t trace;
        physics->ClipRotation(trace, rotation, nullptr);
        if (trace.fraction >= 1.0f) {
            physics->SetOrigin(trace.endpos);
            // Sets the exact identity instead of the traced axis, so that rounding does not add up
            // and IsUnitDiagonal succeeds next time.
            physics->SetAxis(mat3Identity);
            return true;
        }
        if (trace.fraction > 0.0f) {
            physics->SetOrigin(trace.endpos);
            physics->SetAxis(trace.endAxis);
        }
        rotationPoint = trace.c.point;
    }
    return false;
}

// Straightening a rider over the corner that touches the pusher swings him
// round that corner by the whole turn, a little further across the pusher at
// every step. His place is where the turn carried him: the sideways part of
// that swing is taken back, as far as the way there is free.
void zkPush::KeepPlaceOnPusher(zkPhysics* physics, const zkVec3& carried) {
    const zkVec3 up = -physics->GetGravityNormal();
    zkVec3 shift = carried - physics->GetOrigin(0);
    // Removes the vertical part: with up at (0, 0, 1) a shift of (3, 0, 5) becomes (3, 0, 0), so
    // the height found by straightening stays.
    shift -= up * (shift * up);
    if (shift == vec3Zero) {
        return;
    }
    traceResult_t trace;
    physics->ClipTranslation(trace, shift, nullptr);
    physics->SetOrigin(trace.endpos, -1);
}

void zkPush::RememberEntity(zkEntity* ent) {
    for (int i = 0; i < numRemembered; i++) {
        // An entity pushed by both the translation and the rotation keeps its first record. Saving
        // again would replace the state from before the push with one from the middle of it.
        if (remembered[i].entity == ent) {
            return;
        }
    }
    if (numRemembered >= MAX_PUSHED_ENTITIES) {
        gameLocal.Error("more than MAX_GENTITIES pushed entities");
    }
    pushedEntityRecord_t& record = remembered[numRemembered];
    record.entity = ent;
    // Entities that are not actors get zero angles as filler, which RestoreRemembered does not
    // read.
    record.deltaViewAngles = ent->IsType(zkActor::Type) ? static_cast<zkActor*>(ent)->GetDeltaViewAngles()
                                                         : zkAngles(0.0f, 0.0f, 0.0f);
    ent->GetPhysics()->SaveState();
    numRemembered++;
}

// The records hold plain pointers, so remembered entities must stay alive until the list is reset.
// View angles are put back separately because TurnRider changes them outside the physics state.
void zkPush::RestoreRemembered() {
    for (int i = 0; i < numRemembered; i++) {
        zkEntity* ent = remembered[i].entity;
        if (ent->IsType(zkActor::Type)) {
            static_cast<zkActor*>(ent)->SetDeltaViewAngles(remembered[i].deltaViewAngles);
        }
        ent->GetPhysics()->RestoreState();
    }
}
