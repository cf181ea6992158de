/*
 * Defines the platform layer's console variables with their start values: multiple instances are
 * off, and sys_cpustring asks for detection.
 */
#include "sys/PlatformCVars.h"

zkCVar win_allowMultipleInstances("win_allowMultipleInstances", "0", CVAR_SYSTEM | CVAR_BOOL,
                                  "allow multiple instances running concurrently");
zkCVar sys_arch("sys_arch", "", CVAR_SYSTEM | CVAR_INIT, "");
zkCVar sys_cpustring("sys_cpustring", "detect", CVAR_SYSTEM | CVAR_INIT, "");
zkCVar win_username("win_username", "", CVAR_SYSTEM | CVAR_INIT, "windows user name");
