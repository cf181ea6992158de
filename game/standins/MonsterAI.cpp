/*
 * Keeps the shared list of monsters and connects script events to the monster base class. A
 * monster joins the list when it is spawned or restored and leaves it when destroyed, so code that
 * walks the list does not meet a deleted object. Events arrive through the class table and run a
 * member function; since those functions return void, an answer goes back to the script through
 * zkThread. The small queries between the two parts read state such as the trigger flag, the push
 * flag and AI_DEAD without changing it.
 */
#include "game/standins/MonsterAI.h"

#include <cstring>

#include "game/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/script/Thread.h"
#include "game/specific/GameEvents.h"
#include "game/specific/monsters/MonsterEvents.h"

// The first name is the parent class, the second the class being described. Each row pairs an
// event with the member that handles it, so a new handler needs a row here as well as its
// definition below. EV_PostSpawn and EV_WqSubtitleOff are handled here too, although they lack the
// EV_MonsterAI_ prefix.
ZK_CLASS_DECLARATION(zkAI, wqMonsterAI)
    ZK_EVENT(EV_MonsterAI_AttackMissileEx, wqMonsterAI::Event_AttackMissileEx)
    ZK_EVENT(EV_MonsterAI_FindReaction, wqMonsterAI::Event_FindReaction)
    ZK_EVENT(EV_MonsterAI_UseReaction, wqMonsterAI::Event_UseReaction)
    ZK_EVENT(EV_MonsterAI_SetMeleeRange, wqMonsterAI::Event_SetMeleeRange)
    ZK_EVENT(EV_MonsterAI_EnemyOnSide, wqMonsterAI::Event_EnemyOnSide)
    ZK_EVENT(EV_MonsterAI_HitCheck, wqMonsterAI::Event_HitCheck)
    ZK_EVENT(EV_MonsterAI_CreateMonsterPortal, wqMonsterAI::Event_CreateMonsterPortal)
    ZK_EVENT(EV_MonsterAI_GetShootTarget, wqMonsterAI::Event_GetShootTarget)
    ZK_EVENT(EV_MonsterAI_TriggerReactEnt, wqMonsterAI::Event_TriggerReactEnt)
    ZK_EVENT(EV_MonsterAI_InitialWallwalk, wqMonsterAI::Event_InitialWallwalk)
    ZK_EVENT(EV_MonsterAI_GetVehicle, wqMonsterAI::Event_GetVehicle)
    ZK_EVENT(EV_MonsterAI_EnemyAimingAtMe, wqMonsterAI::Event_EnemyAimingAtMe)
    ZK_EVENT(EV_MonsterAI_ReachedEntity, wqMonsterAI::Event_ReachedEntity)
    ZK_EVENT(EV_MonsterAI_EnemyOnSpawn, wqMonsterAI::Event_EnemyOnSpawn)
    ZK_EVENT(EV_MonsterAI_SpawnFX, wqMonsterAI::Event_SpawnFX)
    ZK_EVENT(EV_MonsterAI_SplashDamage, wqMonsterAI::Event_SplashDamage)
    ZK_EVENT(EV_MonsterAI_SetVehicleState, wqMonsterAI::Event_SetVehicleState)
    ZK_EVENT(EV_PostSpawn, wqMonsterAI::Event_Postspawn)
    ZK_EVENT(EV_MonsterAI_FollowPath, wqMonsterAI::Event_FollowPath)
    ZK_EVENT(EV_MonsterAI_GetLastReachableEnemyPos, wqMonsterAI::Event_GetLastReachableEnemyPos)
    ZK_EVENT(EV_MonsterAI_EnemyIsA, wqMonsterAI::Event_EnemyIsA)
    ZK_EVENT(EV_MonsterAI_Subtitle, wqMonsterAI::Event_Subtitle)
    ZK_EVENT(EV_WqSubtitleOff, wqMonsterAI::Event_SubtitleOff)
    ZK_EVENT(EV_MonsterAI_EnableHeadlook, wqMonsterAI::Event_EnableHeadlook)
    ZK_EVENT(EV_MonsterAI_DisableHeadlook, wqMonsterAI::Event_DisableHeadlook)
    ZK_EVENT(EV_MonsterAI_EnableEyelook, wqMonsterAI::Event_EnableEyelook)
    ZK_EVENT(EV_MonsterAI_DisableEyelook, wqMonsterAI::Event_DisableEyelook)
    ZK_EVENT(EV_MonsterAI_FacingEnemy, wqMonsterAI::Event_FacingEnemy)
    ZK_EVENT(EV_MonsterAI_BossBar, wqMonsterAI::Event_BossBar)
    ZK_EVENT(EV_MonsterAI_FallNow, wqMonsterAI::Event_FallNow)
    ZK_EVENT(EV_MonsterAI_AllowFall, wqMonsterAI::Event_AllowFall)
    ZK_EVENT(EV_MonsterAI_InPlayerFov, wqMonsterAI::Event_InPlayerFov)
    ZK_EVENT(EV_MonsterAI_EnemyIsSpirit, wqMonsterAI::Event_EnemyIsSpirit)
    ZK_EVENT(EV_MonsterAI_EnemyIsPhysical, wqMonsterAI::Event_EnemyIsPhysical)
    ZK_EVENT(EV_MonsterAI_IsRagdoll, wqMonsterAI::Event_IsRagdoll)
    ZK_EVENT(EV_MonsterAI_MoveDone, wqMonsterAI::Event_MoveDone)
    ZK_EVENT(EV_MonsterAI_SetShootTarget, wqMonsterAI::Event_SetShootTarget)
    ZK_EVENT(EV_MonsterAI_EnemyInGravityZone, wqMonsterAI::Event_EnemyInGravityZone)
    ZK_EVENT(EV_MonsterAI_SetLookOffset, wqMonsterAI::Event_SetLookOffset)
    ZK_EVENT(EV_MonsterAI_SetHeadFocusRate, wqMonsterAI::Event_SetHeadFocusRate)
    ZK_EVENT(EV_MonsterAI_FlyZip, wqMonsterAI::Event_FlyZip)
    ZK_EVENT(EV_MonsterAI_UseConsole, wqMonsterAI::Event_UseConsole)
    ZK_EVENT(EV_MonsterAI_TestMeleeDef, wqMonsterAI::Event_TestMeleeDef)
    ZK_EVENT(EV_MonsterAI_EnemyInVehicle, wqMonsterAI::Event_EnemyInVehicle)
    ZK_EVENT(EV_MonsterAI_EnemyOnWallwalk, wqMonsterAI::Event_EnemyOnWallwalk)
    ZK_EVENT(EV_MonsterAI_AlertAI, wqMonsterAI::Event_AlertAI)
    ZK_EVENT(EV_MonsterAI_TestAnimMoveBlocked, wqMonsterAI::Event_TestAnimMoveBlocked)
    ZK_EVENT(EV_MonsterAI_InGravityZone, wqMonsterAI::Event_InGravityZone)
    ZK_EVENT(EV_MonsterAI_StartSoundDelay, wqMonsterAI::Event_StartSoundDelay)
    ZK_EVENT(EV_MonsterAI_SetTeam, wqMonsterAI::Event_SetTeam)
    ZK_EVENT(EV_MonsterAI_GetAttackPoint, wqMonsterAI::Event_GetAttackPoint)
    ZK_EVENT(EV_MonsterAI_HideNoDormant, wqMonsterAI::Event_HideNoDormant)
    ZK_EVENT(EV_MonsterAI_SoundOnModel, wqMonsterAI::Event_SoundOnModel)
    ZK_EVENT(EV_MonsterAI_ActivatePhysics, wqMonsterAI::Event_ActivatePhysics)
    ZK_EVENT(EV_MonsterAI_IsVehicleDocked, wqMonsterAI::Event_IsVehicleDocked)
    ZK_EVENT(EV_MonsterAI_EnemyInSpirit, wqMonsterAI::Event_EnemyInSpirit)
