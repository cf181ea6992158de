// The clip world's sweeps, contacts and contents: the world model first
// through the collision model manager, then the linked entity shapes near
// the part of the move the world allows.

#include "collision/CollisionModel.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/entity/Entity.h"
#include "game/world/StaticEntities.h"
#include "game/world/PlayerStart.h"
#include "renderer/RenderWorld.h"

namespace {
// Compared with a squared length, so the check needs no square root. A move of exactly 4096 units
// still passes HugeTranslation, one of 4097 units is refused.
constexpr float MAX_TRANSLATION_SQR = 4096.0f * 4096.0f;
// Put into the contact's type by TraceRenderModel, which works out the contact plane itself
// instead of taking it from the collision model manager.
constexpr int CONTACT_TYPE_RENDER_MODEL = 3;

// Null is accepted and gives false, so a sweep without a passEntity still tests the world.
bool IsWorld(const zkEntity* ent) { return ent != nullptr && ent->entityNumber == WORLD_ENTITY_NUMBER; }

// Turns a missing cache entry into a null trace model, which the box helpers below treat as a
// point at the start position.
const zkTraceModel* ShapeOf(const trmCache_t* entry) { return entry != nullptr ? &entry->trm : nullptr; }

// The result of a move that nothing stops. The whole struct is reset first, so no contact from an
// earlier use of the caller's results survives.
void FreeMove(traceResult_t& results, const zkVec3& endpos, const zkMat3& endAxis) {
    results = traceResult_t{};
    results.fraction = 1.0f;
    results.endpos = endpos;
    results.endAxis = endAxis;
}

// The box a shape (or a point) covers while it turns through the rotation.
zkBounds RotationBox(const zkTraceModel* trm, const zkVec3& start, const zkMat3& trmAxis,
                     const zkRotation& rotation) {
    zkBounds box;
    if (trm != nullptr) {
        box.FromRotatedBoundsSweep(trm->bounds, start, trmAxis, rotation);
    } else {
        // A point still travels along an arc when the rotation's origin lies away from it, so the
        // box has to cover that path and not just the start.
        box.FromPointRotation(start, rotation);
    }
    return box;
}

// The box of the shape placed at start, or the point.
zkBounds PlacedBox(const zkTraceModel* trm, const zkVec3& start, const zkMat3& trmAxis) {
    if (trm == nullptr) {
        return zkBounds(start, start);
    }
    // The rows of a rotation matrix have unit length, so three ones on the diagonal leave no room
    // for other terms and the axis is the identity. Moving the bounds is then enough: a min.x of
    // -16 at start.x 100 gives 84.
    if (trmAxis[0][0] == 1.0f && trmAxis[1][1] == 1.0f && trmAxis[2][2] == 1.0f) {
        return zkBounds(trm->bounds.min + start, trm->bounds.max + start);
    }
    zkBounds box;
    box.FromTransformedBounds(trm->bounds, start, trmAxis);
    return box;
}

// Remembers the portal whose pass came with the smallest fraction and lets it know once.
struct portalPass_t {
    zkEntity* entity = nullptr;
    float fraction = 1.0f;

    // The strict comparison keeps the first of two portals at the same fraction, and a fraction of
    // 1 is never recorded because the starting value is already 1.
    void Note(zkEntity* ent, float hitFraction) {
        if (hitFraction < fraction) {
            fraction = hitFraction;
            entity = ent;
        }
    }
    // Called after the candidate loop, so one sweep notifies at most one portal even when it
    // passed through several. Nothing happens when Note recorded none.
    void Finish(const zkClipModel* mdl) const {
        if (entity != nullptr && fraction < 1.0f) {
            entity->CollideWithPortalClip(mdl);
        }
    }
};
}  // namespace

// Guards the sweeps against moves so long that their box would gather a large part of the map.
// True means the move was refused and results holds a complete answer: blocked at the start with
// fraction 0. Point traces, which have no clip model, are exempt and may be of any length.
bool zkClip::HugeTranslation(traceResult_t& results, const zkVec3& start, const zkVec3& end, const zkClipModel* mdl,
                             const zkMat3& trmAxis) const {
    if (mdl == nullptr || (end - start).LengthSqr() <= MAX_TRANSLATION_SQR) {
        return false;
    }
    results = traceResult_t{};
    results.fraction = 0.0f;
    results.endpos = start;
    results.endAxis = trmAxis;
    results.c.point = start;
    // A clip model need not belong to an entity here, so the entity's number and name are printed
    // only when there is one.
    if (mdl->entity != nullptr) {
        gameLocal.Printf("huge translation for clip model %d on entity %d '%s'\n", mdl->bodyId,
                         mdl->entity->entityNumber, mdl->entity->GetName());
    } else {
        gameLocal.Printf("huge translation for clip model %d\n", mdl->bodyId);
    }
    return true;
}

