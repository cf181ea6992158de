/*
 * Flies a monster by setting its origin directly, one step per FlyMove, through the states rising,
 * flying, fleeing and done. Spawn hides a visible wraith and posts its activation; Appear shows it
 * and posts a second activation, which does the real start. While visible, Think checks for
 * crossed walls and touched actors, wears down its health and plays chatter, then runs the base
 * think. FlyToEnemyMove needs an enemy and otherwise posts a search, and a search that finds
 * nobody damages the wraith with damage_suicide. Killed ends the flight effect, hides the body and
 * posts the removal.
 */
#include "game/specific/monsters/Wraith.h"

#include <algorithm>
#include <cmath>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Math.h"
#include "framework/TraceResult.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/script/Thread.h"
#include "game/specific/entity/EntityFx.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/player/Player.h"
#include "renderer/material/ContentsFlags.h"

extern const zkEventDef EV_Activate;

ZK_CLASS_DECLARATION(wqMonsterAI, wqWraith)
    ZK_EVENT(EV_Wraith_Flee, wqWraith::Event_Flee)
    ZK_EVENT(EV_Wraith_Playanimmoveend, wqWraith::Event_PlayAnimMoveEnd)
    ZK_EVENT(EV_Wraith_FindEnemy, wqWraith::Event_FindEnemy)
    ZK_EVENT(EV_Activate, wqWraith::Event_Activate)
ZK_END_CLASS

namespace {

constexpr int BANK_BLEND_MS = 1000;
constexpr float SHAKE_JITTER = 10.0f;
constexpr float SHAKE_SPEED = 0.85f;
constexpr float DIFFICULTY_TICK_SPAN = 25.0f;
constexpr float NO_DIFFICULTY = 0.5f;
constexpr float FLEE_CEILING_PROBE = 48.0f;
constexpr int FLEE_REMOVE_MS = 2000;
constexpr int DEATH_REMOVE_MS = 4000;
constexpr int MINION_DAMAGE_INTERVAL_MS = 1000;
constexpr float MINION_DAMAGE_SCALE = 0.05f;
constexpr int FIRST_DRAIN_DELAY_MS = 500;
constexpr int APPEAR_SHOW_MS = 1000;
constexpr int APPEAR_ACTIVATE_MS = 1050;
constexpr int QUICK_ACTIVATE_MS = 50;
constexpr int FIND_ENEMY_RETRY_MS = 1;
// Compared with squared distances, so the search reaches 10000 units.
constexpr float ENEMY_SEARCH_BOUND = 1e8f;
constexpr int SHADER_SCALE_ON = 9;
constexpr int SHADER_SCALE = 10;

// The first row points straight up. FlyUpMove moves along that row, so this axis makes the rise
// vertical.
const zkMat3 RISE_AXIS(zkVec3(0.0f, 0.0f, 1.0f), zkVec3(1.0f, 0.0f, 0.0f), zkVec3(0.0f, -1.0f, 0.0f));

// Zero counts as negative; the flight code asks only for errors that lie beyond a distance limit.
float Sign(float value) { return value > 0.0f ? 1.0f : -1.0f; }

}  // namespace

// Ends the flight loop, which StartFlySounds plays on this channel.
wqWraith::~wqWraith() { StopSound(SOUND_CHANNEL_BODY, false); }

// ---- spawn, save and restore ----

void wqWraith::LookUpAnims() {
    flyAnim = animator.GetAnim("fly");
    alertAnim = animator.GetAnim("alert");
    bankLeftAnim = animator.GetAnim("bankLeft");
    bankRightAnim = animator.GetAnim("bankRight");
    fleeAnim = animator.GetAnim("flee");
    fleeInAnim = animator.GetAnim("fleeIn");
}

void wqWraith::ReadTunables() {
    velocityXY = spawnArgs.GetFloat("velocity_xy", "7");
    velocityZ = spawnArgs.GetFloat("velocity_z", "1");
    velocityZFast = spawnArgs.GetFloat("velocity_z_fast", "5");
    distZClose = spawnArgs.GetFloat("dist_z_close", "5");
    distZFar = spawnArgs.GetFloat("dist_z_far", "100");
    // The two turn keys are given in degrees and kept in radians: 5 becomes about 0.087 and 130
    // about 2.27. The threshold is compared with the angle from GetTurnDirection.
    turnThreshold = spawnArgs.GetFloat("turn_threshold", "5") * zkMath::DEG2RAD;
    turnRadiusMax = spawnArgs.GetFloat("turn_radius_max", "130") * zkMath::DEG2RAD;
    straightTicksMax = spawnArgs.GetInt("straight_ticks", "30");
    damageTicksMax = spawnArgs.GetInt("damage_ticks", "8");
    turnTicksMax = spawnArgs.GetInt("turn_ticks", "200");
    fleeSpeedZ = spawnArgs.GetFloat("flee_speed_z", "10");
    targetZThreshold = spawnArgs.GetFloat("target_z_threshold", "20");
}

