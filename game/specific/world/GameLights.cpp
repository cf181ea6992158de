/*
 * Implements a light that shares its sound emitter, an alarm light and a lamp figure with a light
 * attached. Visible state is kept in material parms; where model and light must agree, the same
 * value goes to the render entity and through Event_SetLightParm. Links to other entities are made
 * in post-spawn events and kept as handles, which are resolved and type-checked before use. The
 * fixture passes hiding, showing, breaking and removal on to its light.
 */
#include "game/specific/world/GameLights.h"

#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"
#include "renderer/material/ContentsFlags.h"

namespace {

constexpr int ALT_MODE_PARM = 7;
constexpr int FIXTURE_POSTSPAWN_DELAY_MS = 10;
// A hit with this location names no joint, and the fixture's Damage lets it through.
constexpr int ANY_LOCATION = -1;

}  // namespace

ZK_CLASS_DECLARATION(zkLight, wqLight)
    ZK_EVENT(EV_PostSpawn, wqLight::Event_PostSpawn)
    ZK_EVENT(EV_WqResetTargetHandles, wqLight::Event_PostSpawn)
    ZK_EVENT(EV_WqStartAltMode, wqLight::Event_StartAltMode)
ZK_END_CLASS

void wqLight::Event_PostSpawn() {
    if (GetSoundEmitter() == nullptr) {
        return;
    }
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        if (target == nullptr) {
            continue;
        }
        // A targeted light takes the emitter through its own method; other entities have their
        // render entity pointed at it directly.
        if (target->IsType(zkLight::Type)) {
            static_cast<zkLight*>(target)->BorrowEmitterOf(this);
            continue;
        }
        // The target gives up its own emitter before the shared one is stored, and the refresh
        // comes last so that it works with the new pointer.
        target->FreeSoundEmitter(true);
        target->GetRenderEntity()->soundEmitter = GetSoundEmitter();
        target->RefreshVisuals();
    }
}

void wqLight::Event_StartAltMode() {
    // The offset is the negated game time in seconds, so a shader that adds it to the time starts
    // from zero now: at 12500 ms it is -12.5.
    const float timeOffset = -(gameLocal.time * 0.001f);
    renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = timeOffset;
    Event_SetLightParm(MATERIALPARM_TIMEOFFSET, timeOffset);
    renderEntity.materialParms[ALT_MODE_PARM] = 1.0f;
    Event_SetLightParm(ALT_MODE_PARM, 1.0f);
    if (refSound.shader != nullptr) {
        StopSound(0, false);
        // The current sound has already been stopped, so a shader without an alternate leaves the
        // light silent.
        if (const zkSoundShader* alternate = SoundShaderAltSound(refSound.shader)) {
            StartSoundShader(alternate, 0, 0, false, nullptr);
        }
    }
    RefreshVisuals();
}

ZK_CLASS_DECLARATION(zkLight, wqAlarmLight)
    ZK_EVENT(EV_Activate, wqAlarmLight::Event_Activate)
ZK_END_CLASS

void wqAlarmLight::Spawn() {
    entityFlags.takedamage = false;
    alarmOn = false;
    // Parms 6 and 7 tell three states apart: (1, 0) never activated, (1, 1) ringing, (0, 1)
    // silenced. Parm 7 does not go back to 0 after the first alarm.
    renderEntity.materialParms[6] = 1.0f;
    renderEntity.materialParms[7] = 0.0f;
    Event_SetLightParm(6, 1.0f);
    Event_SetLightParm(7, 0.0f);
    GetPhysics()->SetContents(CONTENTS_SOLID);
}

void wqAlarmLight::Save(zkSaveGame* savefile) const { savefile->WriteBool(alarmOn); }

void wqAlarmLight::Restore(zkRestoreGame* savefile) { savefile->ReadBool(alarmOn); }

void wqAlarmLight::Event_Activate(zkEntity* activator) {
    // Anything may start the alarm, even a null activator. While it rings, activation by anything
    // but a player changes nothing.
    if (!alarmOn) {
        alarmOn = true;
        StartSound("snd_alarm", ALARM_SOUND_CHANNEL, 0, true, nullptr);
        ShowState(1.0f, 1.0f);
        return;
    }
    if (activator == nullptr || !activator->IsType(wqPlayer::Type)) {
        return;
    }
    alarmOn = false;
    StopSound(ALARM_SOUND_CHANNEL, true);
    ShowState(0.0f, 1.0f);
}