// First stage of a sweep. Naming the world as passEntity leaves it out and yields a free move, so
// the entity stage can run on the result either way. The return value tells whether the world was
// tested, not whether it was hit; that is read from the fraction.
bool zkClip::WorldTranslation(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                              const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                              const zkEntity* passEntity) {
    if (IsWorld(passEntity)) {
        FreeMove(results, end, trmAxis);
        return false;
    }
    numTranslations++;
    // The null model at the zero origin with the identity axis selects the world model.
    collisionModelManager->Translation(&results, start, end, trm, trmAxis, contentMask, nullptr, vec3Zero,
                                       mat3Identity);
    // The manager's result is given its entity number here: 0.25 means the world stopped the move,
    // exactly 1 means no entity did.
    results.c.entityNum = results.fraction != 1.0f ? WORLD_ENTITY_NUMBER : NO_ENTITY_NUMBER;
    return true;
}

bool zkClip::WorldRotation(traceResult_t& results, const zkVec3& start, const zkRotation& rotation,
                           const zkTraceModel* trm, const zkMat3& trmAxis, int contentMask,
                           const zkEntity* passEntity) {
    if (IsWorld(passEntity)) {
        // A free turn ends in the start axis followed by the whole rotation, while the position is
        // reported as start.
        FreeMove(results, start, trmAxis * rotation.ToMat3());
        return false;
    }
    numRotations++;
    collisionModelManager->Rotation(&results, start, rotation, trm, trmAxis, contentMask, nullptr, vec3Zero,
                                    mat3Identity);
    results.c.entityNum = results.fraction != 1.0f ? WORLD_ENTITY_NUMBER : NO_ENTITY_NUMBER;
    return true;
}

// Narrows results to the nearest hit among the gathered models. On entry results must already hold
// a valid fraction, from the world stage or 1, because a candidate replaces it only by being
// strictly nearer. Each gathered model must have an entity, since its number and its callbacks are
// used without a null test.
void zkClip::TranslateCandidates(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                                 const zkClipModel* mdl, const zkTraceModel* trm, const zkMat3& trmAxis,
                                 int contentMask, zkClipModel** list, int count, const zkEntity* filterEntity,
                                 candidates_t candidates) {
    // Render models are traced by a thick ray instead of the real shape, with the radius of the
    // shape's bounds as its thickness. A point trace uses a plain ray.
    const float radius = trm != nullptr ? trm->bounds.GetRadius() : 0.0f;
    portalPass_t portal;
    for (int i = 0; i < count; i++) {
        zkClipModel* touch = list[i];
        if (touch == nullptr) {
            continue;
        }
        zkEntity* ent = touch->entity;
        // Without a filter entity, STATIC_ONLY keeps the world and static entities. With one, this
        // type test is skipped and the filter's AllowCollision decides below.
        if (candidates == candidates_t::STATIC_ONLY && filterEntity == nullptr && !IsWorld(ent) &&
            !ent->IsType(zkStaticEntity::Type)) {
            continue;
        }
        traceResult_t trace;
        if (touch->IsRenderModel()) {
            numRenderModelTraces++;
            TraceRenderModel(trace, start, end, radius, trmAxis, touch);
        } else {
            // The candidate is swept over the full start to end, not just to where the world
            // stopped the move, so that its fraction is on the same scale as the one in results.
            numTranslations++;
            collisionModelManager->Translation(&trace, start, end, trm, trmAxis, contentMask, touch->Handle(),
                                               touch->origin, touch->axis);
        }
        // A tie keeps the earlier hit, so the world wins over an entity at the same fraction. A
        // trace that hit nothing has fraction 1 and is dropped here too.
        if (trace.fraction >= results.fraction) {
            continue;
        }
        // The entity and body ids are filled in before the AllowCollision calls, so that those
        // callbacks can see what was hit. For a render model, bodyId was just set by
        // TraceRenderModel, so it must be read after the trace.
        trace.c.entityNum = ent->entityNumber;
        trace.c.contactId = touch->bodyId;
        if (filterEntity != nullptr && !const_cast<zkEntity*>(filterEntity)->AllowCollision(trace)) {
            continue;
        }
        if (candidates == candidates_t::UNLESS_REFUSED && !ent->AllowCollision(trace)) {
            continue;
        }
        // A portal that lets the model through does not shorten the move. It is remembered, and
        // the search goes on behind it.
        if (ent->CheckPortalClip(mdl, contentMask)) {
            portal.Note(ent, trace.fraction);
            continue;
        }
        results = trace;
        // No later candidate can be strictly below 0, so the remaining traces are skipped.
        if (results.fraction == 0.0f) {
            break;
        }
    }
    portal.Finish(mdl);
}

