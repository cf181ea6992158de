/*
 * Runs two switchable barriers as small state machines: an activation event picks a direction and
 * wakes the ticker, which moves a fade shader parameter until its end and then settles the state.
 * The larger field keeps its fade level in the shader parameter itself and steps it each tick,
 * while the shuttle field computes the level from an interpolation over game time. Both send
 * impulses through one shared effect helper, whose rate limit is a time stored in the field that
 * was hit. Saves and snapshots are plain sequences of values, so each reader must take them in the
 * order the writer put them.
 */
#include "game/specific/doors/GameForceField.h"

#include <cmath>
#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/TraceResult.h"
#include "renderer/material/Material.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/gamesys/Utils.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics_RigidBody.h"
#include "game/physics/af/Physics_AF.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/vehicles/Vehicle.h"

ZK_CLASS_DECLARATION(zkEntity, wqForceField)
    ZK_EVENT(EV_Activate, wqForceField::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqShuttleForceField)
    ZK_EVENT(EV_Activate, wqShuttleForceField::Event_Activate)
ZK_END_CLASS

namespace {

// Reach to each side of the hit point. The trace is 400 units long in all, so it can begin in
// front of the surface even when the point lies on it or a little inside.
constexpr float HIT_TRACE_REACH = 200.0f;
// Share of the bounds' radius added on every side when looking for resting bodies.
constexpr float WAKE_GROWTH = 0.1f;
// Four bits carry 0 to 15 while the states run from 0 to 4, so the reader still has to check the
// range.
constexpr int STATE_BITS = 4;
constexpr int SHUTTLE_STATE_BITS = 8;

// Turns the raw bits written through FloatBits back into a float and has SnapshotFloat check it
// against the limit. The shuttle field passes a separate limit for its fade times.
float ReadSentFloat(zkBitMsgDelta& msg, float limit = MAX_SNAPSHOT_FLOAT) {
    return SnapshotFloat(msg.ReadBits(FLOAT_BITS), limit);
}

// Reports whether the parameter really changed, so that a snapshot repeating the old values causes
// no visual update. Exact comparison fits here because the values travel as whole bit patterns.
bool Refreshes(zkEntity* ent, int parm, float value) {
    if (ent->GetRenderEntity()->materialParms[parm] == value) {
        return false;
    }
    ent->SetShaderParm(parm, value);
    return true;
}

// The point where a hit along the impulse meets contents of the mask, for the collision effect.
bool ForceFieldHitPoint(const zkVec3& point, const zkVec3& impulse, int contentMask, const zkEntity* source,
                        zkVec3& hit, zkVec3& normal) {
    // A copy, because Normalize changes the vector in place. It returns the old length, and a zero
    // impulse has no direction to trace along.
    zkVec3 dir = impulse;
    if (dir.Normalize() == 0.0f) {
        return false;
    }
    traceResult_t trace;
    // The trace runs the way the push went, so it meets the side the push came from. With the
    // point at x = 0 and an impulse along +x it goes from -200 to 200. The source is left out, or
    // the pusher's own body could be hit first.
    gameLocal.clip.Translation(trace, point - dir * HIT_TRACE_REACH, point + dir * HIT_TRACE_REACH, nullptr,
                               mat3Identity, contentMask, source);
    if (trace.fraction >= 1.0f) {
        return false;
    }
    hit = trace.endpos;
    normal = trace.c.normal;
    return true;
}

}  // namespace

// The caller owns nextFxTime, and it moves on just when an effect is spawned, so a push that meets
// nothing does not use up the interval. After an effect at time 1000 the next is refused until
// 1200, which is accepted again.
bool SpawnForceFieldCollisionFx(zkEntity& field, int& nextFxTime, const zkVec3& point, const zkVec3& impulse,
                                int contentMask, const zkEntity* source) {
    const char* fx = field.spawnArgs.GetString("fx_collide", "");
    // An impulse at the origin carries no surface point. PushOccupants sends such impulses, since
    // it passes the pushed entity's own origin as the point.
    if (fx[0] == '\0' || gameLocal.time < nextFxTime || point == field.GetPhysics()->GetOrigin()) {
        return false;
    }
    zkVec3 hit;
    zkVec3 normal;
    if (!ForceFieldHitPoint(point, impulse, contentMask, source, hit, normal)) {
        return false;
    }
    wqFxInfo info;
    info.SetNormal(normal);
    field.SpawnFxAndNotify(fx, hit, mat3Identity, &info, nullptr, false);
    nextFxTime = gameLocal.time + wqForceField::COLLISION_FX_INTERVAL_MS;
    return true;
}

