// The base code this layer refines is game/entity/EntityFx.cpp.

#include "game/specific/entity/EntityFx.h"

#include <algorithm>
#include <cstring>

#include "framework/DeclManager.h"
#include "framework/decl/types/DeclFX.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/projectiles/Projectile.h"
#include "game/world/SmokeParticles.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"

// Runs an effect declaration as a set of timed actions: lights, particles, decals, models, sounds,
// view shakes and launched projectiles. Event_Activate and SetEffectOn lead to StartEffect, which
// starts the run and posts the event that ends it; Event_KillFx then clears up and chooses between
// restart, waiting and removal. In between, Run steps through the actions and keeps their progress
// in local records, which StateOf finds because sibling actions share one. restartArmed tells a
// self-restarting effect's own activations from outside ones, which stop it.
ZK_CLASS_DECLARATION(zkEntityFx, wqEntityFx)
ZK_EVENT(EV_Activate, wqEntityFx::Event_Activate)
ZK_EVENT(EV_FxKill, wqEntityFx::Event_KillFx)
ZK_END_CLASS

namespace {
constexpr float REMOVE_AFTER_KILL_SEC = 0.1f;
constexpr float DECAL_DEPTH = 25.0f;
constexpr int NO_HANDLE = -1;
constexpr int NOT_RUNNING = -1;

bool HasFireName(const fxAction_t& action) {
    return action.fire.Length() > 0 && action.fire != "<none>";
}

// Turns a vector given in the axis's own frame into world space. If axis[0] is (0, 1, 0), the
// vector (2, 0, 0) becomes (0, 2, 0).
zkVec3 Rotated(const zkVec3& v, const zkMat3& axis) { return axis[0] * v.x + axis[1] * v.y + axis[2] * v.z; }

// The negated time in seconds, 2500 ms giving -2.5: added to a running clock it yields zero at the
// moment the action started.
float ShaderTime(int time) { return -static_cast<float>(time) / MS_PER_SECOND; }
}  // namespace

wqEntityFx::~wqEntityFx() { CleanUp(); }

bool wqEntityFx::Skipped() const { return g_skipFX.GetBool(); }

float wqEntityFx::RestartValue() const { return spawnArgs.GetFloat("restart", "0"); }

// Call this before the effect starts: StartEffect reads removeWhenDone to choose the end event,
// and RunModel copies the depth setting only when it creates a model. The depth setting is only
// ever switched on here; information without it does not switch it off.
void wqEntityFx::SetFxInfo(const wqFxInfo* info) {
    fxInfo = wqFxInfo(info);
    hasFxInfo = true;
    removeWhenDone = fxInfo.GetRemoveWhenDone();
    if (fxInfo.GetUseWeaponDepthHack()) {
        renderEntity.weaponDepthRange = true;
    }
}

void wqEntityFx::Event_Activate(zkEntity* activator) {
    // Until this time activations are dropped, not postponed; StartEffect moves it forward with
    // each start.
    if (gameLocal.time < GetEarliestTriggerTime()) {
        return;
    }
    if (!restartArmed) {
        // Once armed, the effect accepts only its own activation, the one that Event_KillFx posts
        // with this entity as activator. An activation by anything else while armed ends the cycle
        // of restarts.
        restartArmed = RestartValue() != 0.0f;
    } else if (activator != this) {
        StopForGood();
        return;
    }
    if (spawnArgs.GetInt("toggle", "0") != 0 && IsRunning()) {
        Event_KillFx();
        return;
    }
    StartEffect(activator);
}

void wqEntityFx::StopForGood() {
    // The pending events go first, as a leftover EV_Activate would start the effect again.
    // Disarming at the end lets the next outside trigger start it afresh.
    CancelEvents(&EV_FxAction);
    CancelEvents(&EV_Activate);
    CancelEvents(&EV_FxKill);
    Stop();
    CleanUp();
    BecomeInactive(THINK_GENERAL);
    restartArmed = false;
}

