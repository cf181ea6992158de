#ifndef ENGINE_SESSION_SESSIONCOMMANDS_H
#define ENGINE_SESSION_SESSIONCOMMANDS_H

// The console commands that start maps and write and read save games. They
// act on the session that registered them last.

class zkSessionLocal;

void RegisterSessionCommands(zkSessionLocal* target);

#endif
