/*
 * Runs a two-part camera as a state machine driven by events and by Ticker. The base builds the
 * spawn arguments, spawns the eye and relays enable, disable and activate events to it. RotateTo
 * and LookAtPoint only start timed yaw and pitch interpolations; Ticker turns their present values
 * into the eye's axis. eyeState decides which events count and whether new legs are started, and
 * the tripwire is switched along with it. Base, eye, wire and intruder are kept as entity handles
 * and looked up at each use, so a lookup may give null.
 */
#include "game/specific/defences/SecurityEye.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "baselib/math/Math.h"
#include "game/GameLocal.h"
#include "game/world/Trigger.h"
#include "game/gamesys/Utils.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/triggers/Tripwire.h"
#include "game/specific/defences/DefenceKeys.h"
#include "renderer/material/Material.h"

ZK_CLASS_DECLARATION(zkEntity, wqSecurityEyeBase)
    ZK_EVENT(EV_Enable, wqSecurityEyeBase::Event_Enable)
    ZK_EVENT(EV_Disable, wqSecurityEyeBase::Event_Disable)
    ZK_EVENT(EV_Activate, wqSecurityEyeBase::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqSecurityEye)
    ZK_EVENT(EV_Enable, wqSecurityEye::Event_Enable)
    ZK_EVENT(EV_Disable, wqSecurityEye::Event_Disable)
    ZK_EVENT(EV_WqNotify, wqSecurityEye::Event_Notify)
    ZK_EVENT(EV_Activate, wqSecurityEye::Event_Activate)
ZK_END_CLASS

namespace {

// The settings the base hands on to its eye, by key prefix, in this order.
const char* const EYE_KEY_PREFIXES[] = {
    "minPitch", "maxPitch", "minYaw",        "maxYaw",   "startPitch",       "startYaw",        "pitchRate",
    "yawRate",  "fov",      "pathScanRate",  "usePathScan", "triggerOnce",   "lengthBeam",      "enabled",
    "health",   "pathScanNode", "call",      "callRef",  "callRefActivator", "triggerBehavior", "target",
};
// Copied by exact name onto the wire. They also stand in EYE_KEY_PREFIXES, because a value set on
// the base has to pass through the eye's arguments first; a new script key belongs in both lists.
const char* const TRIGGER_SCRIPT_KEYS[] = {"call", "callRef", "callRefActivator", "triggerBehavior"};
// Set to 1 on the base, which stays behind, not on the eye, which is hidden and removed.
constexpr int SHADER_PARM_DESTROYED = 7;
constexpr float DEBRIS_SPEED = 10.0f;

// The point offset from origin by the offset's components along the axis' rows.
zkVec3 OffsetAlong(const zkVec3& origin, const zkMat3& axis, const zkVec3& offset) {
    return origin + axis[0] * offset.x + axis[1] * offset.y + axis[2] * offset.z;
}

// Case counts, and a key equal to the prefix matches too: "target" and "target1" both start with
// "target".
bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The end time itself counts as ended: a ramp started at 1000 with duration 500 is over at 1500,
// and one with duration 0 is over at once.
bool Ended(const zkInterpolate<float>& ramp, int time) {
    return static_cast<float>(time) >= ramp.startTime + ramp.duration;
}

// Brings an angle into -180 to 180, both ends included: 270 becomes -90, -190 becomes 170, and 540
// leaves a remainder of 180, which stays.
float Wrap180(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180.0f) {
        degrees -= 360.0f;
    } else if (degrees < -180.0f) {
        degrees += 360.0f;
    }
    return degrees;
}

}  // namespace

// --- the base ---

void wqSecurityEyeBase::Spawn() {
    zkDict args;
    BuildEyeArgs(args);
    zkEntity* spawned = gameLocal.SpawnObjectOfKey(this, "def_eye", &args);
    eye = gameLocal.GetSpawnId(spawned);
    if (spawned != nullptr) {
        spawned->entityFlags.noRemoveWhenUnbound = true;
        spawned->Bind(this, true);
        // "def_eye" may name another class. Such an entity is still bound and still gets the
        // relayed events, but is told of no base.
        if (spawned->IsType(wqSecurityEye::Type)) {
            // The eye's own Spawn sets its base to 0, so the link has to be made after spawning.
            static_cast<wqSecurityEye*>(spawned)->SetBase(this);
        }
    }
    if (spawnArgs.GetInt("nobase", "0") != 0) {
        Hide();
    }
}

