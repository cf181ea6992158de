/*
 * Keeps smoke emitters running while they are shown, and builds a flying energy on top of them.
 * Show and Hide keep the smoke start time, the start and stop shader parms and the ticker in step,
 * with a start time of -1 meaning that no smoke goes out. The energy has its own ticker: it works
 * out from the clock how far the flight has come, sets its origin from the spiral or the spline,
 * then uses the emitter's code to send smoke from there. When the flight is over it hides, rewards
 * the player and posts its own removal.
 */
#include "game/specific/monsters/Emitters.h"

#include <algorithm>
#include <cmath>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Math.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/world/SmokeParticles.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/DeathProxies.h"

ZK_CLASS_DECLARATION(zkStaticEntity, wqFuncEmitter)
    ZK_EVENT(EV_Activate, wqFuncEmitter::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqFuncEmitter, wqPathEmitter)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqPathEmitter, wqDeathWraithEnergy)
ZK_END_CLASS

namespace {

constexpr int POINT_LIST_GRANULARITY = 16;
constexpr int PROXY_SHADER_TIME = 4;
constexpr int PROXY_SHADER_KIND = 7;
constexpr float PROXY_HEALTH_KIND = 2.0f;
constexpr float PROXY_SPIRIT_KIND = 1.0f;
// Bytes one path point takes in a save; Restore uses it to bound the point count by what is left
// to read.
constexpr int SAVED_POINT_BYTES = 12;

// Game time is in milliseconds while the shader parms and the flight clock use seconds, so 2500
// becomes 2.5.
float NowSeconds() { return static_cast<float>(gameLocal.time) / 1000.0f; }

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The cubic Hermite curve between two points with their tangents, at s in 0..1.
zkVec3 Hermite(const zkVec3& p0, const zkVec3& p1, const zkVec3& m0, const zkVec3& m1, float s) {
    // The four weights are 1, 0, 0, 0 at s = 0 and leave only p1 at s = 1, so the curve meets both
    // points exactly. Halfway they are 0.5 for each point, 0.125 for m0 and -0.125 for m1.
    const float s2 = s * s;
    const float s3 = s2 * s;
    return p0 * (2.0f * s3 - 3.0f * s2 + 1.0f) + m0 * (s3 - 2.0f * s2 + s) + p1 * (-2.0f * s3 + 3.0f * s2) +
           m1 * (s3 - s2);
}

}  // namespace

// ---- the emitter ----

void wqFuncEmitter::Spawn() {
    // The particle may be null afterwards; EmitAndPlace then sends no smoke but still moves the
    // model.
    particle = declManager->FindType(DECL_PARTICLE, spawnArgs.GetString("smoke_particle", ""), false);
    particleStartTime = -1;
    // Either branch sets the start time, the shader parms and the ticker together, so a new
    // emitter starts in one of the two states and never between them.
    if (spawnArgs.GetInt("start_off", "0") != 0) {
        Hide();
    } else {
        Show();
    }
}

// Restore reads these in the same order; a field added here must be added there at the same place.
void wqFuncEmitter::Save(zkSaveGame* savefile) const {
    savefile->WriteDecl(particle);
    savefile->WriteInt(particleStartTime);
}

void wqFuncEmitter::Restore(zkRestoreGame* savefile) {
    savefile->ReadParticle(particle);
    savefile->ReadInt(particleStartTime);
}

void wqFuncEmitter::Show() {
    zkStaticEntity::Show();
    SetShaderParm(SHADER_PARTICLE_STOP, 0.0f);
    // The offset cancels the current time, so an effect shown at 12.5 seconds gets -12.5 and its
    // material time counts from zero.
    SetShaderParm(MATERIALPARM_TIMEOFFSET, -NowSeconds());
    particleStartTime = gameLocal.time;
    BecomeActive(THINK_TICKER);
}

void wqFuncEmitter::Hide() {
    zkStaticEntity::Hide();
    // Without a start time EmitAndPlace sends nothing, and the stop parm below records the moment
    // the effect was switched off.
    particleStartTime = -1;
    SetShaderParm(SHADER_PARTICLE_STOP, NowSeconds());
    BecomeInactive(THINK_TICKER);
}