// A map's interval at the edge of the int range is held to a period a game time can be given.
int wqWraith::WallCheckIntervalMs() const {
    // Zero or a negative interval is allowed through and makes the wall check run in each think.
    return std::clamp(spawnArgs.GetInt("trace_check_time", "200"), -MAX_PERIOD_MS, MAX_PERIOD_MS);
}

void wqWraith::Spawn() {
    if (GetPhysics() != &physicsObj) {
        // A body whose spawn stopped before its physics was set up has nothing to fly with.
        return;
    }
    LookUpAnims();
    currentAnim = 0;
    possess = spawnArgs.GetInt("possess", "1") != 0;
    entityFlags.takedamage = true;
    minDamageDist = spawnArgs.GetFloat("minDamageDist", "50");
    damageTicks = straightTicks = turnTicks = 0;
    scaling = false;
    velocity = physicsObj.GetAxis()[0] * 100.0f;
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.CycleAnim(0, flyAnim, gameLocal.time, 0);
    BecomeActive(THINK_GENERAL);
    // Keeps the flight and the timers running when the wraith would otherwise be put to sleep.
    SetNeverDormant(true);
    nextWallCheckTime = gameLocal.time + WallCheckIntervalMs();
    // The first wall check sweeps from this point, so it has to be set before any think.
    lastCollisionPos = physicsObj.GetOrigin();
    damageDelay = spawnArgs.GetFloat("damageDelay", "0.5");
    if (spawnArgs.GetInt("spawnFlyUp", "0") != 0) {
        flightState = FLIGHT_RISING;
        riseAxis = RISE_AXIS;
        riseSpeed = spawnArgs.GetFloat("initialVelocity", "10");
        // The key is in seconds and the countdown in ticks, hence the product with the tick rate.
        riseTicks = WholeTicks(spawnArgs.GetFloat("spawnTime", "0.5") * NOMINAL_TICS_PER_SECOND);
    } else {
        flightState = FLIGHT_FLYING;
    }
    ReadTunables();
    // A wraith with the trigger key stays silent here; Event_Activate starts its sounds.
    if (spawnArgs.GetInt("trigger", "0") == 0) {
        StartFlySounds();
        if (spawnArgs.GetInt("flee_at_spawn", "0") != 0) {
            FleeAtSpawnStep();
        }
    }
    SetMoveType(MOVEMODE_FLY);
    physicsObj.SetContents(BODY_CONTENTS);
    // With an empty clip mask walls do not stop the body. Crossing one is noticed by the separate
    // traces of CheckWallCollision.
    physicsObj.SetClipMask(0);
    reserved = false;
    nextMinionDamageTime = nextChatterTime = nextSpiritDrainTime = 0;
    minChatterTime = SecondsToMs(spawnArgs.GetFloat("min_chatter_time", "3"));
    maxChatterTime = SecondsToMs(spawnArgs.GetFloat("max_chatter_time", "6"));
    // A wraith already hidden, whether placed so or hidden by the flee step above, gets no
    // activation from here. Any other is hidden and sent through Appear.
    if (!IsHidden()) {
        Hide();
        PostEventMS(&EV_Activate, 0, static_cast<zkEntity*>(this));
    }
}

void wqWraith::Save(zkSaveGame* savefile) const {
    // The order of these writes is the save format, and Restore reads the same fields in the same
    // order.
    savefile->WriteInt(currentAnim);
    savefile->WriteBool(possess);
    savefile->WriteVec3(velocity);
    savefile->WriteInt(damageTicks);
    savefile->WriteInt(straightTicks);
    savefile->WriteInt(turnTicks);
    savefile->WriteVec3(lastCollisionPos);
    savefile->WriteFloat(damageDelay);
    savefile->WriteInt(flightState);
    for (float value : {velocityXY, velocityZ, velocityZFast, distZClose, distZFar, turnThreshold, turnRadiusMax}) {
        savefile->WriteFloat(value);
    }
    savefile->WriteInt(straightTicksMax);
    savefile->WriteInt(damageTicksMax);
    savefile->WriteInt(turnTicksMax);
    savefile->WriteFloat(fleeSpeedZ);
    savefile->WriteFloat(targetZThreshold);
    savefile->WriteFloat(minDamageDist);
    savefile->WriteBool(scaling);
    savefile->WriteFloat(scaleStart);
    savefile->WriteFloat(scaleEnd);
    savefile->WriteFloat(scaleEndTime);
    savefile->WriteInt(riseTicks);
    savefile->WriteMat3(riseAxis);
    savefile->WriteFloat(riseSpeed);
    savefile->WriteBool(reserved);
    savefile->WriteInt(flyFx);
}