void wqSecurityEyeBase::BuildEyeArgs(zkDict& args) const {
    // Prefixes may overlap: "call" also finds "callRef", which its own pass then sets again to the
    // same value. Numbered keys such as "target1" come along under their prefix.
    for (const char* prefix : EYE_KEY_PREFIXES) {
        for (const zkDictPair* kv = spawnArgs.MatchPrefix(prefix); kv != nullptr;
             kv = spawnArgs.MatchPrefix(prefix, kv)) {
            args.Set(kv->GetKey(), kv->GetValue());
        }
    }
    const zkMat3& axis = GetPhysics()->GetAxis();
    // The offset turns with the base: "0 0 -8" puts the eye 8 units back along the base's own
    // third axis, whichever way that points in the world.
    const zkVec3 offset = defenceKeys::Vector(spawnArgs, "offset_eye", "0 0 0");
    const zkVec3 origin = OffsetAlong(GetPhysics()->GetOrigin(), axis, offset);
    args.Set("origin", origin.ToString(2));
    args.Set("rotation", axis.ToString(2));
}

zkEntity* wqSecurityEyeBase::GetEye() const { return gameLocal.EntityForHandle(eye); }

void wqSecurityEyeBase::Event_Enable() {
    if (zkEntity* ent = GetEye(); ent != nullptr) {
        ent->ProcessEvent(&EV_Enable);
    }
}

void wqSecurityEyeBase::Event_Disable() {
    if (zkEntity* ent = GetEye(); ent != nullptr) {
        ent->ProcessEvent(&EV_Disable);
    }
}

void wqSecurityEyeBase::Event_Activate(zkEntity* activator) {
    if (zkEntity* ent = GetEye(); ent != nullptr) {
        ent->ProcessEvent(&EV_Activate, activator);
    }
}

void wqSecurityEyeBase::Save(zkSaveGame* savefile) const { savefile->WriteInt(eye); }

void wqSecurityEyeBase::Restore(zkRestoreGame* savefile) { savefile->ReadInt(eye); }

// --- the eye ---

wqSecurityEye::~wqSecurityEye() {
    if (zkEntity* wire = GetTrigger(); wire != nullptr) {
        // Posted instead of processed here, so that the wire is removed from the event queue and
        // not from inside this destructor.
        wire->PostEventMS(&EV_ImmediateRemove, 0);
    }
    StopSound(0, false);
}

// The order matters. SpawnTrigger uses beamLength and triggerOffset, Enable needs the wire and the
// usePathScan that ReadPathNodes works out, and RotateTo starts from the interpolators' current
// values, so these must be set up before either branch at the end.
void wqSecurityEye::Spawn() {
    base = 0;
    trigger = 0;
    triggerOnce = spawnArgs.GetInt("triggerOnce", "0") != 0;
    fovCosine = std::cos(spawnArgs.GetFloat("fov", "0") * zkMath::DEG2RAD);
    beamLength = spawnArgs.GetFloat("lengthBeam", "4096");
    triggerOffset = defenceKeys::Vector(spawnArgs, "offset_trigger", "0 0 0");

    pitchToMin = true;
    yawToMin = true;
    startAngles = zkAngles(spawnArgs.GetFloat("startPitch", "0"), spawnArgs.GetFloat("startYaw", "0"), 0.0f);
    targetAngles = startAngles;
    maxAngles = zkAngles(spawnArgs.GetFloat("maxPitch", "0"), spawnArgs.GetFloat("maxYaw", "0"), 0.0f);
    minAngles = zkAngles(spawnArgs.GetFloat("minPitch", "0"), spawnArgs.GetFloat("minYaw", "0"), 0.0f);
    rotationRates = zkAngles(spawnArgs.GetFloat("pitchRate", "0"), spawnArgs.GetFloat("yawRate", "0"), 0.0f);
    const float now = static_cast<float>(gameLocal.time);
    // Ramps of zero length hold the start angles and already count as ended, so the first sweep or
    // scan step need not wait.
    yawInterp.Init(now, 0.0f, startAngles.yaw, startAngles.yaw);
    pitchInterp.Init(now, 0.0f, startAngles.pitch, startAngles.pitch);

    SpawnTrigger();
    ReadPathNodes();

    GetPhysics()->SetContents(CONTENTS_SHOOTABLE | CONTENTS_SHOOTABLEBYARROW);
    entityFlags.takedamage = false;
    pvsArea = gameLocal.pvs.GetPVSArea(GetPhysics()->GetOrigin());
    if (spawnArgs.GetInt("enabled", "1") != 0) {
        Enable();
    } else {
        eyeState = EYE_OFF;
        SendToTrigger(EV_Disable);
        RotateTo(startAngles);
        StopSound(0, false);
    }
    // An eye that starts switched off needs this too: Ticker has to put the start angles into the
    // axis once before it goes idle by itself.
    BecomeActive(THINK_TICKER);
}

