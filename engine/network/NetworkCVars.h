/*
 * Declares, without defining, the console variables that tune and filter the network code, so a
 * file that includes this header reads the cvar object directly and needs no lookup by name.
 */
#ifndef ENGINE_NETWORK_NETWORKCVARS_H
#define ENGINE_NETWORK_NETWORKCVARS_H

// The network's cvars, shared by the channel, the core and the server.

#include "framework/CVar.h"

extern zkCVar net_verbose;
extern zkCVar net_allowCheats;
extern zkCVar sv_cheats;
extern zkCVar net_serverDedicated;
extern zkCVar net_serverSnapshotDelay;
extern zkCVar net_serverMaxClientRate;
extern zkCVar net_clientMaxRate;
extern zkCVar net_serverMaxUsercmdRelay;
extern zkCVar net_serverZombieTimeout;
extern zkCVar net_serverClientTimeout;
extern zkCVar net_clientServerTimeout;
extern zkCVar net_serverDrawClient;
extern zkCVar net_serverRemoteConsolePassword;
extern zkCVar net_clientPrediction;
extern zkCVar net_clientMaxPrediction;
extern zkCVar net_clientUsercmdBackup;
extern zkCVar net_clientRemoteConsoleAddress;
extern zkCVar net_clientRemoteConsolePassword;
extern zkCVar net_master0;
extern zkCVar net_master1;
extern zkCVar net_master2;
extern zkCVar net_master3;
extern zkCVar net_master4;
extern zkCVar net_LANServer;
extern zkCVar net_serverReloadEngine;
extern zkCVar net_serverAllowServerMod;
extern zkCVar si_idleServer;
extern zkCVar net_clientDownload;
extern zkCVar net_channelShowPackets;
extern zkCVar net_channelShowDrop;
// The server list reads these five as integers. For password, players, game type and game, 0 hides
// nothing; for gui_filter_idle, 0 is the value that hides idle servers.
extern zkCVar gui_filter_password;
extern zkCVar gui_filter_players;
extern zkCVar gui_filter_gameType;
extern zkCVar gui_filter_idle;
extern zkCVar gui_filter_game;

#endif
