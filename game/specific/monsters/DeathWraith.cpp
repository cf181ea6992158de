/*
 * Flies an enemy that orbits its foe, waits out a random delay and then charges. The counter
 * riseTicks serves both phases: under FLIGHT_FLYING it is the wait before the next charge, under
 * FLIGHT_CHARGING the time the charge has left. FlyToEnemyMove starts a charge, ChargeStep ends it
 * by a strike or when time runs out, and ReturnToCircle restores the circling state. A strike
 * hides the wraith at once and removes it later, while a kill by a player can release energy and
 * request a successor. The healthType flag, drawn at spawn, picks the damage dealt, the death
 * effect and the energy.
 */
#include "game/specific/monsters/DeathWraith.h"

#include <algorithm>
#include <cmath>

#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/DeathProxies.h"
#include "game/specific/monsters/Emitters.h"

extern const zkEventDef EV_Activate;

ZK_CLASS_DECLARATION(wqWraith, wqDeathWraith)
    ZK_EVENT(EV_Wraith_FindEnemy, wqDeathWraith::Event_FindEnemy)
ZK_END_CLASS

namespace {

// The correction toward the ring runs at a tenth of circleSpeed: at speed 10 a step goes 10 along
// the circle and at most 1 across it.
constexpr float RADIAL_SPEED_SCALE = 0.1f;
constexpr float CLIMB_SPEED = 2.0f;
// Height tolerance above the wanted level. With a wanted z of 100 the wraith climbs below 100,
// holds from 100 to 130 and sinks above 130, which keeps it from bobbing around one exact height.
constexpr float HOVER_BAND = 30.0f;
constexpr int SHADER_DEATH_TIME = 4;
constexpr int SHADER_DEAD = 5;
constexpr int SHADER_CHARGING = 6;
constexpr int SHADER_HEALTH_TYPE = 7;

float Lerp(float from, float to, float r) { return from + r * (to - from); }

zkVec3 BoundsCentre(const zkBounds& bounds) { return (bounds.min + bounds.max) * 0.5f; }

}  // namespace

// ---- spawn ----

void wqDeathWraith::Spawn() {
    // Both vectors pack radius, speed and height into x, y and z. The three values are drawn
    // independently, so a small radius can meet a high speed. When neither key is set the limits
    // coincide and the result is radius 100, speed 10, height 100.
    zkVec3 low;
    zkVec3 high;
    spawnArgs.GetVector("min_circleInfo", "100 10 100", low);
    spawnArgs.GetVector("max_circleInfo", "100 10 100", high);
    circleRadius = Lerp(low.x, high.x, gameLocal.RandomFraction());
    circleSpeed = Lerp(low.y, high.y, gameLocal.RandomFraction());
    circleHeight = Lerp(low.z, high.z, gameLocal.RandomFraction());
    circleDirection = gameLocal.RandomFraction() > 0.5f;
    // The delay is kept as a minimum and a width, not as two limits. Equal or reversed limits make
    // the width zero or negative, and DrawAttackDelay then returns the plain minimum.
    minAttackDelay = WholeTicks(spawnArgs.GetFloat("min_attackTime", "4") * NOMINAL_TICS_PER_SECOND);
    attackDelayRange = WholeTicks(spawnArgs.GetFloat("max_attackTime", "8") * NOMINAL_TICS_PER_SECOND) - minAttackDelay;
    // A wraith already in flight needs its first delay now. One that still has to rise gets it
    // from FlyUpMove. The draw must follow the two assignments above, which it reads.
    if (flightState == FLIGHT_FLYING) {
        riseTicks = DrawAttackDelay();
    }
    healthType = gameLocal.RandomFraction() < spawnArgs.GetFloat("healthTypeChance", "0.35");
}

