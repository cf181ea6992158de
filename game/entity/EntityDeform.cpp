// Deformations that animate through shader parameters 9 to 11 need the
// render world to ask for the entity again at a fixed rate: a timed render
// callback is installed in front of the animated entity's own model
// callback, which it keeps running. Also the lock indicator value doors and
// movers show in shader parameter 7.

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "renderer/ViewRecords.h"

namespace {
constexpr int DEFORM_TYPE_PARM = 9;
// Beyond every deformation type the parm names.
constexpr float DEFORM_TYPE_LIMIT = 64.0f;
constexpr int DEFORM_FAST_MS = 16;
constexpr int DEFORM_MEDIUM_MS = 33;
constexpr int DEFORM_SLOW_MS = 50;

bool DeformCallbackFast(renderEntity_t* ent, const frameView_t* view) {
    return zkEntity::MSCallback(ent, view, DEFORM_FAST_MS);
}
bool DeformCallbackMedium(renderEntity_t* ent, const frameView_t* view) {
    return zkEntity::MSCallback(ent, view, DEFORM_MEDIUM_MS);
}
bool DeformCallbackSlow(renderEntity_t* ent, const frameView_t* view) {
    return zkEntity::MSCallback(ent, view, DEFORM_SLOW_MS);
}

// The timed callback of a deformation type; null for types that need none.
deferredEntityCallback_t DeformCallbackFor(int type) {
    switch (type) {
        case 4: case 5: case 6: case 10: case 11: case 12: case 14:
            return DeformCallbackSlow;
        case 8:
            return DeformCallbackMedium;
        case 16: case 17: case 18: case 20:
            return DeformCallbackFast;
        default:
            return nullptr;
    }
}
bool IsDeformCallback(deferredEntityCallback_t callback) {
    return callback == DeformCallbackFast || callback == DeformCallbackMedium || callback == DeformCallbackSlow;
}
}  // namespace

void zkEntity::UpdateDeformCallback() {
    // The parm is any float a map or a save gives: one far outside the types
    // (or not a number) is no type rather than a conversion out of range.
    const float parm = renderEntity.materialParms[DEFORM_TYPE_PARM];
    const int type = parm > -DEFORM_TYPE_LIMIT && parm < DEFORM_TYPE_LIMIT ? static_cast<int>(parm) : -1;
    if (type == 0) {
        return;
    }
    // A refresh while a deformation callback is already installed keeps the
    // model callback it saved: dropping it would stop an animated entity's
    // frames from being built for as long as the deformation lasts.
    if (!IsDeformCallback(renderEntity.modelCallback)) {
        savedModelCallback = renderEntity.modelCallback == zkEntity::ModelCallback ? zkEntity::ModelCallback : nullptr;
    }
    const deferredEntityCallback_t callback = DeformCallbackFor(type);
    if (callback == nullptr) {
        return;
    }
    renderEntity.modelCallback = callback;
    deformStartTime = gameLocal.time;
}

bool zkEntity::MSCallback(renderEntity_t* renderEnt, const frameView_t* view, int intervalMs) {
    const int number = renderEnt->gameEntityNumber;
    zkEntity* ent = number >= 0 && number < ENTITY_SLOT_COUNT ? gameLocal.entities[number] : nullptr;
    if (ent == nullptr) {
        gameLocal.Error("zkEntity::MSCallback: callback with NULL game entity");
    }
    const bool modelChanged = ent->savedModelCallback != nullptr && ent->savedModelCallback(renderEnt, view);
    if (view != nullptr && view->renderView.viewTimeMs >= ent->deformStartTime) {
        ent->deformStartTime = view->renderView.viewTimeMs + intervalMs;
        return true;
    }
    return modelChanged;
}

float zkEntity::GetLockValue(bool locked, bool atSetUp) const {
    constexpr float ALWAYS_LOCKED = 3.0f;
    constexpr float LOCKED = 2.0f;
    constexpr float UNLOCKED_AT_SET_UP = 0.0f;
    constexpr float UNLOCKED = 1.0f;
    if (spawnArgs.GetInt("alwaysLocked", "0") != 0) {
        return ALWAYS_LOCKED;
    }
    if (locked) {
        return LOCKED;
    }
    return atSetUp ? UNLOCKED_AT_SET_UP : UNLOCKED;
}