// --- the force field ---

wqForceField::~wqForceField() {
    // physicsObj is a member and is destroyed before the base class part, so the entity must let
    // go of the pointer here. Fields that are not simple boxes use other physics and skip this.
    if (GetPhysics() == &physicsObj) {
        SetPhysicsPointer(nullptr);
    }
}

void wqForceField::Spawn() {
    entityFlags.takedamage = true;
    SetShaderParm(FADE_PARM, 1.0f);
    SetShaderParm(GLOW_PARM, 0.0f);
    glowLevel = 0.0f;
    activationRate = spawnArgs.GetFloat("activationRate", "0");
    deactivationRate = spawnArgs.GetFloat("deactivationRate", "0");
    glowFadeRate = spawnArgs.GetFloat("undamageFadeRate", "0");
    solidContents = SOLID_CONTENTS;

    physicsObj.SetSelf(this);
    if (spawnArgs.GetInt("isSimpleBox", "0") != 0) {
        zkTraceModel box;
        // The box is shaped from the bounds of the physics the entity has had so far. Origin and
        // axis are copied from there too, before SetPhysics makes physicsObj the current one.
        box.SetupBox(GetPhysics()->GetBounds());
        const zkVec3 origin = GetPhysics()->GetOrigin();
        const zkMat3 axis = GetPhysics()->GetAxis();
        physicsObj.SetClipModel(new zkClipModel(box), 1.0f, 0, true);
        physicsObj.SetContents(solidContents);
        physicsObj.SetOrigin(origin);
        physicsObj.SetAxis(axis);
        SetPhysics(&physicsObj);
    } else {
        // Other shapes keep the physics they already have. physicsObj then takes no part in
        // collision, though it is still saved and sent.
        GetPhysics()->SetContents(solidContents);
    }
    // A field starts fully on, without clearing or fading. This comes after the physics set-up
    // because the multiplayer kill box works on the volume the field has at that moment.
    FinishOn();
    flaring = false;
    nextCollisionFxTime = gameLocal.time;
    entityFlags.networkSync = true;
}

void wqForceField::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(state);
    savefile->WriteBool(flaring);
    savefile->WriteFloat(activationRate);
    savefile->WriteFloat(deactivationRate);
    savefile->WriteFloat(glowFadeRate);
    savefile->WriteInt(pushTicksLeft);
    savefile->WriteInt(solidContents);
    savefile->WriteFloat(glowLevel);
    savefile->WriteInt(nextCollisionFxTime);
    // Written for every field, in use or not, so the layout of the save does not depend on spawn
    // arguments.
    savefile->WriteEmbeddedObject(physicsObj);
}

void wqForceField::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(state);
    // A value outside the enum would match no branch of Ticker. With 5, for instance, the state
    // would be neither ON nor OFF, and the field would tick on for good.
    if (state < CLEARING || state > OFF) {
        savefile->Error("wqForceField::Restore: bad state %d", state);
    }
    savefile->ReadBool(flaring);
    savefile->ReadFloat(activationRate);
    savefile->ReadFloat(deactivationRate);
    savefile->ReadFloat(glowFadeRate);
    savefile->ReadInt(pushTicksLeft);
    savefile->ReadInt(solidContents);
    savefile->ReadFloat(glowLevel);
    savefile->ReadInt(nextCollisionFxTime);
    savefile->ReadEmbeddedObject(physicsObj);
    // The values read above do not say which physics the entity uses, so the choice is made again
    // from the spawn argument, as in Spawn.
    if (spawnArgs.GetInt("isSimpleBox", "0") != 0) {
        SetPhysicsPointer(&physicsObj);
    }
}