// The circle, the delays and the kind travel with the wraith: without them a loaded wraith would circle
// at radius 0 and charge at once.
void wqDeathWraith::Save(zkSaveGame* savefile) const {
    // Values are read back by position, so Restore must keep this exact order and these types.
    savefile->WriteFloat(circleRadius);
    savefile->WriteFloat(circleSpeed);
    savefile->WriteFloat(circleHeight);
    savefile->WriteBool(circleDirection);
    savefile->WriteInt(minAttackDelay);
    savefile->WriteInt(attackDelayRange);
    savefile->WriteBool(healthType);
}

void wqDeathWraith::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(circleRadius);
    savefile->ReadFloat(circleSpeed);
    savefile->ReadFloat(circleHeight);
    savefile->ReadBool(circleDirection);
    savefile->ReadInt(minAttackDelay);
    savefile->ReadInt(attackDelayRange);
    savefile->ReadBool(healthType);
}

// The test also keeps the modulo from dividing by zero. A minimum of 240 with a range of 240 gives
// 240 to 479 for a non-negative random number, so the upper limit itself is not reached.
int wqDeathWraith::DrawAttackDelay() const {
    return attackDelayRange > 0 ? minAttackDelay + gameLocal.RandomInt() % attackDelayRange : minAttackDelay;
}

// ---- animation ----

int wqDeathWraith::PlayAnimOnce(const char* animName, int blendFrames) {
    const int blend = blendFrames * 1000 / ANIM_FRAME_RATE;
    animator.ClearAllAnims(gameLocal.time, blend);
    // The running animations are cleared before this test, so an unknown name still blends out
    // whatever was playing and reports a length of 0.
    if (!animator.HasAnim(animName)) {
        return 0;
    }
    const int anim = animator.GetAnim(animName);
    animator.PlayAnim(0, anim, gameLocal.time, blend);
    const int length = animator.AnimLength(anim);
    // The result is the time in milliseconds left once the blend is over: 1000 with a blend of 80
    // gives 920. An animation no longer than its blend reports its full length, which avoids a
    // zero or negative time.
    return length > blend ? length - blend : length;
}

void wqDeathWraith::CycleAnimBlended(const char* animName, int blendFrames) {
    const int blend = blendFrames * 1000 / ANIM_FRAME_RATE;
    animator.ClearAllAnims(gameLocal.time, blend);
    animator.CycleAnim(0, animator.GetAnim(animName), gameLocal.time, blend);
}

// ---- enemies ----

wqPlayer* wqDeathWraith::EnemyPlayer() const {
    zkEntity* foe = GetEnemy();
    return foe != nullptr && foe->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(foe) : nullptr;
}

void wqDeathWraith::SetEnemy(zkActor* newEnemy) { enemy = gameLocal.HandleOf(newEnemy); }

// The local player is taken without a test of sight or distance. ReturnEntity serves script
// callers; FlyToEnemyMove calls this directly for the enemy alone.
void wqDeathWraith::Event_FindEnemy(int /*useFov*/) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    SetEnemy(player);
    zkThread::ReturnEntity(player);
}

void wqDeathWraith::Appear(zkEntity* activator) {
    Show();
    PostEventMS(&EV_Activate, 0, activator);
}

// ---- flight ----

void wqDeathWraith::FlyUpMove() {
    // The base moves first and may change flightState, so the test below sees the state after the
    // move. A call that ends in flight draws the delay that FlyToEnemyMove counts down.
    wqWraith::FlyUpMove();
    if (flightState == FLIGHT_FLYING) {
        riseTicks = DrawAttackDelay();
    }
}