void wqFuncEmitter::Ticker() {
    if (!IsHidden()) {
        EmitAndPlace();
    }
}

void wqFuncEmitter::EmitAndPlace() {
    zkSmokeParticles* pool = gameLocal.smokeParticles;
    // Once the smoke pool returns false the start time is dropped, so the pool is not asked again
    // until Show sets a new one.
    if (particle != nullptr && particleStartTime != -1 && pool != nullptr &&
        !pool->EmitSmoke(particle, particleStartTime, gameLocal.RandomFraction(), GetPhysics()->GetOrigin(),
                         GetPhysics()->GetAxis())) {
        particleStartTime = -1;
    }
    // The render entity follows the physics even when there is no smoke to send, which is what
    // moves a model along with the energy.
    if (renderEntity.hModel != nullptr) {
        renderEntity.origin = GetPhysics()->GetOrigin();
        renderEntity.axis = GetPhysics()->GetAxis();
        UpdateVisuals();
    }
}

void wqFuncEmitter::Event_Activate(zkEntity* /*activator*/) {
    // Normally the trigger toggles. With "cycleTrigger" set it shows the emitter each time, so
    // triggering one that is already shown restarts its effect from the current time.
    if (!IsHidden() && spawnArgs.GetInt("cycleTrigger", "0") == 0) {
        Hide();
    } else {
        Show();
    }
    UpdateVisuals();
}

void wqFuncEmitter::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // Both times travel as raw float bits, stop time first; ReadFromSnapshot has to take them in
    // the same order and width.
    msg.WriteBits(FloatBits(renderEntity.materialParms[SHADER_PARTICLE_STOP]), FLOAT_BITS);
    msg.WriteBits(FloatBits(renderEntity.materialParms[MATERIALPARM_TIMEOFFSET]), FLOAT_BITS);
}

void wqFuncEmitter::ReadFromSnapshot(zkBitMsgDelta& msg) {
    renderEntity.materialParms[SHADER_PARTICLE_STOP] = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_TIME);
    renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_TIME);
    if (msg.HasChanged()) {
        UpdateVisuals();
    }
}

// ---- the death wraith's energy ----

wqDeathWraithEnergy::wqDeathWraithEnergy() { pathPoints.SetGranularity(POINT_LIST_GRANULARITY); }

wqDeathWraithEnergy::~wqDeathWraithEnergy() { pathPoints.Clear(); }

void wqDeathWraithEnergy::Spawn() {
    startTime = NowSeconds();
    duration = spawnArgs.GetFloat("duration", "0");
    startRadius = spawnArgs.GetFloat("startRadius", "0");
    endRadius = spawnArgs.GetFloat("endRadius", "0");
    startAngle = spawnArgs.GetFloat("startTheta", "0") * zkMath::DEG2RAD;
    endAngle = spawnArgs.GetFloat("endTheta", "0") * zkMath::DEG2RAD;
    startHeight = spawnArgs.GetFloat("startZ", "0");
    endHeight = spawnArgs.GetFloat("endZ", "0");
    // A first flight toward the world origin, so that the path has points before another
    // destination is given.
    StartFlight(vec3Zero);
    SetPlayer(gameLocal.GetLocalPlayer());
    StartSound("snd_idle", SOUND_CHANNEL_BODY, 0, false, nullptr);
}

void wqDeathWraithEnergy::Save(zkSaveGame* savefile) const {
    // Eight floats in a fixed order, then the destination, the player, the spline shape and the
    // points. Restore repeats the list exactly.
    for (float value : {startTime, duration, startRadius, endRadius, startAngle, endAngle, startHeight, endHeight}) {
        savefile->WriteFloat(value);
    }
    savefile->WriteVec3(destination);
    savefile->WriteInt(player);
    savefile->WriteFloat(tension);
    savefile->WriteFloat(continuity);
    savefile->WriteFloat(bias);
    savefile->WriteInt(pathPoints.Num());
    for (int i = 0; i < pathPoints.Num(); i++) {
        savefile->WriteVec3(pathPoints[i]);
    }
}

