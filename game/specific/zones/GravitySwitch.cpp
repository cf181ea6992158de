/*
 * Turns a hit into a gravity change on the targeted zones and keeps a separate effect entity in
 * step with the first of them. Damage filters out splash and hands the rest to the base trigger;
 * TriggerAction sets the zones and wakes Ticker. Ticker shows the effect while the gravity
 * matches, else hides it, goes to sleep and queues a check that wakes it again. Enabling and
 * disabling switch the contents, damage flag, shader parms and ticking together, and snapshots
 * carry the visible state to clients.
 */
#include "game/specific/zones/GravitySwitch.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/world/Trigger.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/zones/GravityZones.h"

ZK_CLASS_DECLARATION(wqDamageTrigger, wqGravitySwitch)
    ZK_EVENT(EV_PostSpawn, wqGravitySwitch::Event_PostSpawn)
    ZK_EVENT(EV_WqCheckagain, wqGravitySwitch::Event_CheckAgain)
    ZK_EVENT(EV_Enable, wqGravitySwitch::Event_Enable)
    ZK_EVENT(EV_Disable, wqGravitySwitch::Event_Disable)
ZK_END_CLASS

namespace {

constexpr float GRAVITY_MATCH_EPSILON = 0.001f;
constexpr int PARM_ENABLE_TIME = 4;
constexpr int PARM_ENABLED = 6;

// Null for a null entity or one of another type. Types derived from wqGravityZone pass, but the
// inward and sinkhole zones derive from the base instead, so the switch never sets their gravity.
wqGravityZone* AsGravityZone(zkEntity* ent) {
    return ent != nullptr && ent->IsType(wqGravityZone::Type) ? static_cast<wqGravityZone*>(ent) : nullptr;
}

}  // namespace

wqGravitySwitch::~wqGravitySwitch() {
    zkEntity* fx = GetEffect();
    if (fx != nullptr) {
        fx->PostEventMS(&EV_ImmediateRemove, 0);
    }
    effect = 0;
}

void wqGravitySwitch::Spawn() {
    entityFlags.networkSync = true;
    entityFlags.clientEvents = true;
    // Cancelling first leaves a single EV_PostSpawn pending, so one effect is spawned even if the
    // event was already queued.
    CancelEvents(&EV_PostSpawn);
    PostEventMS(&EV_PostSpawn, 0);
}

zkEntity* wqGravitySwitch::GetEffect() const { return gameLocal.EntityForHandle(effect); }

zkVec3 wqGravitySwitch::GetSwitchGravity() const {
    zkVec3 vector;
    if (spawnArgs.GetVector("vector", nullptr, vector)) {
        return vector;
    }
    // The fallback follows the switch's forward axis: a "strength" of 0.5 on a switch facing +x
    // gives half of STANDARD_GRAVITY along +x.
    return GetPhysics()->GetAxis()[0] * (spawnArgs.GetFloat("strength", "1") * STANDARD_GRAVITY);
}

// The effect stands a little behind the switch's face, turned so that its
// rows are the switch's left reversed, up, and forward reversed.
void wqGravitySwitch::Event_PostSpawn() {
    const zkMat3& axis = GetPhysics()->GetAxis();
    const zkVec3 origin = GetPhysics()->GetOrigin() - axis[0] * EFFECT_SETBACK;
    const zkMat3 rotation(-axis[1], axis[2], -axis[0]);
    const char* def = spawnArgs.GetString("def_effect", "");
    if (def[0] == '\0' || gameLocal.FindEntityDefDict(def, false) == nullptr) {
        return;
    }
    zkDict args;
    args.Set("origin", origin.ToString(2));
    args.Set("rotation", rotation.ToString(2));
    zkEntity* fx = gameLocal.SpawnObject(def, &args);
    if (fx != nullptr) {
        effect = gameLocal.GetSpawnId(fx);
        // The effect starts hidden; Ticker shows it once the first target has the switch's
        // gravity.
        fx->Hide();
    }
}

// Zones are compared by destination gravity, so one already heading for this value is not
// restarted. With three zones, one of them matching, two are set and the targets are then
// activated once. If all match, nothing is activated, but the base action below still runs.
void wqGravitySwitch::TriggerAction(zkEntity* activator) {
    const zkVec3 gravity = GetSwitchGravity();
    bool changed = false;
    for (int i = 0; i < targets.Num(); i++) {
        wqGravityZone* zone = AsGravityZone(gameLocal.EntityForHandle(targets[i]));
        if (zone != nullptr && !zone->GetDestinationGravity().Compare(gravity, GRAVITY_MATCH_EPSILON)) {
            zone->Event_SetGravity(gravity);
            changed = true;
        }
    }
    if (changed) {
        // Zones play their own change sounds only outside multiplayer, so there the switch plays
        // one instead, and not on clients.
        if (gameLocal.isMultiplayer && !gameLocal.isClient) {
            StartSound("snd_gravity_mpshot", SOUND_CHANNEL_ANY, 0, true, nullptr);
        }
        ActivateTargets(activator);
        BecomeActive(THINK_TICKER);
    }
    // The trigger's own action runs for its calls and timing, without activating the targets twice.
    zkList<int> savedTargets = targets;
    targets.Clear();
    wqTrigger::TriggerAction(activator);
    targets = savedTargets;
}

