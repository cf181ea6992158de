/*
 * Declares the event objects that scripts and code use to address monsters, so that senders and
 * the class event tables refer to the same definitions. A sender names one of these objects, and
 * the receiving class's table leads from it to a member function. The prefix after EV_ groups the
 * events by the class family they belong to. For the monster base, that table and several of the
 * handlers are in MonsterAIEvents.cpp.
 */
#ifndef GAME_SPECIFIC_MONSTERS_MONSTEREVENTS_H
#define GAME_SPECIFIC_MONSTERS_MONSTEREVENTS_H

// The event vocabulary of the game's monsters and the entities they use,
// in the order their numbers are handed out: the monster base's own events
// first, then those of each monster and support class. A name in angle
// brackets is posted by code only. Names these classes share with other
// units ("<postspawn>", "activate", "enable", "disable", "<subtitleOff>",
// "<onProjectileLaunch>", "<appendFxToList>", "<AnimDone>") are not
// repeated here: they keep the numbers of their first definitions.

#include "game/gamesys/Event.h"

// A const object at namespace scope would be private to each source file; extern makes all of them
// share one. These lines construct nothing, so moving them changes no number by itself: that
// depends on the definitions, which this list should keep matching.
extern const zkEventDef EV_MonsterAI_AttackMissileEx;
// This event and the next are bound to Forward_ members in the base's table, while most of its
// neighbours go to Event_ members.
extern const zkEventDef EV_MonsterAI_FindReaction;
extern const zkEventDef EV_MonsterAI_UseReaction;
extern const zkEventDef EV_MonsterAI_SetMeleeRange;
extern const zkEventDef EV_MonsterAI_EnemyOnSide;
extern const zkEventDef EV_MonsterAI_HitCheck;
extern const zkEventDef EV_MonsterAI_CreateMonsterPortal;
extern const zkEventDef EV_MonsterAI_GetShootTarget;
extern const zkEventDef EV_MonsterAI_TriggerReactEnt;
// Does nothing for a hidden monster or one without a rotation of its own.
extern const zkEventDef EV_MonsterAI_InitialWallwalk;
extern const zkEventDef EV_MonsterAI_GetVehicle;
extern const zkEventDef EV_MonsterAI_EnemyAimingAtMe;
extern const zkEventDef EV_MonsterAI_ReachedEntity;
// Takes its choice from the receiver's enemy_on_spawn argument, so the sender passes nothing.
extern const zkEventDef EV_MonsterAI_EnemyOnSpawn;
extern const zkEventDef EV_MonsterAI_SpawnFX;
extern const zkEventDef EV_MonsterAI_SplashDamage;
// Moves the script to the empty state only if the pilot interface's control flag is set.
extern const zkEventDef EV_MonsterAI_SetVehicleState;
extern const zkEventDef EV_MonsterAI_FollowPath;
extern const zkEventDef EV_MonsterAI_GetLastReachableEnemyPos;
extern const zkEventDef EV_MonsterAI_EnemyIsA;
extern const zkEventDef EV_MonsterAI_Subtitle;
extern const zkEventDef EV_MonsterAI_EnableHeadlook;
extern const zkEventDef EV_MonsterAI_DisableHeadlook;
extern const zkEventDef EV_MonsterAI_EnableEyelook;
extern const zkEventDef EV_MonsterAI_DisableEyelook;
extern const zkEventDef EV_MonsterAI_FacingEnemy;
// Takes an int, where non-zero shows the bar. Repeating the current state has no effect.
extern const zkEventDef EV_MonsterAI_BossBar;
// Sets gravity and velocity directly, and so works even while falling is not allowed.
extern const zkEventDef EV_MonsterAI_FallNow;
// Takes an int and has to be sent again after each landing, which withdraws the permission.
extern const zkEventDef EV_MonsterAI_AllowFall;
extern const zkEventDef EV_MonsterAI_InPlayerFov;
extern const zkEventDef EV_MonsterAI_EnemyIsSpirit;
extern const zkEventDef EV_MonsterAI_EnemyIsPhysical;
extern const zkEventDef EV_MonsterAI_IsRagdoll;
extern const zkEventDef EV_MonsterAI_MoveDone;
extern const zkEventDef EV_MonsterAI_SetShootTarget;
extern const zkEventDef EV_MonsterAI_EnemyInGravityZone;
// Takes a vector whose parts are read as angles.
extern const zkEventDef EV_MonsterAI_SetLookOffset;
extern const zkEventDef EV_MonsterAI_SetHeadFocusRate;
extern const zkEventDef EV_MonsterAI_FlyZip;
extern const zkEventDef EV_MonsterAI_UseConsole;
// Takes the name of a melee definition and returns 1 or 0 to the calling thread.
extern const zkEventDef EV_MonsterAI_TestMeleeDef;
extern const zkEventDef EV_MonsterAI_EnemyInVehicle;
extern const zkEventDef EV_MonsterAI_EnemyOnWallwalk;
extern const zkEventDef EV_MonsterAI_AlertAI;
extern const zkEventDef EV_MonsterAI_TestAnimMoveBlocked;
extern const zkEventDef EV_MonsterAI_InGravityZone;
extern const zkEventDef EV_MonsterAI_StartSoundDelay;
extern const zkEventDef EV_MonsterAI_SetTeam;
extern const zkEventDef EV_MonsterAI_GetAttackPoint;
// Bound to a Forward_ member, like the reaction events above.
extern const zkEventDef EV_MonsterAI_HideNoDormant;
// Flips the setting and takes no value, so sending it twice changes nothing in the end.
extern const zkEventDef EV_MonsterAI_SoundOnModel;
extern const zkEventDef EV_MonsterAI_ActivatePhysics;
extern const zkEventDef EV_MonsterAI_IsVehicleDocked;
extern const zkEventDef EV_MonsterAI_EnemyInSpirit;
// Has the base's prefix but no row in wqMonsterAI's own table, unlike the base events above it.
extern const zkEventDef EV_MonsterAI_GetAttackNode;
// From here on the events belong to particular monsters and support classes and are absent from
// the base's table.
extern const zkEventDef EV_Inspector_Checkreactions;
extern const zkEventDef EV_Jetpack_RemoveJetFx;
extern const zkEventDef EV_Jetpack_CreateJetFx;
extern const zkEventDef EV_Jetpack_LaunchMine;
extern const zkEventDef EV_Jetpack_DodgeProjectile;
extern const zkEventDef EV_Jetpack_IsEnemySniping;
extern const zkEventDef EV_Jetpack_NumMines;
extern const zkEventDef EV_Jetpack_AppendHoverFx;
// The Keeper group repeats the name in most of its events. Several come in pairs that start and
// end or enable and disable something, so a change to one side usually concerns the other.
extern const zkEventDef EV_Keeper_KeeperStartBlast;
extern const zkEventDef EV_Keeper_KeeperEndBlast;
extern const zkEventDef EV_Keeper_KeeperUpdateTelepathicThrow;
extern const zkEventDef EV_Keeper_KeeperTelepathicThrow;
extern const zkEventDef EV_Keeper_KeeperStartTeleport;
extern const zkEventDef EV_Keeper_KeeperEndTeleport;
extern const zkEventDef EV_Keeper_KeeperTeleportExit;
extern const zkEventDef EV_Keeper_KeeperCreatePortal;
extern const zkEventDef EV_Keeper_KeeperEnableShield;
extern const zkEventDef EV_Keeper_KeeperDisableShield;
extern const zkEventDef EV_Keeper_AssignShieldFx;
extern const zkEventDef EV_Keeper_KeeperTrigger;
extern const zkEventDef EV_Keeper_KeeperTeleportEnter;
extern const zkEventDef EV_Keeper_KeeperStartHeadFx;
extern const zkEventDef EV_Keeper_KeeperEndHeadFx;
extern const zkEventDef EV_Keeper_AssignHeadFx;
extern const zkEventDef EV_Keeper_KeeperTriggerEntity;
extern const zkEventDef EV_Keeper_KeeperThrowEntity;
extern const zkEventDef EV_Keeper_KeeperGetTriggerEntity;
extern const zkEventDef EV_Keeper_KeeperGetThrowEntity;
extern const zkEventDef EV_Keeper_KeeperForceDisableShield;
extern const zkEventDef EV_Mutilated_AlertFriends;
extern const zkEventDef EV_Mutilated_DropBinds;
extern const zkEventDef EV_Mutilated_DropProjectiles;
// SpawnCase and the groups after it keep their own prefixes, so equal action names in different
// classes do not collide.
extern const zkEventDef EV_SpawnCase_CreateAI;
extern const zkEventDef EV_SpawnCase_Autotrigger;
extern const zkEventDef EV_SphereBoss_UpdateTarget;
extern const zkEventDef EV_SphereBoss_DirectMoveToPosition;
extern const zkEventDef EV_SphereBoss_GetCircleNode;
extern const zkEventDef EV_SphereBoss_SpinClouds;
extern const zkEventDef EV_SphereBoss_SetSeekScale;
extern const zkEventDef EV_Hawk_PerchChatter;
extern const zkEventDef EV_Hawk_PerchSquawk;
extern const zkEventDef EV_Hawk_CheckForTarget;
extern const zkEventDef EV_Hawk_CheckForEnemy;
extern const zkEventDef EV_Hawk_LandAnim;
extern const zkEventDef EV_Hawk_PrelandAnim;
extern const zkEventDef EV_Hawk_IdleAnim;
extern const zkEventDef EV_Hawk_ViderIdleAnim;
extern const zkEventDef EV_Hawk_FlyAnim;
extern const zkEventDef EV_Hawk_GlideAnim;
extern const zkEventDef EV_Hawk_TakeOffAnim;
extern const zkEventDef EV_Hawk_TakeOffAnimB;
extern const zkEventDef EV_Hawk_Hawkaction;
extern const zkEventDef EV_Hawk_PerchTicker;
// HawkTarget is a separate prefix from Hawk: these events are not part of the group above,
// although the names are close.
extern const zkEventDef EV_HawkTarget_CallHawk;
extern const zkEventDef EV_HawkTarget_ReleaseHawk;
extern const zkEventDef EV_HawkTarget_SetPerchState;
// The last group; a new class's events go after it if the numbers of the existing ones are to stay
// as they are.
extern const zkEventDef EV_Wraith_Flee;
extern const zkEventDef EV_Wraith_Playanimmoveend;
extern const zkEventDef EV_Wraith_FindEnemy;

#endif
