/*
 * Runs map props and particle effects that react to activation. A static model flips its
 * visibility and contents; an emitter instead writes start and stop times into material
 * parameters. A splat activation toggles emission through the emitter's shared method, then queues
 * a delayed event that projects the decals and overlays. Smoke keeps a start time and feeds the
 * game's pool on each think until it is switched off or the pool refuses. Save and snapshot
 * writers pair with readers that must take the fields in the same order.
 */
#include "game/world/StaticEntities.h"

#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Random.h"
#include "baselib/message/BitMsgDelta.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/world/WorldSpawn.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "game/world/SmokeParticles.h"
#include "renderer/material/ContentsFlags.h"
#include "ui/UserInterface.h"

const zkEventDef EV_Splat("<Splat>", nullptr);

ZK_CLASS_DECLARATION(zkEntity, zkStaticEntity)
    ZK_EVENT(EV_Activate, zkStaticEntity::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkStaticEntity, zkFuncEmitter)
    ZK_EVENT(EV_Activate, zkFuncEmitter::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkFuncEmitter, zkFuncSplat)
    ZK_EVENT(EV_Activate, zkFuncSplat::Event_Activate)
    ZK_EVENT(EV_Splat, zkFuncSplat::Event_Splat)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkFuncSmoke)
    ZK_EVENT(EV_Activate, zkFuncSmoke::Event_Activate)
ZK_END_CLASS

namespace {

constexpr int RANDOM_PARTICLE_OFFSET_LIMIT = 32767;
constexpr int SHADER_PARM_ACTIVE = 5;
constexpr int SHADER_PARM_MODE = 7;
constexpr int SHADER_PARM_PARTICLE_STOP = 8;
// A running emitter has 0 in this parameter, so one that starts off needs another value; 0.001 is
// one millisecond on the scale of NowInSeconds().
constexpr float STOPPED_AT_START = 0.001f;

float NowInSeconds() { return static_cast<float>(gameLocal.time) / 1000.0f; }

bool KeyIsSet(const zkDict& args, const char* key) { return args.GetInt(key) != 0; }

// One value of the keys with the prefix, picked by the game's random generator; "" when there is none.
const char* PickPrefixedValue(const zkDict& args, const char* prefix) {
    // The draw runs on a local generator seeded from the game's, and the new seed is stored back.
    // Without that step, the next call on the same keys would start from the same seed and pick
    // the same value.
    zkRandom random(static_cast<int>(gameLocal.random));
    const char* value = args.CollectPrefixedValues(prefix, random, "");
    gameLocal.random = static_cast<unsigned int>(random.GetSeed());
    return value;
}

}  // namespace

// --- zkStaticEntity ---

void zkStaticEntity::Spawn() {
    const bool inlineAll = gameLocal.worldEntity != nullptr &&
                           KeyIsSet(gameLocal.worldEntity->spawnArgs, "inlineAllStatics");
    // An inlined static remains as a hidden entity without contents, and the early return leaves
    // the members set below at their defaults. A func_static is refused with a game error.
    if (KeyIsSet(spawnArgs, "inline") || inlineAll) {
        if (zkStr::CompareNoCase(spawnArgs.GetString("classname"), "func_static") == 0) {
            gameLocal.Error("Attempted to spawn inline func_static '%s'\n", spawnArgs.GetString("name"));
        }
        Hide();
        return;
    }
    // With "hide" the model starts without contents even when "solid" is set; Show() looks at
    // "solid" alone and makes it solid then.
    const bool solid = KeyIsSet(spawnArgs, "solid") && !KeyIsSet(spawnArgs, "hide");
    GetPhysics()->SetContents(solid ? CONTENTS_SOLID : 0);
    if (KeyIsSet(spawnArgs, "bulletsonly")) {
        GetPhysics()->SetContents(CONTENTS_SHOOTABLE);
    }
    spawnTime = gameLocal.time;
    active = false;
    if (zkStr::FindText(spawnArgs.GetString("model"), ".prt", true, 0) != -1) {
        renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] =
            static_cast<float>(gameLocal.RandomInt() % RANDOM_PARTICLE_OFFSET_LIMIT);
    }
    fadeFrom.Set(1.0f, 1.0f, 1.0f, 1.0f);
    fadeTo.Set(1.0f, 1.0f, 1.0f, 1.0f);
    fadeStart = 0;
    fadeEnd = 0;
    runGui = KeyIsSet(spawnArgs, "runGui");
    if (runGui) {
        BecomeActive(THINK_GENERAL);
    }
}

void zkStaticEntity::Save(zkSaveGame* savefile) const {
    // Restore() reads these back in exactly this order; a field added here needs the same place
    // there.
    savefile->WriteInt(spawnTime);
    savefile->WriteBool(active);
    savefile->WriteVec4(fadeFrom);
    savefile->WriteVec4(fadeTo);
    savefile->WriteInt(fadeStart);
    savefile->WriteInt(fadeEnd);
    savefile->WriteBool(runGui);
}

