#ifndef GAME_NET_NETCOMMANDS_H
#define GAME_NET_NETCOMMANDS_H

// Registers the multiplayer chat, kick, kill and map restart commands.
void InitNetworkConsoleCommands();

#endif