void wqWraith::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(currentAnim);
    savefile->ReadBool(possess);
    savefile->ReadVec3(velocity);
    savefile->ReadInt(damageTicks);
    savefile->ReadInt(straightTicks);
    savefile->ReadInt(turnTicks);
    savefile->ReadVec3(lastCollisionPos);
    savefile->ReadFloat(damageDelay);
    savefile->ReadInt(flightState);
    // These values are overwritten by ReadTunables below, but they must still be read to keep the
    // stream in step with Save.
    for (float* value : {&velocityXY, &velocityZ, &velocityZFast, &distZClose, &distZFar, &turnThreshold,
                         &turnRadiusMax}) {
        savefile->ReadFloat(*value);
    }
    savefile->ReadInt(straightTicksMax);
    savefile->ReadInt(damageTicksMax);
    savefile->ReadInt(turnTicksMax);
    savefile->ReadFloat(fleeSpeedZ);
    savefile->ReadFloat(targetZThreshold);
    savefile->ReadFloat(minDamageDist);
    savefile->ReadBool(scaling);
    savefile->ReadFloat(scaleStart);
    savefile->ReadFloat(scaleEnd);
    savefile->ReadFloat(scaleEndTime);
    savefile->ReadInt(riseTicks);
    savefile->ReadMat3(riseAxis);
    savefile->ReadFloat(riseSpeed);
    savefile->ReadBool(reserved);
    savefile->ReadInt(flyFx);

    // The tunables follow the current spawn arguments, not the saved values.
    LookUpAnims();
    possess = spawnArgs.GetInt("possess", "1") != 0;
    minDamageDist = spawnArgs.GetFloat("minDamageDist", "50");
    ReadTunables();
    minChatterTime = SecondsToMs(spawnArgs.GetFloat("min_chatter_time", "3"));
    maxChatterTime = SecondsToMs(spawnArgs.GetFloat("max_chatter_time", "6"));
    // This clock is not in the save, so it starts afresh from the time of the load.
    nextWallCheckTime = gameLocal.time + WallCheckIntervalMs();
    // FadeScale divides by this. The end time comes from the save, so a fade under way goes on
    // after a load.
    scaleTime = spawnArgs.GetFloat("scaleTime", "1");
    nextMinionDamageTime = 0;
    // Gives the player half a second after a load before a touch can drain spirit power.
    nextSpiritDrainTime = gameLocal.time + FIRST_DRAIN_DELAY_MS;
}

// ---- appearing and activation ----

void wqWraith::StartFlySounds() {
    StartSound("snd_flyloop", SOUND_CHANNEL_BODY, 0, false, nullptr);
    StartSound("snd_sight", SOUND_CHANNEL_VOICE, 0, false, nullptr);
}

void wqWraith::FleeAtSpawnStep() {
    // Naming itself as inflictor takes the own-death branch in Killed: the fx_death effect and no
    // def_dropSoul.
    Killed(this, this, 0, vec3Zero, 0);
    scaling = true;
    scaleStart = spawnArgs.GetFloat("scaleStart", "1");
    scaleEnd = spawnArgs.GetFloat("scaleEnd", "1");
    scaleTime = spawnArgs.GetFloat("scaleTime", "1");
    SetShaderParm(SHADER_SCALE_ON, 1.0f);
    SetShaderParm(SHADER_SCALE, scaleStart);
    // In seconds, unlike the millisecond clocks here. At 5000 ms with a scaleTime of 1 the end is
    // 6.0.
    scaleEndTime = static_cast<float>(gameLocal.time) / 1000.0f + scaleTime;
}

void wqWraith::Event_Activate(zkEntity* activator) {
    // The first activation of a hidden wraith only starts the appearance. The one Appear posts
    // comes back after the show and takes the path below.
    if (IsHidden()) {
        Appear(activator);
        return;
    }
    if (spawnArgs.GetInt("flee_at_spawn", "0") != 0) {
        FleeAtSpawnStep();
    }
    zkAI::Event_Activate(activator);
    if (spawnArgs.GetInt("trigger", "0") != 0) {
        StartFlySounds();
    }
    StartFlyFx();
}