void wqForceField::Event_Activate(zkEntity* activator) {
    (void)activator;
    // Switching works in the middle of a change as well. The level lives in the shader parameter,
    // so a field caught at 0.6 while fading out starts its next fade-in from 0.6 rather than from
    // 0.
    if (state == CLEARING || state == FADING_IN || state == ON) {
        BeginOff();
    } else {
        BeginOn();
    }
}

// Starts the clearing and nothing more. Contents, skin, sound and visibility follow in Ticker once
// the volume is empty or the attempts have run out.
void wqForceField::BeginOn() {
    state = CLEARING;
    pushTicksLeft = spawnArgs.GetInt("applyImpulseAttempts", "0");
    BecomeActive(THINK_TICKER);
}

// The contents are left alone until FinishOff, so a solid field still blocks while it fades out.
void wqForceField::BeginOff() {
    state = FADING_OUT;
    StopSound(LOOP_CHANNEL, false);
    StartSound("snd_stop", 0, 0, false, nullptr);
    BecomeActive(THINK_TICKER);
}

void wqForceField::FinishOn() {
    state = ON;
    StartSound("snd_loop", LOOP_CHANNEL, 0, false, nullptr);
    if (gameLocal.isMultiplayer) {
        gameLocal.KillBox(this);
    }
}

void wqForceField::FinishOff() {
    state = OFF;
    // Bodies are woken before the contents go. A simple box can ask physicsObj for its contacts;
    // for other shapes physicsObj is not the physics in use, so bodies are searched for by bounds.
    if (spawnArgs.GetInt("isSimpleBox", "0") != 0) {
        physicsObj.ActivateContactEntities();
    } else {
        WakeRestingBodies();
    }
    ReleaseBoundProjectiles();
    // solidContents keeps its value, and Ticker puts it back when the field next comes on.
    GetPhysics()->SetContents(0);
    Hide();
    SetSkinByName(spawnArgs.GetString("skin_off", ""));
}

// Bodies resting on the field would hang in the air once it is gone.
void wqForceField::WakeRestingBodies() {
    zkBounds bounds = GetPhysics()->GetAbsBounds();
    // A resting body touches the surface without having to overlap the bounds, so they are grown
    // first. A radius of 50 adds 5 units on every side.
    const float grow = bounds.GetRadius() * WAKE_GROWTH;
    bounds.min -= zkVec3(grow, grow, grow);
    bounds.max += zkVec3(grow, grow, grow);
    // Static, and so shared by all fields: the list must be used up before another call fills it.
    static zkClipModel* touching[zkClip::MAX_GATHERED];
    const int count = gameLocal.clip.ClipModelsTouchingBounds(bounds, -1, touching, zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        zkEntity* ent = touching[i]->GetEntity();
        if (ent == nullptr || ent == this || ent->IsType(wqVehicle::Type)) {
            continue;
        }
        zkPhysics* physics = ent->GetPhysics();
        // Other kinds of physics, and bodies that are already moving, are left as they are.
        if (physics->IsAtRest() &&
            (physics->IsType(zkPhysics_RigidBody::Type) || physics->IsType(zkPhysics_AF::Type))) {
            physics->Activate();
        }
    }
}

void wqForceField::ReleaseBoundProjectiles() { wqProjectile::ReleaseStuckIn(this, false); }

int wqForceField::PushAxis() const {
    return wqUtils::SmallestAxis(GetPhysics()->GetBounds());
}

