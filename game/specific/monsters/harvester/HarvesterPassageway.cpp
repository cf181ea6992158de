// The harvester's travel through passageways: choosing one through the
// reaction system, entering it, waiting inside and choosing the exit,
// leaving, and its own animation move and solidity test.

#include "game/specific/monsters/harvester/Harvester.h"

#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/props/Moveable.h"
#include "game/specific/props/Passageway.h"
#include "game/specific/reactions/Reaction.h"

extern const zkEventDef EV_Projectile_OnProjectileLaunch;
extern const zkEventDef EV_ImmediateRemove;
extern const zkEventDef EV_Activate;

namespace {

constexpr int SOUND_LOOPING = 0x20;
constexpr int DEBUG_BOUNDS_MS = 2000;

// Gives null both for no entity and for one of another type, so a single null test by the caller
// covers both.
wqAIPassageway* AsPassageway(zkEntity* ent) {
    return ent != nullptr && ent->IsType(wqAIPassageway::Type) ? static_cast<wqAIPassageway*>(ent) : nullptr;
}

bool HasForm(const zkList<zkStr>& forms, const char* form) {
    for (int i = 0; i < forms.Num(); i++) {
        if (zkStr::CompareNoCase(forms[i].c_str(), form) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The handle is set on entering and zeroed on leaving, so a non-null result means the harvester is
// inside.
wqAIPassageway* wqHarvesterSimple::OccupiedPassageway() const {
    return AsPassageway(gameLocal.EntityForHandle(passageway));
}

// ---- choosing a passageway ----

void wqHarvesterSimple::Event_UseThisPassageway(zkEntity* chosen, int useNow) {
    // Recorded even when it is not to be used at once: CheckReaction then turns down every other
    // passageway until the harvester has entered one.
    designatedPassageway = gameLocal.HandleOf(chosen);
    if (useNow == 0) {
        return;
    }
    // A search that finds nothing leaves the reference of an earlier one, which is no way into this passageway.
    wqReactionRef ref;
    if (FindReaction("passageway") != nullptr) {
        ref.entity = gameLocal.EntityForHandle(reactionEntity);
        ref.index = reactionIndex;
    }
    const wqReactionInstance* reaction = ref.GetReaction();
    if (reaction == nullptr) {
        gameLocal.Warning("useThisPassageway could not find a valid reaction!\n");
        return;
    }
    // This only puts the harvester at the spot from which the passageway is used; entering still
    // comes through its own event.
    SetOrigin(GetReactionPosition(gameLocal.EntityForHandle(reaction->owner), reaction->description));
}

// Returns how much the reaction is worth to this harvester, 0 meaning it is refused. Climbs out of
// range and passageways other than the designated one are refused before the base class scores the
// rest.
int wqHarvesterSimple::CheckReaction(const wqReactionInstance* reaction) {
    const wqReactionDescription* description = reaction->description;
    zkEntity* cause = gameLocal.EntityForHandle(reaction->owner);
    // An unlinked range reads 0, so only a linked negative range lets any distance pass.
    if (description != nullptr && description->effect == REACTEFFECT_CLIMB && cause != nullptr &&
        AI_CLIMB_RANGE.Get() >= 0.0f) {
        const float distanceSqr = (cause->GetPhysics()->GetOrigin() - physicsObj.GetOrigin()).LengthSqr();
        // The range is compared with the squared distance as it stands, so a value of 40000
        // reaches 200 units.
        if (distanceSqr > AI_CLIMB_RANGE.Get()) {
            return 0;
        }
    }
    const bool isPassageway = description != nullptr && description->effect == REACTEFFECT_PASSAGEWAY;
    if (isPassageway && DesignatedPassageway() != nullptr) {
        // A designated passageway skips the base class's scoring altogether.
        return cause == DesignatedPassageway() ? REACTION_SCORE_USABLE : 0;
    }
    int score = wqMonsterAI::CheckReaction(reaction);
    if (isPassageway && cause == LastPassageway()) {
        if (gameLocal.time - lastExitTime < RECENT_PASSAGEWAY_MS) {
            score = score < RECENT_PASSAGEWAY_SCORE ? score : RECENT_PASSAGEWAY_SCORE;
        } else {
            score = 0;
        }
    }
    return score;
}

// A harvester placed hidden starts out of the nearest passageway close by.
void wqHarvesterSimple::Event_Activate(zkEntity* activator) {
    if (spawnArgs.GetInt("hide", "0") != 0) {
        zkEntity* nearest = nullptr;
        float nearestDistance = 0.0f;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            if (!ent->IsType(wqAIPassageway::Type)) {
                continue;
            }
            const float distance = (ent->GetPhysics()->GetOrigin() - physicsObj.GetOrigin()).Length();
            if (nearest == nullptr || distance < nearestDistance) {
                nearest = ent;
                nearestDistance = distance;
            }
        }
        if (nearest != nullptr && nearestDistance < HIDDEN_START_RANGE) {
            // Only the record of an exit is made. The harvester is neither moved nor put inside,
            // but CheckReaction now treats this passageway as the one it last left.
            lastPassageway = gameLocal.HandleOf(nearest);
            lastExitTime = gameLocal.time;
        }
    }
    zkAI::Event_Activate(activator);
}

// ---- entering ----

void wqHarvesterSimple::Event_EnterPassageway(zkEntity* ent) {
    if (wqAIPassageway* entered = AsPassageway(ent); entered != nullptr) {
        zkList<zkStr> forms;
        // The list starts with the harvester's own definition, so a chain of transformations
        // cannot lead back to it.
        forms.Append(GetEntityDefName());
        EnterPassageway(entered, forms);
    }
}

// Hides the harvester, makes it non-solid, heals it and then either transforms it or schedules the
// search for an exit. It must not be inside a passageway already. SpawnTransform calls it again
// for the new form, with the same list of forms.
void wqHarvesterSimple::EnterPassageway(wqAIPassageway* entered, zkList<zkStr>& forms) {
    // Pending shot events are dropped so that no chaff is fired from inside.
    CancelEvents(&EV_Projectile_OnProjectileLaunch);
    CancelEvents(&EV_Harvester_AntiProjectileAttack);
    if (DesignatedPassageway() != nullptr) {
        if (DesignatedPassageway() != entered) {
            gameLocal.Warning("wqAIPassageway entered was not the specified one!\n");
        }
        // The designation is used up by any entry, even into a different passageway.
        designatedPassageway = 0;
    }
    if (OccupiedPassageway() != nullptr) {
        gameLocal.Error("%s tried to ENTER a passageway but already had a passageway!", GetName());
    }
    Hide();
    // Tested before the healing below, so it is the health on arrival that counts. The first
    // counted visit leaves the threshold alone and each later one takes a quarter off: 400 stays
    // 400, then becomes 300, then 225.
    if (health < GetMaxHealth() || zkStr::CompareNoCase(spawnArgs.GetString("classname", ""),
                                                        "monster_harvester_torso") == 0) {
        passageCount++;
        if (passageCount > 1) {
            AI_PASSAGEWAY_HEALTH.Set(AI_PASSAGEWAY_HEALTH.Get() * HURT_HEALTH_FACTOR);
        }
    }
    // Whatever was playing is cut off without a blend, so no attack or walk carries on while
    // hidden.
    animator.ClearAllAnims(gameLocal.time, 0);
    SetAnimState(ANIMCHANNEL_LEGS, "Legs_Idle", 0);
    SetAnimState(ANIMCHANNEL_TORSO, "Torso_Idle", 0);
    UpdateAnimState();
    // The loop runs until ExitPassageway stops this channel.
    StartSound("snd_inside_passage", INSIDE_SOUND_CHANNEL, SOUND_LOOPING, true, nullptr);
    passageway = gameLocal.HandleOf(entered);
    // Without contents the hidden body blocks nothing; ExitPassageway gives them back.
    physicsObj.SetContents(0);
    // Healing is held between 0 and the spawn health: 250 plus 100 with a spawn health of 300
    // gives 300. A negative give_health hurts, but not below 0.
    const int topped = health + entered->spawnArgs.GetInt("give_health", "0");
    const int most = spawnArgs.GetInt("health", "0");
    health = topped < 0 ? 0 : (topped > most ? most : topped);
    // A form this entry has already taken enters as it is: definitions that turn back into one another would
    // otherwise spawn new forms without end.
    if (spawnArgs.FindKey("passage_transform_to") != nullptr &&
        !HasForm(forms, spawnArgs.GetString("passage_transform_to", ""))) {
        SpawnTransform(entered, forms);
        // No exit is scheduled for the old form. A harvester spawned in its place has scheduled
        // its own by now.
        return;
    }
    // HandlePassageway makes the first attempt to leave after this wait.
    PostEventMS(&EV_Harvester_HandlePassageway, INSIDE_WAIT_MS);
}

// The harvester becomes another entity inside the passageway; that entity leaves in its place.
zkEntity* wqHarvesterSimple::SpawnTransform(wqAIPassageway* entered, zkList<zkStr>& forms) {
    const char* defName = spawnArgs.GetString("passage_transform_to", "");
    const zkDict* def = gameLocal.FindEntityDefDict(defName, false);
    if (def == nullptr) {
        gameLocal.Error("Unknown def : %s", defName);
    }
    // Copied so that the keys added below do not alter the shared definition.
    zkDict args = *def;
    if (args.FindKey("classname") == nullptr) {
        args.Set("classname", defName);
    }
    AddTargetKeys(args);
    zkEntity* spawned = nullptr;
    gameLocal.SpawnEntityDef(args, &spawned);
    if (spawned != nullptr) {
        // The arguments are given no position here, so the new form is moved to the old one's
        // place after spawning.
        spawned->SetOrigin(physicsObj.GetOrigin());
        spawned->SetAxis(physicsObj.GetAxis());
        if (spawned->IsType(wqHarvesterSimple::Type)) {
            // Must be added before the call below, which consults the list. If A turns into B and
            // B into A, the list is A, B when B enters, so B stays as it is and waits for its
            // exit.
            forms.Append(defName);
            static_cast<wqHarvesterSimple*>(spawned)->EnterPassageway(entered, forms);
        }
    }
    // The new form was given the targets through its spawn arguments, so the old one lets go of
    // them before it is removed.
    targets.Clear();
    PostEventSec(&EV_ImmediateRemove, 0.1f);
    return spawned;
}

// ---- inside ----

void wqHarvesterSimple::HandlePassageway() {
    wqAIPassageway* inside = OccupiedPassageway();
    if (inside == nullptr) {
        gameLocal.Error("%s tried to handle a passageway but did NOT have a passageway!", GetName());
    }
    if (inside->GetPendingMonster() == this && gameLocal.time - inside->GetEntryTime() > STUCK_MS) {
        gameLocal.Warning("%s has been stuck in a passageway for >30 secs, killing it off.", GetName());
        // Damage has to be enabled first for the killing blow to count. The base class is called
        // by name because the harvester's own Damage ignores hits it deals itself.
        entityFlags.takedamage = true;
        wqMonsterAI::Damage(this, this, vec3Zero, GIB_DAMAGE_DEF, 1.0f, -1);
        return;
    }
    wqAIPassageway* exit = ChooseExit(inside);
    // ExitIsClear has already scheduled the next attempt when it returns false, so nothing more is
    // needed here.
    if (!ExitIsClear(exit)) {
        return;
    }
    // The passageway is activated with the harvester as activator; the harvester itself comes out
    // when it receives EV_ExitPassageway.
    exit->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(this));
}

// Never returns null: with no targets, no candidates or a disabled choice it falls back to the
// passageway the harvester is in.
wqAIPassageway* wqHarvesterSimple::ChooseExit(wqAIPassageway* inside) {
    if (inside->targets.Num() == 0) {
        return inside;
    }
    const int insideFor = gameLocal.time - inside->GetEntryTime();
    zkEntity* foe = GetEnemy();
    // Sight mode needs an enemy, at most RANDOM_EXIT_AFTER_MS spent inside and a roll of 0 to 50,
    // which is 51 in 100. Otherwise exits are collected without looking for the enemy.
    const bool sightMode =
        !(insideFor > RANDOM_EXIT_AFTER_MS || foe == nullptr || gameLocal.RandomInt() % 100 > 50);
    const zkVec3 enemyPos = foe != nullptr ? foe->GetPhysics()->GetOrigin() : vec3Zero;
    zkList<wqAIPassageway*> candidates;
    CollectExits(inside, sightMode, enemyPos, candidates);
    wqAIPassageway* chosen = inside;
    if (candidates.Num() > 0) {
        // A roll of 71 to 99, 29 in 100, takes the candidate nearest to where the enemy was last
        // seen; otherwise any candidate is as likely as another.
        if (foe != nullptr && gameLocal.RandomInt() % 100 > 70) {
            float best = 0.0f;
            chosen = nullptr;
            for (int i = 0; i < candidates.Num(); i++) {
                const float distance = (candidates[i]->GetPhysics()->GetOrigin() - visibleEnemyPos).Length();
                if (chosen == nullptr || distance < best) {
                    chosen = candidates[i];
                    best = distance;
                }
            }
        } else {
            chosen = candidates[gameLocal.RandomInt() % candidates.Num()];
        }
    }
    if (!chosen->IsEnabled()) {
        chosen = inside;
    }
    // Comes after the test for being enabled, so a forced passageway is taken whether it is
    // enabled or not.
    if (wqAIPassageway* forced = AsPassageway(gameLocal.FindEntity(chosen->spawnArgs.GetString("force_passageway", "")));
        forced != nullptr) {
        chosen = forced;
    }
    return chosen;
}

void wqHarvesterSimple::CollectExits(wqAIPassageway* inside, bool sightMode, const zkVec3& enemyPos,
                                     zkList<wqAIPassageway*>& out) {
    // The entrance becomes a candidate only after a while. With a first attempt at about 6 seconds
    // and retries 3 seconds apart, that is from the second attempt on.
    if (gameLocal.time - inside->GetEntryTime() > ENTRANCE_CANDIDATE_AFTER_MS) {
        out.Append(inside);
    }
    zkEntity* foe = GetEnemy();
    for (int i = 0; i < inside->targets.Num() && out.Num() < MAX_EXIT_CANDIDATES; i++) {
        wqAIPassageway* target = AsPassageway(gameLocal.EntityForHandle(inside->targets[i]));
        if (target == nullptr) {
            continue;
        }
        if (sightMode) {
            traceResult_t trace;
            gameLocal.clip.Translation(trace, target->GetPhysics()->GetOrigin(), enemyPos, nullptr, mat3Identity,
                                       EXIT_SIGHT_MASK, target);
            // An exit is kept if the line to the enemy is clear or if the first thing it hits is
            // the enemy; the exit itself is left out of the trace.
            if (trace.fraction < 1.0f && gameLocal.GetTraceEntity(trace) != foe) {
                continue;
            }
            // ChooseExit measures its distances from this position, so it has to be updated before
            // the choice is made.
            visibleEnemyPos = enemyPos;
        }
        out.Append(target);
    }
}

void wqHarvesterSimple::SmashMoveable(zkEntity* moveable) {
    moveable->Damage(this, this, vec3Zero, GIB_DAMAGE_DEF, 1.0f, -1);
    moveable->BlockedByMover(this);
}

// Tests the room at the exit before the harvester is moved there. When an actor stands in the way
// it also schedules the next attempt, so callers must not post another.
bool wqHarvesterSimple::ExitIsClear(wqAIPassageway* exit) {
    const zkBounds& local = physicsObj.GetBounds();
    const zkVec3 point = exit->GetExitPosition();
    // The body's local bounds are shifted to the exit point without being turned: a minimum of
    // (-40, -40, 0) at (100, 0, 0) becomes (60, -40, 0).
    const zkBounds box(local.min + point, local.max + point);
    static zkEntity* touching[zkClip::MAX_GATHERED];
    const int count = gameLocal.clip.EntitiesTouchingBounds(box, -1, touching, zkClip::MAX_GATHERED);
    // Smashing a moveable may remove entities further down the list: they are looked up again by handle.
    zkList<int> handles;
    for (int i = 0; i < count; i++) {
        handles.Append(gameLocal.HandleOf(touching[i]));
    }
    for (int i = 0; i < handles.Num(); i++) {
        zkEntity* ent = gameLocal.EntityForHandle(handles[i]);
        // Hidden entities are passed over, which includes harvesters that are themselves waiting
        // inside a passageway.
        if (ent == nullptr || ent == this || ent->IsHidden()) {
            continue;
        }
        if (ent->IsType(zkActor::Type)) {
            gameLocal.Warning("Passageway exit blocked.\n");
            PostEventMS(&EV_Harvester_HandlePassageway, BLOCKED_RETRY_MS);
            if (ai_debugBrain.GetBool()) {
                RenderWorldDebugBounds(gameRenderWorld, zkVec4(1.0f, 1.0f, 0.0f, 1.0f), box, DEBUG_BOUNDS_MS);
            }
            // Moveables listed before the actor have already been smashed by this point.
            return false;
        }
        if (ent->IsType(wqMoveable::Type)) {
            SmashMoveable(ent);
        }
    }
    return true;
}

// ---- leaving ----

void wqHarvesterSimple::Event_ExitPassageway(zkEntity* ent) {
    wqAIPassageway* exit = AsPassageway(ent);
    if (OccupiedPassageway() == nullptr) {
        gameLocal.Error("%s tried to EXIT a passageway but did NOT have a curr passageway!", GetName());
    }
    if (exit != nullptr) {
        ExitPassageway(exit);
    }
}

void wqHarvesterSimple::ExitPassageway(wqAIPassageway* exit) {
    // CheckReaction uses this pair to mark down the passageway just left.
    lastPassageway = gameLocal.HandleOf(exit);
    lastExitTime = gameLocal.time;
    physicsObj.SetContents(OUTSIDE_CONTENTS);
    // Must be cleared, or the next entry would end in an error.
    passageway = 0;
    AI_ACTIVATED.Set(true);
    StopSound(INSIDE_SOUND_CHANNEL, true);
    const zkAngles angles = exit->GetPhysics()->GetAxis().ToAngles();
    // The move comes before Show, so the harvester is not seen at the place where it went in.
    Teleport(exit->GetExitPosition(), angles, exit);
    Show();
    // Both yaws are set together; otherwise the harvester would start turning towards its old
    // heading as soon as it appeared.
    idealYaw = currentYaw = angles.yaw;
    turnVelocity = 0.0f;
    const char* exitAnim = exit->spawnArgs.GetString("exit_anim", "");
    const int anim = exitAnim[0] != '\0' ? animator.GetAnim(exitAnim) : 0;
    // A passageway without an exit animation, or one naming an animation this model lacks, leaves
    // the current animations alone.
    if (anim != 0) {
        animator.ClearAllAnims(gameLocal.time, 0);
        torsoAnim.UpdateState();
        legsAnim.UpdateState();
        torsoAnim.idleAnim = false;
        legsAnim.idleAnim = false;
        // Both channels play the same animation, so that the whole body takes part.
        torsoAnim.PlayAnim(anim);
        legsAnim.PlayAnim(anim);
    }
}

// ---- moving and becoming solid ----

void wqHarvesterSimple::AnimMove() {
    // Wakes physics thinking before the step, then goes straight to zkAI's version.
    BecomeActive(THINK_PHYSICS);
    zkAI::AnimMove();
}

bool wqHarvesterSimple::TestAnimMoveMelee() { return TestMeleeBounds(); }

// Two harvesters that meet stop where they are and leave the rest of the step undone;
// pushable moveables are kicked aside even while the harvester stands still.
bool wqHarvesterSimple::ReactToAnimMoveBlocker(zkEntity* blocker) {
    if (blocker != nullptr && blocker != this && blocker->IsType(wqHarvesterSimple::Type)) {
        // Returning false is what leaves the rest of the step undone; any other blocker lets it go
        // on.
        StopMove(MOVERESULT_BLOCKED_MONSTER);
        return false;
    }
    KickPushableBlocker(blocker);
    return true;
}

// Only something that can take damage and really overlaps the body prevents it from becoming
// solid. The query by bounds merely gathers candidates.
bool wqHarvesterSimple::CanBecomeSolid() {
    static zkClipModel* touching[zkClip::MAX_GATHERED];
    const int count =
        gameLocal.clip.ClipModelsTouchingBounds(physicsObj.GetAbsBounds(), SOLID_TEST_MASK, touching, zkClip::MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        const zkClipModel* model = touching[i];
        zkEntity* owner = model->GetEntity();
        if (model->IsRenderModel() || owner == this || owner == nullptr) {
            continue;
        }
        if (owner->IsType(zkMoveable::Type)) {
            // A smashed moveable may be gone at once, and its clip model with it.
            const int handle = gameLocal.HandleOf(owner);
            SmashMoveable(owner);
            // A moveable that is gone no longer blocks; one that survived goes through the same
            // test as everything else.
            if (gameLocal.EntityForHandle(handle) == nullptr) {
                continue;
            }
        }
        // ClipContents tests the body's actual shape against the model, so touching the bounding
        // box alone does not count.
        if (owner->entityFlags.takedamage && physicsObj.ClipContents(model) != 0) {
            return false;
        }
    }
    return true;
}

// The script receives the answer as a number, 1 for yes and 0 for no.
void wqHarvesterSimple::Event_CanBecomeSolid() { zkThread::ReturnFloat(CanBecomeSolid() ? 1.0f : 0.0f); }