// The wraith's axis is its facing (its physics axis never turns): the effects take that.
wqFxInfo wqWraith::FlyFxInfo() const {
    wqFxInfo info;
    // The normal points backward along the flight.
    info.SetNormal(-GetAxis()[0]);
    info.SetBindEntity(this);
    // The effect does not remove itself, so Killed has to do it.
    info.SetRemoveWhenDone(false);
    return info;
}

void wqWraith::StartFlyFx() {
    const char* fxName = spawnArgs.GetString("fx_fly", "");
    if (fxName[0] == '\0') {
        return;
    }
    const wqFxInfo info = FlyFxInfo();
    zkEntity* fx = SpawnFx(fxName, GetPhysics()->GetOrigin(), GetAxis(), &info, gameLocal.isClient);
    // Kept as a handle, not a pointer: it can be saved as an integer, and FlyFx looks the entity
    // up anew.
    flyFx = gameLocal.HandleOf(fx);
    if (fx != nullptr) {
        fx->SetNeverDormant(true);
        fx->entityFlags.networkSync = false;
        fx->entityFlags.clientEvents = true;
    }
}

zkEntity* wqWraith::FlyFx() const { return gameLocal.EntityForHandle(flyFx); }

void wqWraith::Appear(zkEntity* activator) {
    if (spawnArgs.GetInt("quickSpawn", "0") != 0) {
        // The show must run before the activation. Were the wraith still hidden at that moment,
        // Event_Activate would start Appear again.
        PostEventMS(&EV_Show, 0);
        PostEventMS(&EV_Activate, QUICK_ACTIVATE_MS, activator);
        return;
    }
    wqFxInfo info;
    info.SetRemoveWhenDone(true);
    info.SetBindEntity(this);
    SpawnFx(spawnArgs.GetString("fx_spawn", ""), GetPhysics()->GetOrigin(), GetAxis(), &info, false);
    PostEventMS(&EV_Show, APPEAR_SHOW_MS);
    // The same order as in the quick case, with the activation 50 ms after the show.
    PostEventMS(&EV_Activate, APPEAR_ACTIVATE_MS, activator);
}

// ---- flight ----

void wqWraith::MoveOriginTo(const zkVec3& point) {
    physicsObj.SetOrigin(point);
    UpdateVisuals();
}

void wqWraith::RunFlyPhysics() {
    physicsObj.SetFly(true);
    // The flight step has already placed the origin. Velocity moves are off and the delta is zero,
    // so the physics run does not carry the body a second time.
    physicsObj.SetUseVelocityMove(false);
    physicsObj.SetDelta(vec3Zero);
    physicsObj.SetForceDeltaMove(animate_z);
    RunPhysics();
}

void wqWraith::FlyMove() {
    switch (flightState) {
        case FLIGHT_RISING:
            FlyUpMove();
            break;
        case FLIGHT_FLYING:
            FlyToEnemyMove();
            break;
        case FLIGHT_FLEEING:
            FleeMove();
            break;
        case FLIGHT_DONE:
            // Returns before the physics: a wraith that has fled only waits for its removal.
            return;
        default:
            break;
    }
    RunFlyPhysics();
}

void wqWraith::FlyUpMove() {
    SetAxis(riseAxis);
    MoveOriginTo(physicsObj.GetOrigin() + riseAxis[0] * riseSpeed);
    // The step comes before the countdown, so a tick count of 0 or 1 still gives one step. With a
    // speed of 10 and 30 ticks the rise is 300 units.
    if (--riseTicks <= 0) {
        flightState = FLIGHT_FLYING;
    }
}

// PeriodMs serves here for its bounded conversion to int; the result is a number of ticks, not of
// milliseconds.
int wqWraith::WholeTicks(float ticks) { return PeriodMs(ticks); }

float wqWraith::DifficultyValue() const { return gameLocal.GetDDAValue(); }

float wqWraith::TicksFromDifficulty(int ticks) const {
    // Difficulty shifts the count by up to 25 either way over the range 0 to 1. A count of 30
    // stays 30 at 0.5, becomes 5 at 1 and 55 at 0.
    return static_cast<float>(ticks) - (DifficultyValue() - NO_DIFFICULTY) * 2.0f * DIFFICULTY_TICK_SPAN;
}

bool wqWraith::TurnToward(const zkVec3& point) {
    float angle = 0.0f;
    const bool counterClockwise = GetTurnDirection(point, angle);
    // Within the threshold the yaw change is left untouched, and false tells the caller that no
    // turn was set.
    if (angle <= turnThreshold) {
        return false;
    }
    deltaViewAngles.yaw = counterClockwise ? turnRadiusMax : -turnRadiusMax;
    return true;
}