// Builds the push in the field's local space along its thinnest axis and turns it into world
// space. A field of 128 by 8 by 128 units with a magnitude of 100 and positiveDir 0 pushes along
// (0, -100, 0) before the turn. Ticker reads the returned count as the sign of whether the volume
// is empty.
int wqForceField::PushOccupants() {
    const float magnitude = spawnArgs.GetFloat("forceMagnitude", "0");
    const float sign = spawnArgs.GetInt("positiveDir", "1") != 0 ? 1.0f : -1.0f;
    zkVec3 local = vec3Zero;
    local[PushAxis()] = sign * magnitude;
    const zkVec3 force = local * GetPhysics()->GetAxis();
    static zkEntity* touching[zkClip::MAX_GATHERED];
    const int count =
        gameLocal.clip.EntitiesTouchingBounds(GetPhysics()->GetAbsBounds(), PUSH_CONTENTS, touching, zkClip::MAX_GATHERED);
    int pushed = 0;
    for (int i = 0; i < count; i++) {
        zkEntity* ent = touching[i];
        // The field can find itself, for example when it is switched back on while still solid.
        // Counting it would keep the result from reaching 0.
        if (ent == this) {
            continue;
        }
        // Scaling by mass gives light and heavy things the same change of speed.
        ent->ApplyImpulse(this, 0, ent->GetPhysics()->GetOrigin(), force * ent->GetPhysics()->GetMass());
        pushed++;
    }
    return pushed;
}

void wqForceField::Ticker() {
    if (state == CLEARING) {
        const int pushed = PushOccupants();
        pushTicksLeft--;
        // With 3 attempts the counter goes 2, 1, 0 and the third tick ends the clearing even if
        // something is still inside. With 0 attempts it goes to -1, past this test, so the
        // clearing waits for a tick that pushes nothing.
        if (pushed == 0 || pushTicksLeft == 0) {
            state = FADING_IN;
            // The field is solid from the start of the fade-in, not from its end.
            GetPhysics()->SetContents(solidContents);
            SetSkin(nullptr);
            StartSound("snd_start", 0, 0, false, nullptr);
            Show();
            BecomeActive(THINK_TICKER);
        }
    } else if (state == FADING_IN) {
        // The rate is the share of a full fade per second, so a rate of 0.5 takes two seconds from
        // 0 to 1. The fade-out below uses its rate in the same way.
        const float level = renderEntity.materialParms[FADE_PARM] + GAME_FRAME_SECONDS * activationRate;
        SetShaderParm(FADE_PARM, level);
        if (level >= 1.0f) {
            FinishOn();
        }
        UpdateVisuals();
    } else if (state == FADING_OUT) {
        const float level = renderEntity.materialParms[FADE_PARM] - GAME_FRAME_SECONDS * deactivationRate;
        SetShaderParm(FADE_PARM, level);
        if (level <= 0.0f) {
            FinishOff();
        }
        UpdateVisuals();
    }
    // The flare runs beside the state, so a hit during a fade glows too. From 1.0, a glowFadeRate
    // of 4 takes a quarter of a second.
    if (flaring) {
        glowLevel -= GAME_FRAME_SECONDS * glowFadeRate;
        if (glowLevel <= 0.0f) {
            glowLevel = 0.0f;
            flaring = false;
        }
        SetShaderParm(GLOW_PARM, glowLevel);
    }
    // Ticking may stop when both the flare and the state have settled. Stopping earlier would
    // freeze a clearing, a fade or a glow halfway.
    if (!flaring && (state == ON || state == OFF)) {
        BecomeInactive(THINK_TICKER);
    }
}

void wqForceField::ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) {
    (void)id;
    // Impulses from actors make no sound; one without a source does. The sound and the flare
    // follow every hit, as the interval limits just the effect.
    if (ent == nullptr || !ent->IsType(zkActor::Type)) {
        StartSound("snd_impulse", 0, 0, false, nullptr);
    }
    flaring = true;
    glowLevel = 1.0f;
    SetShaderParm(GLOW_PARM, 1.0f);
    BecomeActive(THINK_TICKER);
    SpawnForceFieldCollisionFx(*this, nextCollisionFxTime, point, impulse, CONTENTS_FORCEFIELD, ent);
}