// The rotating counterpart of TranslateCandidates, with the same rule that a strictly smaller
// fraction wins. It has no candidate filter and skips render models, for which there is only a ray
// test along a line.
void zkClip::RotateCandidates(traceResult_t& results, const zkVec3& start, const zkRotation& rotation,
                              const zkClipModel* mdl, const zkTraceModel* trm, const zkMat3& trmAxis,
                              int contentMask, zkClipModel** list, int count) {
    portalPass_t portal;
    for (int i = 0; i < count; i++) {
        zkClipModel* touch = list[i];
        if (touch == nullptr || touch->IsRenderModel()) {
            continue;
        }
        numRotations++;
        traceResult_t trace;
        // Handle is fetched afresh for each candidate, because a model rebuilt from the
        // trace-model cache is valid only until the next Handle call.
        collisionModelManager->Rotation(&trace, start, rotation, trm, trmAxis, contentMask, touch->Handle(),
                                        touch->origin, touch->axis);
        if (trace.fraction >= results.fraction) {
            continue;
        }
        zkEntity* ent = touch->entity;
        if (ent->CheckPortalClip(mdl, contentMask)) {
            portal.Note(ent, trace.fraction);
            continue;
        }
        results = trace;
        results.c.entityNum = ent->entityNumber;
        results.c.contactId = touch->bodyId;
        if (results.fraction == 0.0f) {
            break;
        }
    }
    portal.Finish(mdl);
}

// Considers every gathered model, with no AllowCollision question to the entity that is hit.
bool zkClip::Translation(traceResult_t& results, const zkVec3& start, const zkVec3& end, const zkClipModel* mdl,
                         const zkMat3& trmAxis, int contentMask, const zkEntity* passEntity) {
    return SweepTranslation(results, start, end, nullptr, mdl, trmAxis, contentMask, passEntity,
                            candidates_t::ALL);
}

// Each entity that would become the nearest hit is asked through AllowCollision first. One that
// refuses is skipped, and the sweep continues to what lies behind it.
bool zkClip::TranslationWithPassThrough(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                                        const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask,
                                        const zkEntity* passEntity) {
    return SweepTranslation(results, start, end, nullptr, mdl, trmAxis, contentMask, passEntity,
                            candidates_t::UNLESS_REFUSED);
}

// Passing a filterEntity changes the selection: hits are then put to that entity's AllowCollision,
// and the restriction to static entities no longer applies.
bool zkClip::TranslationStatic(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                               const zkEntity* filterEntity, const zkClipModel* mdl, const zkMat3& trmAxis,
                               int contentMask, const zkEntity* passEntity) {
    return SweepTranslation(results, start, end, filterEntity, mdl, trmAxis, contentMask, passEntity,
                            candidates_t::STATIC_ONLY);
}

// Shared body of the three translation sweeps: length check, world, then entities. True means
// something stopped the move, including a refused huge translation.
bool zkClip::SweepTranslation(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                               const zkEntity* filterEntity, const zkClipModel* mdl, const zkMat3& trmAxis,
                               int contentMask, const zkEntity* passEntity, candidates_t candidates) {
    if (HugeTranslation(results, start, end, mdl, trmAxis)) {
        return true;
    }
    const zkTraceModel* trm = ShapeOf(TraceModelForClipModel(mdl));
    WorldTranslation(results, start, end, trm, trmAxis, contentMask, passEntity);
    // Blocked at once by the world, so no entity can be nearer and gathering is skipped.
    if (results.fraction == 0.0f) {
        return true;
    }
    // The box reaches only to where the world stopped the move. If a 100 unit move is stopped at
    // fraction 0.3, entities are gathered along the first 30 units, since any farther one would
    // lose to the world anyway.
    zkBounds box;
    if (trm != nullptr) {
        box.FromTranslatedBoundsSweep(trm->bounds, start, trmAxis, results.endpos - start);
    } else {
        box.FromPointTranslation(start, results.endpos - start);
    }
    // Static to keep the array off the stack. Every call of this method shares it, so the method
    // must not be entered again while the list is still being walked.
    static zkClipModel* list[MAX_GATHERED];
    const int count = GetTraceClipModels(box, contentMask, passEntity, list);
    TranslateCandidates(results, start, end, mdl, trm, trmAxis, contentMask, list, count, filterEntity, candidates);
    return results.fraction < 1.0f;
}