void wqEntityFx::StartEffect(zkEntity* activator) {
    if (Skipped()) {
        return;
    }
    if (const zkDictPair* key = spawnArgs.FindKey("fx"); key != nullptr) {
        const zkStr fx = key->GetValue();
        PrepareEffect(fx.c_str());
        Start(gameLocal.time);
        // The run's end is posted at its start. With removeWhenDone the entity is removed directly
        // at that point, without passing through Event_KillFx and its restart choices.
        PostEventMS(removeWhenDone ? &EV_ImmediateRemove : &EV_FxKill, TotalDuration());
        BecomeActive(THINK_GENERAL);
    }
    // The next activation comes a millisecond later at the earliest, also for a delay below a millisecond or
    // below zero: an effect of no duration that activates itself again when it ends would otherwise run and
    // end over and over within the frame until the event queue overflows.
    const float actionDelay = spawnArgs.GetFloat("fxActionDelay", "0");
    SetEarliestTriggerTime(gameLocal.time + std::max(1, SecondsToMs(actionDelay)));
    PostEventSec(&EV_FxAction, actionDelay, activator);
}

void wqEntityFx::Event_KillFx() {
    if (Skipped()) {
        return;
    }
    Stop();
    CleanUp();
    BecomeInactive(THINK_GENERAL);
    // The order of these checks sets their priority: "test" restarts at once whatever the other
    // keys say, and "triggered" leaves the effect waiting for an outside activation even if a
    // restart is set.
    if (spawnArgs.GetInt("test", "0") != 0) {
        PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(this));
        return;
    }
    if (spawnArgs.GetInt("triggered", "0") != 0) {
        return;
    }
    const int restart = spawnArgs.GetInt("restart", "0");
    if (restart != 0) {
        // The pause is the fixed delay plus a random part of the restart value: with a
        // restartDelay of 2 and a restart of 3 it lies between 2 and 5 seconds. Passing itself as
        // activator lets the event through the armed check in Event_Activate.
        const float delay = spawnArgs.GetFloat("restartDelay", "0") + restart * gameLocal.RandomFraction();
        PostEventSec(&EV_Activate, delay, static_cast<zkEntity*>(this));
    } else if (removeWhenDone) {
        PostEventSec(&EV_ImmediateRemove, REMOVE_AFTER_KILL_SEC);
    } else {
        CancelEvents(&EV_FxAction);
    }
}

void wqEntityFx::SetEffectOn(bool on) {
    if (GetFxDecl() == nullptr) {
        return;
    }
    if (!on) {
        // An effect that is between two runs is not running but has its next activation waiting,
        // and this drops it.
        CancelEvents(&EV_Activate);
        if (IsRunning()) {
            Event_KillFx();
        }
        return;
    }
    if (IsRunning() || gameLocal.time < GetEarliestTriggerTime()) {
        return;
    }
    // Same rule as for an outside activator in Event_Activate: an armed effect that is resting
    // between runs is stopped here, not started.
    if (restartArmed) {
        StopForGood();
        return;
    }
    restartArmed = RestartValue() != 0.0f;
    StartEffect(nullptr);
}

void wqEntityFx::ToggleEffect() { SetEffectOn(!IsRunning()); }

zkMat3 wqEntityFx::GetActionAxis(const fxAction_t& action) const {
    // Without an explicit axis the direction comes from the effect information, if the action
    // names a vector and the information holds it; otherwise the entity's own axis is used.
    if (!action.explicitAxis) {
        zkVec3 vector;
        if (action.useAxis != FX_AXIS_CURRENT && fxInfo.GetVector(action.useAxis, vector)) {
            return vector.ToMat3();
        }
        return GetPhysics()->GetAxis();
    }
    // FX_AXIS_CUSTOMLOCAL takes the action's direction as it stands. Other explicit directions are
    // turned with the entity first: if its axis[0] is (0, 1, 0), a direction of (1, 0, 0) becomes
    // (0, 1, 0).
    if (action.useAxis == FX_AXIS_CUSTOMLOCAL) {
        return action.dir.ToMat3();
    }
    return Rotated(action.dir, GetPhysics()->GetAxis()).ToMat3();
}

zkVec3 wqEntityFx::ActionOrigin(const fxAction_t& action, const zkMat3& axis) const {
    // The offset is measured along the action's axis, which may differ from the entity's.
    return GetPhysics()->GetOrigin() + Rotated(action.offset, axis);
}

zkMat3 wqEntityFx::RenderAxis(const zkMat3& axis) {
    // Puts the action's forward direction in the third row, so that a model's or light's own z
    // axis points along the effect. The minus sign keeps the result a proper rotation; without it
    // the axes would be mirrored.
    return zkMat3(-axis[2], axis[1], axis[0]);
}

