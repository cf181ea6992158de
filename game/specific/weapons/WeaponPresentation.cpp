// How the weapon shows itself: the world model on the owner's body, where
// its joints are in the world for this machine's view, the ammunition
// display on the view model, the crosshair and the owner's aim trace, the
// nozzle glow, the muzzle kick of the view model, and dropping the weapon.

#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/MoveableItem.h"
#include "game/physics/Physics.h"
#include "game/specific/consoles/Console.h"
#include "game/specific/doors/ModelDoor.h"
#include "game/specific/doors/SlidingDoor.h"
#include "game/specific/player/Player.h"
#include "game/specific/portals/Portal.h"
#include "game/specific/weapons/Weapon.h"
#include "ui/UserInterface.h"

namespace {
// Material parms 0 to 2 of the nozzle glow carry its own colour, so copying from the weapon starts
// behind them, at 4.
constexpr int FIRST_COPIED_SHADER_PARM = 4;
}  // namespace

// ---- the world model ----

void wqWeapon::SetupWorldModel(const zkDict& weaponDictionary) {
    zkAnimatedEntity* model = GetWorldModel();
    if (model == nullptr) {
        return;
    }
    if (gameLocal.isMultiplayer) {
        model->renderEntity.castsNoShadow = true;
    }
    const char* modelName = weaponDictionary.GetString("model_world");
    const char* attachJoint = weaponDictionary.GetString("joint_attach");
    // Without a model or a joint to hang it on, the world model is emptied and hidden, and nothing
    // is bound to the owner.
    if (modelName[0] == '\0' || attachJoint[0] == '\0') {
        model->SetModel("");
        model->Hide();
        return;
    }
    // Undoes the Hide of an earlier set-up that had no model to show.
    model->Show();
    model->SetModel(modelName);
    // No contents and no clip model: the weapon in the owner's hand neither blocks movement nor
    // stops traces.
    model->GetPhysics()->SetContents(0);
    model->GetPhysics()->SetClipModel(nullptr, 1.0f);
    wqPlayer* player = GetOwner();
    if (player == nullptr) {
        return;
    }
    model->BindToJoint(player, attachJoint, true);
    // Once bound, the position is relative to the joint, so zero and identity put the model
    // exactly on it. Set before the bind, they would mean the world's origin.
    model->GetPhysics()->SetOrigin(vec3Zero);
    model->GetPhysics()->SetAxis(mat3Identity);
    // View numbers are the entity number plus one because 0 hides from nobody: the player with
    // entity number 0 owns view 1.
    model->renderEntity.suppressSurfaceInViewID = player->entityNumber + 1;
    model->renderEntity.shadowHiddenInViewID = player->entityNumber + 1;
    model->renderEntity.shadowHiddenFromLightID = player->entityNumber + wqPlayer::LIGHT_NUMBER_OFFSET;
}

// Whoever looks through the owner sees the view model; everybody else sees the world model and its shadow.
void wqWeapon::UpdateWorldModelViews() {
    zkAnimatedEntity* model = GetWorldModel();
    wqPlayer* player = GetOwner();
    if (model == nullptr || player == nullptr) {
        return;
    }
    // The shadow shows in multiplayer, in third person, with the shadow setting on in model view
    // 1, or in model view 2 once the owner's health is below 1.
    const bool showShadow = gameLocal.isMultiplayer ||
                            (g_showPlayerShadow.GetBool() && pm_modelView.GetInteger() == 1) ||
                            pm_thirdPerson.GetBool() || (pm_modelView.GetInteger() == 2 && player->health < 1);
    if (showShadow) {
        // Only the view number is cleared. The light number from SetupWorldModel stays, so the
        // light it names still casts no shadow of the weapon.
        model->renderEntity.shadowHiddenInViewID = 0;
        return;
    }
    model->renderEntity.shadowHiddenInViewID = player->entityNumber + 1;
    model->renderEntity.shadowHiddenFromLightID = player->entityNumber + wqPlayer::LIGHT_NUMBER_OFFSET;
}

void wqWeapon::HideWorldModel() {
    if (zkEntity* model = GetWorldModel(); model != nullptr) {
        model->Hide();
    }
}

void wqWeapon::ShowWorldModel() {
    if (zkEntity* model = GetWorldModel(); model != nullptr) {
        model->Show();
    }
}

void wqWeapon::HideWeapon() {
    Hide();
    HideWorldModel();
}

void wqWeapon::ShowWeapon() {
    Show();
    ShowWorldModel();
}