void wqSecurityEye::SpawnTrigger() {
    const zkMat3& axis = GetPhysics()->GetAxis();
    zkDict args;
    args.Set("origin", OffsetAlong(GetPhysics()->GetOrigin(), axis, triggerOffset).ToString());
    args.Set("rotation", axis.ToString());
    for (const char* key : TRIGGER_SCRIPT_KEYS) {
        args.Set(key, spawnArgs.GetString(key));
    }
    for (int i = spawnArgs.GetNumPairs() - 1; i >= 0; i--) {
        const zkDictPair* kv = spawnArgs.GetPair(i);
        // Matched by prefix, so numbered keys are copied as well. The eye keeps its own "target"
        // keys, since Killed activates targets on the eye itself.
        if (StartsWith(kv->GetKey(), "trigger_class") || StartsWith(kv->GetKey(), "target")) {
            args.Set(kv->GetKey(), kv->GetValue());
        }
    }
    char length[32];
    std::snprintf(length, sizeof(length), "%f", beamLength);
    args.Set("lengthBeam", length);
    args.Set("rigidBeamLength", "1");
    args.Set("beam", spawnArgs.GetString("beam"));
    zkEntity* spawned = gameLocal.SpawnObjectOfKey(this, "def_trigger", &args);
    trigger = gameLocal.GetSpawnId(spawned);
    if (wqTriggerTripwire* wire = GetTrigger(); wire != nullptr) {
        // Makes this eye the receiver of the wire's reports, which arrive in Event_Notify.
        wire->SetNotifyEntity(this);
        wire->Bind(this, true);
    }
}

// The path nodes are visited in the reverse order of their keys.
void wqSecurityEye::ReadPathNodes() {
    pathNodes.Clear();
    for (int i = spawnArgs.GetNumPairs() - 1; i >= 0; i--) {
        const zkDictPair* kv = spawnArgs.GetPair(i);
        // Walking the pairs backwards gives the reversed order: values stored as A, B, C are
        // visited as C, B, A. Keys with an empty value are left out.
        if (StartsWith(kv->GetKey(), "pathScanNode") && kv->GetValue()[0] != '\0') {
            pathNodes.Append(kv->GetValue());
        }
    }
    pathIndex = 0;
    pathScanRate = spawnArgs.GetFloat("pathScanRate", "0");
    // Asking for a path scan without naming a node falls back to sweeping, as Enable picks the
    // state by this flag.
    usePathScan = pathNodes.Num() > 0 && spawnArgs.GetInt("usePathScan", "0") != 0;
}

void wqSecurityEye::SetBase(zkEntity* newBase) { base = gameLocal.GetSpawnId(newBase); }

zkEntity* wqSecurityEye::GetBase() const { return gameLocal.EntityForHandle(base); }

zkEntity* wqSecurityEye::GetAlertEntity() const { return gameLocal.EntityForHandle(alertEntity); }

wqTriggerTripwire* wqSecurityEye::GetTrigger() const {
    zkEntity* ent = gameLocal.EntityForHandle(trigger);
    return ent != nullptr && ent->IsType(wqTriggerTripwire::Type) ? static_cast<wqTriggerTripwire*>(ent) : nullptr;
}

// Goes by the handle alone, so an entity that is not a tripwire also gets the event, although
// GetTrigger gives null for it.
void wqSecurityEye::SendToTrigger(const zkEventDef& ev) const {
    if (zkEntity* wire = gameLocal.EntityForHandle(trigger); wire != nullptr) {
        wire->ProcessEvent(&ev);
    }
}

void wqSecurityEye::Enable() {
    // A path scan is not sent back to the start angles: PathScanStep waits for the leg still
    // running and turns on from there. A sweep does return to them first, but pitchToMin and
    // yawToMin are kept, so it goes on with the limits that were due next.
    if (usePathScan) {
        eyeState = EYE_PATH_SCAN;
    } else {
        eyeState = EYE_SWEEPING;
        targetAngles = startAngles;
        RotateTo(startAngles);
    }
    SendToTrigger(EV_Enable);
    StartSound("snd_move", 0, 0, false, nullptr);
    BecomeActive(THINK_TICKER);
}