zkFXLocalAction& wqEntityFx::StateOf(int index) {
    // An action with a sibling has no state of its own and works on the sibling's record, which is
    // how an attached light or entity reaches the def that another action created. The index must
    // be valid for the declaration's events, and the declaration must exist.
    const int sibling = GetFxDecl()->events[index].sibling;
    auto& locals = const_cast<zkList<zkFXLocalAction>&>(GetLocalActions());
    return locals[sibling != -1 ? sibling : index];
}

void wqEntityFx::Run(int time) {
    const zkDeclFX* decl = GetFxDecl();
    if (decl == nullptr || IsHidden()) {
        return;
    }
    auto& locals = const_cast<zkList<zkFXLocalAction>&>(GetLocalActions());
    for (int i = 0; i < decl->events.Num() && i < locals.Num(); i++) {
        const fxAction_t& action = decl->events[i];
        zkFXLocalAction& local = StateOf(i);
        if (local.start == NOT_RUNNING) {
            continue;
        }
        int actualStart = local.start;
        // The delay shifts the start without changing the stored one: a start of 1000 and a delay
        // of 0.5 make the action wait until 1500, and its duration counts from there.
        if (local.delay != 0.0f) {
            actualStart = local.start + SecondsToMs(local.delay);
            if (time < actualStart) {
                continue;
            }
        }
        const int elapsed = time - actualStart;
        const float length = action.duration * MS_PER_SECOND;
        // A duration of 2 seconds ends the action once 2000 ms have passed. An action without a
        // duration is active only while the elapsed time is exactly 0.
        if (length > 0.0f ? elapsed >= length : elapsed > 0) {
            local.start = NOT_RUNNING;
            if (action.restart != 0.0f) {
                // A restarting action begins again from now, after a pause. With random1 at 1,
                // random2 at 3 and a random fraction of 0.5 the pause is 2 seconds; with both at 0
                // the action's fixed delay is used.
                local.start = time;
                local.delay = action.random1 != 0.0f || action.random2 != 0.0f
                                  ? action.random1 + gameLocal.RandomFraction() * (action.random2 - action.random1)
                                  : action.delay;
            }
            continue;
        }
        if (HasFireName(action)) {
            for (int j = 0; j < decl->events.Num() && j < locals.Num(); j++) {
                if (zkStr::CompareNoCase(decl->events[j].name.c_str(), action.fire.c_str()) == 0) {
                    // Dropping the delay makes the named actions due at once, but their time still
                    // counts from their own start. If one started at 1000 with a delay of 5
                    // seconds and is fired at 1800, it begins with 800 ms already elapsed. Those
                    // earlier in the list are handled in the next call.
                    locals[j].delay = 0.0f;
                }
            }
        }
        switch (action.type) {
            case FX_LIGHT:
            case FX_ATTACHLIGHT:
                RunLight(action, local, time, actualStart);
                break;
            case FX_PARTICLE:
                RunParticle(action, local, time);
                break;
            case FX_DECAL:
                RunDecal(action, local);
                break;
            case FX_MODEL:
            case FX_ATTACHENTITY:
                RunModel(action, local, time, actualStart);
                break;
            case FX_SOUND:
                RunSound(action, local);
                break;
            case FX_SHAKE:
                RunShake(action, local);
                break;
            case FX_LAUNCH:
                RunLaunch(action, local);
                break;
            default:
                break;
        }
    }
}

