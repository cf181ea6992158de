/*
 * Runs a basin that hands out health from a limited pool, and a spore that bursts for health when
 * touched. The basin moves by events: activation takes it from idle to dispensing, and the end of
 * that animation leads back to idle or, with the pool empty, to expended. A separate give event
 * moves the health and checks the activator again. The spore keeps its live state in a shader
 * parameter, which is also what it sends to clients.
 */
#include "game/specific/items/HealthBasin.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "baselib/message/BitMsgDelta.h"
#include "game/actors/Actor.h"
#include "game/actors/ActorAnimState.h"
#include "game/anim/AnimTypes.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/items/FxHandles.h"
#include "game/specific/player/Player.h"

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqHealthBasin)
    ZK_EVENT(EV_Activate, wqHealthBasin::Event_Activate)
    ZK_EVENT(EV_WqGiveHealth, wqHealthBasin::Event_GiveHealth)
    ZK_EVENT(EV_AppendFxToList, wqHealthBasin::Event_AppendFxToList)
    ZK_EVENT(EV_WqIdlemode, wqHealthBasin::Event_IdleMode)
    ZK_EVENT(EV_WqFinishedpuke, wqHealthBasin::Event_FinishedPuke)
    ZK_EVENT(EV_WqExpended, wqHealthBasin::Event_Expended)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqHealthSpore)
    ZK_EVENT(EV_Touch, wqHealthSpore::Event_Touch)
    ZK_EVENT(EV_WqRespawnspore, wqHealthSpore::Respawn)
ZK_END_CLASS

namespace {

constexpr int IDLE_FX_GRANULARITY = 16;

// Boxes that only touch still meet.
bool BoundsMeet(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}

}  // namespace

// ---------------------------------------------------------------------------
// The basin

wqHealthBasin::~wqHealthBasin() { RemoveFxEntities(idleFx, fxRemovalOrder_t::OLDEST_FIRST); }

void wqHealthBasin::Spawn() {
    // The removal is only posted, so the rest of the spawn still runs on a valid entity.
    if (g_wicked.GetBool()) {
        PostEventMS(&EV_ImmediateRemove, 0);
    }
    // Without a "maxHealth" key the pool is 0: the basin can still be activated, but it gives
    // nothing and ends up expended.
    healthPool = static_cast<float>(std::atof(spawnArgs.GetString("maxHealth", "0")));
    activator = 0;
    entityFlags.takedamage = true;
    triggerBounds.Clear();
    GetPhysics()->SetContents(CONTENTS_BODY);
    idleFx.SetGranularity(IDLE_FX_GRANULARITY);
    SpawnTrigger();
    wqFxInfo info;
    SpawnFxOnJointsByPrefix(&spawnArgs, "fx_idle", "joint_idleFx", &info, &EV_AppendFxToList, true);
    // The idle event sets the state and starts the animation and sound, so spawning and returning
    // from dispensing share one path.
    PostEventMS(&EV_WqIdlemode, 0);
}

void wqHealthBasin::SpawnTrigger() {
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const zkMat3& axis = GetPhysics()->GetAxis();
    const char* triggerDef = spawnArgs.GetString("def_trigger");
    if (triggerDef[0] != '\0') {
        zkDict args;
        // The trigger finds its way back to the basin by entity name.
        args.Set("target", GetName());
        args.Set("mins", spawnArgs.GetString("triggerMins", "0 0 0"));
        args.Set("maxs", spawnArgs.GetString("triggerMaxs", "0 0 0"));
        args.Set("origin", origin.ToString(2));
        args.Set("rotation", axis.ToString(2));
        gameLocal.SpawnObject(triggerDef, &args);
    }
    zkVec3 mins;
    zkVec3 maxs;
    spawnArgs.GetVector("triggerMins", "0 0 0", mins);
    spawnArgs.GetVector("triggerMaxs", "0 0 0", maxs);
    // The box is stretched to contain the basin's own origin and to reach at least MIN_REACH along
    // x. Mins of "10 -5 0" become 0 -5 0, so an activator standing between origin and trigger
    // still counts. The spawned trigger gets the unstretched keys.
    const zkBounds local(zkVec3(std::min(mins.x, 0.0f), std::min(mins.y, 0.0f), std::min(mins.z, 0.0f)),
                         zkVec3(std::max(maxs.x, MIN_REACH), std::max(maxs.y, 0.0f), std::max(maxs.z, 0.0f)));
    triggerBounds.FromTransformedBounds(local, origin, axis);
}

