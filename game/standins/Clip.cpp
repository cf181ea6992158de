/*
 * Keeps clip models and answers spatial queries by walking the game's list of spawned entities and
 * comparing axis-aligned boxes. Linking a model only changes the world's count: the queries read
 * each entity's physics, so an unlinked model is not hidden from them by that. A query filters by
 * contents first and by box overlap after, through the small helpers below or the same tests
 * written out. Results follow spawn order, which also decides who is dropped when a caller's list
 * is full.
 */
#include "game/standins/Clip.h"

#include "baselib/geometry/TraceModel.h"
#include "collision/CollisionModel.h"
#include "framework/TraceResult.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/standins/Entity.h"
#include "game/standins/WorldEntities.h"

extern zkCollisionModelManager* collisionModelManager;

namespace {
// The comparisons are inclusive, so boxes that merely share a face touch: one ending at x = 10
// meets one starting at x = 10.
bool BoundsTouch(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}

// A mask of -1 matches everything, even contents of 0, which a plain bit test would reject.
// Otherwise one shared bit is enough: contents 5 match mask 4 but not mask 2.
bool ContentsMatch(int contents, int contentMask) { return contentMask == -1 || (contents & contentMask) != 0; }

zkBounds PlacedBounds(const zkClipModel* model, const zkVec3& origin, const zkMat3& axis) {
    zkBounds placed;
    // Without a model the box shrinks to the single point at origin. A turned box is replaced by
    // the upright box around it, so it grows: half-widths of 16 turned 45 degrees become about
    // 22.6.
    placed.FromTransformedBounds(model != nullptr ? model->GetBounds() : zkBounds(vec3Zero, vec3Zero), origin, axis);
    return placed;
}
}  // namespace

// Index 0 marks the model as having a trace-model shape, where the other constructors leave -1.
zkClipModel::zkClipModel(const zkTraceModel& trace) : bounds(trace.bounds), traceModelIndex(0) {}

// Keeps the world's count right when a linked model is deleted; the clip world must therefore
// outlive the models linked to it.
zkClipModel::~zkClipModel() { Unlink(); }

zkBounds zkClipModel::GetAbsBounds() const { return PlacedBounds(this, origin, axis); }

bool zkClipModel::CheckModel(const char* modelName) {
    // The tests run left to right, so the manager is never asked for a null or empty name.
    return collisionModelManager != nullptr && modelName != nullptr && modelName[0] != '\0' &&
           collisionModelManager->LoadModel(nullptr, modelName, false) != nullptr;
}

void zkClipModel::SetPosition(const zkVec3& newOrigin, const zkMat3& newAxis) {
    origin = newOrigin;
    axis = newAxis;
}

void zkClipModel::Link(zkClip& clip) {
    // Leaving the old world first lets a model be linked again after every move and still be
    // counted once.
    Unlink();
    linkedTo = &clip;
    clip.numLinked++;
}

void zkClipModel::Unlink() {
    if (linkedTo != nullptr) {
        linkedTo->numLinked--;
        linkedTo = nullptr;
    }
}

void zkClipModel::SaveTraceModels(zkSaveGame* savefile) { savefile->WriteInt(0); }

void zkClipModel::RestoreTraceModels(zkRestoreGame* savefile) {
    int count = 0;
    // The count is read even though nothing follows an empty cache, since skipping it would shift
    // every later read.
    savefile->ReadInt(count);
    if (count != 0) {
        savefile->Error("zkClipModel::RestoreTraceModels: the trace-model cache is not built yet (%d entries)", count);
    }
}

void zkClipModel::Save(zkSaveGame* savefile) const {
    savefile->WriteString(name.c_str());
    savefile->WriteInt(contents);
    savefile->WriteVec3(origin);
    savefile->WriteMat3(axis);
    savefile->WriteObject(owner);
    // A pointer to the clip world means nothing in a later session, so only the fact of being
    // linked is stored. Restore must read the fields in this same order.
    savefile->WriteBool(linkedTo != nullptr);
}

void zkClipModel::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(name);
    savefile->ReadInt(contents);
    savefile->ReadVec3(origin);
    savefile->ReadMat3(axis);
    savefile->ReadObject(owner);
    bool linked = false;
    savefile->ReadBool(linked);
    if (linked) {
        Link(gameLocal.clip);
    }
}

void zkClip::Translation(traceResult_t& result, const zkVec3& /*start*/, const zkVec3& end,
                         const zkClipModel* /*model*/, const zkMat3& trmAxis, int /*contentMask*/,
                         const zkEntity* /*passEntity*/) const {
    result = traceResult_t{};
    result.fraction = 1.0f;
    result.endpos = end;
    result.endAxis = trmAxis;
    // The cleared result would name entity 0, a valid slot, so the "nothing hit" number has to be
    // set explicitly.
    result.c.entityNum = NO_ENTITY_NUMBER;
}

