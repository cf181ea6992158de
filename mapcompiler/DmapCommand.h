#ifndef MAPCOMPILER_DMAPCOMMAND_H
#define MAPCOMPILER_DMAPCOMMAND_H

// The "dmap" console command, which the program's start-up wiring hands to
// the common object to register.

#include "baselib/text/CmdArgs.h"

void Dmap_f(const zkCmdArgs& args);

#endif