ZK_END_CLASS

void* wqReactionRef::GetReaction() const {
    // The null test must come first, because the last test reads through entity. Valid indexes run
    // from 0 to Num() - 1: with three reactions, 2 is accepted while 3 and -1 give null.
    if (entity == nullptr || index < 0 || index >= entity->reactions.Num()) {
        return nullptr;
    }
    // The pointer leaves as void*, so the caller has to know the type it casts to.
    return entity->reactions[index];
}

// One list for the whole class; it links nodes that live inside the monsters and does not own
// them.
zkLinkList<wqMonsterAI> wqMonsterAI::monsters;

// The node needs its owner before it is linked, or a walk of the list could not get from the node
// back to the monster.
wqMonsterAI::wqMonsterAI() { monsterNode.SetOwner(this); }

// Unlinks before the node's memory goes away; otherwise its neighbours would keep pointing into a
// deleted monster.
wqMonsterAI::~wqMonsterAI() { monsterNode.Remove(); }

// Construction alone does not list a monster; this step does, at the end, so the list follows
// spawn order.
void wqMonsterAI::Spawn() { monsterNode.AddToEnd(monsters); }

void wqMonsterAI::Save(zkSaveGame* /*savefile*/) const {}

// List membership is not written by Save, so it is rebuilt here. The order afterwards is the order
// in which monsters are restored.
void wqMonsterAI::Restore(zkRestoreGame* /*savefile*/) { monsterNode.AddToEnd(monsters); }