// Starts from a complete miss and lets each nearer hit overwrite it. From x = 0 to x = 100, a box
// entered at x = 25 gives fraction 0.25 and end position 25; a later box at 40 is then ignored.
void zkClip::TracePoint(traceResult_t& result, const zkVec3& start, const zkVec3& end, int contentMask,
                        const zkEntity* passEntity) const {
    result = traceResult_t{};
    result.fraction = 1.0f;
    result.endpos = end;
    result.endAxis = mat3Identity;
    result.c.entityNum = NO_ENTITY_NUMBER;
    const zkVec3 dir = end - start;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnNode.Next()) {
        // This is a plain bit test, so unlike ContentsMatch a mask of -1 still skips entities
        // whose contents are 0. A null passEntity excludes nobody.
        if (ent == passEntity || ent == static_cast<const zkEntity*>(gameLocal.worldEntity) ||
            (ent->GetPhysics()->contents & contentMask) == 0) {
            continue;
        }
        float scale = 0.0f;
        // A negative scale lies behind the start. The strict comparison rejects a hit exactly at
        // the end of the segment and, on a tie, keeps the entity that spawned first.
        if (ent->GetPhysics()->GetAbsBounds().RayIntersection(start, dir, scale) && scale >= 0.0f &&
            scale < result.fraction) {
            result.fraction = scale;
            result.endpos = start + dir * scale;
            result.c.point = result.endpos;
            result.c.entityNum = ent->entityNumber;
            result.c.contents = ent->GetPhysics()->contents;
            result.c.contactId = 0;
        }
    }
}

int zkClip::ClipModelsTouchingBounds(const zkBounds& bounds, int contentMask, zkClipModel** list,
                                     int maxCount) const {
    int count = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr && count < maxCount;
         ent = ent->spawnNode.Next()) {
        zkPhysics* physics = ent->GetPhysics();
        // Entities without a clip model have nothing to return. The world entity gets no special
        // exclusion here, unlike in Contents.
        if (physics->GetNumClipModels() == 0 || !ContentsMatch(physics->contents, contentMask) ||
            !BoundsTouch(physics->GetAbsBounds(), bounds)) {
            continue;
        }
        list[count++] = physics->GetClipModel(ent);
    }
    return count;
}

int zkClip::Contents(const zkVec3& start, const zkClipModel* model, const zkMat3& trmAxis, int contentMask,
                     const zkEntity* passEntity) const {
    const zkBounds placed = PlacedBounds(model, start, trmAxis);
    int contents = 0;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnNode.Next()) {
        const zkPhysics* physics = ent->GetPhysics();
        if (ent == passEntity || ent == static_cast<const zkEntity*>(gameLocal.worldEntity) ||
            physics->GetNumClipModels() == 0 || !ContentsMatch(physics->contents, contentMask)) {
            continue;
        }
        if (BoundsTouch(physics->GetAbsBounds(), placed)) {
            // The whole contents are gathered, including bits outside the mask; the return trims
            // them. Contents 5 found with mask 4 add 5 here and come back as 4.
            contents |= physics->contents;
        }
    }
    return contentMask == -1 ? contents : contents & contentMask;
}

int zkClip::ContentsModel(const zkVec3& start, const zkClipModel* model, const zkMat3& trmAxis, int contentMask,
                          const zkClipModel* other, const zkVec3& otherOrigin, const zkMat3& otherAxis) const {
    if (other == nullptr || !ContentsMatch(other->GetContents(), contentMask) ||
        !BoundsTouch(PlacedBounds(model, start, trmAxis), PlacedBounds(other, otherOrigin, otherAxis))) {
        return 0;
    }
    // Not trimmed to the mask, unlike Contents: contents 5 tested with mask 4 return 5.
    return other->GetContents();
}

int zkClip::EntitiesTouchingBounds(const zkBounds& bounds, int contentMask, zkEntity** list, int maxCount) const {
    int count = 0;
    // The walk stops once the list is full, so a result equal to maxCount may be incomplete.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr && count < maxCount;
         ent = ent->spawnNode.Next()) {
        const bool matches = contentMask == -1 || (ent->physics.contents & contentMask) != 0;
        const zkBounds absBounds = ent->physics.GetAbsBounds();
        const bool touches = absBounds.min.x <= bounds.max.x && absBounds.max.x >= bounds.min.x &&
                             absBounds.min.y <= bounds.max.y && absBounds.max.y >= bounds.min.y &&
                             absBounds.min.z <= bounds.max.z && absBounds.max.z >= bounds.min.z;
        if (matches && touches) {
            list[count++] = ent;
        }
    }
    return count;
}