// Sweeps against linked models without the world stage. With no world hit to shorten it, the box
// spans the whole move, and the outcome is read from results.fraction as nothing is returned.
void zkClip::TranslationEntities(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                                 const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask,
                                 const zkEntity* passEntity) {
    if (HugeTranslation(results, start, end, mdl, trmAxis)) {
        return;
    }
    results.fraction = 1.0f;
    results.endpos = end;
    results.endAxis = trmAxis;
    const zkTraceModel* trm = ShapeOf(TraceModelForClipModel(mdl));
    zkBounds box;
    if (trm != nullptr) {
        box.FromTranslatedBoundsSweep(trm->bounds, start, trmAxis, end - start);
    } else {
        box.FromPointTranslation(start, end - start);
    }
    static zkClipModel* list[MAX_GATHERED];
    const int count = GetTraceClipModels(box, contentMask, passEntity, list);
    TranslateCandidates(results, start, end, mdl, trm, trmAxis, contentMask, list, count, nullptr,
                        candidates_t::ALL);
}

bool zkClip::Rotation(traceResult_t& results, const zkVec3& start, const zkRotation& rotation,
                      const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask, const zkEntity* passEntity) {
    const zkTraceModel* trm = ShapeOf(TraceModelForClipModel(mdl));
    WorldRotation(results, start, rotation, trm, trmAxis, contentMask, passEntity);
    if (results.fraction == 0.0f) {
        return true;
    }
    static zkClipModel* list[MAX_GATHERED];
    // The box covers the whole turn even if the world stopped it early. Models reached after that
    // point are discarded by the fraction test in RotateCandidates.
    const int count =
        GetTraceClipModels(RotationBox(trm, start, trmAxis, rotation), contentMask, passEntity, list);
    RotateCandidates(results, start, rotation, mdl, trm, trmAxis, contentMask, list, count);
    return results.fraction < 1.0f;
}

// Performs the translation first and then the rotation at the place where it ended, not both at
// once along a spiral. Moves that lack one of the two parts are handed to the simpler sweep. The
// return value is true if either part was stopped.
bool zkClip::Motion(traceResult_t& results, const zkVec3& start, const zkVec3& end, const zkRotation& rotation,
                    const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask, const zkEntity* passEntity) {
    numMotions++;
    if (HugeTranslation(results, start, end, mdl, trmAxis)) {
        return true;
    }
    // A point has no orientation to turn, so a null model reduces the motion to its translation,
    // just like a zero angle or a zero rotation axis does.
    if (mdl == nullptr || rotation.GetAngle() == 0.0f || rotation.GetVec() == vec3Zero) {
        if (start == end) {
            results.fraction = 1.0f;
            results.endpos = start;
            results.endAxis = trmAxis;
            return false;
        }
        return Translation(results, start, end, mdl, trmAxis, contentMask, passEntity);
    }
    if (start == end) {
        return Rotation(results, start, rotation, mdl, trmAxis, contentMask, passEntity);
    }
    const zkTraceModel* trm = ShapeOf(TraceModelForClipModel(mdl));
    static zkClipModel* list[MAX_GATHERED];
    int count = 0;
    bool gathered = false;
    traceResult_t translational;
    WorldTranslation(translational, start, end, trm, trmAxis, contentMask, passEntity);
    if (translational.fraction != 0.0f) {
        // One box serves both stages: the space the shape needs for turning at start, stretched
        // along the allowed move. The entity stage can only shorten that move, so the later
        // rotation reuses the list.
        zkBounds box = RotationBox(trm, start, trmAxis, rotation);
        const zkVec3 moved = translational.endpos - start;
        for (int i = 0; i < 3; i++) {
            // Each axis grows only on the side of the movement: a move of (10, 0, -4) adds 10 to
            // max.x and lowers min.z by 4.
            if (moved[i] < 0.0f) {
                box.min[i] += moved[i];
            } else {
                box.max[i] += moved[i];
            }
        }
        count = GetTraceClipModels(box, contentMask, passEntity, list);
        gathered = true;
        TranslateCandidates(translational, start, end, mdl, trm, trmAxis, contentMask, list, count, nullptr,
                            candidates_t::ALL);
    }
    zkRotation endRotation = rotation;
    // The pivot moves along with the shape. Left at its old origin, the rotation would also swing
    // the shape sideways from where the translation ended.
    endRotation.SetOrigin(translational.endpos);
    traceResult_t rotational;
    WorldRotation(rotational, translational.endpos, endRotation, trm, trmAxis, contentMask, passEntity);
    if (rotational.fraction != 0.0f) {
        // Reached when the world blocked the translation at fraction 0, so nothing was gathered
        // yet. The shape has not moved, and the box of the turn alone is enough.
        if (!gathered) {
            count = GetTraceClipModels(RotationBox(trm, translational.endpos, trmAxis, endRotation), contentMask,
                                       passEntity, list);
        }
        RotateCandidates(rotational, translational.endpos, endRotation, mdl, trm, trmAxis, contentMask, list, count);
    }
    // A hit while turning came last, so its contact is reported. Otherwise the translation's
    // contact stands, and the end axis comes from the rotation because translating leaves the axis
    // unchanged.
    if (rotational.fraction < 1.0f) {
        results = rotational;
    } else {
        results = translational;
        results.endAxis = rotational.endAxis;
    }
    // The larger of the two fractions is reported, so a translation stopped at 0.4 followed by a
    // free rotation gives 1.0. The return value, not the fraction, tells whether the motion was
    // stopped.
    results.fraction = translational.fraction > rotational.fraction ? translational.fraction : rotational.fraction;
    return translational.fraction < 1.0f || rotational.fraction < 1.0f;
}

