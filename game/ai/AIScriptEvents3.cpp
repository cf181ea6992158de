// Script events of the AI's looks, smoke and burning, targets, travel
// distances, reachability and death by script.

#include <cstring>

#include "framework/TraceResult.h"
#include "game/actors/AFEntity.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/world/PlayerStart.h"
#include "game/ai/AI.h"
#include "game/physics/actor/Physics_Player.h"
#include "game/script/Thread.h"
#include "renderer/material/ContentsFlags.h"

namespace {

constexpr int MAX_CANDIDATES = 4096;
constexpr int SHADER_PARM_BURN_TIME = 7;
constexpr int SHADER_PARM_SHRIVEL = 8;
// Fraction of the shrivel time after which the body stops casting a shadow.
constexpr float SHRIVEL_SHADOWS_OFF = 0.25f;
// A thrown thing keeps its owner for this long after it is let go, which gives it time to leave
// the thrower.
constexpr int THROW_RELEASE_MS = 200;

const zkEventDef* ShrivelEvent() {
    static const zkEventDef* const event = zkEventDef::FindEvent("shrivel");
    return event;
}

const zkEventDef* KillNowEvent() {
    static const zkEventDef* const event = zkEventDef::FindEvent("<kill>");
    return event;
}

// Only player physics knows about ladders, so other actors count as off them. The type test must
// come before the cast.
bool OnLadder(const zkEntity* ent) {
    if (!ent->IsType(zkActor::Type)) {
        return false;
    }
    const zkPhysics* physics = ent->GetPhysics();
    return physics != nullptr && physics->IsType(zkPhysics_Player::Type) &&
           static_cast<const zkPhysics_Player*>(physics)->OnLadder();
}

// The first entity of the bind team that hangs from the master and is of the type; null for none.
zkEntity* FirstBoundOfType(zkEntity* master, const zkTypeRecord& type) {
    for (zkEntity* ent = master->GetNextTeamEntity(); ent != nullptr; ent = ent->GetNextTeamEntity()) {
        // The team also holds things bound to other members, such as an item fixed to something
        // the master carries; the bind master test passes over those.
        if (ent->GetBindMaster() == master && ent->IsType(type)) {
            return ent;
        }
    }
    return nullptr;
}

}  // namespace

// ---- looking ----

void zkAI::Event_LookAt(zkEntity* ent, float seconds) {
    // Looking at itself is turned into looking at nothing. The last argument tells whether the
    // present look is still running.
    LookAtUntil(ent == this ? nullptr : ent, gameLocal.time + SecondsToMs(seconds),
                gameLocal.time < lookUntilTime);
}

void zkAI::LookAtUntil(zkEntity* ent, int until, bool focusLasts) {
    // Asking again for the same target during a running look changes only its end time, so a
    // script may repeat the call each frame without restarting the head alignment.
    if (gameLocal.EntityForHandle(lookTargetEntity) == ent && focusLasts) {
        lookUntilTime = until;
        return;
    }
    lookTargetEntity = gameLocal.HandleOf(ent);
    // A new or lapsed target aligns the head at once, and the alignment stays forced for one
    // second.
    nextHeadAlignTime = gameLocal.time;
    headAlignForcedUntil = gameLocal.time + 1000;
    lookUntilTime = until;
}

void zkAI::Event_LookAtEnemy(float seconds) { Event_LookAt(GetEnemy(), seconds); }

void zkAI::Event_SetBoneMod(int enable) { jointControlEnabled = enable != 0; }

// ---- burning and smoke ----

void zkAI::Event_Shrivel(float seconds) {
    // Start time and rate are set on the first pass only; later passes work out the progress from
    // them. A time of zero or less ends the event here, before the division, and leaves the body's
    // look unchanged.
    if (zkThread::BeginMultiFrameEvent(this, ShrivelEvent())) {
        if (seconds <= 0.0f) {
            zkThread::EndMultiFrameEvent(this, ShrivelEvent());
            return;
        }
        // Progress per millisecond: 4 seconds give 0.00025, so after 2000 ms f is 0.5 and the
        // material parameter is 0.75.
        shrivelRate = 0.001f / seconds;
        shrivelStart = gameLocal.time;
    }
    float f = static_cast<float>(gameLocal.time - shrivelStart) * shrivelRate;
    if (f > SHRIVEL_SHADOWS_OFF) {
        renderEntity.castsNoShadow = true;
    }
    if (f > 1.0f) {
        // The last pass usually overshoots, so f is cut to 1 and the parameter ends at exactly
        // 0.5. The lines below still run on that pass to write it.
        f = 1.0f;
        zkThread::EndMultiFrameEvent(this, ShrivelEvent());
    }
    renderEntity.materialParms[SHADER_PARM_SHRIVEL] = 1.0f - f * 0.5f;
    UpdateVisuals();
}

