// The hawk's harrying of monsters: from a perch or its owner's shoulder it
// looks for a monster fighting the owner or itself among two or more, flies
// at it with a glowing trail, and on each strike may draw the monster's
// attention to itself. It deals no damage; when the attack ends the monster
// turns back to the owner.

#include <algorithm>

#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/entity/EntityFx.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/player/Player.h"

namespace {

constexpr int SHADER_TRAIL = 7;
constexpr float ATTACK_TURN_RATE = 3.5f;
constexpr float NEAR_DISTANCE = 150.0f;
// Within 150 units the bird brakes in proportion: at 100 units (150 - 100) / 100 takes off half
// its speed, and from 60 units inward the cap of 0.9 leaves a tenth.
constexpr float SLOWING_SPAN = 100.0f;
constexpr float MAX_SLOWING = 0.9f;
constexpr float EYE_DROP = 10.0f;
constexpr float REACH_SQR = 1048576.0f;  // 1024 units
constexpr float LUNGE_STRAIGHT_SECONDS = 1.0f;

// Null for an entity that is gone, not a monster or out of health, so callers can pass a looked-up
// handle straight in.
wqMonsterAI* LiveMonster(zkEntity* ent) {
    return ent != nullptr && ent->IsType(wqMonsterAI::Type) && ent->health > 0 ? static_cast<wqMonsterAI*>(ent)
                                                                               : nullptr;
}

zkEntityFx* TrailFx(zkEntity* ent) {
    return ent != nullptr && ent->IsType(zkEntityFx::Type) ? static_cast<zkEntityFx*>(ent) : nullptr;
}

}  // namespace

zkEntity* wqHawk::AttackTarget() const { return gameLocal.EntityForHandle(attackTarget); }

zkEntity* wqHawk::AttackTrail() const { return gameLocal.EntityForHandle(attackTrail); }

// ---- choosing the monster ----

bool wqHawk::IsCandidate(const zkEntity* ent) const {
    if (ent->IsHidden() || ent->entityFlags.isDormant || !ent->IsType(wqMonsterAI::Type) || ent->health <= 0) {
        return false;
    }
    // The cast relies on the type test just above.
    const zkEntity* foe = static_cast<const wqMonsterAI*>(ent)->GetEnemy();
    if (foe == nullptr || (foe != Owner() && foe != this)) {
        return false;
    }
    // A monster also has to be in the player's PVS and opt in: without a non-zero "bHawkAttack" in
    // its spawn args it is left alone.
    return gameLocal.InPlayerPVS(const_cast<zkEntity*>(ent)) && ent->spawnArgs.GetInt("bHawkAttack", "0") != 0;
}

// A living target is kept without testing distance, sight or numbers again. Those rules apply only
// when a new one is chosen, so a fight goes on after the other monsters have died.
bool wqHawk::FindEnemy() {
    if (LiveMonster(AttackTarget()) != nullptr) {
        return true;
    }
    wqPlayer* bearer = Owner();
    zkEntity* farthest = nullptr;
    float farthestDistance = -1.0f;
    int candidates = 0;
    for (zkEntity* ent = gameLocal.activeList.Next(); ent != nullptr; ent = ent->activeListNode.Next()) {
        if (bearer == nullptr || !IsCandidate(ent)) {
            continue;
        }
        // Counted before the reach and sight tests. With one candidate at 300 units in view and
        // another at 2000, the count is 2 and the nearer one is picked, since the other is beyond
        // 1024.
        candidates++;
        const float distance = (ent->GetPhysics()->GetOrigin() - bearer->GetPhysics()->GetOrigin()).LengthSqr();
        if (distance > farthestDistance && distance < REACH_SQR && bearer->CanSee(ent, false)) {
            farthestDistance = distance;
            farthest = ent;
        }
    }
    if (farthest != nullptr && candidates >= 2) {
        attackTarget = gameLocal.HandleOf(farthest);
        return true;
    }
    // Drops a handle whose monster has died or gone, so that AttackTarget() gives null from here
    // on.
    attackTarget = 0;
    return false;
}

