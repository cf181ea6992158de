// How a monster finds the best reaction the world offers for an effect,
// tests it, walks to it and performs it. The search walks only the
// entities the reaction handler lists as offering the effect; they come in
// spawn order, so ties fall exactly as in a walk of every spawned entity.

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AAS.h"
#include "game/physics/Physics.h"
#include "game/specific/consoles/Console.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/reactions/ReactionHandler.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/script/Thread.h"

namespace {
// The monster's touch box around its origin, and how far description boxes are grown.
const zkVec3 TOUCH_MIN(-16.0f, -16.0f, -8.0f);
const zkVec3 TOUCH_MAX(16.0f, 16.0f, 64.0f);
constexpr float REACTION_AREA_SCALE = 2.0f;
constexpr float OBJECT_FLOOR_DISTANCE = 64.0f;
constexpr float GLIDE_SECONDS = 0.5f;

// The actor's pain switches, by name: their definitions belong to the actor's own unit.
void ProcessNamed(zkEntity* ent, const char* eventName) {
    if (const zkEventDef* ev = zkEventDef::FindEvent(eventName); ev != nullptr) {
        ent->ProcessEvent(ev);
    }
}

bool Overlaps(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}

// Whether the entity's absolute bounds overlap those of at least one listed volume still there.
bool TouchesAny(const zkEntity* ent, const zkList<int>& volumes) {
    const zkBounds& bounds = const_cast<zkEntity*>(ent)->GetPhysics()->GetAbsBounds();
    for (int i = 0; i < volumes.Num(); i++) {
        zkEntity* volume = gameLocal.EntityForHandle(volumes[i]);
        if (volume != nullptr && Overlaps(bounds, volume->GetPhysics()->GetAbsBounds())) {
            return true;
        }
    }
    return false;
}

// An axis whose forward row points along the horizontal direction.
zkMat3 FrameAlong(const zkVec3& dir) { return zkAngles(0.0f, dir.ToYaw(), 0.0f).ToMat3(); }
}  // namespace

// ---- finding ----

void wqMonsterAI::Event_FindReaction(const char* effectName) { zkThread::ReturnEntity(FindReaction(effectName)); }

zkEntity* wqMonsterAI::FindReaction(const char* effectName) {
    const int effect = wqReactionDescription::EffectFromName(effectName);
    if (effect < 0) {
        gameLocal.Warning("unknown effect '%s' requested from FindReaction", effectName);
        return nullptr;
    }
    if (gameLocal.reactionHandler == nullptr) {
        return nullptr;
    }
    // Nothing below spawns or removes entities, so the index stays as it is during the walk.
    const zkList<zkEntity*>& offering = gameLocal.reactionHandler->OfferingEntities(effect);
    zkEntity* best = nullptr;
    int bestIndex = -1;
    int bestScore = 0;
    float bestDistance = 0.0f;
    for (int e = 0; e < offering.Num(); e++) {
        zkEntity* ent = offering[e];
        if (!ent->entityFlags.refreshReactions || ent->entityFlags.isDormant) {
            continue;
        }
        for (int i = 0; i < ent->reactions.Num(); i++) {
            wqReactionInstance* instance = ent->reactions[i];
            if (!ReactionAllowed(ent, instance, effect)) {
                continue;
            }
            const int score = CheckReaction(instance);
            if (score <= 0) {
                continue;
            }
            const float distance = (ent->GetPhysics()->GetOrigin() - Origin()).LengthSqr();
            // Equal scores: the nearer, and on equal distance the later one.
            if (best == nullptr || score > bestScore || (score == bestScore && distance <= bestDistance)) {
                best = ent;
                bestIndex = i;
                bestScore = score;
                bestDistance = distance;
            }
        }
    }
    if (best == nullptr) {
        return nullptr;
    }
    reactionEntity = gameLocal.HandleOf(best);
    reactionIndex = bestIndex;
    shootTarget = best->reactions[bestIndex]->description->HasFlag(REACTFLAG_REQ_RANGE) ? gameLocal.HandleOf(best) : 0;
    return best;
}