void zkAI::Event_Burn() {
    SpawnJointParticles("smoke_burnParticleSystem");
    // The material gets the start of the burn in seconds of game time; Event_ClearBurn writes 0
    // back.
    SetShaderParm(SHADER_PARM_BURN_TIME, static_cast<float>(gameLocal.time) / 1000.0f);
}

void zkAI::Event_PreBurn() {
    renderEntity.castsNoShadow = true;
    UpdateVisuals();
}

void zkAI::Event_ClearBurn() {
    // Returns to the spawn setting rather than simply turning shadows on, so an entity spawned
    // without a shadow stays without one. This undoes Event_PreBurn as well.
    renderEntity.castsNoShadow = DictBool(spawnArgs, "noshadows", "0");
    SetShaderParm(SHADER_PARM_BURN_TIME, 0.0f);
}

void zkAI::Event_SetSmokeVisibility(int index, int on) {
    if (index >= particles.Num()) {
        gameLocal.Error("Particle #%d out of range (%d particles) on entity '%s'", index, particles.Num(), GetName());
    }
    for (int i = 0; i < particles.Num(); i++) {
        // A negative index means all emitters; otherwise only the one named is changed.
        if (index >= 0 && i != index) {
            continue;
        }
        // The start time doubles as the switch: 0 is off, and the current time starts the emitter
        // afresh. Only switching on needs the particle thinking to be woken.
        particles[i].time = on != 0 ? gameLocal.time : 0;
        if (on != 0) {
            BecomeActive(THINK_PARTICLES);
        }
    }
    UpdateVisuals();
}

void zkAI::Event_NumSmokeEmitters() { zkThread::ReturnInt(particles.Num()); }

void zkAI::Event_TriggerParticles(const char* jointName) { TriggerParticles(jointName); }

void zkAI::Event_StopThinking() {
    BecomeInactive(THINK_GENERAL);
    zkThread* thread = zkThread::CurrentThread();
    // There may be no current thread when the event does not come from a script. If there is one,
    // its interpreter is told to stop processing for now.
    if (thread != nullptr) {
        thread->GetInterpreter().doneProcessing = true;
    }
}

// ---- targets ----

zkEntity* zkAI::RandomTarget(const char* defName) const {
    zkEntity* candidates[MAX_CANDIDATES];
    int count = 0;
    for (int i = 0; i < targets.Num() && count < MAX_CANDIDATES; i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        // Targets are held as handles, and one whose entity has gone is passed over.
        if (target == nullptr) {
            continue;
        }
        if (std::strcmp(target->GetEntityDefName(), defName) == 0) {
            candidates[count++] = target;
        }
    }
    // The count test also keeps the remainder from dividing by zero. Choosing after gathering
    // gives every matching target its turn, wherever it stands in the list.
    return count > 0 ? candidates[gameLocal.RandomInt() % count] : nullptr;
}

void zkAI::Event_RandomPath() { zkThread::ReturnEntity(zkPathCorner::RandomPathAmong(targets, nullptr)); }

void zkAI::Event_GetRandomTarget(const char* defName) { zkThread::ReturnEntity(RandomTarget(defName)); }

