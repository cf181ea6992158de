#ifndef SYS_PLATFORMCVARS_H
#define SYS_PLATFORMCVARS_H

// The platform layer's console variables.

#include "framework/CVar.h"

extern zkCVar win_allowMultipleInstances;
// The operating system's name, set by platform start-up.
extern zkCVar sys_arch;
// "detect", or forced processor words; afterwards the processor's description.
extern zkCVar sys_cpustring;
extern zkCVar win_username;

#endif