void wqAlarmLight::ShowState(float parm6, float parm7) {
    renderEntity.materialParms[6] = parm6;
    renderEntity.materialParms[7] = parm7;
    Event_SetLightParm(6, parm6);
    Event_SetLightParm(7, parm7);
    UpdateVisuals();
}

ZK_CLASS_DECLARATION(wqAFEntity, wqLightFixture)
    ZK_EVENT(EV_PostSpawn, wqLightFixture::Event_PostSpawn)
    ZK_EVENT(EV_Hide, wqLightFixture::Event_Hide)
    ZK_EVENT(EV_Show, wqLightFixture::Event_Show)
ZK_END_CLASS

wqLightFixture::~wqLightFixture() {
    // GetLight rather than BoundLight, so the light is removed even if it no longer hangs on the
    // fixture.
    if (zkLight* owned = GetLight()) {
        owned->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

void wqLightFixture::Spawn() {
    lightJoint = -1;
    light = 0;
    // The light is looked for later because the search walks the bind team, which holds only what
    // has been bound by then.
    PostEventMS(&EV_PostSpawn, FIXTURE_POSTSPAWN_DELAY_MS);
}

void wqLightFixture::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(lightJoint);
    savefile->WriteInt(light);
}

void wqLightFixture::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(lightJoint);
    savefile->ReadInt(light);
}

zkLight* wqLightFixture::GetLight() const {
    zkEntity* ent = gameLocal.EntityForHandle(light);
    // The type is checked before the cast, and a handle whose entity is gone gives null, so
    // callers must test the result.
    return ent != nullptr && ent->IsType(zkLight::Type) ? static_cast<zkLight*>(ent) : nullptr;
}

zkLight* wqLightFixture::BoundLight() const {
    zkLight* owned = GetLight();
    return owned != nullptr && owned->IsBoundTo(this) ? owned : nullptr;
}

void wqLightFixture::Event_PostSpawn() {
    zkLight* found = nullptr;
    // The walk starts at the fixture and follows the team chain; the first light found wins, and
    // further ones are not tracked.
    for (zkEntity* ent = this; ent != nullptr; ent = ent->GetNextTeamEntity()) {
        if (ent->IsType(zkLight::Type)) {
            found = static_cast<zkLight*>(ent);
            break;
        }
    }
    light = gameLocal.HandleOf(found);
    // Without a light the joint stays -1, and Damage then ignores every hit.
    if (found == nullptr) {
        return;
    }
    // The light takes no damage itself; harm reaches it through the fixture's death.
    found->entityFlags.takedamage = false;
    lightJoint = animator.GetJointHandle(found->spawnArgs.GetString("bindToJoint"));
    // The fixture takes on its light's colour, or white if the light names none.
    zkVec3 colour;
    found->spawnArgs.GetVector("_color", "1 1 1", colour);
    SetColorVec3(colour);
}

void wqLightFixture::Event_Hide() {
    Hide();
    if (zkLight* owned = GetLight()) {
        owned->Off();
    }
}

void wqLightFixture::Event_Show() {
    Show();
    if (zkLight* owned = GetLight()) {
        owned->On();
    }
}

void wqLightFixture::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                            float damageScale, int location) {
    // With the light at joint 5, hits at 5 and at -1 count and a hit at 7 is dropped.
    if (lightJoint == -1 || (location != ANY_LOCATION && location != lightJoint)) {
        return;
    }
    wqAFEntity::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}

void wqLightFixture::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)damage;
    (void)dir;
    (void)location;
    // A light that has come off the fixture is not broken by the fixture's death.
    if (zkLight* owned = BoundLight()) {
        owned->BecomeBroken(attacker);
    }
    const char* destroyedSkin = spawnArgs.GetString("skin_destroyed");
    if (destroyedSkin[0] != '\0') {
        SetSkinByName(destroyedSkin);
    }
    // Sets the same parms as the alternate mode of wqLight, but only on the fixture's model. The
    // time offset makes a time-based shader start at the moment of death.
    renderEntity.materialParms[ALT_MODE_PARM] = 1.0f;
    renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = -(gameLocal.time * 0.001f);
    RefreshVisuals();
}

void wqLightFixture::PresentRenderEntity() {
    if ((thinkFlags & THINK_PRESENT) == 0) {
        return;
    }
    wqAFEntity::PresentRenderEntity();
    zkLight* owned = BoundLight();
    // The emitter is chosen anew at each present, so the fixture falls back to its own once the
    // light is gone or unbound. PushModelDef has to follow, or the choice would not go out with
    // this present.
    renderEntity.soundEmitter = owned != nullptr ? owned->GetSoundEmitter() : GetSoundEmitter();
    PushModelDef();
}
