/*
 * Runs a cycle in which one trigger handler flips the case between open and closed and the end of
 * each animation prepares the next step. Event_Activate lets the current monster out and flips the
 * state; Event_AnimDone then either arms the automatic close or makes a new monster, and picks the
 * animation for the next trigger. The monster is held by handle, and the count of monsters made,
 * checked against the limit, decides whether CreateAI does anything.
 */
#include "game/specific/props/SpawnCase.h"

#include "game/actors/Actor.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/gamesys/Utils.h"
#include "game/specific/ai/MonsterEvents.h"

extern const zkEventDef EV_Activate;

ZK_CLASS_DECLARATION(wqAnimated, wqAISpawnCase)
    ZK_EVENT(EV_Activate, wqAISpawnCase::ForwardActivate)
    ZK_EVENT(EV_SpawnCase_CreateAI, wqAISpawnCase::CreateAI)
    ZK_EVENT(EV_SpawnCase_Autotrigger, wqAISpawnCase::Event_AutoTrigger)
ZK_END_CLASS

namespace {
constexpr const char* MONSTER_KEY_PREFIX = "ent_";

// A vector of the three components in the axes.
zkVec3 InAxes(const zkVec3& v, const zkMat3& axis) { return v.x * axis[0] + v.y * axis[1] + v.z * axis[2]; }
}  // namespace

void wqAISpawnCase::Spawn() {
    opened = false;
    spawnCount = 0;
    autoRetriggerPending = false;
    queuedActivations = 0;
    RebuildMonsterArgs();
    GetPhysics()->SetContents(CASE_CONTENTS);
    // Posted rather than called, so the first monster is made from the event queue once spawning
    // is over.
    PostEventMS(&EV_SpawnCase_CreateAI, 0);
}

// Derived from spawnArgs alone, so Save leaves it out and Restore builds it again.
void wqAISpawnCase::RebuildMonsterArgs() {
    monsterArgs.Clear();
    wqUtils::CopyEveryKeyByPrefix(spawnArgs, monsterArgs, MONSTER_KEY_PREFIX);
}

void wqAISpawnCase::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(monster);
    savefile->WriteBool(opened);
    savefile->WriteInt(spawnCount);
    savefile->WriteBool(autoRetriggerPending);
    savefile->WriteInt(queuedActivations);
}

void wqAISpawnCase::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(monster);
    savefile->ReadBool(opened);
    savefile->ReadInt(spawnCount);
    savefile->ReadBool(autoRetriggerPending);
    savefile->ReadInt(queuedActivations);
    if (spawnCount < 0 || queuedActivations < 0) {
        savefile->Error("wqAISpawnCase::Restore: '%s' has %d monsters made and %d triggers queued", GetName(),
                        spawnCount, queuedActivations);
    }
    RebuildMonsterArgs();
}

zkEntity* wqAISpawnCase::GetMonster() const { return gameLocal.EntityForHandle(monster); }

// A negative limit means no limit and 0 means no monster. With "max_monsters" 2, counts 0 and 1
// pass and 2 is refused.
bool wqAISpawnCase::BelowLimit() const {
    const int limit = spawnArgs.GetInt("max_monsters", "1");
    return limit < 0 || spawnCount < limit;
}

// An early return leaves the old handle in place, which is how Event_Activate can tell that no new
// monster was made.
void wqAISpawnCase::CreateAI() {
    const char* defName = spawnArgs.GetString("def_monster");
    if (defName[0] == '\0' || !BelowLimit()) {
        return;
    }
    // A definition that does not exist makes no monster; the case goes on animating.
    if (gameLocal.FindEntityDefDict(defName, false) == nullptr) {
        return;
    }
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const zkMat3& axis = GetPhysics()->GetAxis();
    zkVec3 offset = vec3Zero;
    spawnArgs.GetVector("monster_offset", "0 0 0", offset);
    // A copy, so the keys of this one monster stay out of monsterArgs; being set last, they win
    // over copied keys of the same name.
    zkDict args = monsterArgs;
    args.Set("origin", (origin + InAxes(offset, axis)).ToString(2));
    args.Set("encased", "1");
    args.Set("encased_idle", spawnArgs.GetString("anim_encased_monster_idle", "encased_idle"));
    args.Set("encased_exit", spawnArgs.GetString("anim_encased_monster_exit", "encased_exit"));
    args.Set("encased_exit_offset", spawnArgs.GetString("encased_exit_offset", "0 0 0"));
    args.Set("rotation", axis.ToString(2));
    zkEntity* ent = gameLocal.SpawnObject(defName, &args);
    if (ent == nullptr) {
        return;
    }
    monster = gameLocal.HandleOf(ent);
    for (int i = 0; i < targets.Num(); i++) {
        if (ent->targets.FindIndex(targets[i]) < 0) {
            ent->targets.Append(targets[i]);
        }
    }
    PlaceMonster(ent);
    // Counted only after a successful spawn, so a failed one does not use up the limit.
    spawnCount++;
    if (spawnArgs.GetInt("monster_hide", "0") != 0) {
        ent->ProcessEvent(&EV_Hide);
    }
}