bool wqMonsterAI::ReactionAllowed(zkEntity* offering, const wqReactionInstance* instance, int effect) {
    const wqReactionDescription* description = instance->description;
    if (!instance->active || description == nullptr || description->effect != effect) {
        return false;
    }
    if (description->HasFlag(REACTFLAG_EXCLUSIVE) && instance->user != 0) {
        zkEntity* user = gameLocal.EntityForHandle(instance->user);
        // A dead or vanished user no longer holds the reaction.
        if (user == nullptr || user->health < 1) {
            const_cast<wqReactionInstance*>(instance)->user = 0;
        } else if (user != this) {
            return false;
        }
    }
    if (description->HasFlag(REACTFLAG_REQ_RANGE) && !AI_HAS_RANGE_ATTACK.Get()) {
        return false;
    }
    if (description->HasFlag(REACTFLAG_REQ_MELEE) && !AI_HAS_MELEE_ATTACK.Get()) {
        return false;
    }
    if (description->HasFlag(REACTFLAG_REQ_KEY)) {
        const zkDictPair* key = spawnArgs.FindKey(description->keyMatchKey.c_str());
        if (key == nullptr || description->keyMatchValue != key->GetValue()) {
            return false;
        }
    }
    if (description->HasFlag(REACTFLAG_REQ_ANIM) && !animator.HasAnim(description->anim.c_str())) {
        return false;
    }
    if (description->HasFlag(REACTFLAG_REQ_NOVEHICLE) && InVehicle()) {
        return false;
    }
    return ScreenReactionEffect(offering, instance, effect);
}

bool wqMonsterAI::ScreenReactionEffect(zkEntity* offering, const wqReactionInstance* instance, int effect) {
    const wqReactionDescription* description = instance->description;
    if (effect == REACTEFFECT_DAMAGE && !offering->IsType(wqConsole::Type)) {
        return false;
    }
    if (effect == REACTEFFECT_DAMAGE_ENEMY) {
        const zkEntity* foe = GetEnemy();
        zkEntity* at = gameLocal.EntityForHandle(instance->owner);
        if (foe != nullptr && at != nullptr && description->maxEnemyDistance > 0.0f &&
            (foe->GetPhysics()->GetOrigin() - at->GetPhysics()->GetOrigin()).LengthSqr() >
                description->maxEnemyDistance * description->maxEnemyDistance) {
            return false;
        }
    }
    if (effect > REACTEFFECT_PASSAGEWAY || effect == REACTEFFECT_BROADCAST_TARGET_MSGS) {
        gameLocal.Error("effect '%s' not supported yet under simple_ai", wqReactionDescription::EffectName(effect));
    }
    return true;
}

int wqMonsterAI::CheckReaction(const wqReactionInstance* reaction) {
    const wqReactionDescription* description = reaction->description;
    zkEntity* ent = gameLocal.EntityForHandle(reaction->owner);
    if (description == nullptr || ent == nullptr) {
        return 0;
    }
    const float distanceSqr = (ent->GetPhysics()->GetOrigin() - Origin()).LengthSqr();
    if (description->monsterTouchEntities.Num() > 0 && !TouchesAny(this, description->monsterTouchEntities)) {
        return 0;
    }
    const zkEntity* foe = GetEnemy();
    if (description->enemyTouchEntities.Num() > 0 && foe != nullptr &&
        !TouchesAny(foe, description->enemyTouchEntities)) {
        return 0;
    }
    if (description->maxDistance > 0.0f && distanceSqr > description->maxDistance * description->maxDistance) {
        return 0;
    }
    if (description->minDistance > 0.0f && distanceSqr < description->minDistance * description->minDistance) {
        return 0;
    }
    const int cause = description->cause;
    if (cause == REACTCAUSE_TOUCH || cause == REACTCAUSE_USE || cause == REACTCAUSE_PLAYANIM) {
        if (aas == nullptr) {
            return 0;
        }
        const zkVec3 goal = GetReactionPosition(ent, description);
        const int areaNum = PointReachableAreaNum(Origin(), REACTION_AREA_SCALE);
        const int goalAreaNum = PointReachableAreaNum(goal, REACTION_AREA_SCALE);
        aasPathResult_t path;
        if (areaNum == 0 || goalAreaNum == 0 || !PathToGoal(path, areaNum, Origin(), goalAreaNum, goal)) {
            return 0;
        }
    }
    // Only a dead actor is spared the look; props and consoles have no health and must be seen.
    const bool deadActor = ent->IsType(zkActor::Type) && ent->health <= 0;
    if (description->HasFlag(REACTFLAG_REQ_CAN_SEE) && !deadActor && !CanSee(ent, true)) {
        return 0;
    }
    return REACTION_SCORE_USABLE;
}

// ---- where ----

