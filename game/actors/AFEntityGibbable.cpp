/*
 * Lets a figure burst into pieces. Damage, DamageCanGib and Event_Gib all lead to Gib, which takes
 * the body out of collision, spawns and flings the pieces, hides the figure and posts EV_Gibbed so
 * that the entity is removed after REMOVE_DELAY. gibHealth holds the health below which damage may
 * gib, and gibbed marks a figure already done, for which Gib returns at once. An optional gib
 * model is drawn through a second render entity and is looked up again from the spawn keys after a
 * load.
 */
#include "framework/DeclManager.h"
#include "baselib/math/Math.h"
#include "game/actors/AFEntity.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/MoveableItem.h"
#include "game/gamesys/Utils.h"
#include "game/anim/DeclModelDef.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/actor/Physics_AI.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/specific/doors/ModelDoor.h"
#include "game/specific/doors/ProxDoor.h"
#include "game/specific/doors/SlidingDoor.h"
#include "game/standins/PushedEntities.h"
#include "renderer/RenderWorld.h"
#include "renderer/material/ContentsFlags.h"
#include "renderer/model/RenderModel.h"

namespace {

// Slot in renderEntity.materialParms that Gib fills with the game time in seconds.
constexpr int GIB_TIME_PARM = 7;

}  // namespace

const zkEventDef EV_Gibbed("<gibbed>");

ZK_CLASS_DECLARATION(zkAFEntity_Base, zkAFEntity_Gibbable)
    ZK_EVENT(EV_Gib, zkAFEntity_Gibbable::Event_Gib)
    ZK_EVENT(EV_Gibbed, zkAFEntity_Gibbable::Event_Gibbed)
ZK_END_CLASS

zkAFEntity_Gibbable::~zkAFEntity_Gibbable() {
    if (gibModelDefHandle != -1 && gameRenderWorld != nullptr) {
        gameRenderWorld->FreeEntityDef(gibModelDefHandle);
        gibModelDefHandle = -1;
    }
}

void zkAFEntity_Gibbable::Spawn() {
    InitGibModel();
    gibbed = false;
    // 0, the default, turns off gibbing by health loss; Damage and DamageCanGib both test for it.
    gibHealth = spawnArgs.GetInt("gibhealth", "0");
}

void zkAFEntity_Gibbable::InitGibModel() {
    gibModel = nullptr;
    gibModelDefHandle = -1;
    const char* modelName = spawnArgs.GetString("model_gib", "");
    if (modelName[0] == '\0') {
        return;
    }
    const auto* modelDef = static_cast<const zkDeclModelDef*>(declManager->FindType(DECL_MODELDEF, modelName, false));
    gibModel = modelDef != nullptr ? modelDef->ModelHandle() : renderModelManager->FindModel(modelName);
    const zkRenderModel* model = renderEntity.hModel;
    // The gib model is drawn from a copy of renderEntity with only the model changed, so it has to
    // fit the same set of joints: 30 joints against 32 is an error.
    if (gibModel != nullptr && model != nullptr && gibModel->NumJoints() != model->NumJoints()) {
        gameLocal.Error("gib model '%s' has different number of joints than model '%s'", gibModel->Name(),
                        model->Name());
    }
}

const zkDict* zkAFEntity_Gibbable::DamageDefOrError(const char* damageDefName) const {
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    if (damageDef == nullptr) {
        gameLocal.Error("Unknown damageDef '%s'", damageDefName);
    }
    return damageDef;
}

void zkAFEntity_Gibbable::PresentRenderEntity() {
    if (!gameLocal.isNewClientFrame || (thinkFlags & THINK_PRESENT) == 0) {
        return;
    }
    if (gibbed && !IsHidden() && gibModel != nullptr && gameRenderWorld != nullptr) {
        renderEntity_t gibEntity = renderEntity;
        gibEntity.hModel = gibModel;
        if (gibModelDefHandle == -1) {
            gibModelDefHandle = gameRenderWorld->AddEntityDef(&gibEntity);
        } else {
            gameRenderWorld->UpdateEntityDef(gibModelDefHandle, &gibEntity);
        }
    }
    zkAFEntity_Base::PresentRenderEntity();
}