void wqDeathWraithEnergy::Restore(zkRestoreGame* savefile) {
    for (float* value : {&startTime, &duration, &startRadius, &endRadius, &startAngle, &endAngle, &startHeight,
                         &endHeight}) {
        savefile->ReadFloat(*value);
    }
    savefile->ReadVec3(destination);
    savefile->ReadInt(player);
    savefile->ReadFloat(tension);
    savefile->ReadFloat(continuity);
    savefile->ReadFloat(bias);
    int count = 0;
    savefile->ReadInt(count);
    // The count is checked before the loop trusts it. Dividing the bytes left, rather than
    // multiplying the count, keeps a huge count from overflowing: with 120 bytes left at most 10
    // points pass.
    if (count < 0 || count > savefile->BytesLeft() / SAVED_POINT_BYTES) {
        savefile->Error("wqDeathWraithEnergy::Restore: %d path points", count);
    }
    pathPoints.Clear();
    for (int i = 0; i < count; i++) {
        zkVec3 point;
        savefile->ReadVec3(point);
        pathPoints.Append(point);
    }
}

// The player is held as a handle and looked up again at each use, so every user of Player() has to
// deal with null or with an entity of another type.
void wqDeathWraithEnergy::SetPlayer(zkEntity* newPlayer) { player = gameLocal.HandleOf(newPlayer); }

zkEntity* wqDeathWraithEnergy::Player() const { return gameLocal.EntityForHandle(player); }

bool wqDeathWraithEnergy::DeathWalkSucceeded() const {
    zkEntity* owner = Player();
    // The type is tested before the cast; with no player, or something else behind the handle, the
    // answer is false and the energy spirals.
    return owner != nullptr && owner->IsType(wqPlayer::Type) && static_cast<wqPlayer*>(owner)->deathWalkSucceeded;
}

void wqDeathWraithEnergy::StartFlight(const zkVec3& newDestination) {
    destination = newDestination;
    // The start of the spiral is measured from where the energy stands now. An offset of (3, 4,
    // 10) from the destination gives a radius of 5, a height of 10 and an angle of about 0.93
    // radians.
    const zkVec3 offset = GetPhysics()->GetOrigin() - destination;
    startRadius = zkVec3(offset.x, offset.y, 0.0f).Length();
    startAngle = std::atan2(offset.y, offset.x);
    startHeight = offset.z;
    endAngle += startAngle;
    tension = Clamp01(spawnArgs.GetFloat("tension", "0"));
    continuity = Clamp01(spawnArgs.GetFloat("continuity", "0"));
    bias = Clamp01(spawnArgs.GetFloat("bias", "0"));
    // The path is rebuilt from nothing: the current origin, the marker if the death walk has
    // succeeded and the map has one, and the destination. That makes one or two segments for
    // SplinePosition.
    pathPoints.Clear();
    pathPoints.Append(GetPhysics()->GetOrigin());
    if (DeathWalkSucceeded()) {
        if (zkEntity* marker = gameLocal.FindEntity("dw_floatingBodyMarker"); marker != nullptr) {
            pathPoints.Append(marker->GetPhysics()->GetOrigin());
        }
    }
    pathPoints.Append(destination);
}