zkVec3 wqMonsterAI::GetReactionPosition(zkEntity* ent, const wqReactionDescription* description) const {
    zkVec3 offset = vec3Zero;
    description->offsets.GetVector("all", "0 0 0", offset);
    if (offset == vec3Zero) {
        description->offsets.GetVector(GetEntityDefName(), "0 0 0", offset);
    }
    const zkVec3& origin = ent->GetPhysics()->GetOrigin();
    const zkEntity* foe = GetEnemy();
    if (description->positionKind == "cover" && foe != nullptr) {
        zkVec3 away = origin - foe->GetPhysics()->GetOrigin();
        away.Normalize();
        return origin + away * offset.x + zkVec3(0.0f, 0.0f, offset.z);
    }
    if (description->positionKind == "direct") {
        return origin + offset * FrameAlong(Origin() - origin);
    }
    if (description->positionKind == "object") {
        zkVec3 floor = origin;
        ent->GetFloorPos(OBJECT_FLOOR_DISTANCE, floor);
        zkVec3 toward = Origin() - floor;
        toward.Normalize();
        return floor + toward * offset.x;
    }
    return origin + offset * ent->GetPhysics()->GetAxis();
}

bool wqMonsterAI::GetReactionBounds(const wqReactionDescription* description, zkBounds& out) const {
    const zkStr minKey = zkStr("min_") + GetEntityDefName();
    const zkStr maxKey = zkStr("max_") + GetEntityDefName();
    zkVec3 low = vec3Zero;
    zkVec3 high = vec3Zero;
    if (!description->offsets.GetVector(minKey.c_str(), "0 0 0", low) ||
        !description->offsets.GetVector(maxKey.c_str(), "0 0 0", high)) {
        return false;
    }
    out = zkBounds(low - zkVec3(16.0f, 16.0f, 8.0f), high + TOUCH_MAX);
    return true;
}

bool wqMonsterAI::IsTouchingBounds(const zkVec3& point, const zkBounds& bounds) const {
    const zkBounds moved(bounds.min + point, bounds.max + point);
    const zkBounds body(Origin() + TOUCH_MIN, Origin() + TOUCH_MAX);
    return Overlaps(body, moved);
}

// ---- using ----

wqReactionInstance* wqMonsterAI::CurrentReaction() const {
    wqReactionRef ref;
    ref.entity = gameLocal.EntityForHandle(reactionEntity);
    ref.index = reactionIndex;
    return ref.GetReaction();
}

bool wqMonsterAI::HasValidReaction() const {
    const wqReactionInstance* instance = CurrentReaction();
    return instance != nullptr && gameLocal.EntityForHandle(instance->owner) != nullptr;
}

void wqMonsterAI::ClearReactionFlags() {
    AI_USING_REACTION.Set(false);
    AI_REACTION_FAILED.Set(false);
    AI_REACTION_ANIM.Set(false);
}

void wqMonsterAI::FinishReaction() {
    AI_USING_REACTION.Set(false);
    const wqReactionInstance* instance = CurrentReaction();
    if (instance != nullptr && instance->description != nullptr && instance->description->finishKey.Length() > 0) {
        spawnArgs.Set(instance->description->finishKey.c_str(), instance->description->finishValue.c_str());
    }
    if (zkEntity* ent = gameLocal.EntityForHandle(reactionEntity); ent != nullptr) {
        ent->spawnArgs.Set("react_inuse", "0");
    }
}

void wqMonsterAI::Event_UseReaction() {
    if (!AI_USING_REACTION.Get()) {
        AI_USING_REACTION.Set(true);
        AI_REACTION_FAILED.Set(false);
        AI_REACTION_ANIM.Set(false);
    }
    wqReactionInstance* instance = CurrentReaction();
    if (!HasValidReaction() || instance->description == nullptr) {
        ClearReactionFlags();
        return;
    }
    const wqReactionDescription* description = instance->description;
    if (description->HasFlag(REACTFLAG_EXCLUSIVE)) {
        zkEntity* user = gameLocal.EntityForHandle(instance->user);
        if (user != nullptr && user != this && user->health > 0) {
            ClearReactionFlags();
            return;
        }
        instance->user = gameLocal.HandleOf(this);
    }
    zkEntity* ent = gameLocal.EntityForHandle(instance->owner);
    if (AI_REACTION_ANIM.Get()) {
        WaitForReactionAnim();
        return;
    }
    SpeakForReaction(ent, description);
    if (!ArriveAtReaction(ent, description)) {
        return;
    }
    FaceReaction(ent, description);
    PerformReactionCause(ent, description);
}


