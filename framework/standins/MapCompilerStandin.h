#ifndef FRAMEWORK_STANDINS_MAPCOMPILERSTANDIN_H
#define FRAMEWORK_STANDINS_MAPCOMPILERSTANDIN_H

// Stand-in until the map compiler exists: the "dmap" command that the common
// object registers. The map compiler replaces this file with its own.

#include "baselib/text/CmdArgs.h"

void Dmap_f(const zkCmdArgs& args);

#endif