void wqWeapon::SetModel(const char* modelName) {
    // Decals sit on the render definition of the old model, so they are removed before the base
    // class changes the model.
    if (modelDefHandle != -1 && gameRenderWorld != nullptr) {
        RenderWorldRemoveDecals(gameRenderWorld, modelDefHandle);
    }
    wqAnimatedEntity::SetModel(modelName);
    // A new model starts hidden; it takes a Show or ShowWeapon to bring it into view.
    Hide();
}

// Skin and shader parms go to the view model and the world model alike, so the owner and the
// onlookers see the same state.
void wqWeapon::SetSkin(const zkDeclSkin* skin) {
    wqAnimatedEntity::SetSkin(skin);
    if (zkEntity* model = GetWorldModel(); model != nullptr) {
        model->SetSkin(skin);
    }
}

void wqWeapon::SetShaderParm(int index, float value) {
    wqAnimatedEntity::SetShaderParm(index, value);
    if (zkEntity* model = GetWorldModel(); model != nullptr) {
        model->SetShaderParm(index, value);
    }
}

void wqWeapon::CreateGui(const char* key, zkUserInterface** slot) {
    // The key names an entry in the weapon's dictionary, so nothing can be loaded before set-up
    // has found that dictionary.
    if (key == nullptr || key[0] == '\0' || slot == nullptr || weaponDict == nullptr) {
        return;
    }
    LoadEntityGui(weaponDict->GetString(key), slot, *weaponDict);
}

void wqWeapon::GetDebugInfo(zkDict& info, int kind) {
    wqAnimatedEntity::GetDebugInfo(info, kind);
    if (kind != DEBUG_INFO_GENERAL) {
        return;
    }
    const struct {
        const char* name;
        const uint8_t* field;
    } flags[] = {
        {"WEAPON_LOWERWEAPON", WEAPON_LOWERWEAPON}, {"WEAPON_RAISEWEAPON", WEAPON_RAISEWEAPON},
        {"WEAPON_ASIDEWEAPON", WEAPON_ASIDEWEAPON}, {"WEAPON_ATTACK", WEAPON_ATTACK},
        {"WEAPON_ALTATTACK", WEAPON_ALTATTACK},     {"WEAPON_ALTMODE", WEAPON_ALTMODE},
        {"WEAPON_RELOAD", WEAPON_RELOAD},
    };
    for (const auto& flag : flags) {
        info.Set(flag.name, FormatTemp("%i", ScriptFlag(flag.field) ? 1 : 0));
    }
}

// ---- joints ----

void wqWeapon::GetJointHandles(const char* jointName, weaponJointHandle_t& handles) {
    // Both joints are reset before the name is tested, so an empty name yields -1 for each instead
    // of leaving the previous model's numbers.
    handles = weaponJointHandle_t{};
    if (jointName == nullptr || jointName[0] == '\0') {
        return;
    }
    if (weaponDecl != nullptr) {
        handles.view = animator.GetJointHandle(jointName);
    }
    if (zkAnimatedEntity* model = GetWorldModel(); model != nullptr) {
        handles.world = model->GetAnimator()->GetJointHandle(jointName);
    }
}

bool wqWeapon::LooksThroughOwner() const {
    const zkPlayer* local = gameLocal.GetLocalPlayer();
    const wqPlayer* player = GetOwner();
    if (local == nullptr || player == nullptr) {
        return false;
    }
    // A spectator following the owner counts whatever the third-person setting says; that setting
    // matters only to the owner's own screen.
    return (!pm_thirdPerson.GetBool() && local == player) ||
           (local->spectating && local->spectator == player->entityNumber);
}

// Whoever looks through the owner gets the view model's joint. Otherwise a client, or a caller
// that prefers it, gets the world model's joint, and a server gets the view model's. There is no
// crossing over: if the chosen joint is missing, the weapon's own position is given and the result
// is false.
bool wqWeapon::GetJointTransform(const weaponJointHandle_t& handles, zkVec3& origin, zkMat3& axis, bool preferWorld) {
    const auto viewJoint = [&]() {
        return handles.view != -1 && GetJointWorldTransformAt(handles.view, gameLocal.time, origin, axis);
    };
    if (LooksThroughOwner()) {
        if (viewJoint()) {
            return true;
        }
    } else if (!gameLocal.isServer || preferWorld) {
        zkAnimatedEntity* model = GetWorldModel();
        if (model != nullptr && handles.world != -1 &&
            model->GetJointWorldTransformAt(handles.world, gameLocal.time, origin, axis)) {
            return true;
        }
    } else if (viewJoint()) {
        return true;
    }
    // Filled in even on failure, because PlaceNozzleGlow uses the position without looking at the
    // result.
    origin = GetPhysics()->GetOrigin();
    axis = GetPhysics()->GetAxis();
    return false;
}