void wqEntityFx::RunLight(const fxAction_t& action, zkFXLocalAction& local, int time, int actualStart) {
    const zkMat3 axis = GetActionAxis(action);
    if (local.lightDefHandle == NO_HANDLE) {
        // An attached light never creates a def. It goes on only if the shared record already
        // holds one, and then moves or fades that.
        if (action.type != FX_LIGHT) {
            return;
        }
        // Clears the fields that are not set below, so that the renderer gets no leftovers from an
        // earlier use of the record.
        std::memset(static_cast<void*>(&local.lightParms), 0, sizeof(local.lightParms));
        local.lightParms.axis = RenderAxis(axis);
        local.lightParms.origin = ActionOrigin(action, axis);
        local.lightParms.radiusExtents = zkVec3(action.lightRadius, action.lightRadius, action.lightRadius);
        local.lightParms.lightMaterial = declManager->FindMaterial(action.data.c_str(), false);
        for (int c = 0; c < 3; c++) {
            local.lightParms.materialParms[c] = action.lightColor[c];
        }
        local.lightParms.materialParms[3] = 1.0f;
        local.lightParms.materialParms[4] = ShaderTime(time);
        local.lightParms.soundEmitter = GetSoundEmitter();
        local.lightParms.pointShape = true;
        local.lightParms.noShadows = action.noShadows;
        local.lightDefHandle = RenderWorldAddLightDef(gameRenderWorld, &local.lightParms);
        // A light without shadows also takes the shadows from the effect's models whose defs exist
        // by now, and each must be sent to the renderer again for the change to show.
        if (action.noShadows) {
            const auto& locals = GetLocalActions();
            for (int i = 0; i < GetFxDecl()->events.Num() && i < locals.Num(); i++) {
                zkFXLocalAction& model = StateOf(i);
                if (GetFxDecl()->events[i].type == FX_MODEL && model.modelDefHandle != NO_HANDLE) {
                    model.renderEntity.castsNoShadow = true;
                    RenderWorldUpdateEntityDef(gameRenderWorld, model.modelDefHandle, &model.renderEntity);
                }
            }
        }
    } else if (action.trackOrigin) {
        local.lightParms.axis = RenderAxis(axis);
        local.lightParms.origin = ActionOrigin(action, axis);
        RenderWorldUpdateLightDef(gameRenderWorld, local.lightDefHandle, &local.lightParms);
    }
    // The fade runs on the creating call as well, so that a light that fades in does not start at
    // full strength.
    FadeAction(action, local, time, actualStart);
}

void wqEntityFx::RunParticle(const fxAction_t& action, zkFXLocalAction& local, int time) {
    // The first call only loads the particle and notes the time; smoke comes from the next call
    // on, measured from that time.
    if (local.particle == nullptr) {
        local.particleTime = time;
        local.particle = declManager->FindType(DECL_PARTICLE, action.data.c_str(), true);
        return;
    }
    if (local.particleTime < 0 || gameLocal.smokeParticles == nullptr) {
        return;
    }
    const zkMat3 axis = GetActionAxis(action);
    if (!gameLocal.smokeParticles->EmitSmoke(local.particle, local.particleTime, gameLocal.RandomFraction(),
                                             ActionOrigin(action, axis), axis)) {
        // A false result ends the emission, and the negative time keeps later calls from asking
        // again. FreeActionResources clears the particle, so a new run can start over.
        local.particleTime = -1;
    }
}

void wqEntityFx::RunDecal(const fxAction_t& action, zkFXLocalAction& local) {
    if (local.decalDone) {
        return;
    }
    local.decalDone = true;
    // The decal is projected along gravity from the entity's origin, so it lands on the ground
    // below; the action's own axis and offset play no part.
    gameLocal.ProjectDecal(GetPhysics()->GetOrigin(), GetPhysics()->GetGravityNormal(), DECAL_DEPTH, true,
                           action.size, action.data.c_str(), 0.0f);
}

void wqEntityFx::RunModel(const fxAction_t& action, zkFXLocalAction& local, int time, int actualStart) {
    const zkMat3 axis = GetActionAxis(action);
    if (local.modelDefHandle == NO_HANDLE) {
        zkRenderModel* model = FindRenderModel(action.data.c_str());
        // The handle stays unset when the model is not found, so the lookup is repeated on the
        // next call.
        if (model == nullptr) {
            return;
        }
        std::memset(static_cast<void*>(&local.renderEntity), 0, sizeof(local.renderEntity));
        local.renderEntity.origin = ActionOrigin(action, axis);
        local.renderEntity.axis = RenderAxis(axis);
        // The view settings are taken from the entity once, at creation; later changes to the
        // entity do not reach a model that already exists.
        local.renderEntity.weaponDepthRange = renderEntity.weaponDepthRange;
        local.renderEntity.onlyVisibleInSpirit = renderEntity.onlyVisibleInSpirit;
        local.renderEntity.onlyInvisibleInSpirit = renderEntity.onlyInvisibleInSpirit;
        local.renderEntity.surfaceOnlyInViewID = renderEntity.surfaceOnlyInViewID;
        local.renderEntity.hModel = model;
        // A colour of (0, 0, 0) is taken to mean that none was set and becomes white, as the model
        // would otherwise be tinted black. A colour such as (0.5, 0, 0) is used as it is.
        const bool uncoloured = renderEntity.materialParms[0] == 0.0f && renderEntity.materialParms[1] == 0.0f &&
                                renderEntity.materialParms[2] == 0.0f;
        for (int c = 0; c < 3; c++) {
            local.renderEntity.materialParms[c] = uncoloured ? 1.0f : renderEntity.materialParms[c];
        }
        local.renderEntity.materialParms[3] = 1.0f;
        local.renderEntity.materialParms[4] = ShaderTime(time);
        local.renderEntity.materialParms[5] = gameLocal.RandomFraction();
        local.renderEntity.bounds = RenderModelBounds(model);
        local.modelDefHandle = RenderWorldAddEntityDef(gameRenderWorld, &local.renderEntity);
    } else if (action.trackOrigin) {
        // Without an offset the result of ActionOrigin would be the entity's origin anyway, so the
        // rotation is spared.
        local.renderEntity.origin =
            action.offset == vec3Zero ? GetPhysics()->GetOrigin() : ActionOrigin(action, axis);
        local.renderEntity.axis = RenderAxis(axis);
        RenderWorldUpdateEntityDef(gameRenderWorld, local.modelDefHandle, &local.renderEntity);
    }
    FadeAction(action, local, time, actualStart);
}