void wqHealthBasin::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(basinState);
    savefile->WriteInt(activator);
    savefile->WriteFloat(healthPool);
    savefile->WriteBounds(triggerBounds);
    SaveFxHandles(savefile, idleFx);
}

void wqHealthBasin::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(basinState);
    savefile->ReadInt(activator);
    savefile->ReadFloat(healthPool);
    savefile->ReadBounds(triggerBounds);
    int count = 0;
    savefile->ReadInt(count);
    // The state and count are checked before the count drives the loop that fills the list, so a
    // damaged record cannot ask for more handles than there can be entities.
    if (basinState < BASIN_IDLE || basinState > BASIN_EXPENDED || count < 0 || count > MAX_GENTITIES) {
        savefile->Error("wqHealthBasin::Restore: bad state %d or idle effect count %d", basinState, count);
        return;
    }
    RestoreFxHandles(savefile, count, idleFx);
}

zkEntity* wqHealthBasin::GetActivator() const { return gameLocal.EntityForHandle(activator); }

// Asked both on activation and when health is given, so an activator that has left the box, died
// out of existence or been healed in the meantime gets nothing.
bool wqHealthBasin::CanGiveHealth(int handle) const {
    const zkEntity* ent = gameLocal.EntityForHandle(handle);
    if (ent == nullptr || !BoundsMeet(ent->GetPhysics()->GetAbsBounds(-1), triggerBounds)) {
        return false;
    }
    return ent->health < ent->GetMaxHealth();
}

// Returns the length in ms, or 0 for an empty or unknown name. Callers use it as an event delay,
// so a model without the animation moves on at once instead of getting stuck. The old animations
// are cleared either way.
int wqHealthBasin::PlayAnimNamed(const char* name, int blendFrames) {
    const int blendMs = FramesToMs(blendFrames);
    animator.ClearAllAnims(gameLocal.time, blendMs);
    const int anim = name[0] != '\0' ? animator.GetAnim(name) : 0;
    if (anim == 0) {
        return 0;
    }
    animator.PlayAnim(ANIMCHANNEL_ALL, anim, gameLocal.time, blendMs);
    return animator.AnimLength(anim);
}

void wqHealthBasin::Event_Activate(zkEntity* newActivator) {
    // Only an idle basin reacts, so a second activation cannot restart the animation or replace
    // the activator in the middle of dispensing.
    if (basinState != BASIN_IDLE) {
        return;
    }
    activator = gameLocal.HandleOf(newActivator);
    if (!CanGiveHealth(activator)) {
        return;
    }
    basinState = BASIN_DISPENSING;
    StopSound(SOUND_CHANNEL_IDLE_LOOP, false);
    StartSound("snd_puke", 0, 0, false, nullptr);
    PostEventMS(&EV_WqFinishedpuke, PlayAnimNamed("puke", 0));
}

void wqHealthBasin::Event_GiveHealth() {
    // A negative pool would be handed out as damage.
    if (healthPool <= 0.0f || !CanGiveHealth(activator)) {
        return;
    }
    // Needs no null check, because CanGiveHealth has just resolved the same handle.
    zkEntity* ent = GetActivator();
    if (!ent->IsType(zkActor::Type)) {
        return;
    }
    zkActor* actor = static_cast<zkActor*>(ent);
    // The pool pays only for health actually gained. If an actor at 70 is offered a pool of 100
    // and ends at 100, the pool drops by 30 to 70.
    const int before = actor->health;
    if (actor->GiveStat("health", FormatTemp("%.2f", healthPool))) {
        healthPool -= static_cast<float>(actor->health - before);
        ActivateTargets(actor);
    }
}

void wqHealthBasin::Event_AppendFxToList(zkEntity* fx) { idleFx.Append(gameLocal.HandleOf(fx)); }