// Floats go out as their raw 32 bits. The level and glow are sent besides the state, so the
// receiver can show them without working them out.
void wqForceField::WriteToSnapshot(zkBitMsgDelta& msg) const {
    physicsObj.WriteToSnapshot(msg);
    msg.WriteBits(flaring ? 1 : 0, 1);
    msg.WriteBits(FloatBits(activationRate), 32);
    msg.WriteBits(FloatBits(deactivationRate), 32);
    msg.WriteBits(FloatBits(glowFadeRate), 32);
    msg.WriteBits(pushTicksLeft, 32);
    msg.WriteBits(solidContents, 32);
    msg.WriteBits(FloatBits(glowLevel), 32);
    msg.WriteBits(nextCollisionFxTime, 32);
    msg.WriteBits(state, STATE_BITS);
    msg.WriteBits(IsHidden() ? 1 : 0, 1);
    msg.WriteBits(FloatBits(renderEntity.materialParms[FADE_PARM]), 32);
    msg.WriteBits(FloatBits(renderEntity.materialParms[GLOW_PARM]), 32);
}

// A state outside 0..4 is dropped; a float that is no usable number fails the snapshot.
void wqForceField::ReadFromSnapshot(zkBitMsgDelta& msg) {
    physicsObj.ReadFromSnapshot(msg);
    flaring = msg.ReadBits(1) != 0;
    activationRate = ReadSentFloat(msg);
    deactivationRate = ReadSentFloat(msg);
    glowFadeRate = ReadSentFloat(msg);
    pushTicksLeft = msg.ReadBits(32);
    solidContents = msg.ReadBits(32);
    glowLevel = ReadSentFloat(msg);
    nextCollisionFxTime = msg.ReadBits(32);
    const int received = msg.ReadBits(STATE_BITS);
    if (received >= CLEARING && received <= OFF) {
        state = received;
    }
    const bool hidden = msg.ReadBits(1) != 0;
    // Skin and contents are touched just when visibility changes. solidContents was read further
    // up, so a field that reappears gets the newly sent value.
    if (hidden != IsHidden()) {
        if (hidden) {
            Hide();
            SetSkinByName(spawnArgs.GetString("skin_off", ""));
            GetPhysics()->SetContents(0);
        } else {
            Show();
            SetSkin(nullptr);
            GetPhysics()->SetContents(solidContents);
        }
    }
    const float fade = ReadSentFloat(msg);
    const float glow = ReadSentFloat(msg);
    // Both results are stored before they are tested; calling Refreshes inside the || would skip
    // the glow whenever the fade had changed.
    const bool changedFade = Refreshes(this, FADE_PARM, fade);
    const bool changedGlow = Refreshes(this, GLOW_PARM, glow);
    if (changedFade || changedGlow) {
        UpdateVisuals();
    }
}

// --- the shuttle force field ---

void wqShuttleForceField::Spawn() {
    nextCollisionFxTime = gameLocal.time;
    GetPhysics()->SetContents(BLOCKING_CONTENTS);
    state = wqForceField::ON;
    // A fade from 1 to 1 with no duration reads as 1 at once, which gives the first activation a
    // level to start from.
    fade.Init(static_cast<float>(gameLocal.time), 0.0f, 1.0f, 1.0f);
    SetShaderParm(wqForceField::FADE_PARM, fade.ValueAt(static_cast<float>(gameLocal.time)));
    entityFlags.networkSync = true;
}

void wqShuttleForceField::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(nextCollisionFxTime);
    savefile->WriteInt(state);
    WriteInterpolate(savefile, fade);
}

void wqShuttleForceField::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(nextCollisionFxTime);
    savefile->ReadInt(state);
    // The shuttle field has no clearing phase, so 0 is refused here although the shared enum
    // contains it.
    if (state < wqForceField::FADING_IN || state > wqForceField::OFF) {
        savefile->Error("wqShuttleForceField::Restore: bad state %d", state);
    }
    ReadInterpolate(savefile, fade);
}