bool wqWeapon::GetJointWorldTransformByName(const char* jointName, zkVec3& origin, zkMat3& axis) {
    // Both models are searched by name on every call; code that runs each frame does better to
    // keep the handles and call GetJointTransform.
    weaponJointHandle_t handles;
    GetJointHandles(jointName, handles);
    return GetJointTransform(handles, origin, axis, false);
}

// ---- the ammunition display, the crosshair and the aim ----

void wqWeapon::UpdateHudAmmo() {
    zkUserInterface* gui = renderEntity.gui[0];
    // A holstered weapon leaves the display with the values it last showed.
    if (gui == nullptr || status == WP_HOLSTERED) {
        return;
    }
    const int ammo = AmmoAvailable();
    const int alt = AltAmmoAvailable();
    // Low excludes empty: with a low mark of 5, counts 1 to 5 are low, 6 is not, and 0 sets only
    // the empty flag.
    const auto low = [](const wqWeaponFireController* controller, int count) {
        return controller != nullptr && count > 0 && controller->GetLowAmmo() >= count;
    };
    gui->SetStateInt("ammoamount", ammo);
    gui->SetStateInt("altammoamount", alt);
    gui->SetStateBool("ammolow", low(fireController, ammo));
    gui->SetStateBool("altammolow", low(altFireController, alt));
    gui->SetStateBool("ammoempty", ammo == 0);
    gui->SetStateBool("altammoempty", alt == 0);
    gui->SetStateInt("clipammoAmount", AmmoInClip());
    gui->SetStateInt("clipaltammoAmount", altFireController != nullptr ? altFireController->GetAmmoInClip() : 0);
    // Comes after all the values are set, so the display reacts to one complete set.
    gui->StateChanged(gameLocal.time, false);
}

void wqWeapon::GetCrosshairInfo(bool& showCrosshair, bool& aimingAtTarget) {
    showCrosshair = false;
    aimingAtTarget = false;
    const auto wants = [](const wqWeaponFireController* controller) {
        return controller != nullptr && controller->UsesCrosshair();
    };
    // A weapon with an alternate mode uses one controller at a time, so only the current mode's
    // wish counts; otherwise either controller can ask for the crosshair.
    if (spawnArgs.GetInt("altModeWeapon", "0") != 0) {
        showCrosshair = IsAltMode() ? wants(altFireController) : wants(fireController);
    } else {
        showCrosshair = wants(fireController) || wants(altFireController);
    }
    // Relies on the trace UpdateEyeTrace stored last; a fraction of 1 means it met nothing, and
    // there is no target to test.
    if (!showCrosshair || eyeTrace.fraction >= 1.0f) {
        return;
    }
    const zkEntity* hit = gameLocal.GetTraceEntity(eyeTrace);
    // Doors and consoles can take damage too but do not count as targets.
    aimingAtTarget = hit != nullptr && hit->entityFlags.takedamage && !hit->IsType(wqDoor::Type) &&
                     !hit->IsType(wqModelDoor::Type) && !hit->IsType(wqConsole::Type);
}

void wqWeapon::UpdateEyeTrace() {
    wqPlayer* player = GetOwner();
    if (player == nullptr) {
        return;
    }
    const zkVec3 start = player->GetEyePosition();
    // The line starts at the owner's eye but follows the weapon's forward axis, and the owner is
    // passed along so that the trace ignores his own body.
    const zkVec3 end = start + GetPhysics()->GetAxis()[0] * EYE_TRACE_LENGTH;
    gameLocal.clip.Translation(eyeTrace, start, end, nullptr, mat3Identity, EYE_TRACE_MASK, player);
    // A portal counts as open space: the trace is rewritten as a full-length miss. Its other
    // fields still describe the portal, so readers must test the fraction before asking for the
    // entity, as GetAimedEntity does.
    if (EndsOnPortal(eyeTrace)) {
        eyeTrace.fraction = 1.0f;
        eyeTrace.endpos = end;
    }
}

