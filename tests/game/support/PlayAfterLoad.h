#ifndef TESTS_GAME_SUPPORT_PLAYAFTERLOAD_H
#define TESTS_GAME_SUPPORT_PLAYAFTERLOAD_H

// What a game does right after a load: a frame, one spawn, a name completion
// and the hawk-target toggle. These read the restored slot counters, the
// local client number and the restored lists, which loading alone never
// touches, so a hostile value that a load let through shows up here.

#include "baselib/containers/Dict.h"
#include "baselib/text/CmdArgs.h"
#include "game/GameCompletion.h"
#include "game/GameLocal.h"
#include "game/commands/SpecificCommands.h"

inline void PlayAfterLoad() {
    userCommand_t cmds[MAX_CLIENTS] = {};
    gameLocal.RunFrame(cmds);
    zkDict args;
    args.Set("classname", "light");
    gameLocal.SpawnEntityDef(args);
    CompleteEntityNameArgs(zkCmdArgs("remove", false), [](const char*) {});
    ToggleHawkTargets_f(zkCmdArgs("toggleHawkTargets", false));
}

#endif