void wqWraith::FlyToEnemyMove() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        // The wraith stays in place for this tick while the search is pending.
        PostEventMS(&EV_Wraith_FindEnemy, FIND_ENEMY_RETRY_MS, 0);
        return;
    }
    float angle = 0.0f;
    bool counterClockwise = false;
    // Straight legs and turns alternate. While straightTicks runs down, the yaw change is zero;
    // after that the wraith turns toward the enemy. Without possess the angle stays 0, so this
    // function flies it straight ahead.
    if (possess) {
        // The decrement comes first: a leg set to 30 gives 29 more straight ticks, and the next
        // one begins the turn.
        if (--straightTicks > 0) {
            turnTicks = 0;
            deltaViewAngles.yaw = 0.0f;
        } else {
            counterClockwise = GetTurnDirection(foe->GetPhysics()->GetOrigin(), angle);
            // Ends a turn that cannot close on the enemy, such as endless circling. With
            // turn_ticks 200 and difficulty 0.5 the 201st tick gives up; the zero angle then leads
            // into the branch below that starts a new straight leg.
            if (static_cast<float>(++turnTicks) > TicksFromDifficulty(turnTicksMax)) {
                angle = 0.0f;
                counterClockwise = false;
                turnTicks = 0;
                deltaViewAngles.yaw = 0.0f;
            }
        }
    }
    int chosen = flyAnim;
    if (angle > turnThreshold) {
        deltaViewAngles.yaw = counterClockwise ? turnRadiusMax : -turnRadiusMax;
        chosen = counterClockwise ? bankLeftAnim : bankRightAnim;
    } else if (straightTicks <= 0) {
        deltaViewAngles.yaw = 0.0f;
        straightTicks = WholeTicks(TicksFromDifficulty(straightTicksMax));
    }
    // Tested for a change, because restarting the same cycle each tick would begin its blend again
    // and again.
    if (chosen != currentAnim) {
        animator.ClearAllAnims(gameLocal.time, BANK_BLEND_MS);
        animator.CycleAnim(0, chosen, gameLocal.time, BANK_BLEND_MS);
        currentAnim = chosen;
    }
    velocity = viewAxis[0] * velocityXY;
    // After a hit the wraith flies slower and jitters for damageTicks steps. The vertical jitter
    // is replaced by the height control below, so the shake shows in x and y.
    if (damageTicks > 0) {
        velocity *= SHAKE_SPEED;
        for (int axis : {2, 1, 0}) {
            velocity[axis] += gameLocal.RandomCentred() * SHAKE_JITTER;
        }
        damageTicks--;
    }
    const float origin = physicsObj.GetOrigin().z;
    // The cast relies on the enemy being an actor, which holds for those Event_FindEnemy picks.
    const float target = static_cast<zkActor*>(foe)->GetEyePosition().z + static_cast<float>(fly_offset);
    velocity.z = 0.0f;
    if (origin > target + targetZThreshold || origin < target - targetZThreshold) {
        // Once outside the band the wraith aims half a threshold above the target height. With the
        // defaults and a target of 100, a wraith at 60 has an error of 50 and climbs at 1; at -50
        // the error is 160 and it climbs at 5; at 130 the error is -20 and it sinks at 1. Between
        // 80 and 120 it holds its height.
        const float error = targetZThreshold * 0.5f + target - origin;
        if (std::fabs(error) > distZFar) {
            velocity.z = Sign(error) * velocityZFast;
        } else if (std::fabs(error) > distZClose) {
            velocity.z = Sign(error) * velocityZ;
        }
    }
    // The velocity is a distance per tick. Difficulty 0.5 leaves it as it is, 1 makes it half as
    // fast again and 0 halves it.
    MoveOriginTo(physicsObj.GetOrigin() + velocity * (DifficultyValue() + 0.5f));
}

void wqWraith::FleeMove() {
    velocity = zkVec3(0.0f, 0.0f, fleeSpeedZ);
    MoveOriginTo(physicsObj.GetOrigin() + velocity);
    const zkVec3 probe = physicsObj.GetOrigin() + zkVec3(0.0f, 0.0f, FLEE_CEILING_PROBE);
    // Solid matter 48 units above means the ceiling is reached. The body vanishes there, and the
    // done state stops further steps until the posted removal runs.
    if (gameLocal.clip.Contents(probe, physicsObj.GetClipModel(), viewAxis, CONTENTS_SOLID, this) != 0) {
        Hide();
        PostEventMS(&EV_ImmediateRemove, FLEE_REMOVE_MS);
        flightState = FLIGHT_DONE;
    }
}

