#ifndef MAPCOMPILER_DMAPCOMMAND_H
#define MAPCOMPILER_DMAPCOMMAND_H

// The "dmap" console command, which the common object registers.

#include "baselib/text/CmdArgs.h"

void Dmap_f(const zkCmdArgs& args);

#endif