bool wqWeapon::EndsOnPortal(const traceResult_t& trace) {
    const zkEntity* hit = trace.fraction < 1.0f ? gameLocal.GetTraceEntity(trace) : nullptr;
    return hit != nullptr && hit->IsType(wqPortal::Type);
}

zkEntity* wqWeapon::GetAimedEntity() const {
    return eyeTrace.fraction < 1.0f ? gameLocal.GetTraceEntity(eyeTrace) : nullptr;
}

// ---- the nozzle glow ----

void wqWeapon::PlaceNozzleGlow() {
    GetJointTransform(nozzleJoint, nozzleGlow.origin, nozzleGlow.axis, false);
    // The offset is measured along the joint's own axes and turns with it: (2, 0, 1) moves the
    // light 2 units along axis[0] and 1 along axis[2].
    nozzleGlow.origin += nozzleGlow.axis[0] * nozzleGlowOffset.x + nozzleGlow.axis[1] * nozzleGlowOffset.y +
                         nozzleGlow.axis[2] * nozzleGlowOffset.z;
}

void wqWeapon::UpdateNozzleGlow() {
    if (!nozzleFx || !g_projectileLights.GetBool() || nozzleJoint.view == -1 || gameRenderWorld == nullptr) {
        return;
    }
    // The light is built on the first call that gets this far; later calls only move and recolour
    // it.
    if (nozzleGlowHandle == -1) {
        nozzleGlow = renderLightParms_t{};
        if (wqPlayer* player = GetOwner(); player != nullptr) {
            // Limits the glow to the owner's view, by the same entity number plus one as the world
            // model's view numbers.
            nozzleGlow.lightOnlyInViewID = player->entityNumber + 1;
        }
        nozzleGlow.radiusExtents.Set(nozzleGlowRadius, nozzleGlowRadius, nozzleGlowRadius);
        nozzleGlow.noShadows = true;
        nozzleGlow.pointShape = true;
        nozzleGlow.lightMaterial = nozzleGlowMaterial;
        PlaceNozzleGlow();
        nozzleGlowHandle = RenderWorldAddLightDef(gameRenderWorld, &nozzleGlow);
    }
    PlaceNozzleGlow();
    nozzleGlow.materialParms[0] = nozzleGlowColor.x;
    nozzleGlow.materialParms[1] = nozzleGlowColor.y;
    nozzleGlow.materialParms[2] = nozzleGlowColor.z;
    for (int i = FIRST_COPIED_SHADER_PARM; i < SHADER_PARM_COUNT; i++) {
        nozzleGlow.materialParms[i] = renderEntity.materialParms[i];
    }
    // Changes to nozzleGlow reach the renderer only through this call.
    RenderWorldUpdateLightDef(gameRenderWorld, nozzleGlowHandle, &nozzleGlow);
}

void wqWeapon::FreeNozzleGlow() {
    if (nozzleGlowHandle != -1 && gameRenderWorld != nullptr) {
        RenderWorldFreeLightDef(gameRenderWorld, nozzleGlowHandle);
    }
    // Forgetting the handle makes a second call harmless and lets UpdateNozzleGlow build the light
    // again.
    nozzleGlowHandle = -1;
}

// ---- the view model's kick ----

void wqWeapon::ApplyMuzzleKick(zkVec3& origin, zkMat3& axis) const {
    // The kicks add up: the alternate controller works on the origin and axis the primary one has
    // already moved.
    for (const wqWeaponFireController* controller : {fireController, altFireController}) {
        if (controller != nullptr) {
            controller->ApplyMuzzleKick(origin, axis);
        }
    }
}

// ---- dropping ----

bool wqWeapon::HasDropItem() const {
    // The world model is required because the dropped item takes its place; SpawnDropItem uses
    // both pointers without testing them again.
    return weaponDict != nullptr && GetWorldModel() != nullptr && weaponDict->GetString("def_dropItem")[0] != '\0';
}

zkEntity* wqWeapon::SpawnDropItem(const zkVec3& velocity, int activateDelay, int removeDelay, bool quiet) {
    if (!HasDropItem()) {
        return nullptr;
    }
    // Reached only when there is something to drop, so a refused drop leaves the weapon's sound
    // playing.
    StopSound(SOUND_CHANNEL_BODY, !quiet);
    const zkPhysics* modelPhysics = GetWorldModel()->GetPhysics();
    return zkMoveableItem::SpawnDroppedItem(weaponDict->GetString("def_dropItem"), modelPhysics->GetOrigin(),
                                            modelPhysics->GetAxis(), velocity, activateDelay, removeDelay);
}