// Off: the wire goes out and the eye turns back to where it started.
void wqSecurityEye::SwitchOff() {
    eyeState = EYE_OFF;
    SendToTrigger(EV_Disable);
    // Thinking must not be stopped here: Ticker has to carry the eye back, and it deactivates
    // itself when both axes have arrived.
    RotateTo(startAngles);
    StopSound(0, false);
}

void wqSecurityEye::Event_Enable() {
    // An alerted eye ignores this event. It has to be switched off by disable or activate before
    // it can be enabled again.
    if (eyeState == EYE_OFF) {
        Enable();
    }
}

void wqSecurityEye::Event_Disable() {
    if (eyeState == EYE_SWEEPING || eyeState == EYE_PATH_SCAN || eyeState == EYE_ALERTED) {
        SwitchOff();
    }
}

void wqSecurityEye::Event_Activate(zkEntity* /*activator*/) {
    if (eyeState == EYE_OFF) {
        Enable();
    } else if (eyeState != EYE_DESTROYED) {
        // Activation works as a toggle and forgets the intruder; Event_Disable leaves the handle
        // as it was.
        alertEntity = 0;
        SwitchOff();
    }
}

void wqSecurityEye::Event_Notify(zkEntity* intruder) {
    // Reports count only while scanning, so the first intruder stays the recorded one until the
    // eye has been switched off and on. The running leg is not cut short: Ticker goes on applying
    // it, and the eye comes to rest at its end because no new leg is started.
    if (eyeState != EYE_SWEEPING && eyeState != EYE_PATH_SCAN) {
        return;
    }
    alertEntity = gameLocal.GetSpawnId(intruder);
    eyeState = EYE_ALERTED;
    SendToTrigger(EV_Disable);
    StopSound(0, false);
    BecomeActive(THINK_TICKER);
}

// A rate is a speed: the legs' ends give the direction, so a negative rate turns as fast as its size says (a
// negative duration would end every leg at once and flip the eye between its limits each frame).
void wqSecurityEye::RotateTo(const zkAngles& angles) {
    const float now = static_cast<float>(gameLocal.time);
    // An axis with a rate of zero keeps its present ramp, which also keeps the division below away
    // from zero.
    if (rotationRates.yaw != 0.0f) {
        const float current = yawInterp.ValueAt(now);
        // Starting from the current value lets a leg be replaced halfway without a jump. From 30
        // to -30 degrees at a rate of 20 takes 60 / 20 = 3 seconds.
        const int duration = SecondsToMs(std::fabs(current - angles.yaw) / std::fabs(rotationRates.yaw));
        yawInterp.Init(now, static_cast<float>(duration), current, angles.yaw);
    }
    if (rotationRates.pitch != 0.0f) {
        const float current = pitchInterp.ValueAt(now);
        const int duration = SecondsToMs(std::fabs(current - angles.pitch) / std::fabs(rotationRates.pitch));
        pitchInterp.Init(now, static_cast<float>(duration), current, angles.pitch);
    }
}

zkMat3 wqSecurityEye::ReferenceAxis() const {
    const zkEntity* mount = GetBase();
    return mount != nullptr ? mount->GetPhysics()->GetAxis() : mat3Identity;
}

void wqSecurityEye::LookAtPoint(const zkVec3& point) {
    zkVec3 dir = point - GetPhysics()->GetOrigin();
    dir.Normalize();
    const zkMat3 reference = ReferenceAxis();
    // Dot products with the reference rows express the direction in the base's frame. A point
    // straight along the base's first axis gives (1, 0, 0), however the base is turned.
    const zkVec3 local(dir * reference[0], dir * reference[1], dir * reference[2]);
    const float yaw = Wrap180(local.ToYaw());
    const float pitch = Wrap180(local.ToPitch());
    const float now = static_cast<float>(gameLocal.time);
    const float currentYaw = yawInterp.ValueAt(now);
    const float currentPitch = pitchInterp.ValueAt(now);
    // Both axes share the time of the longer turn and so arrive together: 90 degrees of yaw and 30
    // of pitch at a scan rate of 45 both take 2 seconds. The pitch is negated here just as in the
    // ramp below; the two signs must agree.
    const float largest = std::max(std::fabs(yaw - currentYaw), std::fabs(-pitch - currentPitch));
    // Without a scan rate the eye turns at once.
    const int duration = pathScanRate > 0.0f ? SecondsToMs(largest / pathScanRate) : 0;
    yawInterp.Init(now, static_cast<float>(duration), currentYaw, yaw);
    pitchInterp.Init(now, static_cast<float>(duration), currentPitch, -pitch);
}

