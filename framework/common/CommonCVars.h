#ifndef FRAMEWORK_COMMON_COMMONCVARS_H
#define FRAMEWORK_COMMON_COMMONCVARS_H

// The cvars declared by the common object's start-up, frame, binding and
// machine classification code (the print core's are in framework/CommonLocal.h).

#include "framework/CVar.h"

// Frame and async tic.
extern zkCVar com_preciseTic;
extern zkCVar timescale;
extern zkCVar com_asyncInput;
extern zkCVar com_speeds;

// Game-module binding.
extern zkCVar com_activeGameModule;
extern zkCVar com_nextGameModule;

// Machine classification.
extern zkCVar com_machineSpec;
extern zkCVar com_videoRam;

// The rest of the common unit's own cvars that the engine reads.
extern zkCVar com_forceGenericSIMD;
extern zkCVar com_skipRenderer;

#endif