void wqWraith::Event_Flee() {
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.CycleAnim(0, fleeAnim, gameLocal.time, 0);
    flightState = FLIGHT_FLEEING;
}

void wqWraith::Event_PlayAnimMoveEnd() {
    zkVec3 head;
    zkMat3 headAxis;
    // The origin jumps to the head's place in the current pose, so flight goes on from where the
    // animation left the body. This has to happen before the animations are cleared, as the joint
    // position depends on them. Without such a joint the origin stays.
    if (GetJointWorldTransformByName("Head", head, headAxis)) {
        physicsObj.SetOrigin(head);
    }
    animator.ClearAllAnims(gameLocal.time, 0);
    animator.CycleAnim(0, flyAnim, gameLocal.time, 0);
    flightState = FLIGHT_FLYING;
    damageTicks = 0;
}

void wqWraith::TurnTowardEnemy() {
    if (zkEntity* foe = GetEnemy(); foe != nullptr) {
        TurnToward(foe->GetPhysics()->GetOrigin());
    }
    UpdateVisuals();
}

// ---- the wall check and the spirit drain ----

void wqWraith::CheckWallCollision() {
    if (gameLocal.time < nextWallCheckTime) {
        return;
    }
    // The tracked point is the joint_collision joint, and the check covers the whole path since
    // the previous check, not just the present spot.
    zkVec3 current = physicsObj.GetOrigin();
    zkMat3 jointAxis;
    GetJointWorldTransformByName(spawnArgs.GetString("joint_collision", ""), current, jointAxis);
    MarkWallHits(current);
    if (possess && gameLocal.time >= nextSpiritDrainTime) {
        DrainTouchedActor(lastCollisionPos, current);
    }
    nextWallCheckTime = gameLocal.time + WallCheckIntervalMs();
    // Stored last, since both steps above need the old position as the other end of the path.
    lastCollisionPos = current;
}

void wqWraith::MarkWallHits(const zkVec3& current) {
    traceResult_t forward{};
    traceResult_t back{};
    // The path is traced from both ends, because the wraith passes through walls and each trace
    // meets a different face. With the old position at 0, the new one at 100 and a wall from 40 to
    // 60, this trace stops at 60 and the second at 40.
    gameLocal.clip.Translation(forward, current, lastCollisionPos, nullptr, mat3Identity, WALL_CONTENTS, this);
    gameLocal.clip.Translation(back, lastCollisionPos, current, nullptr, mat3Identity, WALL_CONTENTS, this);
    const bool forwardHit = forward.fraction < 1.0f;
    const bool backHit = back.fraction < 1.0f;
    if (!forwardHit && !backHit) {
        return;
    }
    zkVec3 hit = forwardHit ? forward.endpos : back.endpos;
    if (forwardHit && backHit) {
        zkPlayer* player = gameLocal.GetLocalPlayer();
        const zkVec3 eye = player != nullptr ? player->GetPhysics()->GetOrigin() : vec3Zero;
        // One effect is enough for a crossing, so with two hits it goes to the face nearer to the
        // local player.
        hit = (back.endpos - eye).LengthSqr() < (forward.endpos - eye).LengthSqr() ? back.endpos : forward.endpos;
    }
    wqFxInfo info;
    info.SetRemoveWhenDone(true);
    SpawnFxAndNotify(spawnArgs.GetString("fx_hitwall", ""), hit, mat3Identity, &info, nullptr, false);
    const char* decal = spawnArgs.GetString("mtr_decal", "");
    if (decal[0] == '\0') {
        return;
    }
    const float depth = spawnArgs.GetFloat("decal_trace", "0");
    const float size = spawnArgs.GetFloat("decal_size", "0");
    for (const traceResult_t* trace : {&forward, &back}) {
        // The negated normal points the projection into the surface.
        gameLocal.ProjectDecal(trace->endpos, -trace->c.normal, depth, true, size, decal, 0.0f);
    }
}