void zkStaticEntity::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(spawnTime);
    savefile->ReadBool(active);
    savefile->ReadVec4(fadeFrom);
    savefile->ReadVec4(fadeTo);
    savefile->ReadInt(fadeStart);
    savefile->ReadInt(fadeEnd);
    savefile->ReadBool(runGui);
}

void zkStaticEntity::Event_Activate(zkEntity*) {
    spawnTime = gameLocal.time;
    // This flag alternates with each activation and does not follow visibility. A model that
    // starts visible is hidden by its first activation, say at 5000 ms, yet active becomes true:
    // the time offset is then -5, parameter 5 is 1 and parameter 7 goes from 0 to 1.
    active = !active;
    if (IsHidden()) {
        Show();
    } else {
        Hide();
    }
    if (!KeyIsSet(spawnArgs, "noparmchange")) {
        renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = -static_cast<float>(spawnTime) / 1000.0f;
        renderEntity.materialParms[SHADER_PARM_ACTIVE] = active ? 1.0f : 0.0f;
        renderEntity.materialParms[SHADER_PARM_MODE] = renderEntity.materialParms[SHADER_PARM_MODE] == 0.0f ? 1.0f : 0.0f;
    }
    BecomeActive(THINK_PRESENT);
}

void zkStaticEntity::Think() {
    zkEntity::Think();
    if ((thinkFlags & THINK_GENERAL) == 0) {
        return;
    }
    if (!runGui || renderEntity.gui[0] == nullptr || gameLocal.GetLocalPlayer() == nullptr) {
        return;
    }
    for (zkUserInterface* gui : renderEntity.gui) {
        if (gui != nullptr) {
            gui->StateChanged(gameLocal.time, true);
        }
    }
}

void zkStaticEntity::Hide() {
    zkEntity::Hide();
    // A hidden model must not go on blocking, so its contents go too; Show() sets them again from
    // the spawn key.
    GetPhysics()->SetContents(0);
}

void zkStaticEntity::OpenEditor() { common->ReservedHook9(TOOL_FLAG_STATIC, &spawnArgs); }

void zkStaticEntity::Show() {
    zkEntity::Show();
    if (KeyIsSet(spawnArgs, "solid")) {
        GetPhysics()->SetContents(CONTENTS_SOLID);
    }
}

void zkStaticEntity::WriteToSnapshot(zkBitMsgDelta& msg) const {
    GetPhysics()->WriteToSnapshot(msg);
    WriteBindToSnapshot(msg);
    WriteColorToSnapshot(msg);
    WriteGuiNetworkState(msg);
    msg.WriteBits(IsHidden() ? 1 : 0, 1);
}

void zkStaticEntity::ReadFromSnapshot(zkBitMsgDelta& msg) {
    GetPhysics()->ReadFromSnapshot(msg);
    ReadBindFromSnapshot(msg);
    ReadColorFromSnapshot(msg);
    ReadGuiNetworkState(msg);
    MatchHidden(msg.ReadBits(1) == 1);
    if (msg.HasChanged()) {
        RefreshVisuals();
    }
}

// --- zkFuncEmitter ---

void zkFuncEmitter::Spawn() {
    if (KeyIsSet(spawnArgs, "start_off")) {
        // Here hidden means that emission is stopped; it is separate from the entity's own hidden
        // state, which Hide() and Show() handle.
        hidden = true;
        renderEntity.materialParms[SHADER_PARM_PARTICLE_STOP] = STOPPED_AT_START;
        RefreshVisuals();
    } else {
        hidden = false;
    }
}

void zkFuncEmitter::Save(zkSaveGame* savefile) const { savefile->WriteBool(hidden); }

void zkFuncEmitter::Restore(zkRestoreGame* savefile) { savefile->ReadBool(hidden); }

void zkFuncEmitter::ToggleEmission() {
    // A running emitter is stopped by recording the current time: at 12000 ms parameter 8 becomes
    // 12. The next call, at 15000 ms, clears it to 0 and sets the time offset to -15, so the
    // effect begins afresh. With "cycleTrigger" the stop branch is not taken and each call
    // restarts the particles.
    if (!hidden && !KeyIsSet(spawnArgs, "cycleTrigger")) {
        renderEntity.materialParms[SHADER_PARM_PARTICLE_STOP] = NowInSeconds();
        hidden = true;
    } else {
        renderEntity.materialParms[SHADER_PARM_PARTICLE_STOP] = 0.0f;
        renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = -NowInSeconds();
        hidden = false;
    }
    RefreshVisuals();
}

void zkFuncEmitter::Event_Activate(zkEntity*) { ToggleEmission(); }

void zkFuncEmitter::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // Replaces the static model's snapshot instead of extending it, so origin, binding, colour and
    // GUI state are not written here. The reader likewise takes just the flag and the two times.
    msg.WriteBits(hidden ? 1 : 0, 1);
    msg.WriteBits(FloatBits(renderEntity.materialParms[SHADER_PARM_PARTICLE_STOP]), FLOAT_BITS);
    msg.WriteBits(FloatBits(renderEntity.materialParms[MATERIALPARM_TIMEOFFSET]), FLOAT_BITS);
}