// Only targets[0] decides. With no targets, or a first target that is not a wqGravityZone, this is
// false and the effect stays hidden, whatever the other zones do.
bool wqGravitySwitch::FirstTargetMatches() const {
    if (targets.Num() == 0) {
        return false;
    }
    const wqGravityZone* zone = AsGravityZone(gameLocal.EntityForHandle(targets[0]));
    return zone != nullptr && zone->GetDestinationGravity().Compare(GetSwitchGravity(), GRAVITY_MATCH_EPSILON);
}

void wqGravitySwitch::SetEffectHidden(bool hide) const {
    zkEntity* fx = GetEffect();
    if (fx == nullptr || fx->IsHidden() == hide) {
        return;
    }
    if (hide) {
        fx->Hide();
    } else {
        fx->Show();
    }
}

void wqGravitySwitch::Ticker() {
    if (FirstTargetMatches()) {
        SetEffectHidden(false);
        return;
    }
    // Ticking stops between checks. Event_CheckAgain turns it back on after CHECK_AGAIN_MS, and
    // the next tick compares again; cancelling first keeps at most one check queued.
    BecomeInactive(THINK_TICKER);
    SetEffectHidden(true);
    CancelEvents(&EV_WqCheckagain);
    PostEventMS(&EV_WqCheckagain, CHECK_AGAIN_MS);
}

void wqGravitySwitch::Event_Enable() {
    if (!enabled) {
        StartSound("snd_gravity_enable", SOUND_CHANNEL_ANY, 0, true, nullptr);
    }
    // The shader gets the enable time as negative seconds: at 2500 ms the parm is -2.5. This runs
    // even if the switch was already enabled, so the time restarts although the sound does not.
    SetShaderParm(PARM_ENABLE_TIME, -static_cast<float>(gameLocal.time) / 1000.0f);
    SetShaderParm(PARM_ENABLED, 1.0f);
    entityFlags.takedamage = true;
    enabled = true;
    GetPhysics()->SetContents(CONTENTS_SHOOTABLE_SWITCH, -1);
    BecomeActive(THINK_TICKER);
}

void wqGravitySwitch::Event_Disable() {
    if (enabled) {
        StartSound("snd_gravity_disable", SOUND_CHANNEL_ANY, 0, true, nullptr);
    }
    SetShaderParm(PARM_ENABLED, 0.0f);
    GetPhysics()->SetContents(CONTENTS_DISABLED_SWITCH, -1);
    entityFlags.takedamage = false;
    enabled = false;
    BecomeInactive(THINK_TICKER);
    SetEffectHidden(true);
}

// Splash damage never fires the switch: a damage definition with a radius
// (read as a whole number, so below 1 counts as none) is ignored.
void wqGravitySwitch::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                             float damageScale, int location) {
    // A null or unknown damage definition has no radius to test and goes on to the base trigger as
    // a direct hit.
    const zkDict* def = damageDefName != nullptr ? gameLocal.FindEntityDefDict(damageDefName, false) : nullptr;
    if (def != nullptr && def->GetInt("radius", "0") != 0) {
        return;
    }
    wqDamageTrigger::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}

// ReadFromSnapshot must take the same fields in the same order and widths. A missing effect is
// sent as not hidden.
void wqGravitySwitch::WriteToSnapshot(zkBitMsgDelta& msg) const {
    GetPhysics()->WriteToSnapshot(msg);
    msg.WriteBits(enabled ? 1 : 0, 1);
    msg.WriteBits(FloatBits(renderEntity.materialParms[PARM_ENABLE_TIME]), 32);
    msg.WriteBits(FloatBits(renderEntity.materialParms[PARM_ENABLED]), 32);
    const zkEntity* fx = GetEffect();
    msg.WriteBits(fx != nullptr && fx->IsHidden() ? 1 : 0, 1);
}

void wqGravitySwitch::ReadFromSnapshot(zkBitMsgDelta& msg) {
    GetPhysics()->ReadFromSnapshot(msg);
    // Set directly rather than through Event_Enable or Event_Disable, so their sounds do not play
    // here.
    enabled = msg.ReadBits(1) != 0;
    SetShaderParm(PARM_ENABLE_TIME, SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_TIME));
    SetShaderParm(PARM_ENABLED, SnapshotFloat(msg.ReadBits(FLOAT_BITS)));
    SetEffectHidden(msg.ReadBits(1) != 0);
}

void wqGravitySwitch::Save(zkSaveGame* savefile) const { savefile->WriteInt(effect); }

void wqGravitySwitch::Restore(zkRestoreGame* savefile) { savefile->ReadInt(effect); }
