#include "game/standins/Monsters.h"

#include "game/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/Trigger.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/script/Thread.h"
#include "game/specific/monsters/MonsterEvents.h"
#include "game/specific/weapons/Projectile.h"

ZK_CLASS_DECLARATION(wqMonsterAI, wqJetpackHarvesterSimple)
    ZK_EVENT(EV_Jetpack_RemoveJetFx, wqJetpackHarvesterSimple::Event_RemoveJetFx)
    ZK_EVENT(EV_Activate, wqJetpackHarvesterSimple::Event_Activate)
    ZK_EVENT(EV_Jetpack_CreateJetFx, wqJetpackHarvesterSimple::Event_CreateJetFx)
    ZK_EVENT(EV_Jetpack_LaunchMine, wqJetpackHarvesterSimple::Event_LaunchMine)
    ZK_EVENT(EV_AppendFxToList, wqJetpackHarvesterSimple::Event_AppendFxToList)
    ZK_EVENT(EV_Projectile_OnProjectileLaunch, wqJetpackHarvesterSimple::Event_OnProjectileLaunch)
    ZK_EVENT(EV_Jetpack_DodgeProjectile, wqJetpackHarvesterSimple::Event_DodgeProjectile)
    ZK_EVENT(EV_Jetpack_IsEnemySniping, wqJetpackHarvesterSimple::Event_IsEnemySniping)
    ZK_EVENT(EV_Jetpack_NumMines, wqJetpackHarvesterSimple::Event_NumMines)
    ZK_EVENT(EV_Jetpack_AppendHoverFx, wqJetpackHarvesterSimple::Event_AppendHoverFx)
ZK_END_CLASS

// Not built yet: the wqJetpackHarvesterSimple keeps no state of its own.
void wqJetpackHarvesterSimple::Spawn() {}
void wqJetpackHarvesterSimple::Save(zkSaveGame* /*savefile*/) const {}
void wqJetpackHarvesterSimple::Restore(zkRestoreGame* /*savefile*/) {}

// Not built yet: the wqJetpackHarvesterSimple's handlers change nothing.
void wqJetpackHarvesterSimple::Event_RemoveJetFx() {}
void wqJetpackHarvesterSimple::Event_Activate(zkEntity*) {}
void wqJetpackHarvesterSimple::Event_CreateJetFx() {}
void wqJetpackHarvesterSimple::Event_LaunchMine(int) {}
void wqJetpackHarvesterSimple::Event_AppendFxToList(zkEntity*) {}
void wqJetpackHarvesterSimple::Event_OnProjectileLaunch(zkEntity*) {}
void wqJetpackHarvesterSimple::Event_DodgeProjectile(zkEntity*) {}
void wqJetpackHarvesterSimple::Event_IsEnemySniping() { zkThread::ReturnInt(0); }
void wqJetpackHarvesterSimple::Event_NumMines() { zkThread::ReturnFloat(0.0f); }
void wqJetpackHarvesterSimple::Event_AppendHoverFx(zkEntity*) {}

ZK_CLASS_DECLARATION(wqMonsterAI, wqKeeperSimple)
    ZK_EVENT(EV_Keeper_KeeperStartBlast, wqKeeperSimple::Event_KeeperStartBlast)
    ZK_EVENT(EV_Keeper_KeeperEndBlast, wqKeeperSimple::Event_KeeperEndBlast)
    ZK_EVENT(EV_Keeper_KeeperUpdateTelepathicThrow, wqKeeperSimple::Event_KeeperUpdateTelepathicThrow)
    ZK_EVENT(EV_Keeper_KeeperTelepathicThrow, wqKeeperSimple::Event_KeeperTelepathicThrow)
    ZK_EVENT(EV_Keeper_KeeperStartTeleport, wqKeeperSimple::Event_KeeperStartTeleport)
    ZK_EVENT(EV_Keeper_KeeperEndTeleport, wqKeeperSimple::Event_KeeperEndTeleport)
    ZK_EVENT(EV_Keeper_KeeperTeleportExit, wqKeeperSimple::Event_KeeperTeleportExit)
    ZK_EVENT(EV_Keeper_KeeperCreatePortal, wqKeeperSimple::Event_KeeperCreatePortal)
    ZK_EVENT(EV_Keeper_KeeperEnableShield, wqKeeperSimple::Event_KeeperEnableShield)
    ZK_EVENT(EV_Keeper_KeeperDisableShield, wqKeeperSimple::Event_KeeperDisableShield)
    ZK_EVENT(EV_Keeper_AssignShieldFx, wqKeeperSimple::Event_AssignShieldFx)
    ZK_EVENT(EV_Keeper_KeeperTrigger, wqKeeperSimple::Event_KeeperTrigger)
    ZK_EVENT(EV_Keeper_KeeperTeleportEnter, wqKeeperSimple::Event_KeeperTeleportEnter)
    ZK_EVENT(EV_Keeper_KeeperStartHeadFx, wqKeeperSimple::Event_KeeperStartHeadFx)
    ZK_EVENT(EV_Keeper_KeeperEndHeadFx, wqKeeperSimple::Event_KeeperEndHeadFx)
    ZK_EVENT(EV_Keeper_AssignHeadFx, wqKeeperSimple::Event_AssignHeadFx)
    ZK_EVENT(EV_Keeper_KeeperTriggerEntity, wqKeeperSimple::Event_KeeperTriggerEntity)
    ZK_EVENT(EV_Keeper_KeeperThrowEntity, wqKeeperSimple::Event_KeeperThrowEntity)
    ZK_EVENT(EV_Keeper_KeeperGetTriggerEntity, wqKeeperSimple::Event_KeeperGetTriggerEntity)
    ZK_EVENT(EV_Keeper_KeeperGetThrowEntity, wqKeeperSimple::Event_KeeperGetThrowEntity)
    ZK_EVENT(EV_Keeper_KeeperForceDisableShield, wqKeeperSimple::Event_KeeperForceDisableShield)
