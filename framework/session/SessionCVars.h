/*
 * Declares the configuration variables of the session for use by other sources. These lines create
 * nothing: each variable needs exactly one definition in a source file.
 */
#ifndef FRAMEWORK_SESSION_SESSIONCVARS_H
#define FRAMEWORK_SESSION_SESSIONCVARS_H

// The cvars the session defines.

#include "framework/CVar.h"

extern zkCVar com_fixedTic;
extern zkCVar com_minTics;
extern zkCVar com_showTics;
extern zkCVar com_showAngles;
extern zkCVar com_skipGameDraw;
extern zkCVar com_wipeSeconds;
extern zkCVar s_muteUnfocused;
extern zkCVar com_aviDemoWidth;
extern zkCVar com_aviDemoHeight;
extern zkCVar com_aviDemoSamples;
extern zkCVar com_aviDemoTics;
extern zkCVar com_showDemo;

#endif