void wqWraith::DrainTouchedActor(const zkVec3& from, const zkVec3& to) {
    // The whole body is swept here, not a single point as in the wall traces, so a brush at the
    // side also counts as a touch.
    zkClipModel box{zkTraceModel(physicsObj.GetBounds())};
    traceResult_t trace{};
    gameLocal.clip.Translation(trace, from, to, &box, mat3Identity, WALL_CONTENTS, this);
    if (trace.fraction >= 1.0f) {
        return;
    }
    zkEntity* touched = gameLocal.entities[trace.c.entityNum];
    const bool isActor = touched != nullptr && touched->IsType(zkActor::Type);
    // Lasting contact with one actor drains it once. A sweep that meets nothing returns above
    // without clearing the memory, so the same actor counts again only after another thing has
    // been touched.
    if (isActor && gameLocal.HandleOf(touched) == lastHitActor) {
        return;
    }
    if (isActor) {
        StartSound("snd_attack", SOUND_CHANNEL_VOICE, 0, false, nullptr);
        // Other actors set off the attack sound and are remembered but lose nothing.
        if (touched->IsType(wqPlayer::Type)) {
            DrainPlayer(static_cast<wqPlayer*>(touched));
        }
    }
    lastHitActor = isActor ? gameLocal.HandleOf(touched) : 0;
}

void wqWraith::DrainPlayer(wqPlayer* player) {
    const int power = player->GetSpiritPower();
    // Exactly DRAIN_AMOUNT does not pass: that player goes to the branch below, which empties the
    // power and gives the wraith no health.
    if (power > DRAIN_AMOUNT) {
        health = std::min(health + DRAIN_HEAL, GetMaxHealth());
        player->SetSpiritPower(power - DRAIN_AMOUNT);
        return;
    }
    // For its own enemy caught while spirit walking, running dry also blocks the walk for a time,
    // and the wraith pauses its drains.
    if (player == GetEnemy() && player->IsSpiritWalking() && !player->IsSpecialModeActive()) {
        player->DisableSpiritWalkFor(DRAIN_BLOCK_SECONDS);
        nextSpiritDrainTime = gameLocal.time + DRAIN_PAUSE_MS;
    }
    player->SetSpiritPower(0);
}

// ---- the frame ----

void wqWraith::Chatter() {
    StartSound("snd_chatter", SOUND_CHANNEL_VOICE, 0, false, nullptr);
    const float draw = gameLocal.RandomFraction();
    // With the default keys and a draw of 0.5 the next chatter comes 3000 + 1500 = 4500 ms from
    // now.
    nextChatterTime =
        gameLocal.time + minChatterTime + static_cast<int>(draw * static_cast<float>(maxChatterTime - minChatterTime));
}

void wqWraith::FadeScale() {
    const float now = static_cast<float>(gameLocal.time) / 1000.0f;
    if (!scaling || scaleEndTime <= now) {
        return;
    }
    // The factor runs from 1 at the start to 0 at the end, so the parameter moves from scaleStart
    // to scaleEnd. A zero scaleTime is caught before the division.
    const float t = scaleTime != 0.0f ? std::clamp((scaleEndTime - now) / scaleTime, 0.0f, 1.0f) : 0.0f;
    SetShaderParm(SHADER_SCALE, scaleEnd + (scaleStart - scaleEnd) * t);
}

void wqWraith::Think() {
    if (GetPhysics() != &physicsObj) {
        // A refused spawn (monsters switched off) leaves the body until its removal runs, and the removal
        // may come after this frame's thinkers: without its physics it has nothing to fly or collide with.
        return;
    }
    if (!IsHidden()) {
        CheckWallCollision();
        if (gameLocal.time >= nextMinionDamageTime) {
            // Calls the base version on purpose of effect: wqWraith::Damage would set damageTicks,
            // and this steady loss of health would shake the flight once a second.
            wqMonsterAI::Damage(this, this, vec3Zero, "damage_wraithminion", MINION_DAMAGE_SCALE, -1);
            nextMinionDamageTime = gameLocal.time + MINION_DAMAGE_INTERVAL_MS;
        }
        if (gameLocal.time >= nextChatterTime) {
            Chatter();
        }
    }
    FadeScale();
    // Runs for a hidden wraith too, unlike the block above.
    wqMonsterAI::Think();
}

// ---- enemies ----