void wqEntityFx::RunSound(const fxAction_t& action, zkFXLocalAction& local) {
    if (local.soundDone) {
        return;
    }
    local.soundDone = true;
    StartSoundShader(declManager->FindSoundShader(action.data.c_str()), 0, 0, false, nullptr);
    // Lights created before the sound began hold the emitter as it was then. They get the current
    // one here, so that light materials that follow the sound can read it.
    const auto& locals = GetLocalActions();
    for (int i = 0; i < locals.Num(); i++) {
        zkFXLocalAction& light = StateOf(i);
        if (light.lightDefHandle != NO_HANDLE) {
            light.lightParms.soundEmitter = GetSoundEmitter();
            RenderWorldUpdateLightDef(gameRenderWorld, light.lightDefHandle, &light.lightParms);
        }
    }
}

void wqEntityFx::RunShake(const fxAction_t& action, zkFXLocalAction& local) {
    if (local.shakeDone) {
        return;
    }
    local.shakeDone = true;
    const zkVec3& origin = GetPhysics()->GetOrigin();
    // The bind master is spared only in multiplayer; in single player the flag has no effect and
    // the player carrying the effect is kicked too.
    const bool sparesMaster = gameLocal.isMultiplayer && action.ignoreMaster;
    const float reachSqr = action.shakeDistance * action.shakeDistance;
    zkDict kick;
    char text[32];
    zkStr::snPrintf(text, sizeof(text), "%f", action.shakeTime);
    kick.Set("kick_time", text);
    zkStr::snPrintf(text, sizeof(text), "%f", action.shakeAmplitude);
    kick.Set("kick_amplitude", text);
    for (int i = 0; i < MAX_CLIENTS; i++) {
        zkEntity* client = gameLocal.GetClientByNum(i);
        if (client == nullptr || (sparesMaster && client == GetBindMaster())) {
            continue;
        }
        // Comparing squares avoids a square root. For a distance of 100 the limit is 10000, and a
        // client at exactly 100 is not kicked.
        if ((client->GetPhysics()->GetOrigin() - origin).LengthSqr() < reachSqr) {
            KickView(client, action.offset, kick);
        }
    }
    if (action.shakeImpulse == 0.0f || action.shakeDistance == 0.0f) {
        return;
    }
    // In single player the push spares nobody. In multiplayer it leaves out the bind master if the
    // action asks for it, and otherwise this effect entity.
    zkEntity* ignore = nullptr;
    if (gameLocal.isMultiplayer) {
        ignore = action.ignoreMaster ? GetBindMaster() : this;
    }
    gameLocal.RadiusPush(origin, action.shakeDistance, action.shakeImpulse, this, ignore, 1.0f, true);
}

void wqEntityFx::KickView(zkEntity* client, const zkVec3& direction, const zkDict& kick) {
    // The type check must come before the cast, as the caller passes a plain entity.
    if (client->IsType(zkPlayer::Type)) {
        static_cast<zkPlayer*>(client)->GetPlayerView().DamageImpulse(direction, &kick);
    }
}

