/*
 * Declares shared event definitions so that separate source files can name the same zkEventDef
 * objects. Nothing is constructed here: each line promises one object that must be defined exactly
 * once in some source file. An event is sent by passing its definition's address to ProcessEvent
 * with the arguments after it, and RespondsTo takes the same object to ask whether a receiver
 * handles it.
 */
#ifndef GAME_ENTITYSCRIPTEVENTS_H
#define GAME_ENTITYSCRIPTEVENTS_H

// The script events of every entity, for code that posts or processes them.

#include "game/gamesys/Event.h"

// A const object at namespace scope has internal linkage by default in C++. The file that defines
// one of these must see its extern declaration first, or the definition stays private to that file
// and users elsewhere fail to link.
extern const zkEventDef EV_SetSkin;
extern const zkEventDef EV_DamageEntity;
extern const zkEventDef EV_DelayDamageEntity;
extern const zkEventDef EV_ResetGravity;
extern const zkEventDef EV_SetDeformation;
extern const zkEventDef EV_SetFloatKey;
extern const zkEventDef EV_SetVectorKey;
extern const zkEventDef EV_SetEntityKey;
extern const zkEventDef EV_SetContents;
extern const zkEventDef EV_SetClipmask;
extern const zkEventDef EV_SetPortalCollision;
extern const zkEventDef EV_SetPortalCollisionAgain;
extern const zkEventDef EV_KillBox;
extern const zkEventDef EV_GetName;
extern const zkEventDef EV_SetName;
extern const zkEventDef EV_ActivateTargets;
// The targets list of zkEntity holds handles, and ActivateTargets skips those that no longer
// resolve to an entity, so the list can be longer than the number of living targets.
extern const zkEventDef EV_NumTargets;
extern const zkEventDef EV_GetTarget;
extern const zkEventDef EV_RandomTarget;
extern const zkEventDef EV_BindToJoint;
extern const zkEventDef EV_RemoveBinds;
extern const zkEventDef EV_Bind;
extern const zkEventDef EV_BindPosition;
extern const zkEventDef EV_Unbind;
extern const zkEventDef EV_SetOwner;
extern const zkEventDef EV_SetModel;
extern const zkEventDef EV_SetSkinNumber;
extern const zkEventDef EV_GetShaderParm;
extern const zkEventDef EV_SetShaderParms;
extern const zkEventDef EV_SetColor;
extern const zkEventDef EV_GetColor;
extern const zkEventDef EV_IsHidden;
extern const zkEventDef EV_StartSoundShader;
// zkEntity::StartSound resolves a name through the spawn keys and honours a "min_" key, while
// StartSoundShader takes the shader itself and has no such delay. With a delay of 2 seconds and a
// last start at 3500 ms, a start at 5000 is refused (3500 > 3000) and one at 5500 plays.
extern const zkEventDef EV_StartSound;
// zkEntity::StopSound leaves the emitter allocated for the next start; FreeSoundEmitter is what
// releases it.
extern const zkEventDef EV_StopSound;
extern const zkEventDef EV_FadeSound;
extern const zkEventDef EV_GetWorldOrigin;
extern const zkEventDef EV_SetWorldOrigin;
extern const zkEventDef EV_GetOrigin;
extern const zkEventDef EV_SetOrigin;
extern const zkEventDef EV_GetAngles;
extern const zkEventDef EV_SetAngles;
extern const zkEventDef EV_GetLinearVelocity;
extern const zkEventDef EV_SetLinearVelocity;
extern const zkEventDef EV_GetAngularVelocity;
extern const zkEventDef EV_SetAngularVelocity;
extern const zkEventDef EV_GetSize;
extern const zkEventDef EV_SetSize;
extern const zkEventDef EV_GetMins;
extern const zkEventDef EV_GetMaxs;
extern const zkEventDef EV_Touches;
extern const zkEventDef EV_SetGuiParm;
extern const zkEventDef EV_SetGuiFloat;
extern const zkEventDef EV_GetNextKey;
extern const zkEventDef EV_SetKey;
extern const zkEventDef EV_GetKey;
extern const zkEventDef EV_GetIntKey;
extern const zkEventDef EV_GetFloatKey;
extern const zkEventDef EV_GetVectorKey;
extern const zkEventDef EV_GetEntityKey;
extern const zkEventDef EV_RestorePosition;
extern const zkEventDef EV_DistanceTo;
extern const zkEventDef EV_DistanceToPoint;
extern const zkEventDef EV_StartFx;
extern const zkEventDef EV_HasFunction;
extern const zkEventDef EV_CallFunction;
extern const zkEventDef EV_SetNeverDormant;
extern const zkEventDef EV_PostSpawn;
extern const zkEventDef EV_AppendFxToList;
extern const zkEventDef EV_AssignFx;
extern const zkEventDef EV_ClearSignal;
extern const zkEventDef EV_PlayRumble;
extern const zkEventDef EV_StopRumble;
extern const zkEventDef EV_DeadBeginState;
extern const zkEventDef EV_DeadEndState;
extern const zkEventDef EV_DeadTicker;
extern const zkEventDef EV_GlobalActivate;
extern const zkEventDef EV_GlobalBeginState;
extern const zkEventDef EV_GlobalDeactivate;
extern const zkEventDef EV_GlobalEndState;
extern const zkEventDef EV_GlobalTicker;

#endif