bool wqMonsterAI::WaitForReactionAnim() {
    const zkAnimBlend* current = animator.CurrentAnim(ANIMCHANNEL_TORSO);
    if (!torsoAnim.AnimDone(0) && current != nullptr && current->GetEndTime() >= 0) {
        return false;
    }
    AI_REACTION_ANIM.Set(false);
    SetAnimState(ANIMCHANNEL_LEGS, "Legs_Idle", 0);
    SetAnimState(ANIMCHANNEL_TORSO, "Torso_Idle", 0);
    ProcessNamed(this, "enablePain");
    return true;
}

void wqMonsterAI::SpeakForReaction(zkEntity* ent, const wqReactionDescription* description) {
    if (ai_skipSpeech.GetBool() || gameLocal.time <= nextSpeechTime) {
        return;
    }
    const zkStr key = zkStr("snd_speech_") + wqReactionDescription::EffectName(description->effect) + "_" +
                      ent->spawnArgs.GetString("speech_name", "");
    if (ai_debugBrain.GetBool()) {
        gameLocal.Printf("reaction speech(%s)\n", key.c_str());
    }
    if (const zkDictPair* sound = spawnArgs.MatchPrefix(key.c_str()); sound != nullptr) {
        StartSound(sound->GetKey(), SOUND_CHANNEL_VOICE, 0, false, nullptr);
    }
    nextSpeechTime = gameLocal.time + SecondsToMs(spawnArgs.GetFloat("speech_wait", "2.0"));
}

bool wqMonsterAI::ArriveAtReaction(zkEntity* ent, const wqReactionDescription* description) {
    const zkVec3 position = GetReactionPosition(ent, description);
    zkBounds box;
    const bool arrived = GetReactionBounds(description, box) ? IsTouchingBounds(position, box)
                                                             : ReachedPos(position, move.command);
    if (!arrived) {
        if (!MoveToPosition(position, false)) {
            ClearReactionFlags();
        }
        return false;
    }
    // The base AI's timed slide is the glide; it ends the walk as done first.
    SlideTo(position, GLIDE_SECONDS);
    if (description->HasFlag(REACTFLAG_SNAP_TO_POINT)) {
        SetOrigin(position);
    }
    return true;
}

void wqMonsterAI::FaceReaction(zkEntity* ent, const wqReactionDescription* description) {
    if (ent->spawnArgs.GetFloat("face_dir", "0") != 0.0f) {
        const zkMat3& axis = ent->GetPhysics()->GetAxis();
        idealYaw = currentYaw = axis[0].ToYaw();
        SetAxis(axis);
    } else if (description->HasFlag(REACTFLAG_FACE_CAUSE_DIR)) {
        idealYaw = currentYaw = (ent->GetPhysics()->GetOrigin() - Origin()).ToYaw();
        SetAxis(zkAngles(0.0f, currentYaw, 0.0f).ToMat3());
    }
}

void wqMonsterAI::PerformReactionCause(zkEntity* ent, const wqReactionDescription* description) {
    switch (description->cause) {
        case REACTCAUSE_TOUCH:
            FinishReaction();
            break;
        case REACTCAUSE_USE:
            if (ent->IsType(wqConsole::Type)) {
                auto* console = static_cast<wqConsole*>(ent);
                if (console->CanUseConsole(this)) {
                    console->BeginAIUse(this);
                    FinishReaction();
                }
            } else if (ent->IsType(wqVehicle::Type)) {
                EnterVehicle(ent);
                FinishReaction();
            } else {
                gameLocal.Warning("\n AI TRIED TO USE UNUSABLE ENTITY!");
                FinishReaction();
            }
            break;
        case REACTCAUSE_PLAYANIM:
            PlayReactionAnim(description);
            break;
        default:
            break;
    }
}

void wqMonsterAI::PlayReactionAnim(const wqReactionDescription* description) {
    AI_REACTION_ANIM.Set(true);
    animator.Clear(ANIMCHANNEL_TORSO, gameLocal.time, 0);
    animator.Clear(ANIMCHANNEL_TORSO, gameLocal.time, 0);
    animator.ClearAllAnims(gameLocal.time, 0);
    SetAnimState(ANIMCHANNEL_TORSO, "Torso_DoNothing", 0);
    SetAnimState(ANIMCHANNEL_LEGS, "Legs_DoNothing", 0);
    legsAnim.BecomeIdle();
    animator.PlayAnim(ANIMCHANNEL_TORSO, animator.GetAnim(description->anim.c_str()), gameLocal.time, 0);
    ProcessNamed(this, "disablePain");
}