void wqEntityFx::RunLaunch(const fxAction_t& action, zkFXLocalAction& local) {
    if (local.launchDone) {
        return;
    }
    local.launchDone = true;
    // A network client spawns no projectile of its own. The flag is already set at this point, so
    // the action is not tried again on later calls.
    if (gameLocal.isClient) {
        return;
    }
    const zkDict* def = gameLocal.FindEntityDefDict(action.data.c_str(), false);
    if (def == nullptr) {
        gameLocal.Warning("projectile '%s' not found", action.data.c_str());
        return;
    }
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(*def, &ent);
    if (ent == nullptr || !ent->IsType(zkProjectile::Type)) {
        return;
    }
    auto* projectile = static_cast<zkProjectile*>(ent);
    const zkVec3& origin = GetPhysics()->GetOrigin();
    // The projectile leaves along the entity's first axis, not along the axis or offset of the
    // action.
    const zkVec3 direction = GetPhysics()->GetAxis()[0];
    projectile->CreateWithDirection(this, origin, direction);
    projectile->LaunchWithDirection(origin, direction, vec3Zero, 0.0f, 1.0f, 1.0f);
}

void wqEntityFx::FreeActionResources(const fxAction_t& action, zkFXLocalAction& local) {
    // Read before the base call, which gets the same record and may reset the flag.
    const bool soundPlaying = local.soundDone;
    zkEntityFx::FreeActionResources(action, local);
    // The record belongs to the sibling, so it is left for that action's own turn.
    if (action.sibling != -1) {
        return;
    }
    if (action.type == FX_SOUND && soundPlaying) {
        StopSound(0, false);
    }
    if (action.type == FX_PARTICLE) {
        local.particle = nullptr;
        local.particleTime = -1;
    }
}

// Only the model actions' render entities carry the parameters; an index
// outside their table, negative ones included, is refused.
void wqEntityFx::SetShaderParm(int index, float value) {
    if (index < 0 || index > MAX_SHADER_PARM) {
        gameLocal.Warning("shader parm index (%d) out of range", index);
        return;
    }
    const zkDeclFX* decl = GetFxDecl();
    if (decl == nullptr) {
        return;
    }
    for (int i = 0; i < decl->events.Num() && i < GetLocalActions().Num(); i++) {
        if (decl->events[i].type == FX_MODEL || decl->events[i].type == FX_ATTACHENTITY) {
            // The value is only stored here and reaches the renderer with the model's next update.
            // A model created afterwards gets its parameters anew from RunModel, which clears the
            // record first.
            StateOf(i).renderEntity.materialParms[index] = value;
        }
    }
}

void wqEntityFx::Hide() { CleanUp(); }

void wqEntityFx::EnterDormancy() {
    CleanUp();
    // Removes the waiting time between triggers, so that an activation after waking is not refused
    // because of the run before the sleep.
    SetEarliestTriggerTime(-1);
}

// The woken run replaces the one that slept, and so does its end: the end that run had posted would cut the new
// one short and, for an effect that restarts itself, set off a second round of restarts beside the first, one
// more each time the player comes back.
void wqEntityFx::LeaveDormancy() {
    // An effect that had not been started before it went dormant stays off; a start time of zero
    // or less counts as no run.
    if (GetRunStart() > 0) {
        CancelEvents(&EV_FxKill);
        StartEffect(this);
    }
}

void wqEntityFx::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // The base state comes first and the effect information after it; ReadFromSnapshot must read
    // in the same order, or the values after the first mismatch would be wrong.
    zkEntityFx::WriteToSnapshot(msg);
    fxInfo.WriteToSnapshot(msg);
}

void wqEntityFx::ReadFromSnapshot(zkBitMsgDelta& msg) {
    zkEntityFx::ReadFromSnapshot(msg);
    fxInfo.ReadFromSnapshot(msg);
}

// Whether the effect is armed must be saved, because a restart that is pending after loading would
// otherwise be taken for a first activation. Restore reads the values in the same order.
void wqEntityFx::Save(zkSaveGame* savefile) const {
    savefile->WriteEmbeddedObject(fxInfo);
    savefile->WriteBool(hasFxInfo);
    savefile->WriteBool(removeWhenDone);
    savefile->WriteBool(restartArmed);
}

void wqEntityFx::Restore(zkRestoreGame* savefile) {
    savefile->ReadEmbeddedObject(fxInfo);
    savefile->ReadBool(hasFxInfo);
    savefile->ReadBool(removeWhenDone);
    savefile->ReadBool(restartArmed);
}
