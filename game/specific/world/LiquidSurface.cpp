/*
 * Turns touches, hits and disturb events into displacements of a liquid's render model. The three
 * paths each work out a world point, a box around it and a strength, and meet in Disturb, which
 * converts them for the model. Damage here only moves the surface: it neither lowers health nor
 * calls the base class. The shape of the surface lives in the model and is not saved.
 */
#include "game/specific/world/LiquidSurface.h"

#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "renderer/material/ContentsFlags.h"
#include "renderer/model/RenderModel.h"
#include "renderer/material/ContentsFlags.h"

namespace {

// water, rendermodel and trigger: swimmable, traceable, and touched by what moves through it.
constexpr int LIQUID_CONTENTS = CONTENTS_WATER | CONTENTS_RENDERMODEL | CONTENTS_TRIGGER;
// Slower than this (squared, units per second) a toucher is resting, not wading.
constexpr float RESTING_SPEED_SQR = 1.0f;
// The box an inflictor-less hit disturbs, around the liquid's origin.
const zkBounds UNIT_BOX(zkVec3(-1.0f, -1.0f, -1.0f), zkVec3(1.0f, 1.0f, 1.0f));

// Widens the box by the amount on each side: a box from -1 to 1 grown by 4 runs from -5 to 5.
zkBounds Grown(const zkBounds& bounds, float amount) {
    const zkVec3 grow(amount, amount, amount);
    return zkBounds(bounds.min - grow, bounds.max + grow);
}

}  // namespace

ZK_CLASS_DECLARATION(wqRenderEntity, wqLiquid)
    ZK_EVENT(EV_WqDisturb, wqLiquid::Event_Disturb)
    ZK_EVENT(EV_Touch, wqLiquid::Event_Touch)
ZK_END_CLASS

void wqLiquid::Spawn() {
    ResetSurface();
    entityFlags.takedamage = true;
    // The contents are set per clip model, so a liquid made of several is covered in full.
    for (int i = 0; i < GetPhysics()->GetNumClipModels(); i++) {
        GetPhysics()->SetContents(LIQUID_CONTENTS, i);
    }
    // Without the key the factor is 0, and touches pass a displacement of 0.
    factorMovement = spawnArgs.GetFloat("factor_movement", "0");
}

void wqLiquid::Save(zkSaveGame* savefile) const { savefile->WriteFloat(factorMovement); }

void wqLiquid::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(factorMovement);
    // The waves of the saved moment are not kept; a loaded liquid starts from a reset surface.
    ResetSurface();
}

void wqLiquid::ResetSurface() {
    if (renderEntity.hModel != nullptr) {
        renderEntity.hModel->Reset();
    }
}

void wqLiquid::Disturb(const zkVec3& point, const zkBounds& bounds, float displacement) {
    if (renderEntity.hModel == nullptr) {
        return;
    }
    // The box is given relative to the point, and the model wants it relative to the liquid's
    // origin. With the point at (110, 0, 60), the origin at (100, 0, 64) and a box of 1 each way,
    // it runs from (9, -1, -5) to (11, 1, -3).
    const zkVec3 offset = point - GetPhysics()->GetOrigin();
    renderEntity.hModel->DisplaceSurfaceUnderBounds(zkBounds(bounds.min + offset, bounds.max + offset), displacement);
}

void wqLiquid::Event_Disturb(const zkVec3* point, float size, float displacement) {
    // The extra half keeps the box from being empty: size 0 still covers one unit, and size 8
    // covers 17.
    const float half = size + 0.5f;
    Disturb(*point, zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)), displacement);
}

void wqLiquid::Event_Touch(zkEntity* other, traceResult_t* trace) {
    (void)trace;
    if (other == nullptr || other->GetPhysics() == nullptr) {
        return;
    }
    const zkPhysics* moving = other->GetPhysics();
    // A body lying still in the liquid would otherwise keep stirring it with every touch.
    if (moving->GetLinearVelocity(0).LengthSqr() <= RESTING_SPEED_SQR) {
        return;
    }
    zkVec3 point = moving->GetOrigin();
    // The height is halfway between the mover's origin and the liquid's: 40 and 64 give 52.
    point.z = (point.z + GetPhysics()->GetOrigin().z) * 0.5f;
    Disturb(point, moving->GetBounds(-1), factorMovement);
}

void wqLiquid::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                      float damageScale, int location) {
    (void)attacker;
    (void)dir;
    (void)damageScale;
    (void)location;
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    if (damageDef == nullptr) {
        return;
    }
    const float expand = damageDef->GetFloat("liquid_bounds_expand", "0");
    const float displacement = damageDef->GetFloat("liquid_disturbance", "0");
    // With no inflictor to place the hit, the liquid's own origin is used; an expand of 3 makes
    // the unit box reach 4 each way.
    if (inflictor == nullptr || inflictor->GetPhysics() == nullptr) {
        Disturb(GetPhysics()->GetOrigin(), Grown(UNIT_BOX, expand), displacement);
        return;
    }
    // The inflictor's bounds are relative to its origin, as Disturb expects, and are grown by the
    // damage definition's margin.
    Disturb(inflictor->GetPhysics()->GetOrigin(), Grown(inflictor->GetPhysics()->GetBounds(-1), expand),
            displacement);
}