void wqHealthBasin::Event_IdleMode() {
    animator.ClearAllAnims(gameLocal.time, 0);
    const int idle = animator.GetAnim("idle");
    if (idle != 0) {
        animator.CycleAnim(ANIMCHANNEL_ALL, idle, gameLocal.time, 0);
    }
    StartSound("snd_idle", SOUND_CHANNEL_IDLE_LOOP, 0, false, nullptr);
    basinState = BASIN_IDLE;
}

void wqHealthBasin::Event_FinishedPuke() {
    if (healthPool > 0.0f) {
        // The state stays at dispensing while this transition plays, so activations are ignored
        // until the idle event arrives.
        PostEventMS(&EV_WqIdlemode, PlayAnimNamed("transidle", FINISH_BLEND_FRAMES));
        return;
    }
    Event_Expended();
}

void wqHealthBasin::RemoveIdleFx() { RemoveFxEntities(idleFx, fxRemovalOrder_t::NEWEST_FIRST); }

// This is final: the idle event is posted after dispensing only while the pool holds something.
// Removing the idle effects also empties the list, so the destructor has none left to remove.
void wqHealthBasin::Event_Expended() {
    PlayAnimNamed("transdeath", 0);
    StartSound("snd_die", 0, 0, false, nullptr);
    RemoveIdleFx();
    basinState = BASIN_EXPENDED;
}

// ---------------------------------------------------------------------------
// The spore

void wqHealthSpore::Spawn() {
    if (g_wicked.GetBool()) {
        PostEventMS(&EV_ImmediateRemove, 0);
    }
    GetPhysics()->SetContents(CONTENTS_TRIGGER);
    SetShaderParm(LIVE_PARM, 1.0f);
    entityFlags.networkSync = true;
}

// Sends the raw bits of the float, so the value arrives without rounding; the reader must take the
// same width.
void wqHealthSpore::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(std::bit_cast<int>(renderEntity.materialParms[LIVE_PARM]), 32);
}

void wqHealthSpore::ReadFromSnapshot(zkBitMsgDelta& msg) {
    renderEntity.materialParms[LIVE_PARM] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    UpdateVisuals();
}

void wqHealthSpore::Event_Touch(zkEntity* toucher, traceResult_t* trace) {
    (void)trace;
    // A toucher that is not an actor leaves this null. It skips the health checks below and still
    // bursts the spore, but nobody is healed.
    zkActor* actor = toucher != nullptr && toucher->IsType(zkActor::Type) ? static_cast<zkActor*>(toucher) : nullptr;
    if (actor != nullptr) {
        // This limit holds only for players in multiplayer; the check after it turns away anyone
        // already at full health or dead, and the spore stays whole.
        if (gameLocal.isMultiplayer && actor->IsType(wqPlayer::Type) && actor->health > MULTIPLAYER_HEALTH_LIMIT) {
            return;
        }
        if (actor->health >= actor->GetMaxHealth() || actor->health < 1) {
            return;
        }
    }
    wqFxInfo info;
    info.SetNormal(GetPhysics()->GetAxis()[2]);
    info.SetRemoveWhenDone(true);
    SpawnFxPrefix("fx_detonate", GetPhysics()->GetOrigin(), GetPhysics()->GetAxis(), &info, nullptr, true);
    SetShaderParm(LIVE_PARM, 0.0f);
    if (actor != nullptr) {
        actor->GiveStat("health", spawnArgs.GetString(gameLocal.isMultiplayer ? "health_mp" : "health"));
    }
    ActivateTargets(actor);
    StartSound("snd_explode", 0, 0, true, nullptr);
    // Without contents the spore cannot be touched again while it is burst.
    GetPhysics()->SetContents(0);
    entityFlags.refreshReactions = false;
    if (gameLocal.isMultiplayer) {
        const zkDictPair* respawn = spawnArgs.FindKey("respawn");
        // The key is in milliseconds, so "5000" means 5 seconds. In single player no event is
        // posted and the spore stays burst.
        PostEventMS(&EV_WqRespawnspore, respawn != nullptr ? std::atoi(respawn->GetValue()) : DEFAULT_RESPAWN_MS);
    }
}

void wqHealthSpore::Respawn() {
    // A client does not revive the spore itself; it learns the live parameter from the snapshot.
    if (gameLocal.isClient) {
        return;
    }
    GetPhysics()->SetContents(CONTENTS_TRIGGER);
    SetShaderParm(LIVE_PARM, 1.0f);
}