zkVec3 wqDeathWraithEnergy::SplinePosition(float t) const {
    const int n = pathPoints.Num() - 1;
    // Without a segment there is nothing to interpolate: a single point is returned as it is, and
    // an empty path leaves the energy where it stands.
    if (n <= 0) {
        return n == 0 ? pathPoints[0] : GetPhysics()->GetOrigin();
    }
    const float u = Clamp01(t);
    // The whole part of n * u picks the segment and the rest is the place within it. With three
    // points and t = 0.75, n * u is 1.5, so the result lies halfway along the second segment. At t
    // = 1, i equals n and s is 0, which yields the last point.
    const int i = std::min(static_cast<int>(static_cast<float>(n) * u), n);
    const float s = static_cast<float>(n) * u - static_cast<float>(i);
    // Indices past either end repeat the end point, so the first and last segments still have
    // neighbours for their tangents.
    auto at = [this, n](int index) { return pathPoints[std::clamp(index, 0, n)]; };
    const zkVec3 p0 = at(i);
    const zkVec3 p1 = at(i + 1);
    const zkVec3 before = at(i - 1);
    const zkVec3 after = at(i + 2);
    // Kochanek-Bartels tangents. With tension, continuity and bias all zero each tangent is half
    // the vector between the two neighbours of its point, a Catmull-Rom spline; a tension of 1
    // makes both tangents zero.
    const float T = 1.0f - tension;
    const zkVec3 outgoing = (p0 - before) * (T * (1.0f + continuity) * (1.0f + bias) * 0.5f) +
                            (p1 - p0) * (T * (1.0f - continuity) * (1.0f - bias) * 0.5f);
    const zkVec3 incoming = (p1 - p0) * (T * (1.0f - continuity) * (1.0f + bias) * 0.5f) +
                            (after - p1) * (T * (1.0f + continuity) * (1.0f - bias) * 0.5f);
    return Hermite(p0, p1, outgoing, incoming, s);
}

// Angle, radius and height each run linearly with t, so a radius going from 100 to 20 is 60 at
// half time. The method is not const because it moves the destination along with the proxy; when
// no proxy is found the last destination stays.
zkVec3 wqDeathWraithEnergy::SpiralPosition(float t) {
    const float angle = startAngle + (endAngle - startAngle) * t;
    const float radius = startRadius + (endRadius - startRadius) * t;
    const float height = startHeight + (endHeight - startHeight) * t;
    zkEntity* owner = Player();
    if (owner != nullptr && owner->IsType(wqPlayer::Type)) {
        if (zkEntity* proxy = static_cast<wqPlayer*>(owner)->FindDeathWalkProxy(); proxy != nullptr) {
            destination = proxy->GetPhysics()->GetOrigin();
        }
    }
    return destination + zkVec3(radius * std::cos(angle), radius * std::sin(angle), height);
}

// Ticker must have checked that Player() is a wqPlayer, since the cast here does not. Hiding comes
// first: Ticker calls this only while the energy is shown, so it cannot arrive twice before it is
// removed.
void wqDeathWraithEnergy::Arrive() {
    Hide();
    StopSound(SOUND_CHANNEL_BODY, false);
    health = spawnArgs.GetInt("healthEnergy", "0");
    // Any nonzero amount makes this health energy, otherwise it is spirit; the same flag picks the
    // proxy's shader kind and the player's reward.
    const bool healthEnergy = health != 0;
    auto* owner = static_cast<wqPlayer*>(Player());
    if (zkEntity* proxy = owner->FindDeathWalkProxy(); proxy != nullptr) {
        StartSound("snd_arrival", SOUND_CHANNEL_ANY, 0, false, nullptr);
        proxy->SetShaderParm(PROXY_SHADER_TIME, -NowSeconds());
        proxy->SetShaderParm(PROXY_SHADER_KIND, healthEnergy ? PROXY_HEALTH_KIND : PROXY_SPIRIT_KIND);
    }
    owner->ReceiveDeathWalkEnergy(healthEnergy);
    PostEventMS(&EV_ImmediateRemove, REMOVE_AFTER_ARRIVAL_MS);
}

// Without a player the energy neither moves nor sends smoke.
void wqDeathWraithEnergy::Ticker() {
    zkEntity* owner = Player();
    if (owner == nullptr || !owner->IsType(wqPlayer::Type)) {
        return;
    }
    // A flight of no length has arrived at once.
    const float t = duration > 0.0f ? (NowSeconds() - startTime) / duration : 1.0f;
    if (t < 1.0f) {
        SetOrigin(DeathWalkSucceeded() ? SplinePosition(t) : SpiralPosition(t));
    } else if (!IsHidden()) {
        Arrive();
    }
    // Runs after the move so that smoke and model use the new origin, and tests again because
    // Arrive may just have hidden the energy.
    if (!IsHidden()) {
        EmitAndPlace();
    }
}