void zkFuncEmitter::ReadFromSnapshot(zkBitMsgDelta& msg) {
    hidden = msg.ReadBits(1) == 1;
    renderEntity.materialParms[SHADER_PARM_PARTICLE_STOP] = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_TIME);
    renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_TIME);
    if (msg.HasChanged()) {
        RefreshVisuals();
    }
}

// --- zkFuncSplat ---

void zkFuncSplat::Event_Activate(zkEntity*) {
    // The splat is queued whether this call stopped or restarted the particles, a quarter of a
    // second later unless "splatDelay" says otherwise.
    ToggleEmission();
    PostEventSec(&EV_Splat, spawnArgs.GetFloat("splatDelay", "0.25"));
    StartSound("snd_spurt", SOUND_CHANNEL_ANY, 0, false, nullptr);
}

void zkFuncSplat::Event_Splat() {
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const zkVec3 dir = GetPhysics()->GetAxis()[2];
    const int splatCount = spawnArgs.GetInt("splatCount", "1");
    for (int i = 0; i < splatCount; i++) {
        const char* material = PickPrefixedValue(spawnArgs, "mtr_splat");
        if (material[0] != '\0') {
            gameLocal.ProjectDecal(origin, dir, spawnArgs.GetFloat("splatDistance", "128"), true,
                                   spawnArgs.GetFloat("splatSize", "128"), material,
                                   spawnArgs.GetFloat("splatAngle", "0"));
        }
    }
    const int overlayCount = spawnArgs.GetInt("overlayCount", "0");
    for (int i = 0; i < overlayCount; i++) {
        // One material is drawn per round and shared by all targets: an "overlayCount" of 2 with
        // three live targets gives up to six overlays from two draws.
        const char* material = PickPrefixedValue(spawnArgs, "mtr_overlay");
        if (material[0] == '\0') {
            continue;
        }
        for (int j = 0; j < targets.Num(); j++) {
            zkEntity* target = gameLocal.EntityForHandle(targets[j]);
            if (target != nullptr) {
                target->ProjectOverlay(origin, dir, spawnArgs.GetFloat("overlaySize", "16"), material);
            }
        }
    }
    StartSound("snd_splat", SOUND_CHANNEL_ANY, 0, false, nullptr);
}

// --- zkFuncSmoke ---

void zkFuncSmoke::Spawn() {
    const char* smokeName = spawnArgs.GetString("smoke");
    smoke = smokeName[0] != '\0' && declManager != nullptr ? declManager->FindType(DECL_PARTICLE, smokeName, true)
                                                           : nullptr;
    if (KeyIsSet(spawnArgs, "start_off")) {
        entityFlags.hidden = true;
        smokeTime = -1;
        restart = false;
    } else if (smoke != nullptr) {
        smokeTime = gameLocal.time;
        BecomeActive(THINK_PARTICLES);
        restart = true;
    }
    GetPhysics()->SetContents(0);
}

void zkFuncSmoke::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(smokeTime);
    savefile->WriteDecl(smoke);
    savefile->WriteBool(restart);
}

void zkFuncSmoke::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(smokeTime);
    savefile->ReadParticle(smoke);
    savefile->ReadBool(restart);
}

void zkFuncSmoke::Event_Activate(zkEntity*) {
    // With "cycletrigger" each activation restarts the smoke from the current time, even while it
    // is running; without it, activations switch between on and off. The off mark is -1 because 0
    // can be a real time on the game clock.
    if (KeyIsSet(spawnArgs, "cycletrigger") || IsHidden()) {
        entityFlags.hidden = false;
        smokeTime = gameLocal.time;
        BecomeActive(THINK_PARTICLES);
    } else {
        smokeTime = -1;
        entityFlags.hidden = true;
        BecomeInactive(THINK_PARTICLES);
    }
}

void zkFuncSmoke::Think() {
    if ((thinkFlags & THINK_PRESENT) != 0) {
        BecomeInactive(THINK_PRESENT);
    }
    if (smoke == nullptr || smokeTime == -1 || (thinkFlags & THINK_PARTICLES) == 0 || IsHidden()) {
        return;
    }
    // Drawn before the pool is checked, so the game's random sequence advances on each emitting
    // think, pool or not.
    const float diversity = gameLocal.RandomCentred();
    zkSmokeParticles* pool = gameLocal.smokeParticles;
    // When the pool is absent or EmitSmoke() returns false, thinking for particles ends until an
    // activation turns it on again.
    if (pool == nullptr ||
        !pool->EmitSmoke(smoke, smokeTime, diversity, GetPhysics()->GetOrigin(), GetPhysics()->GetAxis())) {
        BecomeInactive(THINK_PARTICLES);
    }
}
