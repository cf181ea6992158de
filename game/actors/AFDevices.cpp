#include "game/actors/AFDevices.h"

#include <cstring>

#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/anim/DeclModelDef.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/af/AF_Hinge.h"

const zkEventDef EV_SetFingerAngle("setFingerAngle", "f");
const zkEventDef EV_StopFingers("stopFingers", nullptr);

namespace {

// The figure becomes the entity's physics and the entity takes damage.
void InstallFigure(zkAFEntity_Base* ent, zkAF& af) {
    ent->SetPhysics(af.GetPhysics());
    ent->entityFlags.takedamage = true;
}

}  // namespace

// ---- steam pipe ----

ZK_CLASS_DECLARATION(zkAFEntity_Base, zkAFEntity_SteamPipe)
ZK_END_CLASS

zkAFEntity_SteamPipe::zkAFEntity_SteamPipe() : steamRenderEntity{} {}

zkAFEntity_SteamPipe::~zkAFEntity_SteamPipe() { FreeSteamModel(); }

void zkAFEntity_SteamPipe::FreeSteamModel() {
    if (steamModelDefHandle >= 0 && gameRenderWorld != nullptr) {
        RenderWorldFreeEntityDef(gameRenderWorld, steamModelDefHandle);
    }
    steamModelDefHandle = -1;
}

void zkAFEntity_SteamPipe::Spawn() {
    LoadAF();
    SetUpOnFigure();
}

// Loading the figure again would put it back where the map placed it and draw on the game's random numbers: the
// base's restore has already rebuilt it with the pose it was saved in, so only what the spawn adds to it is redone.
void zkAFEntity_SteamPipe::Restore(zkRestoreGame* /*savefile*/) { SetUpOnFigure(); }

void zkAFEntity_SteamPipe::SetUpOnFigure() {
    SetCombatModel();
    InstallFigure(this, af);

    const char* steamBodyName = spawnArgs.GetString("steamBody", "");
    steamForce = spawnArgs.GetFloat("steamForce", "2000");
    steamUpForce = spawnArgs.GetFloat("steamUpForce", "10");
    steamBody = af.GetPhysics()->GetBodyIdByName(steamBodyName);
    // The force acts at the body's own origin: the point is given in the body's frame.
    steamForceObject.SetPosition(af.GetPhysics(), steamBody, vec3Zero);

    InitSteamRenderEntity();
    BecomeActive(THINK_GENERAL);
}

void zkAFEntity_SteamPipe::InitSteamRenderEntity() {
    steamRenderEntity = renderEntity_t{};
    for (int i = MATERIALPARM_RED; i <= MATERIALPARM_BLUE; i++) {
        steamRenderEntity.materialParms[i] = 1.0f;
    }
    const char* modelName = spawnArgs.GetString("model_steam", "");
    if (modelName[0] == '\0') {
        return;
    }
    zkRenderModel* model = nullptr;
    if (std::strchr(modelName, '.') == nullptr) {
        const auto* modelDef = static_cast<const zkDeclModelDef*>(declManager->FindType(DECL_MODELDEF, modelName, false));
        if (modelDef != nullptr) {
            model = modelDef->ModelHandle();
        }
    }
    if (model == nullptr) {
        model = FindRenderModel(modelName);
    }
    // The render world refuses an entity without a model, so a model nobody provides draws no steam.
    if (model == nullptr) {
        return;
    }
    steamRenderEntity.hModel = model;
    steamRenderEntity.bounds = RenderModelEntityBounds(model, &steamRenderEntity);
    steamRenderEntity.origin = af.GetPhysics()->GetOrigin(steamBody);
    steamRenderEntity.axis = af.GetPhysics()->GetAxis(steamBody);
    FreeSteamModel();
    if (gameRenderWorld != nullptr) {
        steamModelDefHandle = RenderWorldAddEntityDef(gameRenderWorld, &steamRenderEntity);
    }
}

void zkAFEntity_SteamPipe::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        const float jitterX = gameLocal.RandomCentred();
        const float jitterY = gameLocal.RandomCentred();
        steamForceObject.SetForce(zkVec3(jitterX * steamForce, jitterY * steamForce, steamUpForce));
        steamForceObject.Evaluate(gameLocal.time);
    }
    if (steamModelDefHandle >= 0 && gameRenderWorld != nullptr) {
        steamRenderEntity.origin = af.GetPhysics()->GetOrigin(steamBody);
        steamRenderEntity.axis = af.GetPhysics()->GetAxis(steamBody);
        RenderWorldUpdateEntityDef(gameRenderWorld, steamModelDefHandle, &steamRenderEntity);
    }
    zkAFEntity_Base::Think();
}

// ---- four-fingered claw ----

ZK_CLASS_DECLARATION(zkAFEntity_Base, zkAFEntity_ClawFourFingers)
    ZK_EVENT(EV_SetFingerAngle, zkAFEntity_ClawFourFingers::Event_SetFingerAngle)
    ZK_EVENT(EV_StopFingers, zkAFEntity_ClawFourFingers::Event_StopFingers)
ZK_END_CLASS

zkAFEntity_ClawFourFingers::~zkAFEntity_ClawFourFingers() = default;

void zkAFEntity_ClawFourFingers::Spawn() {
    LoadAF();
    SetCombatModel();
    af.GetPhysics()->worldConstraintsLocked = true;
    af.GetPhysics()->forcePushable = true;
    InstallFigure(this, af);
    FindFingers();
}

void zkAFEntity_ClawFourFingers::FindFingers() {
    for (int i = 0; i < NUM_FINGERS; i++) {
        const zkStr name = zkStr("claw") + FormatTemp("%d", i + 1);
        // Only a hinge can be steered; any other constraint of that name counts as missing.
        fingers[i] = dynamic_cast<zkAFConstraint_Hinge*>(af.GetPhysics()->FindConstraint(name.c_str()));
        if (fingers[i] == nullptr) {
            gameLocal.Error("zkClaw_FourFingers '%s': can't find claw constraint '%s'", GetName(), name.c_str());
        }
    }
}

void zkAFEntity_ClawFourFingers::Save(zkSaveGame* savefile) const {
    for (const zkAFConstraint_Hinge* finger : fingers) {
        finger->Save(savefile);
    }
}

void zkAFEntity_ClawFourFingers::Restore(zkRestoreGame* savefile) {
    FindFingers();
    for (zkAFConstraint_Hinge* finger : fingers) {
        finger->Restore(savefile);
    }
    SetCombatModel();
    LinkCombatModel();
}

void zkAFEntity_ClawFourFingers::Event_SetFingerAngle(float angle) {
    for (zkAFConstraint_Hinge* finger : fingers) {
        finger->SetSteerAngle(angle);
        finger->SetSteerSpeed(FINGER_STEER_SPEED);
    }
    af.GetPhysics()->Activate();
}

void zkAFEntity_ClawFourFingers::Event_StopFingers() {
    for (zkAFConstraint_Hinge* finger : fingers) {
        finger->SetSteerAngle(finger->GetAngle());
    }
}