ZK_END_CLASS

// Not built yet: the wqKeeperSimple keeps no state of its own.
void wqKeeperSimple::Spawn() {}
void wqKeeperSimple::Save(zkSaveGame* /*savefile*/) const {}
void wqKeeperSimple::Restore(zkRestoreGame* /*savefile*/) {}

// Not built yet: the wqKeeperSimple's handlers change nothing.
void wqKeeperSimple::Event_KeeperStartBlast(zkEntity*) {}
void wqKeeperSimple::Event_KeeperEndBlast() {}
void wqKeeperSimple::Event_KeeperUpdateTelepathicThrow() {}
void wqKeeperSimple::Event_KeeperTelepathicThrow() {}
void wqKeeperSimple::Event_KeeperStartTeleport() {}
void wqKeeperSimple::Event_KeeperEndTeleport() {}
void wqKeeperSimple::Event_KeeperTeleportExit() {}
void wqKeeperSimple::Event_KeeperCreatePortal() {}
void wqKeeperSimple::Event_KeeperEnableShield() {}
void wqKeeperSimple::Event_KeeperDisableShield() {}
void wqKeeperSimple::Event_AssignShieldFx(zkEntity*) {}
void wqKeeperSimple::Event_KeeperTrigger() {}
void wqKeeperSimple::Event_KeeperTeleportEnter() {}
void wqKeeperSimple::Event_KeeperStartHeadFx() {}
void wqKeeperSimple::Event_KeeperEndHeadFx() {}
void wqKeeperSimple::Event_AssignHeadFx(zkEntity*) {}
void wqKeeperSimple::Event_KeeperTriggerEntity(zkEntity*) {}
void wqKeeperSimple::Event_KeeperThrowEntity(zkEntity*) {}
void wqKeeperSimple::Event_KeeperGetTriggerEntity() { zkThread::ReturnEntity(nullptr); }
void wqKeeperSimple::Event_KeeperGetThrowEntity() { zkThread::ReturnEntity(nullptr); }
void wqKeeperSimple::Event_KeeperForceDisableShield() {}

ZK_CLASS_DECLARATION(wqMonsterAI, wqMutate)
    ZK_EVENT(EV_Projectile_OnProjectileLaunch, wqMutate::Event_OnProjectileLaunch)
ZK_END_CLASS

// Not built yet: the wqMutate's handlers change nothing.
void wqMutate::Event_OnProjectileLaunch(zkEntity*) {}

ZK_CLASS_DECLARATION(wqMonsterAI, wqMutilatedHuman)
    ZK_EVENT(EV_Mutilated_AlertFriends, wqMutilatedHuman::Event_AlertFriends)
    ZK_EVENT(EV_Mutilated_DropBinds, wqMutilatedHuman::Event_DropBinds)
    ZK_EVENT(EV_Mutilated_DropProjectiles, wqMutilatedHuman::Event_DropProjectiles)
ZK_END_CLASS

// Not built yet: the wqMutilatedHuman keeps no state of its own.
void wqMutilatedHuman::Spawn() {}
void wqMutilatedHuman::Save(zkSaveGame* /*savefile*/) const {}
void wqMutilatedHuman::Restore(zkRestoreGame* /*savefile*/) {}

// Not built yet: the wqMutilatedHuman's handlers change nothing.
void wqMutilatedHuman::Event_AlertFriends() {}
void wqMutilatedHuman::Event_DropBinds() {}
void wqMutilatedHuman::Event_DropProjectiles() {}

ZK_CLASS_DECLARATION(wqMonsterAI, wqPossessedVider)
ZK_END_CLASS

// Not built yet: the wqPossessedVider keeps no state of its own.
void wqPossessedVider::Spawn() {}
void wqPossessedVider::Save(zkSaveGame* /*savefile*/) const {}
void wqPossessedVider::Restore(zkRestoreGame* /*savefile*/) {}

ZK_CLASS_DECLARATION(wqMonsterAI, wqSphereBoss)
    ZK_EVENT(EV_SphereBoss_UpdateTarget, wqSphereBoss::Event_UpdateTarget)
    ZK_EVENT(EV_SphereBoss_DirectMoveToPosition, wqSphereBoss::Event_DirectMoveToPosition)
    ZK_EVENT(EV_SphereBoss_GetCircleNode, wqSphereBoss::Event_GetCircleNode)
    ZK_EVENT(EV_SphereBoss_SpinClouds, wqSphereBoss::Event_SpinClouds)
    ZK_EVENT(EV_SphereBoss_SetSeekScale, wqSphereBoss::Event_SetSeekScale)
ZK_END_CLASS

// Not built yet: the wqSphereBoss keeps no state of its own.
void wqSphereBoss::Spawn() {}
void wqSphereBoss::Save(zkSaveGame* /*savefile*/) const {}
void wqSphereBoss::Restore(zkRestoreGame* /*savefile*/) {}

// Not built yet: the wqSphereBoss's other handlers change nothing.
void wqSphereBoss::Event_UpdateTarget() {}

// The straight flight every flying monster shares: the running move ends, then the point is flown at.
void wqSphereBoss::Event_DirectMoveToPosition(const zkVec3* pos) {
    StopMove(MOVERESULT_DONE);
    DirectMoveToPosition(*pos);
}
void wqSphereBoss::Event_GetCircleNode() { zkThread::ReturnEntity(nullptr); }
void wqSphereBoss::Event_SpinClouds(float) {}
void wqSphereBoss::Event_SetSeekScale(float) {}