void zkAFEntity_Gibbable::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir,
                                 const char* damageDefName, float damageScale, int location) {
    if (!entityFlags.takedamage) {
        return;
    }
    // The base call comes first, so the health compared below is the value this hit leaves.
    zkAFEntity_Base::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    if (damageDef == nullptr) {
        gameLocal.Error("Unknown damageDef '%s'\n", damageDefName);
    }
    // With gibHealth -20, health -20 returns here and health -21 goes on. The damage definition
    // and the entity's own spawn keys must then both have gib set.
    if (gibHealth == 0 || health >= gibHealth) {
        return;
    }
    if (DictBool(*damageDef, "gib", "0") && DictBool(spawnArgs, "gib", "0")) {
        Gib(dir, damageDefName);
    }
}

// Does more than answer: when it returns true it has already called Gib. An inactive figure or a
// damage definition without gib gives false. A door gibs whatever the health is, while other
// inflictors need a nonzero gibHealth with health below it.
bool zkAFEntity_Gibbable::DamageCanGib(zkEntity* inflictor, zkEntity* /*attacker*/, const zkVec3& dir,
                                       const char* damageDefName) {
    if (!af.IsActive()) {
        return false;
    }
    if (!DictBool(*DamageDefOrError(damageDefName), "gib", "0")) {
        return false;
    }
    const bool doorInflictor = inflictor != nullptr && (inflictor->IsType(wqDoor::Type) ||
                                                        inflictor->IsType(wqModelDoor::Type) ||
                                                        inflictor->IsType(wqProxDoor::Type));
    if (doorInflictor || (gibHealth != 0 && health < gibHealth)) {
        Gib(dir, damageDefName);
        return true;
    }
    return false;
}

void zkAFEntity_Gibbable::Gib(const zkVec3& dir, const char* damageDefName) {
    if (gibbed) {
        return;
    }
    // Called for its check alone: an unknown definition is reported before the body is changed.
    DamageDefOrError(damageDefName);
    zkPhysics_AF* physics = af.GetPhysics();
    physics->SetContents(0, -1);
    physics->SetClipMask(0, -1);
    physics->UnlinkClip();
    if (af.IsLoaded()) {
        af.RestPhysics();
    }
    UnlinkCombatModel();
    if (g_bloodEffects.GetBool()) {
        // nextGibTime is shared through gameLocal, so figures gibbed close together yield pieces
        // and sound for one of them per GIB_INTERVAL; the others are just hidden and removed. If
        // the interval were 200, a burst at time 1000 would hold off others up to and including
        // 1200.
        if (gameLocal.time > gameLocal.nextGibTime) {
            gameLocal.nextGibTime = gameLocal.time + GIB_INTERVAL;
            SpawnGibs(dir, damageDefName);
            renderEntity.castsNoShadow = true;
            renderEntity.materialParms[GIB_TIME_PARM] = static_cast<float>(gameLocal.time) * MS_TO_SECONDS;
            StartSound("snd_gibbed", 0, 0, false, nullptr);
            gibbed = true;
        }
    } else {
        gibbed = true;
    }
    Hide();
    PostEventSec(&EV_Gibbed, REMOVE_DELAY);
}

void zkAFEntity_Gibbable::SpawnGibs(const zkVec3& dir, const char* damageDefName) {
    const zkDict* damageDef = DamageDefOrError(damageDefName);
    zkList<zkEntity*> pieces;
    DropAFs(this, "gib", &pieces);
    zkMoveableItem::DropItemsFromEntity(this, "gib", &pieces);
    const bool nonSolid = DictBool(*damageDef, "gibNonSolid", "0");
    // SpawnDebris gets this by address and can change it, so the pieces flung below may follow the
    // debris in how long they stay.
    float removeDelay = REMOVE_DELAY;
    const char* debrisName = spawnArgs.GetString("def_gibDebrisSpawner", "");
    if (debrisName[0] != '\0') {
        const zkVec3 orientation = GetPhysics()->GetAxis(0)[2];
        wqUtils::SpawnDebris(debrisName, GetPhysics()->GetOrigin(0), &orientation, &dir, wqUtils::NO_POWER, nonSolid,
                             &removeDelay, this);
    }
    const zkBounds& bounds = GetPhysics()->GetAbsBounds(-1);
    const zkVec3 centre = (bounds.min + bounds.max) * 0.5f;
    for (int i = 0; i < pieces.Num(); i++) {
        FlingPiece(pieces[i], i, centre, dir, nonSolid, removeDelay);
    }
}