// Collects up to maxContacts contacts, the world's first, and returns how many were written.
// Entities get only the room that is left.
int zkClip::Contacts(contactPoint_t* contacts, int maxContacts, const zkVec3& start, const zkVec6& dir, float depth,
                     const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask, const zkEntity* passEntity) {
    const zkTraceModel* trm = ShapeOf(TraceModelForClipModel(mdl));
    int found = 0;
    if (!IsWorld(passEntity)) {
        numContacts++;
        found = collisionModelManager->Contacts(contacts, maxContacts, start, dir, depth, trm, trmAxis, contentMask,
                                                nullptr, vec3Zero, mat3Identity);
        for (int i = 0; i < found; i++) {
            contacts[i].entityNum = WORLD_ENTITY_NUMBER;
            contacts[i].contactId = 0;
        }
    }
    if (found >= maxContacts) {
        return found;
    }
    zkBounds box = PlacedBox(trm, start, trmAxis);
    // Contacts are sought up to depth away from the shape, so the box has to grow by that much on
    // each side to catch models that are near but do not overlap.
    box.min -= zkVec3(depth, depth, depth);
    box.max += zkVec3(depth, depth, depth);
    static zkClipModel* list[MAX_GATHERED];
    const int count = GetTraceClipModels(box, contentMask, passEntity, list);
    for (int i = 0; i < count && found < maxContacts; i++) {
        zkClipModel* touch = list[i];
        if (touch == nullptr || touch->IsRenderModel()) {
            continue;
        }
        // Portals that let the model through give no contacts. Each one in the box is notified
        // directly, without the nearest-only choice the sweeps make.
        if (touch->entity->CheckPortalClip(mdl, contentMask)) {
            touch->entity->CollideWithPortalClip(mdl);
            continue;
        }
        numContacts++;
        // New contacts go behind those already found: with 4 of 10 in use, writing starts at index
        // 4 and may add at most 6.
        const int added =
            collisionModelManager->Contacts(contacts + found, maxContacts - found, start, dir, depth, trm, trmAxis,
                                            contentMask, touch->Handle(), touch->origin, touch->axis);
        for (int j = 0; j < added; j++) {
            contacts[found + j].entityNum = touch->entity->entityNumber;
            contacts[found + j].contactId = touch->bodyId;
        }
        found += added;
    }
    return found;
}

