#ifndef ENGINE_SESSION_SESSIONCVARS_H
#define ENGINE_SESSION_SESSIONCVARS_H

// The cvars the session defines. Other subsystems that read one of them by
// name (the async client's guid, the menu's server rate) find it registered
// with the rest of the static cvars at start-up.

#include "framework/CVar.h"

// Frame capture: picture size, samples and tics per captured frame.
extern zkCVar com_aviDemoWidth;
extern zkCVar com_aviDemoHeight;
extern zkCVar com_aviDemoSamples;
extern zkCVar com_aviDemoTics;
extern zkCVar com_fixedTic;
extern zkCVar com_guid;
// The least time a map change shows its loading screen, in clock milliseconds.
extern zkCVar com_minLoadingMs;
extern zkCVar com_minTics;
extern zkCVar com_showAngles;
extern zkCVar com_showDemo;
extern zkCVar com_showTics;
extern zkCVar com_skipGameDraw;
extern zkCVar com_wipeSeconds;
extern zkCVar s_muteUnfocused;
extern zkCVar gui_configServerRate;

#endif