void zkAFEntity_Gibbable::FlingPiece(zkEntity* piece, int index, const zkVec3& centre, const zkVec3& dir,
                                     bool nonSolid, float removeDelay) {
    zkPhysics* physics = piece->GetPhysics();
    if (nonSolid) {
        physics->SetContents(0, -1);
        physics->SetClipMask(0, -1);
        physics->UnlinkClip();
        physics->PutToRest();
    } else {
        physics->SetContents(CONTENTS_CORPSE, -1);
        physics->SetClipMask(CONTENTS_SOLID, -1);
        const zkBounds& pieceBounds = physics->GetAbsBounds(-1);
        zkVec3 away = (pieceBounds.min + pieceBounds.max) * 0.5f - centre;
        // Scales away to unit length, so distance from the centre does not affect the speed.
        // Pieces take turns in going with and against dir: with away (1, 0, 0) and dir (0, 0, 1),
        // index 1 flies along (1, 0, 1) and index 0 along (1, 0, -1), both times GIB_SPEED.
        away *= zkMath::RSqrt(away.LengthSqr());
        const zkVec3 along = (index & 1) != 0 ? dir : -dir;
        physics->SetLinearVelocity((away + along) * GIB_SPEED, 0);
    }
    if (piece->GetRenderEntity() != nullptr) {
        piece->GetRenderEntity()->castsNoShadow = true;
    }
    if (removeDelay != 0.0f) {
        piece->PostEventSec(&EV_ImmediateRemove, removeDelay);
    }
}

void zkAFEntity_Gibbable::Event_Gib(const char* damageDefName) { Gib(zkVec3(0.0f, 0.0f, 1.0f), damageDefName); }

void zkAFEntity_Gibbable::Event_Gibbed() { ImmediateRemove(); }

void zkAFEntity_Gibbable::Event_ActivateFigure(zkEntity* /*activator*/) {
    Show();
    zkPhysics_AF* physics = af.GetPhysics();
    physics->AcceptImpacts();
    physics->Activate();
    const zkVec3 velocity = DictVector(spawnArgs, "init_velocity", "0 0 0");
    const zkVec3 angularVelocity = DictVector(spawnArgs, "init_avelocity", "0 0 0");
    const float velocityDelay = spawnArgs.GetFloat("init_velocityDelay", "0");
    const float angularDelay = spawnArgs.GetFloat("init_avelocityDelay", "0");
    // A zero delay sets the velocity now; otherwise an event brings it that many seconds later.
    // The two delays are independent, so a figure can start moving at once and begin to spin
    // later.
    if (velocityDelay == 0.0f) {
        physics->SetLinearVelocity(velocity, 0);
    } else {
        PostEventSec(&EV_SetLinearVelocity, velocityDelay, velocity);
    }
    if (angularDelay == 0.0f) {
        physics->SetAngularVelocity(angularVelocity, 0);
    } else {
        PostEventSec(&EV_SetAngularVelocity, angularDelay, angularVelocity);
    }
}

void zkAFEntity_Gibbable::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(gibbed);
    // Just the presence of the combat model is stored; Restore builds it anew. The reads there
    // must keep the order of these writes.
    savefile->WriteBool(combatModel != nullptr);
    savefile->WriteInt(gibHealth);
}

void zkAFEntity_Gibbable::Restore(zkRestoreGame* savefile) {
    bool hasCombatModel = false;
    savefile->ReadBool(gibbed);
    savefile->ReadBool(hasCombatModel);
    savefile->ReadInt(gibHealth);
    // Sets the handle back to -1, so the next present of a gibbed figure adds a fresh definition
    // instead of updating one from before the load.
    InitGibModel();
    if (hasCombatModel) {
        SetCombatModel();
        LinkCombatModel();
    }
}