// ---- starting and ending ----

void wqHawk::Event_CheckForEnemy() {
    // Returning here posts no further check, so the polling stops while the setting is 0.
    if (ai_hawkAttack.GetInteger() == 0) {
        return;
    }
    // A bird sent by a script does not look for enemies, but its check is still posted again
    // below. Once an attack starts, this handler posts no more.
    if (!called && FindEnemy()) {
        StartAttack();
        return;
    }
    PostEventSec(&EV_Hawk_CheckForEnemy, CheckEnemyTime());
}

void wqHawk::StartAttack() {
    Event_TakeOffAnim();
    if (perchTarget != nullptr) {
        perchTarget->HawkLeft(this);
    }
    LeaveState();
    hawkState = HAWK_ATTACKING;
    // Seconds of attacking, counted down in UpdateAttack.
    flyTimer = spawnArgs.GetFloat("attackTime", "8.0f");
    StartSound("snd_attack", SOUND_CHANNEL_BODY, 0, false, nullptr);
    lunging = false;
    AttackTrailOn();
}

void wqHawk::EndAttack() {
    // Has to run while the handle is still set: a living monster is turned back to the owner, a
    // dead one is merely forgotten.
    if (wqMonsterAI* monster = LiveMonster(AttackTarget()); monster != nullptr) {
        monster->AcquireEnemy(Owner());
    }
    attackTarget = 0;
}

// ---- the attack flight ----

float wqHawk::AttackSpeed(float distance, float forward) {
    const float speed = spawnArgs.GetFloat("velocityXY_attack", "8.5");
    // During the lunge the bird gets no forward speed and is snapped to face its target, with
    // pitch left out so that it stays level.
    if (lunging) {
        zkVec3 flat(direction.x, direction.y, 0.0f);
        flat.Normalize();
        currentYaw = flat.ToYaw();
        viewAxis = zkAngles(0.0f, currentYaw, 0.0f).ToMat3();
        return 0.0f;
    }
    // Picks up speed again after the lunge: with 1 second left the factor is 0, at 0.75 it is 0.5,
    // and from 0.5 down it is full speed.
    if (straightTimer > 0.0f) {
        return speed * std::clamp(2.0f - 2.0f * straightTimer, 0.0f, 1.0f);
    }
    // Braking applies only with the target ahead. The Playing test keeps the loop from being
    // restarted every frame.
    if (distance < NEAR_DISTANCE && forward > 0.0f) {
        if (!Playing(ANIM_PREATTACK)) {
            animator.ClearAllAnims(gameLocal.time, ANIM_BLEND_MS);
            LoopAnim(ANIM_PREATTACK, 0);
            CancelGlideAndTakeOff();
        }
        return speed * (1.0f - std::clamp((NEAR_DISTANCE - distance) / SLOWING_SPAN, 0.0f, MAX_SLOWING));
    }
    return speed;
}