void wqDeathWraith::FlyToEnemyMove() {
    Event_FindEnemy(0);
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        return;
    }
    const zkVec3& here = physicsObj.GetOrigin();
    const zkVec3 target = foe->GetPhysics()->GetOrigin();
    // Height is left out, so the distance to the ring is measured on the ground plane and climbing
    // is handled separately.
    zkVec3 u(target.x - here.x, target.y - here.y, 0.0f);
    const float length = u.Length();
    // Straight above or below the foe there is no direction to normalize. The vector stays zero,
    // the tangent with it, and the step is then purely vertical.
    if (length != 0.0f) {
        u /= length;
    }
    const zkVec3 tangent = circleDirection ? zkVec3(-u.y, u.x, 0.0f) : zkVec3(u.y, -u.x, 0.0f);
    // Inside a band of one circleSpeed on both sides of the radius no correction is made. With
    // radius 100 and speed 10 the wraith moves inward beyond 110 and outward below 90. Without the
    // band it would keep switching between the two.
    float radial = 0.0f;
    if (length > circleRadius + circleSpeed) {
        radial = circleSpeed * RADIAL_SPEED_SCALE;
    } else if (length < circleRadius - circleSpeed) {
        radial = -(circleSpeed * RADIAL_SPEED_SCALE);
    }
    const float height = target.z + circleHeight;
    float climb = 0.0f;
    if (height > here.z) {
        climb = CLIMB_SPEED;
    } else if (here.z - height > HOVER_BAND) {
        climb = -CLIMB_SPEED;
    }
    const zkVec3 step = u * radial + tangent * circleSpeed + zkVec3(0.0f, 0.0f, climb);
    TurnToward(here + step);
    MoveOriginTo(here + step);
    if (--riseTicks > 0) {
        return;
    }
    // Without health or an enemy no charge starts, and a new delay is drawn so that the countdown
    // does not stay expired.
    if (health > 0 && GetEnemy() != nullptr) {
        flightState = FLIGHT_CHARGING;
        TurnTowardEnemy();
        SetShaderParm(SHADER_CHARGING, 1.0f);
        StartSound("snd_charge", SOUND_CHANNEL_VOICE2, 0, false, nullptr);
        // The animation's length, turned from milliseconds into ticks, limits the charge. If
        // "alert" is missing this is 0, and the first ChargeStep that does not strike goes back to
        // circling.
        riseTicks = PlayAnimOnce("alert", CHARGE_BLEND_FRAMES) / USERCMD_MSEC;
    } else {
        riseTicks = DrawAttackDelay();
    }
}

void wqDeathWraith::FlyMove() {
    if (flightState != FLIGHT_CHARGING) {
        wqWraith::FlyMove();
        return;
    }
    // The axis includes the vertical part of the direction, so the animation's forward movement
    // also carries the wraith up or down to its foe. Without an enemy the current viewAxis stands
    // in.
    zkMat3 chargeAxis = viewAxis;
    if (zkEntity* foe = GetEnemy(); foe != nullptr) {
        zkVec3 toward = foe->GetPhysics()->GetOrigin() - physicsObj.GetOrigin();
        toward.Normalize();
        chargeAxis = toward.ToMat3();
    }
    // False means the charge has just ended and ReturnToCircle has run, so no charge movement may
    // follow in this frame.
    if (!ChargeStep()) {
        return;
    }
    // The charge is moved by the animation's delta alone. Flying and velocity movement are
    // switched off first, and the delta has to be set before RunPhysics uses it.
    physicsObj.SetFly(false);
    physicsObj.SetUseVelocityMove(false);
    zkVec3 delta;
    GetAnimMoveDelta(chargeAxis, chargeAxis, delta);
    physicsObj.SetDelta(delta);
    physicsObj.SetForceDeltaMove(true);
    RunPhysics();
}

bool wqDeathWraith::ChargeStep() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        ReturnToCircle();
        return false;
    }
    TurnTowardEnemy();
    // The takedamage flag doubles as a mark that no strike has landed: HitEnemy and Killed both
    // clear it, so later steps cannot strike again.
    if (health > 0 && GetEnemy() != nullptr && entityFlags.takedamage) {
        const zkVec3 apart = BoundsCentre(physicsObj.GetAbsBounds()) - BoundsCentre(foe->GetPhysics()->GetAbsBounds());
        // The distance is compared squared: the default 2500 means the centres of the two boxes
        // are less than 50 units apart.
        if (apart.LengthSqr() < spawnArgs.GetFloat("minDamageDistSqr", "2500")) {
            HitEnemy();
            return true;
        }
    }
    if (--riseTicks > 0) {
        return true;
    }
    ReturnToCircle();
    return false;
}