// The trigger is ignored: one flag gives the same answer for every trigger.
bool wqMonsterAI::ShouldTouchTrigger(zkEntity* /*trigger*/) const { return entityFlags.touchTriggers; }

// Both conditions are needed: a monster with the push flag set still does not push while it has no
// move command.
bool wqMonsterAI::CanPushEntities() const { return pushes && !HasNoMoveCommand(); }

zkStr wqMonsterAI::FormatName(const char* name) const {
    // Looks for a space only; a tab does not end the word. The name must not be null, since strchr
    // reads it at once.
    const char* blank = std::strchr(name, ' ');
    // The distance to the blank is the length to keep: for "guard one" it is 5, giving "guard". A
    // name that begins with a space gives an empty string, and one without a space comes back
    // whole.
    return blank != nullptr ? zkStr(name).Left(static_cast<int>(blank - name)) : zkStr(name);
}

// Reads AI_DEAD and not the entity's health field, so changing health alone does not alter this
// answer.
bool wqMonsterAI::IsScriptDead() const { return AI_DEAD.Get(); }

void wqMonsterAI::PrintDebugInfo() const { gameLocal.Printf("%s (%s)\n", GetName(), GetClassname()); }

// Not built yet: the monster base's handlers take their events, change
// nothing and give a script the neutral answer (0, no entity, the origin).
void wqMonsterAI::Event_AttackMissileEx(const char*, int) {}
// The null entity is still returned explicitly, because this call is the handler's only way to
// pass a result to the script.
void wqMonsterAI::Event_FindReaction(const char*) { zkThread::ReturnEntity(nullptr); }
void wqMonsterAI::Event_UseReaction() {}
void wqMonsterAI::Event_SetMeleeRange(float) {}
void wqMonsterAI::Event_EnemyOnSide() { zkThread::ReturnFloat(0.0f); }
void wqMonsterAI::Event_HitCheck(zkEntity*, const char*) { zkThread::ReturnInt(0); }
void wqMonsterAI::Event_CreateMonsterPortal() { zkThread::ReturnFloat(0.0f); }
void wqMonsterAI::Event_GetShootTarget() { zkThread::ReturnEntity(nullptr); }
void wqMonsterAI::Event_TriggerReactEnt() {}
void wqMonsterAI::Event_InitialWallwalk() {}
void wqMonsterAI::Event_GetVehicle() { zkThread::ReturnEntity(nullptr); }
void wqMonsterAI::Event_EnemyAimingAtMe() { zkThread::ReturnInt(0); }
void wqMonsterAI::Event_ReachedEntity(zkEntity*) { zkThread::ReturnInt(0); }
void wqMonsterAI::Event_EnemyOnSpawn() {}
void wqMonsterAI::Event_SpawnFX(const char*) {}
void wqMonsterAI::Event_SplashDamage(const char*) {}
void wqMonsterAI::Event_SetVehicleState() {}
void wqMonsterAI::Event_Postspawn() {}
void wqMonsterAI::Event_FollowPath(const char*) {}
// This is the world's origin, not a place near the monster or its enemy, so a script cannot tell
// it from a real position at that point.
void wqMonsterAI::Event_GetLastReachableEnemyPos() { zkThread::ReturnVector(vec3Zero); }
void wqMonsterAI::Event_EnemyIsA(const char*) { zkThread::ReturnInt(0); }
void wqMonsterAI::Event_Subtitle(int) {}
void wqMonsterAI::Event_SubtitleOff() {}
void wqMonsterAI::Event_EnableHeadlook() {}
void wqMonsterAI::Event_DisableHeadlook() {}
void wqMonsterAI::Event_EnableEyelook() {}
void wqMonsterAI::Event_DisableEyelook() {}
void wqMonsterAI::Event_FacingEnemy(float) { zkThread::ReturnInt(0); }
void wqMonsterAI::Event_BossBar(int) {}
void wqMonsterAI::Event_FallNow() {}
void wqMonsterAI::Event_AllowFall(int) {}
void wqMonsterAI::Event_InPlayerFov() { zkThread::ReturnInt(0); }
void wqMonsterAI::Event_EnemyIsSpirit(zkEntity*, zkEntity*) {}
void wqMonsterAI::Event_EnemyIsPhysical(zkEntity*, zkEntity*) {}
void wqMonsterAI::Event_IsRagdoll() { zkThread::ReturnInt(0); }
// The answer stays 0 however often it is asked, so a script must not wait for it to change.
void wqMonsterAI::Event_MoveDone() { zkThread::ReturnInt(0); }
void wqMonsterAI::Event_SetShootTarget(zkEntity*) {}
// The answer here is a float, while Event_InGravityZone gives an integer; keep each handler's
// result type when changing its body.
void wqMonsterAI::Event_EnemyInGravityZone() { zkThread::ReturnFloat(0.0f); }
// The vector comes by pointer and is not read, so nothing here depends on its being set.
void wqMonsterAI::Event_SetLookOffset(const zkVec3*) {}
void wqMonsterAI::Event_SetHeadFocusRate(float) {}
void wqMonsterAI::Event_FlyZip() {}
void wqMonsterAI::Event_UseConsole(zkEntity*) {}
void wqMonsterAI::Event_TestMeleeDef(const char*) { zkThread::ReturnFloat(0.0f); }
void wqMonsterAI::Event_EnemyInVehicle() { zkThread::ReturnInt(0); }
void wqMonsterAI::Event_EnemyOnWallwalk() { zkThread::ReturnInt(0); }
void wqMonsterAI::Event_AlertAI(zkEntity*, float) {}
void wqMonsterAI::Event_TestAnimMoveBlocked(const char*) { zkThread::ReturnEntity(nullptr); }
void wqMonsterAI::Event_InGravityZone() { zkThread::ReturnInt(0); }
// Unlike the other sound handler, this one has a result: 0 goes back with none of the four
// arguments read.
void wqMonsterAI::Event_StartSoundDelay(const char*, int, int, float) { zkThread::ReturnFloat(0.0f); }
void wqMonsterAI::Event_SetTeam(int) {}
void wqMonsterAI::Event_GetAttackPoint() { zkThread::ReturnVector(vec3Zero); }
// Does not call Hide, so IsHidden keeps its earlier answer.
void wqMonsterAI::Event_HideNoDormant() {}
void wqMonsterAI::Event_SoundOnModel() {}
// Separate from zkEntity::ActivatePhysics, which wakes the physics object; this event does not
// reach it.
void wqMonsterAI::Event_ActivatePhysics() {}
void wqMonsterAI::Event_IsVehicleDocked() {}
void wqMonsterAI::Event_EnemyInSpirit() { zkThread::ReturnInt(0); }