void wqShuttleForceField::Event_Activate(zkEntity* activator) {
    (void)activator;
    const float now = static_cast<float>(gameLocal.time);
    const float fadeMs = spawnArgs.GetFloat("fade_duration", "0") * MS_PER_SECOND;
    // Read before Init replaces the fade, so a reversal continues without a jump. Turned back at
    // 0.3, the field goes from 0.3 to 0 and takes the whole fade_duration for it. Contents wait
    // for Ticker, so a field switched off from fully on still blocks during its fade.
    const float current = fade.ValueAt(now);
    if (state == wqForceField::FADING_IN || state == wqForceField::ON) {
        state = wqForceField::FADING_OUT;
        fade.Init(now, fadeMs, current, 0.0f);
    } else {
        state = wqForceField::FADING_IN;
        fade.Init(now, fadeMs, current, 1.0f);
        if (gameLocal.isMultiplayer) {
            gameLocal.KillBox(this);
        }
    }
    BecomeActive(THINK_TICKER);
}

void wqShuttleForceField::Ticker() {
    const float now = static_cast<float>(gameLocal.time);
    // Set before the end test, so that the last tick still writes the final value. A duration of 0
    // passes the test on the first tick.
    SetShaderParm(wqForceField::FADE_PARM, fade.ValueAt(now));
    if (now - fade.startTime < fade.duration) {
        return;
    }
    if (state == wqForceField::FADING_IN) {
        state = wqForceField::ON;
        GetPhysics()->SetContents(BLOCKING_CONTENTS);
    } else if (state == wqForceField::FADING_OUT) {
        state = wqForceField::OFF;
        GetPhysics()->SetContents(0);
    }
    BecomeInactive(THINK_TICKER);
}

void wqShuttleForceField::ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) {
    (void)id;
    // Sound and targets depend on a spawned effect and share its interval. A field without
    // "fx_collide" therefore plays no sound and triggers nothing on a hit.
    if (!SpawnForceFieldCollisionFx(*this, nextCollisionFxTime, point, impulse, CONTENTS_SOLID, ent)) {
        return;
    }
    StartSound("snd_collide", 0, 0, false, nullptr);
    ForEachTargetKey("triggerCollide", this);
}

void wqShuttleForceField::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // The contents are sent as they are, since the state alone does not give them: they change at
    // the end of a fade, not at its start.
    msg.WriteBits(GetPhysics()->GetContents(), 32);
    msg.WriteBits(nextCollisionFxTime, 32);
    msg.WriteBits(state, SHUTTLE_STATE_BITS);
    msg.WriteBits(FloatBits(fade.startTime), 32);
    msg.WriteBits(FloatBits(fade.duration), 32);
    msg.WriteBits(FloatBits(fade.startValue), 32);
    msg.WriteBits(FloatBits(fade.endValue), 32);
    msg.WriteBits(FloatBits(renderEntity.materialParms[wqForceField::FADE_PARM]), 32);
    msg.WriteBits(FloatBits(renderEntity.materialParms[wqForceField::GLOW_PARM]), 32);
}

void wqShuttleForceField::ReadFromSnapshot(zkBitMsgDelta& msg) {
    const int contents = msg.ReadBits(32);
    if (contents != GetPhysics()->GetContents()) {
        GetPhysics()->SetContents(contents);
    }
    nextCollisionFxTime = msg.ReadBits(32);
    const int received = msg.ReadBits(SHUTTLE_STATE_BITS);
    if (received >= wqForceField::FADING_IN && received <= wqForceField::OFF) {
        state = received;
    }
    // The start is a game time in milliseconds and the duration is in milliseconds too, so both
    // are checked against the limit for times, not the one for levels.
    const float startTime = ReadSentFloat(msg, MAX_SNAPSHOT_TIME);
    const float duration = ReadSentFloat(msg, MAX_SNAPSHOT_TIME);
    const float startValue = ReadSentFloat(msg);
    const float endValue = ReadSentFloat(msg);
    fade.Init(startTime, duration, startValue, endValue);
    const float level = ReadSentFloat(msg);
    const float glow = ReadSentFloat(msg);
    const bool changedFade = Refreshes(this, wqForceField::FADE_PARM, level);
    const bool changedGlow = Refreshes(this, wqForceField::GLOW_PARM, glow);
    if (changedFade || changedGlow) {
        UpdateVisuals();
    }
}