void zkAI::Event_GetClosestHiddenTarget(const char* defName) {
    zkActor* enemyActor = EnemyActor();
    if (enemyActor == nullptr) {
        zkThread::ReturnEntity(nullptr);
        return;
    }
    // Sight is tested from the enemy's recorded position, not from where it may have moved since.
    const auto hiddenFromEnemy = [&](zkEntity* target) {
        return std::strcmp(target->GetEntityDefName(), defName) == 0 &&
               !ActorCanSeePoint(enemyActor, visibleEnemyPos, target->GetPhysics()->GetOrigin());
    };
    // A lone target needs no comparison, so no travel distance is worked out and only its name and
    // cover are tested.
    if (targets.Num() == 1) {
        zkEntity* target = gameLocal.EntityForHandle(targets[0]);
        zkThread::ReturnEntity(target != nullptr && hiddenFromEnemy(target) ? target : nullptr);
        return;
    }
    zkEntity* best = nullptr;
    float bestDistance = 0.0f;
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        if (target == nullptr || std::strcmp(target->GetEntityDefName(), defName) != 0) {
            continue;
        }
        const float distance = TravelDistance(Origin(), target->GetPhysics()->GetOrigin());
        // A negative distance means no route. The sight test comes last, so it runs only for
        // targets that would beat the best so far: with 300, -1 and 200, all hidden, the third
        // wins. On a tie the earlier one stays.
        if (distance >= 0.0f && (best == nullptr || distance < bestDistance) && hiddenFromEnemy(target)) {
            best = target;
            bestDistance = distance;
        }
    }
    zkThread::ReturnEntity(best);
}

void zkAI::Event_ThrowMoveable() {
    zkEntity* thrown = FirstBoundOfType(this, zkMoveable::Type);
    if (thrown != nullptr) {
        // Let go first, while the owner is cleared by a delayed event. Only the first bound
        // moveable is thrown; Event_ThrowAF does the same for articulated figures.
        thrown->Unbind();
        thrown->PostEventMS(&EV_SetOwner, THROW_RELEASE_MS, static_cast<zkEntity*>(nullptr));
    }
}

void zkAI::Event_ThrowAF() {
    zkEntity* thrown = FirstBoundOfType(this, zkAFEntity_Base::Type);
    if (thrown != nullptr) {
        thrown->Unbind();
        thrown->PostEventMS(&EV_SetOwner, THROW_RELEASE_MS, static_cast<zkEntity*>(nullptr));
    }
}

// ---- travel distances ----

void zkAI::Event_TravelDistanceToPoint(const zkVec3* pos) { zkThread::ReturnFloat(TravelDistance(Origin(), *pos)); }

void zkAI::Event_TravelDistanceToEntity(zkEntity* ent) {
    zkThread::ReturnFloat(TravelDistance(Origin(), ent->GetPhysics()->GetOrigin()));
}

void zkAI::Event_TravelDistanceBetweenPoints(const zkVec3* start, const zkVec3* end) {
    zkThread::ReturnFloat(TravelDistance(*start, *end));
}

// Both entities are used without a null test here and in Event_TravelDistanceToEntity, so a script
// must pass existing ones.
void zkAI::Event_TravelDistanceBetweenEntities(zkEntity* start, zkEntity* end) {
    zkThread::ReturnFloat(TravelDistance(start->GetPhysics()->GetOrigin(), end->GetPhysics()->GetOrigin()));
}

// ---- death by script ----

void zkAI::Event_Kill() {
    // Set directly and followed by Killed, past any damage handling, so Event_IgnoreDamage does
    // not prevent this death.
    health = 0;
    if (af.IsActive()) {
        af.RestPhysics();
        BecomeActive(THINK_PHYSICS);
    }
    // The AI is named as its own killer, with no damage, no direction and no joint that was hit.
    Killed(this, this, 0, vec3Zero, -1);
}

// Queued even with a delay of 0, so the death does not happen inside the script call that asks for
// it.
void zkAI::Event_PostKill() { PostEventMS(KillNowEvent(), 0); }

// ---- senses and flags ----

void zkAI::Event_WakeOnFlashlight(int enable) { wakeOnFlashlight = enable != 0; }

void zkAI::Event_AllowHiddenMovement(int enable) { allowHiddenMovement = enable != 0; }

// Tells the AI where its enemy is without any sight test. The reachable position is fetched first,
// so the two calls that follow find it up to date.
void zkAI::Event_LocateEnemy() {
    zkActor* enemyActor = EnemyActor();
    if (enemyActor == nullptr) {
        return;
    }
    int areaNum = 0;
    enemyActor->GetAASLocation(aas, reachableEnemyPos, areaNum);
    RecordEnemyPosition();
    UpdateEnemyPosition();
}