// Takes back what the start of a charge set up. Clearing the velocity keeps leftover speed from
// carrying into the circling, and the new delay replaces the used-up charge time.
void wqDeathWraith::ReturnToCircle() {
    flightState = FLIGHT_FLYING;
    CycleAnimBlended("fly", CHARGE_BLEND_FRAMES);
    riseTicks = DrawAttackDelay();
    SetShaderParm(SHADER_CHARGING, 0.0f);
    physicsObj.SetLinearVelocity(vec3Zero);
}

// ---- striking ----

void wqDeathWraith::PushEnemy() {
    zkEntity* foe = GetEnemy();
    if (foe == nullptr) {
        return;
    }
    // The wraith's own axis is its facing (its physics never turns): the push goes the way it charges, and down.
    const zkMat3& axis = GetAxis();
    // Forward minus up points 45 degrees downward when the wraith is level: facing +x it gives
    // about (0.71, 0, -0.71). Multiplying by the foe's mass below makes the change of speed the
    // same for light and heavy foes.
    zkVec3 direction = axis[0] - axis[2];
    direction.Normalize();
    const zkVec3 impulse = direction * spawnArgs.GetFloat("impulseMagnitude", "0") * foe->GetPhysics()->GetMass();
    foe->ApplyImpulse(this, 0, foe->GetPhysics()->GetOrigin(), impulse);
}

void wqDeathWraith::TriggerOnHit() {
    const char* name = spawnArgs.GetString("triggerOnHit", "");
    zkEntity* target = name[0] != '\0' ? gameLocal.FindEntity(name) : nullptr;
    if (target != nullptr && (target->RespondsTo(EV_Activate) || target->HasSignal(SIGNAL_ACTIVATED))) {
        target->Signal(SIGNAL_ACTIVATED);
        target->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(this));
    }
}

void wqDeathWraith::HurtPlayer(wqPlayer* player) {
    if (healthType) {
        // The floor comes from the player's own spawn arguments. With the defaults, 55 health less
        // 10 stops at 50 instead of 45.
        const int floor = player->spawnArgs.GetInt("minResurrectHealth", "50");
        player->SetHealth(std::max(player->health - spawnArgs.GetInt("playerHealthDamage", "10"), floor));
    } else {
        player->DeathWalkWraithDamage(this, spawnArgs.GetString("def_damagetype", ""));
    }
}

void wqDeathWraith::HitEnemy() {
    if (IsHidden()) {
        return;
    }
    TriggerOnHit();
    Hide();
    entityFlags.takedamage = false;
    wqFxInfo info;
    info.SetRemoveWhenDone(true);
    SpawnFxPrefix("fx_hitenemy", BoundsCentre(physicsObj.GetAbsBounds()), mat3Identity, &info, nullptr, false);
    StartSound("snd_attack", SOUND_CHANNEL_VOICE, 0, false, nullptr);
    PushEnemy();
    if (wqPlayer* player = EnemyPlayer(); player != nullptr) {
        HurtPlayer(player);
    }
    // The hidden entity stays for HIT_REMOVE_MS because the attack sound was started on it.
    PostEventMS(&EV_ImmediateRemove, HIT_REMOVE_MS);
}

// ---- the frame ----

void wqDeathWraith::Think() {
    // The wraith belongs to its player's death walk and leaves with it. The test is the death walk,
    // not possession: possession is a mode of its own here that a death walk never sets, so a
    // wraith waiting for it would leave on its first think.
    if (wqPlayer* player = EnemyPlayer(); player != nullptr && !player->IsDeathWalking()) {
        // Removal goes through the event queue, so the object is not destroyed while its own Think
        // is still running.
        BecomeInactive(THINK_GENERAL);
        PostEventMS(&EV_ImmediateRemove, 0);
        return;
    }
    SetShaderParm(SHADER_HEALTH_TYPE, healthType ? 1.0f : 0.0f);
    wqMonsterAI::Think();
    // This comes after the base think so that it replaces the facing left there. FlyMove falls
    // back on this axis when the enemy is gone.
    if (flightState == FLIGHT_CHARGING) {
        if (zkEntity* foe = GetEnemy(); foe != nullptr) {
            zkVec3 toward = foe->GetPhysics()->GetOrigin() - physicsObj.GetOrigin();
            toward.Normalize();
            viewAxis = toward.ToMat3();
        }
    }
}