void wqWraith::Event_FindEnemy(int /*useFov*/) {
    zkActor* best = nullptr;
    float bestDistance = ENEMY_SEARCH_BOUND;
    const zkVec3& here = physicsObj.GetOrigin();
    auto consider = [&](zkActor* candidate) {
        const float distance = (candidate->GetPhysics()->GetOrigin() - here).LengthSqr();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    };
    // Any team but 0 hunts the clients, which fill the first numClients entity slots. Team 0 hunts
    // monsters that it reacts to on sight.
    if (team != 0) {
        for (int i = 0; i < gameLocal.numClients; i++) {
            zkEntity* ent = gameLocal.entities[i];
            if (ent == nullptr || !ent->IsType(zkActor::Type)) {
                continue;
            }
            // Dead and possessed players are passed over, the same two cases in which EnemyDead
            // lets a player go.
            if (ent->IsType(wqPlayer::Type) &&
                (static_cast<wqPlayer*>(ent)->IsDead() || static_cast<wqPlayer*>(ent)->IsPossessed())) {
                continue;
            }
            consider(static_cast<zkActor*>(ent));
        }
    } else {
        const zkList<wqMonsterAI*> monsters = SnapshotMonsters();
        for (int i = 0; i < monsters.Num(); i++) {
            wqMonsterAI* monster = monsters[i];
            if (monster != this && !monster->IsHidden() && !monster->entityFlags.isDormant && monster->health > 0 &&
                (ReactionTo(monster) & REACTION_SIGHT) != 0) {
                consider(monster);
            }
        }
    }
    if (best == nullptr) {
        // A wraith with nobody to hunt turns full suicide damage on itself, and the script gets a
        // null entity.
        Damage(this, this, vec3Zero, "damage_suicide", 1.0f, -1);
        zkThread::ReturnEntity(nullptr);
        return;
    }
    SetEnemy(best);
    zkThread::ReturnEntity(best);
}

void wqWraith::EnemyDead() {
    zkEntity* foe = GetEnemy();
    if (foe != nullptr && foe->IsType(wqPlayer::Type)) {
        const auto* player = static_cast<const wqPlayer*>(foe);
        // A player who is neither dead nor possessed stays the enemy, so the base handling is
        // skipped.
        if (!player->IsDead() && !player->IsPossessed()) {
            return;
        }
    }
    zkAI::EnemyDead();
}

// Does nothing, so the enemy remains the player entity during a spirit walk. DrainPlayer relies on
// this when it compares the player with GetEnemy.
void wqWraith::Event_EnemyIsSpirit(zkEntity* /*player*/, zkEntity* /*proxy*/) {}

void wqWraith::Event_EnemyIsPhysical(zkEntity* player, zkEntity* /*proxy*/) {
    if (player == nullptr) {
        ClearEnemy();
        return;
    }
    // Writes the handle directly and so bypasses SetEnemy, which Event_FindEnemy uses.
    enemy = gameLocal.HandleOf(player);
}

// ---- damage and death ----

void wqWraith::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                      float damageScale, int location) {
    wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
    // Set again by each hit, so repeated hits prolong the shake instead of adding up.
    damageTicks = damageTicksMax;
}

void wqWraith::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    StopSound(SOUND_CHANNEL_BODY, false);
    StopSound(SOUND_CHANNEL_VOICE, false);
    const char* fxKey = "fx_death2";
    if (inflictor == this) {
        // Removed before the base Killed runs, so a wraith that dies by itself leaves no such key
        // for it to find.
        spawnArgs.Delete("def_dropSoul");
        fxKey = "fx_death";
    }
    wqFxInfo info;
    info.SetRemoveWhenDone(true);
    SpawnFx(spawnArgs.GetString(fxKey, ""), GetPhysics()->GetOrigin(), GetAxis(), &info, false);
    if (zkEntity* fx = FlyFx(); fx != nullptr) {
        fx->PostEventMS(&EV_ImmediateRemove, 0);
    }
    // Cleared so that later lookups no longer reach the effect about to be removed.
    flyFx = 0;
    // A wraith that dies before its appearance has run its course (one that
    // finds no enemy on its first flight step) would be shown again by the
    // pending activation and linger, visible and hurtable, until removed.
    CancelEvents(&EV_Show);
    CancelEvents(&EV_Activate);
    wqMonsterAI::Killed(inflictor, attacker, damage, dir, location);
    // Started after the voice channel was stopped above; the hidden body stays for four seconds
    // before its removal.
    StartSound("snd_death", SOUND_CHANNEL_VOICE, 0, false, nullptr);
    Hide();
    PostEventMS(&EV_ImmediateRemove, DEATH_REMOVE_MS);
}

void wqWraith::ReleaseTrackingReferences(zkEntity* portal) {
    zkActor::ReleaseTrackingReferences(portal);
    zkEntity* fx = FlyFx();
    if (fx == nullptr || !fx->IsType(wqEntityFx::Type)) {
        return;
    }
    auto* effect = static_cast<wqEntityFx*>(fx);
    // The info is rebuilt from the present facing, and the effect is restarted to run with it from
    // the current time.
    const wqFxInfo info = FlyFxInfo();
    effect->SetFxInfo(&info);
    effect->Stop();
    effect->Start(gameLocal.time);
}
