#ifndef GAME_ENTITYEVENTDEFS_H
#define GAME_ENTITYEVENTDEFS_H

// Events the bind team step, target deactivation and trigger touching send
// to entities; classes answer those they care about.

#include "game/gamesys/Event.h"

extern const zkEventDef EV_ReachedPos;   // the linear motion ended inside the frame
extern const zkEventDef EV_ReachedAng;   // the angular motion ended inside the frame
extern const zkEventDef EV_TeamBlocked;  // to the team master: (blocked part, blocker)
extern const zkEventDef EV_PartBlocked;  // to the blocked part: (blocker)
extern const zkEventDef EV_Deactivate;   // a target deactivated by type
extern const zkEventDef EV_Touch;        // (toucher, trace) to a touched trigger
extern const zkEventDef EV_FindTargets;         // collects the "target" keys' entities
extern const zkEventDef EV_SpawnBind;           // binds as the spawn arguments ask
extern const zkEventDef EV_LoadReactions;       // builds the reaction list
extern const zkEventDef EV_UpdateCameraTarget;  // re-aims at the camera target
extern const zkEventDef EV_Hide;
extern const zkEventDef EV_Show;
extern const zkEventDef EV_Dispose;

#endif