void wqHawk::UpdateAttack() {
    if (!FindEnemy()) {
        ReturnToOwner();
        AttackTrailOff();
        return;
    }
    // FindEnemy returned true, so the handle names a monster with health left.
    auto* monster = static_cast<zkActor*>(AttackTarget());
    zkVec3 eye;
    zkMat3 eyeAxis;
    monster->GetEyeTransform(eye, eyeAxis);
    targetPoint = eye - eyeAxis[2] * EYE_DROP;
    const auto [toTarget, distance, horizontal] = HeadForTarget();
    // One timer serves two stages: first the length of the strike animation, then one second of
    // straight flight. No steering is done while it runs.
    if (straightTimer > 0.0f) {
        straightTimer -= GAME_FRAME_SECONDS;
        if (straightTimer <= 0.0f) {
            Event_FlyAnim();
            if (lunging) {
                lunging = false;
                straightTimer = LUNGE_STRAIGHT_SECONDS;
            }
        }
    } else {
        deltaViewAngles.yaw = FlightTurn(direction, turnScale * ATTACK_TURN_RATE);
    }
    const float speed = AttackSpeed(distance, viewAxis[0] * direction);
    velocity = viewAxis[0] * speed * velocityScale;
    Climb(speed, toTarget.z, horizontal);
    // The velocity is a step per frame and is not scaled by the frame time: 8.5 means 8.5 units
    // each frame.
    SetOrigin(physicsObj.GetOrigin() + velocity);
    flyTimer -= GAME_FRAME_SECONDS;
    // When time is up the bird still finishes its straight flight before going home, and the
    // return below keeps it from striking again meanwhile.
    if (flyTimer <= 0.0f && !lunging) {
        if (straightTimer <= 0.0f) {
            ReturnToOwner();
            AttackTrailOff();
        }
        return;
    }
    if (straightTimer > 0.0f) {
        return;
    }
    if (distance < spawnArgs.GetFloat("distanceAttackEpsilon", "60")) {
        Strike(monster);
    }
}

void wqHawk::Strike(zkEntity* monster) {
    StartSound("snd_attack", SOUND_CHANNEL_BODY, 0, false, nullptr);
    wqMonsterAI* live = LiveMonster(monster);
    // Draws the monster's attention on about half of the strikes by default; the animation and the
    // lunge follow either way.
    if (live != nullptr && gameLocal.RandomFraction() < spawnArgs.GetFloat("attackChance", "0.5")) {
        live->AcquireEnemy(this);
        if (wqPlayer* bearer = Owner(); bearer != nullptr) {
            bearer->PlayHawkAttackComment();
        }
    }
    animator.ClearAllAnims(gameLocal.time, 0);
    LoopAnim(ANIM_ATTACK, 0);
    // Milliseconds to seconds: an 800 ms animation gives a lunge of 0.8 seconds.
    straightTimer = static_cast<float>(animator.AnimLength(anims[ANIM_ATTACK])) / 1000.0f;
    PostEventSec(&EV_Hawk_FlyAnim, straightTimer);
    // Without a strike animation there is no lunge to wait for: the straight flight after it starts at once.
    lunging = straightTimer > 0.0f;
    if (!lunging) {
        straightTimer = LUNGE_STRAIGHT_SECONDS;
    }
}

// ---- the trail ----

void wqHawk::AttackTrailOn() {
    SetShaderParm(SHADER_TRAIL, 1.0f);
    // The effect is spawned once and then switched on and off, so a later attack finds it through
    // its handle.
    if (zkEntityFx* trail = TrailFx(AttackTrail()); trail != nullptr) {
        trail->SetEffectOn(true);
        return;
    }
    const char* fxName = spawnArgs.GetString("fx_attackTrail", "");
    if (fxName[0] == '\0') {
        return;
    }
    // The bird's axis is its facing (its physics axis stays unturned): the trail streams out behind it.
    wqFxInfo info;
    info.SetNormal(-GetAxis()[0]);
    info.SetBindEntity(this);
    // The effect must outlive its own run, as the next attack switches the same one on again.
    info.SetRemoveWhenDone(false);
    zkEntity* trail = SpawnFx(fxName, physicsObj.GetOrigin(), GetAxis(), &info, false);
    attackTrail = gameLocal.HandleOf(trail);
    if (trail != nullptr) {
        trail->SetNeverDormant(true);
        trail->entityFlags.networkSync = false;
        trail->entityFlags.clientEvents = true;
    }
}

void wqHawk::AttackTrailOff() {
    SetShaderParm(SHADER_TRAIL, 0.0f);
    if (zkEntityFx* trail = TrailFx(AttackTrail()); trail != nullptr) {
        trail->SetEffectOn(false);
    }
}