void wqAISpawnCase::PlaceMonster(zkEntity* ent) {
    const zkMat3& axis = GetPhysics()->GetAxis();
    zkActor* actor = ent->IsType(zkActor::Type) ? static_cast<zkActor*>(ent) : nullptr;
    if (spawnArgs.GetInt("rotated", "0") != 0) {
        ent->SetAxis(axis);
        ent->GetPhysics()->SetAxis(axis);
        ent->GetRenderEntity()->axis = axis;
        if (actor != nullptr) {
            actor->SetViewAxis(axis);
        }
        ent->Bind(this, true);
        return;
    }
    if (actor != nullptr) {
        actor->SetViewAxis(axis);
    }
    ent->Bind(this, false);
}

void wqAISpawnCase::Release(zkEntity* ent, zkEntity* activator) {
    ent->Unbind();
    ent->ProcessEvent(&EV_Activate, activator);
}

// With "triggered_spawn", the trigger that finds the monster hidden only shows it, still bound; a
// later trigger releases it.
void wqAISpawnCase::Event_Activate(zkEntity* activator) {
    if (autoRetriggerPending) {
        queuedActivations++;
        return;
    }
    const bool triggeredSpawn = spawnArgs.GetInt("triggered_spawn", "0") != 0;
    bool released = false;
    if (zkEntity* ent = GetMonster()) {
        if (ent->IsHidden()) {
            ent->ProcessEvent(&EV_Show);
            if (!triggeredSpawn) {
                Release(ent, activator);
                released = true;
            }
        } else {
            Release(ent, activator);
            released = true;
        }
    }
    wqAnimated::Event_Activate(activator);
    if (spawnArgs.GetInt("no_anim", "0") != 0) {
        const int releasedMonster = monster;
        ProcessEvent(&EV_SpawnCase_CreateAI);
        // Only a monster made just now waits hidden; at the limit none is made, and the
        // one just let out must not vanish.
        zkEntity* next = GetMonster();
        if (next != nullptr && monster != releasedMonster && released && triggeredSpawn) {
            next->ProcessEvent(&EV_Hide);
        }
    }
    // Flipped as the movement starts, so Event_AnimDone reads the state the case has just reached.
    opened = !opened;
}

void wqAISpawnCase::Event_AnimDone(int animIndex) {
    wqAnimated::Event_AnimDone(animIndex);
    const char* nextAnim;
    if (opened) {
        nextAnim = spawnArgs.GetString("anim_retrigger");
        const float delay = spawnArgs.GetFloat("auto_retrigger_delay", "-1");
        // A delay of 0 still closes the case by itself; a negative one, the default, turns that
        // off.
        if (delay >= 0.0f) {
            autoRetriggerPending = true;
            PostEventMS(&EV_SpawnCase_Autotrigger, SecondsToMs(delay));
        }
    } else {
        if (queuedActivations > 0) {
            // One queued trigger is replayed per closing: with two queued, the case opens and
            // closes once more before the second runs. Posting it lets CreateAI below finish
            // first, so the replay finds the new monster.
            queuedActivations--;
            PostEventMS(&EV_Activate, 0, this);
        }
        nextAnim = spawnArgs.GetString("anim");
        if (BelowLimit()) {
            CreateAI();
        }
    }
    SetAnim(animator.GetAnim(nextAnim));
}

void wqAISpawnCase::Event_AutoTrigger() {
    // Must be cleared before the event runs, or Event_Activate would queue this trigger and the
    // case would not close.
    autoRetriggerPending = false;
    ProcessEvent(&EV_Activate, this);
}
