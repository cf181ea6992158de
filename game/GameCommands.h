#ifndef GAME_GAMECOMMANDS_H
#define GAME_GAMECOMMANDS_H

// The game module's console commands: registered at game start (the base
// game's first, then this game's own) and removed together at shutdown.
// Only the commands whose handlers exist so far are registered.

// Registers the base game's commands.
void InitConsoleCommands();
// Registers this game's own commands.
void InitSpecificConsoleCommands();
// Removes every command flagged as a game command.
void ShutdownConsoleCommands();

// Whether the name is one of the game's own commands (game flag, neither cheat nor tool).
bool IsGuiSafeGameCommand(const char* name);

// Prints the entities whose names match the filter (a wildcard pattern,
// letter case significant; empty matches all) with the memory their spawn
// arguments use.
void ListEntitiesMatching(const char* filter);

#endif