// ---- damage and death ----

void wqDeathWraith::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                           float damageScale, int location) {
    // Calls wqMonsterAI and not the direct base, so any damage handling in wqWraith is passed
    // over.
    wqMonsterAI::Damage(inflictor, attacker, dir, damageDefName, damageScale, location);
}

void wqDeathWraith::Killed(zkEntity* inflictor, zkEntity* attacker, int /*damage*/, const zkVec3& /*dir*/,
                           int /*location*/) {
    StopSound(SOUND_CHANNEL_BODY, false);
    StopSound(SOUND_CHANNEL_VOICE, false);
    SetShaderParm(SHADER_DEATH_TIME, static_cast<float>(gameLocal.time) / 1000.0f);
    SetShaderParm(SHADER_DEAD, 1.0f);
    const bool byPlayer = attacker != nullptr && attacker->IsType(wqPlayer::Type);
    // The second effect needs both a health wraith and a player as the killer; other deaths show
    // the first.
    const char* fxKey = byPlayer && healthType ? "fx_deatheffect2" : "fx_deatheffect1";
    wqFxInfo info;
    info.SetRemoveWhenDone(true);
    SpawnFxAtJointSimple(spawnArgs.GetString(fxKey, ""), spawnArgs.GetString("joint_collision", ""), &info, nullptr,
                         false);
    // The entity lingers for burnOutTime, so its contents, damage flag and combat model are taken
    // away now to keep the remains from blocking or being hit.
    physicsObj.SetContents(0);
    entityFlags.takedamage = false;
    UnlinkCombatModel();
    StartSound("snd_death", SOUND_CHANNEL_VOICE, 0, false, nullptr);
    DropDeathEnergy(inflictor, attacker);
    PostEventSec(&EV_ImmediateRemove, spawnArgs.GetFloat("burnOutTime", "0"));
}

void wqDeathWraith::DropDeathEnergy(zkEntity* /*inflictor*/, zkEntity* attacker) {
    if (attacker == nullptr || !attacker->IsType(wqPlayer::Type)) {
        return;
    }
    auto* player = static_cast<wqPlayer*>(attacker);
    SpawnDeathEnergy(player);
    // The next wraith comes while the death walk lasts (see Think for why not possession).
    if (player->IsDeathWalking()) {
        player->RequestDeathWraith();
    }
}

void wqDeathWraith::SpawnDeathEnergy(zkEntity* killer) {
    const char* defName = spawnArgs.GetString(healthType ? "def_deathEnergyHealth" : "def_deathEnergySpirit", "");
    const wqPlayer* player = killer != nullptr && killer->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(killer)
                                                                                 : nullptr;
    // The energy needs the death-walk body as its destination. Without a player, a body or a known
    // definition nothing is spawned.
    zkEntity* proxy = player != nullptr ? player->FindDeathWalkProxy() : nullptr;
    if (defName[0] == '\0' || proxy == nullptr || gameLocal.FindEntityDef(defName, false) == nullptr) {
        return;
    }
    zkDict args;
    args.Set("origin", BoundsCentre(physicsObj.GetAbsBounds()).ToString(2));
    zkEntity* spawned = gameLocal.SpawnObject(defName, &args);
    if (spawned != nullptr && spawned->IsType(wqDeathWraithEnergy::Type)) {
        auto* energy = static_cast<wqDeathWraithEnergy*>(spawned);
        energy->SetPlayer(killer);
        energy->StartFlight(proxy->GetPhysics()->GetOrigin());
    }
}
