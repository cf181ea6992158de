// The monster base's event table. The start-up events, the boss bar, the
// fall switches, the look offset, the melee test and the hide and sound
// switches are handled here; the reactions in MonsterReactions.cpp, zipping,
// attack points and facing in MonsterMovement.cpp, and the other questions
// and switches in MonsterScriptEvents.cpp.

#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/script/Thread.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/ai/MonsterEvents.h"
#include "ui/UserInterface.h"

namespace {
// Stored as a positive speed; Event_FallNow negates it to point down the world's z axis.
constexpr float FALL_NOW_SPEED = 500.0f;
}  // namespace

// Each row ties an event to the member that answers it, and zkAI is named as the parent class.
// Handlers receive their arguments in the types they declare, such as an int for a switch or a
// const zkVec3* for a vector, so a changed signature has to stay in step with the event's
// definition. Rows with a Forward_ handler and rows with an Event_ handler are registered in the
// same way.
ZK_CLASS_DECLARATION(zkAI, wqMonsterAI)
    ZK_EVENT(EV_MonsterAI_AttackMissileEx, wqMonsterAI::Event_AttackMissileEx)
    ZK_EVENT(EV_MonsterAI_FindReaction, wqMonsterAI::Forward_FindReaction)
    ZK_EVENT(EV_MonsterAI_UseReaction, wqMonsterAI::Forward_UseReaction)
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
    ZK_EVENT(EV_PostSpawn, wqMonsterAI::Forward_PostSpawn)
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
    ZK_EVENT(EV_MonsterAI_EnemyIsSpirit, wqMonsterAI::Forward_EnemyIsSpirit)
    ZK_EVENT(EV_MonsterAI_EnemyIsPhysical, wqMonsterAI::Forward_EnemyIsPhysical)
    ZK_EVENT(EV_MonsterAI_IsRagdoll, wqMonsterAI::Event_IsRagdoll)
    ZK_EVENT(EV_MonsterAI_MoveDone, wqMonsterAI::Event_MoveDone)
    ZK_EVENT(EV_MonsterAI_SetShootTarget, wqMonsterAI::Event_SetShootTarget)
    ZK_EVENT(EV_MonsterAI_EnemyInGravityZone, wqMonsterAI::Event_EnemyInGravityZone)
    ZK_EVENT(EV_MonsterAI_SetLookOffset, wqMonsterAI::Event_SetLookOffset)
    ZK_EVENT(EV_MonsterAI_SetHeadFocusRate, wqMonsterAI::Event_SetHeadFocusRate)
    ZK_EVENT(EV_MonsterAI_FlyZip, wqMonsterAI::Forward_FlyZip)
    ZK_EVENT(EV_MonsterAI_UseConsole, wqMonsterAI::Event_UseConsole)
    ZK_EVENT(EV_MonsterAI_TestMeleeDef, wqMonsterAI::Event_TestMeleeDef)
    ZK_EVENT(EV_MonsterAI_EnemyInVehicle, wqMonsterAI::Event_EnemyInVehicle)
    ZK_EVENT(EV_MonsterAI_EnemyOnWallwalk, wqMonsterAI::Event_EnemyOnWallwalk)
    ZK_EVENT(EV_MonsterAI_AlertAI, wqMonsterAI::Event_AlertAI)
    ZK_EVENT(EV_MonsterAI_TestAnimMoveBlocked, wqMonsterAI::Event_TestAnimMoveBlocked)
    ZK_EVENT(EV_MonsterAI_InGravityZone, wqMonsterAI::Event_InGravityZone)
    ZK_EVENT(EV_MonsterAI_StartSoundDelay, wqMonsterAI::Event_StartSoundDelay)
    ZK_EVENT(EV_MonsterAI_SetTeam, wqMonsterAI::Event_SetTeam)
    ZK_EVENT(EV_MonsterAI_GetAttackPoint, wqMonsterAI::Forward_GetAttackPoint)
    ZK_EVENT(EV_MonsterAI_HideNoDormant, wqMonsterAI::Forward_HideNoDormant)
    ZK_EVENT(EV_MonsterAI_SoundOnModel, wqMonsterAI::Event_SoundOnModel)
    ZK_EVENT(EV_MonsterAI_ActivatePhysics, wqMonsterAI::Event_ActivatePhysics)
    ZK_EVENT(EV_MonsterAI_IsVehicleDocked, wqMonsterAI::Event_IsVehicleDocked)
    ZK_EVENT(EV_MonsterAI_EnemyInSpirit, wqMonsterAI::Event_EnemyInSpirit)
ZK_END_CLASS

// ---- handled here ----

void wqMonsterAI::Event_InitialWallwalk() { InitialWallwalk(); }