// Returns the contents bits, limited to contentMask, that the placed shape or point is inside of,
// combined from the world and the linked models.
int zkClip::Contents(const zkVec3& start, const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask,
                     const zkEntity* passEntity) {
    const zkTraceModel* trm = ShapeOf(TraceModelForClipModel(mdl));
    int contents = 0;
    if (!IsWorld(passEntity)) {
        numContents++;
        contents = collisionModelManager->Contents(start, trm, trmAxis, contentMask, nullptr, vec3Zero, mat3Identity);
    }
    static zkClipModel* list[MAX_GATHERED];
    // The mask passed for gathering has every bit set. The test against contentMask is made in the
    // loop instead.
    const int count = GetTraceClipModels(PlacedBox(trm, start, trmAxis), -1, passEntity, list);
    for (int i = 0; i < count; i++) {
        zkClipModel* touch = list[i];
        // The last condition skips models that could add nothing new. With bits 1 already found, a
        // model with contents 1 is skipped, while one with contents 3 is still tested.
        if (touch == nullptr || touch->IsRenderModel() || (touch->contents & contentMask) == 0 ||
            (touch->contents & ~contents) == 0) {
            continue;
        }
        if (touch->entity->CheckPortalClip(mdl, contentMask)) {
            touch->entity->CollideWithPortalClip(mdl);
            continue;
        }
        numContents++;
        // The manager's answer serves as a yes or no for overlap. The bits added come from the
        // clip model's own contents, which SetContents can change independently of the shape.
        if (collisionModelManager->Contents(start, trm, trmAxis, contentMask, touch->Handle(), touch->origin,
                                           touch->axis) != 0) {
            contents |= contentMask & touch->contents;
        }
    }
    return contents;
}

// Tests one given model at a given placement, with no world, no gathering and no length check. The
// entity number and contact id are not filled in here, so a caller that needs them must set them.
void zkClip::TranslationModel(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                              const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask,
                              zkCollisionModel* model, const zkVec3& modelOrigin, const zkMat3& modelAxis) {
    numTranslations++;
    collisionModelManager->Translation(&results, start, end, ShapeOf(TraceModelForClipModel(mdl)), trmAxis,
                                       contentMask, model, modelOrigin, modelAxis);
}

void zkClip::RotationModel(traceResult_t& results, const zkVec3& start, const zkRotation& rotation,
                           const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask, zkCollisionModel* model,
                           const zkVec3& modelOrigin, const zkMat3& modelAxis) {
    numRotations++;
    collisionModelManager->Rotation(&results, start, rotation, ShapeOf(TraceModelForClipModel(mdl)), trmAxis,
                                    contentMask, model, modelOrigin, modelAxis);
}

int zkClip::ContentsModel(const zkVec3& start, const zkClipModel* mdl, const zkMat3& trmAxis, int contentMask,
                          zkCollisionModel* model, const zkVec3& modelOrigin, const zkMat3& modelAxis) {
    numContents++;
    return collisionModelManager->Contents(start, ShapeOf(TraceModelForClipModel(mdl)), trmAxis, contentMask, model,
                                           modelOrigin, modelAxis);
}

// Traces a thick ray against a render entity and reports the hit in the form of a collision trace.
// On a miss only the fraction of 1 is meaningful, as endpos and endAxis are not set;
// TranslateCandidates discards such a trace.
void zkClip::TraceRenderModel(traceResult_t& results, const zkVec3& start, const zkVec3& end, float radius,
                              const zkMat3& trmAxis, zkClipModel* mdl) const {
    results = traceResult_t{};
    results.fraction = 1.0f;
    // Cheap rejection before the render world is asked: the linked bounds are widened by the ray's
    // radius, so a ray that passes just beside them but is thick enough to touch is still traced.
    const zkBounds box(mdl->absBounds.min - zkVec3(radius, radius, radius),
                       mdl->absBounds.max + zkVec3(radius, radius, radius));
    if (!box.LineIntersection(start, end) || gameRenderWorld == nullptr) {
        return;
    }
    modelTraceResult_t hit{};
    if (!RenderWorldModelTrace(gameRenderWorld, hit, mdl->renderModelHandle, start, end, radius)) {
        return;
    }
    results.fraction = hit.fraction;
    results.endpos = hit.point;
    results.endAxis = trmAxis;
    results.c.type = CONTACT_TYPE_RENDER_MODEL;
    results.c.point = hit.point;
    results.c.normal = hit.normal;
    // The dot product gives the contact plane's distance from the origin: normal (0, 0, 1) at
    // point (5, 6, 64) gives 64.
    results.c.dist = hit.normal * hit.point;
    results.c.contents = MaterialContents(hit.material);
    results.c.material = hit.material;
    results.c.modelFeature = 0;
    results.c.trmFeature = 0;
    // Passes the joint that was hit to the caller through the clip model's id, overwriting the
    // previous one. The complement makes joints from 0 up negative: joint 0 becomes -1 and joint 5
    // becomes -6, and applying ~ again restores the joint.
    mdl->bodyId = ~hit.joint;
}
