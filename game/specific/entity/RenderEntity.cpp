/*
 * Keeps an optional clip model, the combat model, in step with the entity's render definition.
 * Presenting pushes the definition and, when the spawn arguments ask for it, creates or refits the
 * clip model; Think then follows later changes of handle or placement. The entity owns the combat
 * model, so the destructor deletes it and Restore replaces it.
 */
#include "game/specific/entity/RenderEntity.h"

#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/specific/entity/GameEvents.h"

ZK_CLASS_DECLARATION(zkEntity, wqRenderEntity)
ZK_EVENT(EV_ModelDefHandleIsValid, wqRenderEntity::Event_ModelDefHandleIsValid)
ZK_END_CLASS

namespace {
// Exact equality, component by component; a NaN on either side counts as a change.
bool SamePlacement(const zkClipModel& model, const renderEntity_t& ent) {
    for (int i = 0; i < 3; i++) {
        if (!(model.GetOrigin()[i] == ent.origin[i])) {
            return false;
        }
        for (int j = 0; j < 3; j++) {
            if (!(model.GetAxis()[i][j] == ent.axis[i][j])) {
                return false;
            }
        }
        if (!(model.GetBounds().min[i] == ent.bounds.min[i]) || !(model.GetBounds().max[i] == ent.bounds.max[i])) {
            return false;
        }
    }
    return true;
}
}  // namespace

wqRenderEntity::~wqRenderEntity() {
    delete combatModel;
    combatModel = nullptr;
}

bool wqRenderEntity::UsesCombatModel() const { return spawnArgs.GetInt("useCombatModel", "0") != 0; }

void wqRenderEntity::CreateCombatModel(int handle) {
    if (combatModel != nullptr) {
        // The existing object is reused and stays out of the clip world while its model is
        // exchanged.
        combatModel->Unlink();
        combatModel->LoadModel(handle);
        combatModel->Link(gameLocal.clip);
        return;
    }
    // Linking with an owner and a placement is left to UpdateCombatModel, which FitCombatModel
    // calls next.
    combatModel = new zkClipModel(handle);
}

void wqRenderEntity::UpdateCombatModel(zkEntity* owner, int handle) {
    // Think calls this for entities without a combat model too, and a handle of -1 means there is
    // no render definition to follow.
    if (combatModel == nullptr || owner == nullptr || handle == -1 || gameRenderWorld == nullptr) {
        return;
    }
    const renderEntity_t* ent = RenderWorldGetRenderEntity(gameRenderWorld, handle);
    // A new definition in the same place is a change too: a load or a hide and show remakes the
    // definition, and a combat model left on the old handle has nothing to be traced against.
    if (ent == nullptr || (SamePlacement(*combatModel, *ent) && combatModel->GetRenderModelHandle() == handle)) {
        return;
    }
    combatModel->Link(gameLocal.clip, owner, 0, ent->origin, ent->axis, handle);
}

void wqRenderEntity::FitCombatModel(int handle) {
    if (combatModel == nullptr) {
        CreateCombatModel(handle);
    }
    UpdateCombatModel(this, handle);
}

void wqRenderEntity::Think() {
    // The base class thinks first, so a change it makes to the definition is picked up in the same
    // call.
    zkEntity::Think();
    UpdateCombatModel(this, GetModelDefHandle());
}

void wqRenderEntity::PresentRenderEntity() {
    if (!gameLocal.isNewClientFrame || (thinkFlags & THINK_PRESENT) == 0) {
        return;
    }
    // Clearing the flag makes this run once per request. When the test above returns early on an
    // old client frame, the flag stays set and the request waits.
    BecomeInactive(THINK_PRESENT);
    if (cameraTarget != nullptr && gameLocal.InPlayerPVS(this)) {
        renderEntity.remoteCameraView = const_cast<renderViewParms_t*>(cameraTarget->GetRenderView());
    }
    // Must be read before PushModelDef, which can replace the -1 with a real handle.
    const bool firstShown = modelDefHandle == -1;
    if (!PushModelDef()) {
        return;
    }
    if (firstShown) {
        PostEventMS(&EV_ModelDefHandleIsValid, 0);
    }
    if (UsesCombatModel()) {
        FitCombatModel(modelDefHandle);
    }
}

void wqRenderEntity::Event_ModelDefHandleIsValid() {
    if (UsesCombatModel()) {
        // Asks for the handle again, since it may have changed between the posting of the event
        // and its delivery.
        FitCombatModel(GetModelDefHandle());
    }
}

void wqRenderEntity::Save(zkSaveGame* savefile) const { savefile->WriteClipModel(combatModel); }

void wqRenderEntity::Restore(zkRestoreGame* savefile) {
    // The read below overwrites the pointer, so the old model has to be deleted first or it would
    // leak.
    delete combatModel;
    savefile->ReadClipModel(combatModel);
    if (combatModel == nullptr || gameRenderWorld == nullptr) {
        return;
    }
    const renderEntity_t* ent = RenderWorldGetRenderEntity(gameRenderWorld, GetModelDefHandle());
    if (ent != nullptr) {
        // Links without the SamePlacement test of UpdateCombatModel, so a restored model that
        // already matches the definition is linked as well. If there is no definition yet, a later
        // Think can place the model.
        combatModel->Link(gameLocal.clip, this, 0, ent->origin, ent->axis, GetModelDefHandle());
    }
}