zkAngles wqSecurityEye::AnglesAt(int time) {
    const float when = static_cast<float>(time);
    return zkAngles(pitchInterp.ValueAt(when), yawInterp.ValueAt(when), 0.0f);
}

void wqSecurityEye::Ticker() {
    switch (eyeState) {
        case EYE_OFF:
            // SetAxis below still runs in this last frame, so the final angles are applied before
            // thinking stops.
            if (Ended(yawInterp, gameLocal.time) && Ended(pitchInterp, gameLocal.time)) {
                BecomeInactive(THINK_TICKER);
            }
            break;
        case EYE_SWEEPING:
            SweepStep();
            break;
        case EYE_PATH_SCAN:
            PathScanStep();
            break;
        default:
            break;
    }
    SetAxis(AnglesAt(gameLocal.time).ToMat3());
}

// Each axis starts its next leg, toward the other limit, when its last one has ended.
void wqSecurityEye::SweepStep() {
    // With limits of -45 and 45, a start of 0 and a rate of 15, the first leg runs to -45 in 3
    // seconds and the next to 45 in 6.
    if (Ended(pitchInterp, gameLocal.time)) {
        targetAngles.pitch = pitchToMin ? minAngles.pitch : maxAngles.pitch;
        pitchToMin = !pitchToMin;
        // This restarts the yaw as well, from where it is to the target it already had, so its
        // speed stays the same. It works because targetAngles holds the running target of both
        // axes.
        RotateTo(targetAngles);
    }
    if (Ended(yawInterp, gameLocal.time)) {
        targetAngles.yaw = yawToMin ? minAngles.yaw : maxAngles.yaw;
        yawToMin = !yawToMin;
        RotateTo(targetAngles);
    }
}

// A node that names no entity holds the scan on it.
void wqSecurityEye::PathScanStep() {
    if (pathNodes.Num() == 0 || !Ended(yawInterp, gameLocal.time) || !Ended(pitchInterp, gameLocal.time)) {
        return;
    }
    // Keeps the index within the list before it is used, whatever value a restore brought in.
    if (pathIndex < 0 || pathIndex >= pathNodes.Num()) {
        pathIndex = 0;
    }
    zkEntity* node = gameLocal.FindEntity(pathNodes[pathIndex].c_str());
    if (node == nullptr) {
        return;
    }
    // The node's position is read once, when the leg starts; a node that moves meanwhile is not
    // followed.
    LookAtPoint(node->GetPhysics()->GetOrigin());
    pathIndex = (pathIndex + 1) % pathNodes.Num();
}

void wqSecurityEye::EnterDormancy() {
    if (eyeState == EYE_SWEEPING || eyeState == EYE_PATH_SCAN) {
        // eyeState is left alone, so LeaveDormancy can tell from it whether the wire has to come
        // back.
        SendToTrigger(EV_Disable);
    }
}

// Only an eye that is watching gets its wire back: one that is off or alerted keeps it out.
void wqSecurityEye::LeaveDormancy() {
    if (eyeState == EYE_SWEEPING || eyeState == EYE_PATH_SCAN) {
        SendToTrigger(EV_Enable);
    }
}

const renderViewParms_t* wqSecurityEye::GetRenderView() {
    // Called first for its effect on renderView; the origin, axis and field of view are then
    // replaced by the eye's own.
    zkEntity::GetRenderView();
    const zkMat3& axis = GetPhysics()->GetAxis();
    const zkVec3 offset = defenceKeys::Vector(spawnArgs, "offset_view", "0 0 0");
    renderView->viewOrigin = OffsetAlong(GetPhysics()->GetOrigin(), axis, offset);
    renderView->viewAxis = axis;
    gameLocal.CalcFov(spawnArgs.GetFloat("fov", "90"), renderView->fov_horizontal, renderView->fov_y);
    return renderView;
}

void wqSecurityEye::Killed(zkEntity* /*inflictor*/, zkEntity* attacker, int /*damage*/, const zkVec3& /*dir*/,
                           int /*location*/) {
    // A second kill during the wait for removal must not explode the eye again.
    if (eyeState == EYE_DESTROYED) {
        return;
    }
    // An eye that is switched off explodes without firing its targets.
    if (eyeState != EYE_OFF) {
        ActivateTargets(attacker);
    }
    Explode();
}