void zkAI::Event_FindActorsInBounds(const zkVec3* mins, const zkVec3* maxs) {
    static zkEntity* touching[zkClip::MAX_GATHERED];
    const int count = gameLocal.clip.EntitiesTouchingBounds(zkBounds(*mins, *maxs), CONTENTS_BODY, touching,
                                                            zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        zkEntity* ent = touching[i];
        // Returns the first living, visible actor in the order the clip query gives them, which
        // need not be the nearest.
        if (ent != this && !ent->IsHidden() && ent->health > 0 && ent->IsType(zkActor::Type)) {
            zkThread::ReturnEntity(ent);
            return;
        }
    }
    zkThread::ReturnEntity(nullptr);
}

// ---- reachability ----

void zkAI::Event_PushPointIntoAAS(const zkVec3* pos) {
    zkVec3 pushed = *pos;
    const int areaNum = PointReachableAreaNum(pushed, 2.0f);
    // Area 0 means no reachable area near the point; the point then goes back to the script
    // unchanged.
    if (areaNum != 0 && aas != nullptr) {
        aas->PushPointIntoArea(areaNum, pushed);
    }
    zkThread::ReturnVector(pushed);
}

// Where a walker would stand to reach the entity: its floor, not while it hangs on a ladder.
bool zkAI::EntityFloorPosition(zkEntity* ent, zkVec3& pos) const {
    if (move.type == MOVEMODE_FLY) {
        pos = ent->GetPhysics()->GetOrigin();
        return true;
    }
    // The floor search runs before the ladder test, so pos may have been written even when the
    // answer is false. Callers must not use it then.
    return ent->GetFloorPos(FLOOR_SEARCH_DISTANCE, pos) && !OnLadder(ent);
}

void zkAI::Event_CanReachPosition(const zkVec3* pos) {
    const int areaNum = PointReachableAreaNum(*pos, 2.0f);
    aasPathResult_t path;
    const zkVec3& origin = Origin();
    // The area test comes first, so no route is searched for when the goal lies in no area.
    zkThread::ReturnInt(areaNum != 0 && PathToGoal(path, PointReachableAreaNum(origin, 2.0f), origin, areaNum, *pos)
                            ? 1
                            : 0);
}

void zkAI::Event_CanReachEntity(zkEntity* ent) {
    zkVec3 pos;
    if (ent == nullptr || !EntityFloorPosition(ent, pos)) {
        zkThread::ReturnInt(0);
        return;
    }
    // This call hands the answer to the script itself, so nothing is returned here.
    Event_CanReachPosition(&pos);
}

void zkAI::Event_CanReachEnemy() {
    zkActor* enemyActor = EnemyActor();
    if (enemyActor == nullptr) {
        zkThread::ReturnInt(0);
        return;
    }
    zkVec3 pos;
    int areaNum = 0;
    if (move.type == MOVEMODE_FLY) {
        pos = enemyActor->GetPhysics()->GetOrigin();
        areaNum = PointReachableAreaNum(pos, 2.0f);
    } else if (OnLadder(enemyActor)) {
        zkThread::ReturnInt(0);
        return;
    } else {
        // A walker takes position and area from the enemy's own navigation location instead of
        // searching for the floor beneath it, as Event_CanReachEntity does.
        enemyActor->GetAASLocation(aas, pos, areaNum);
    }
    aasPathResult_t path;
    const zkVec3& origin = Origin();
    zkThread::ReturnInt(areaNum != 0 && PathToGoal(path, PointReachableAreaNum(origin, 2.0f), origin, areaNum, pos)
                            ? 1
                            : 0);
}

void zkAI::Event_GetReachableEntityPosition(zkEntity* ent) {
    zkVec3 pos;
    if (!EntityFloorPosition(ent, pos)) {
        // The zero vector tells the script that there is no such place.
        zkThread::ReturnVector(vec3Zero);
        return;
    }
    if (aas != nullptr) {
        const int areaNum = PointReachableAreaNum(pos, 2.0f);
        if (areaNum != 0) {
            // Moves the floor point to where the area allows a body to stand. Without navigation
            // data or an area, the plain floor point is returned.
            aas->PushPointIntoArea(areaNum, pos);
        }
    }
    zkThread::ReturnVector(pos);
}