// Scans the client slots, which are the first numClients entries of the entity list, and keeps the
// nearest by squared distance. Squares order the same way as lengths, so no square root is needed:
// players 30 and 40 units away compare as 900 and 1600. Returns null when every slot is empty.
// Health and visibility play no part in the choice.
zkEntity* wqMonsterAI::GetClosestPlayer() const {
    zkEntity* closest = nullptr;
    float best = 0.0f;
    for (int i = 0; i < gameLocal.numClients; i++) {
        zkEntity* player = gameLocal.entities[i];
        // A client slot can be empty in the middle of the range, so the scan goes on instead of
        // stopping.
        if (player == nullptr) {
            continue;
        }
        const float distance = (player->GetPhysics()->GetOrigin() - GetPhysics()->GetOrigin()).LengthSqr();
        // The null test lets the first player found win whatever best holds, so its starting 0 is
        // never compared. The strict less-than keeps the lower slot when two players are equally
        // far.
        if (closest == nullptr || distance < best) {
            closest = player;
            best = distance;
        }
    }
    return closest;
}

// Picks a first enemy from the monster's spawn arguments. Without the key the current enemy is
// left as it is.
void wqMonsterAI::Event_EnemyOnSpawn() {
    const zkDictPair* key = spawnArgs.FindKey("enemy_on_spawn");
    if (key == nullptr) {
        return;
    }
    const zkStr& value = key->GetValue();
    zkEntity* chosen = nullptr;
    // Both words lead to the same choice, the nearest player, with no test of view.
    if (value == "closest_player" || value == "players_in_view") {
        chosen = GetClosestPlayer();
    }
    // Reached for an ordinary entity name, and also when a player word found no player; the word
    // itself is then looked up as a name.
    if (chosen == nullptr) {
        chosen = gameLocal.FindEntity(value.c_str());
    }
    // SetEnemy takes an actor, so the type test has to come before the static_cast. A name that
    // belongs to another kind of entity leaves the enemy unchanged.
    if (chosen != nullptr && chosen->IsType(zkActor::Type)) {
        SetEnemy(static_cast<zkActor*>(chosen));
    }
}

// A pilot the vehicle's script events took control of waits for them in the empty state.
void wqMonsterAI::Event_SetVehicleState() {
    if (pilotInterface.GetControlFlag()) {
        SetState(EMPTY_STATE);
    }
}

// Acts only when the wanted state differs from bossBarShown, so a script may repeat the call
// without sending the HUD event again. Any non-zero value means show. With no local player or no
// HUD the flag stays as it was, and a later call can still take effect.
void wqMonsterAI::Event_BossBar(int show) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || player->hud == nullptr) {
        return;
    }
    if (bossBarShown && show == 0) {
        HideBossBar();
    } else if (!bossBarShown && show != 0) {
        player->hud->HandleNamedEvent("ShowProgressBar");
        player->hud->SetStateBool("progressbar", true);
        // From here on UpdateBossBar feeds the bar with the health fraction each frame that it
        // runs.
        bossBarShown = true;
    }
}

// Does not test bossBarShown itself; Event_BossBar does that before calling. Without a HUD it
// returns before the flag is cleared.
void wqMonsterAI::HideBossBar() {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || player->hud == nullptr) {
        return;
    }
    // Clearing the flag is what stops UpdateBossBar from writing progress and redrawing.
    bossBarShown = false;
    player->hud->HandleNamedEvent("HideProgressBar");
    player->hud->StateChanged(gameLocal.time);
}

// Throws the monster down at once, without waiting for CheckFalling's delay. Gravity is reset to
// world down first, because wall walking may have turned it towards a wall or ceiling. AI_FALLING
// is not set here; CheckFalling does that on its own terms.
void wqMonsterAI::Event_FallNow() {
    physicsObj.SetGravity(zkVec3(0.0f, 0.0f, -STANDARD_GRAVITY));
    // Replaces the whole velocity, so any sideways motion is lost too.
    physicsObj.SetLinearVelocity(zkVec3(0.0f, 0.0f, -FALL_NOW_SPEED));
}

// The permission lasts for one fall: CheckFalling clears canFall on landing, so a script has to
// allow the next fall again.
void wqMonsterAI::Event_AllowFall(int allow) { canFall = allow != 0; }

// The vector carries angles in degrees, not a position: x, y and z become the first, second and
// third angle, the second being yaw.
void wqMonsterAI::Event_SetLookOffset(const zkVec3* offset) { lookOffset = zkAngles(offset->x, offset->y, offset->z); }

// Script threads take the result as a float, so the boolean goes back as 1 or 0.
void wqMonsterAI::Event_TestMeleeDef(const char* meleeDefName) {
    zkThread::ReturnFloat(TestMeleeDef(meleeDefName) ? 1.0f : 0.0f);
}

// A toggle without an argument: a second call restores the earlier setting, so a caller has to
// know how many calls came before.
void wqMonsterAI::Event_SoundOnModel() { soundOnModel = !soundOnModel; }