void wqSecurityEye::Explode() {
    // From here on the enable, disable, activate and notify handlers ignore their events, as none
    // of them accepts this state.
    eyeState = EYE_DESTROYED;
    SendToTrigger(EV_Disable);
    // Has to come before the explosion sound, which is started further down.
    StopSound(0, false);
    const zkMat3& axis = GetPhysics()->GetAxis();
    const zkVec3& origin = GetPhysics()->GetOrigin();
    zkEntity* mount = GetBase();
    wqFxInfo info;
    info.SetNormal(axis[0]);
    info.SetRemoveWhenDone(true);
    // A server's explosion is sent to every client, as every other explosion is.
    SpawnFxPrefix("fx_detonate", mount != nullptr ? mount->GetPhysics()->GetOrigin() : origin, axis, &info, nullptr,
                  true);
    if (const char* debris = spawnArgs.GetString("def_debrisspawner"); debris[0] != '\0') {
        const zkVec3 forward = axis[0];
        const zkVec3 velocity = axis[0] * DEBRIS_SPEED;
        const zkVec3 offset = defenceKeys::Vector(spawnArgs, "offset_debris", "0 0 0");
        wqUtils::SpawnDebris(debris, OffsetAlong(origin, axis, offset), &forward, &velocity, 1, false, nullptr,
                             nullptr);
    }
    if (mount != nullptr) {
        mount->SetShaderParm(SHADER_PARM_DESTROYED, 1.0f);
        // Minus the game time in seconds: destroyed at 12500 ms, the base gets -12.5.
        mount->SetShaderParm(MATERIALPARM_TIMEOFFSET, -static_cast<float>(gameLocal.time) / 1000.0f);
    }
    Hide();
    GetPhysics()->DisableClip();
    // Stays 0 if no sound length is filled in, and the removal is then posted without delay.
    // Otherwise the hidden eye, no longer solid, lives on until the sound has played out.
    int length = 0;
    StartSound("snd_explode", 0, 0, false, &length);
    PostEventMS(&EV_ImmediateRemove, length);
    BecomeActive(THINK_TICKER);
}

// Restore reads the same values in the same order, so a field added here needs the same place
// there. Wire and base are written as objects, the intruder as its plain handle.
void wqSecurityEye::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(eyeState);
    savefile->WriteObject(GetTrigger());
    savefile->WriteBool(triggerOnce);
    savefile->WriteFloat(fovCosine);
    savefile->WriteInt(pvsArea);
    savefile->WriteAngles(startAngles);
    savefile->WriteAngles(maxAngles);
    savefile->WriteAngles(minAngles);
    savefile->WriteBool(pitchToMin);
    savefile->WriteBool(yawToMin);
    savefile->WriteStringList(pathNodes);
    savefile->WriteInt(pathIndex);
    savefile->WriteBool(usePathScan);
    savefile->WriteFloat(pathScanRate);
    savefile->WriteObject(GetBase());
    savefile->WriteInt(alertEntity);
    WriteInterpolate(savefile, yawInterp);
    WriteInterpolate(savefile, pitchInterp);
    savefile->WriteAngles(rotationRates);
    savefile->WriteFloat(beamLength);
    savefile->WriteVec3(triggerOffset);
    savefile->WriteAngles(targetAngles);
}

void wqSecurityEye::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(eyeState);
    zkEntity* wire = nullptr;
    savefile->ReadObject(wire);
    // The handle is made anew from the restored object; the same goes for the base below.
    trigger = gameLocal.GetSpawnId(wire);
    savefile->ReadBool(triggerOnce);
    savefile->ReadFloat(fovCosine);
    savefile->ReadInt(pvsArea);
    savefile->ReadAngles(startAngles);
    savefile->ReadAngles(maxAngles);
    savefile->ReadAngles(minAngles);
    savefile->ReadBool(pitchToMin);
    savefile->ReadBool(yawToMin);
    savefile->ReadStringList(pathNodes);
    savefile->ReadInt(pathIndex);
    savefile->ReadBool(usePathScan);
    savefile->ReadFloat(pathScanRate);
    zkEntity* mount = nullptr;
    savefile->ReadObject(mount);
    base = gameLocal.GetSpawnId(mount);
    savefile->ReadInt(alertEntity);
    ReadInterpolate(savefile, yawInterp);
    ReadInterpolate(savefile, pitchInterp);
    savefile->ReadAngles(rotationRates);
    savefile->ReadFloat(beamLength);
    savefile->ReadVec3(triggerOffset);
    savefile->ReadAngles(targetAngles);
}
