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

ZK_CLASS_DECLARATION(wqMonsterAI, wqHawk)
    ZK_EVENT(EV_Hawk_PerchChatter, wqHawk::Event_PerchChatter)
    ZK_EVENT(EV_Hawk_PerchSquawk, wqHawk::Event_PerchSquawk)
    ZK_EVENT(EV_Hawk_CheckForTarget, wqHawk::Event_CheckForTarget)
    ZK_EVENT(EV_Hawk_CheckForEnemy, wqHawk::Event_CheckForEnemy)
    ZK_EVENT(EV_Hawk_LandAnim, wqHawk::Event_LandAnim)
    ZK_EVENT(EV_Hawk_PrelandAnim, wqHawk::Event_PrelandAnim)
    ZK_EVENT(EV_Hawk_IdleAnim, wqHawk::Event_IdleAnim)
    ZK_EVENT(EV_Hawk_ViderIdleAnim, wqHawk::Event_ViderIdleAnim)
    ZK_EVENT(EV_Hawk_FlyAnim, wqHawk::Event_FlyAnim)
    ZK_EVENT(EV_Hawk_GlideAnim, wqHawk::Event_GlideAnim)
    ZK_EVENT(EV_Hawk_TakeOffAnim, wqHawk::Event_TakeOffAnim)
    ZK_EVENT(EV_Hawk_TakeOffAnimB, wqHawk::Event_TakeOffAnimB)
ZK_END_CLASS

// Not built yet: the wqHawk keeps no state of its own.
void wqHawk::Spawn() {}
void wqHawk::Save(zkSaveGame* /*savefile*/) const {}
void wqHawk::Restore(zkRestoreGame* /*savefile*/) {}

// Not built yet: the wqHawk's handlers change nothing.
void wqHawk::Event_PerchChatter() {}
void wqHawk::Event_PerchSquawk() {}
void wqHawk::Event_CheckForTarget() {}
void wqHawk::Event_CheckForEnemy() {}
void wqHawk::Event_LandAnim() {}
void wqHawk::Event_PrelandAnim() {}
void wqHawk::Event_IdleAnim() {}
void wqHawk::Event_ViderIdleAnim() {}
void wqHawk::Event_FlyAnim() {}
void wqHawk::Event_GlideAnim() {}
void wqHawk::Event_TakeOffAnim() {}
void wqHawk::Event_TakeOffAnimB() {}

ZK_CLASS_DECLARATION(zkEntity, wqHawkTarget)
    ZK_EVENT(EV_HawkTarget_CallHawk, wqHawkTarget::Event_CallHawk)
    ZK_EVENT(EV_HawkTarget_ReleaseHawk, wqHawkTarget::Event_ReleaseHawk)
    ZK_EVENT(EV_HawkTarget_SetPerchState, wqHawkTarget::Event_SetPerchState)
ZK_END_CLASS

// Not built yet: the wqHawkTarget keeps no state of its own.
void wqHawkTarget::Spawn() {}
void wqHawkTarget::Save(zkSaveGame* /*savefile*/) const {}
void wqHawkTarget::Restore(zkRestoreGame* /*savefile*/) {}

// Not built yet: the wqHawkTarget's handlers change nothing.
void wqHawkTarget::Event_CallHawk(float, float, float) {}
void wqHawkTarget::Event_ReleaseHawk() {}
void wqHawkTarget::Event_SetPerchState(float) {}

ZK_CLASS_DECLARATION(wqMonsterAI, wqWraith)
    ZK_EVENT(EV_Wraith_Flee, wqWraith::Event_Flee)
    ZK_EVENT(EV_Wraith_Playanimmoveend, wqWraith::Event_Playanimmoveend)
    ZK_EVENT(EV_Wraith_FindEnemy, wqWraith::Event_FindEnemy)
    ZK_EVENT(EV_Activate, wqWraith::Event_Activate)
ZK_END_CLASS

// Not built yet: the wqWraith keeps no state of its own.
void wqWraith::Spawn() {}
void wqWraith::Save(zkSaveGame* /*savefile*/) const {}
void wqWraith::Restore(zkRestoreGame* /*savefile*/) {}

// Not built yet: the wqWraith's handlers change nothing.
void wqWraith::Event_Flee() {}
void wqWraith::Event_Playanimmoveend() {}
void wqWraith::Event_FindEnemy(int) { zkThread::ReturnEntity(nullptr); }
void wqWraith::Event_Activate(zkEntity*) {}
