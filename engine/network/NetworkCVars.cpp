/*
 * Defines the network settings as global console variables, from cheats, rates and timeouts to
 * master servers, packet logging and server filters. Defaults are strings even for numbers and
 * bools; the flags give the type. Nothing here acts on a value: other code reads it, as
 * zkMsgChannel does with the two net_channelShow variables. The objects have static storage, so
 * static initializers in other files must not count on them being constructed yet.
 */
#include "engine/network/NetworkCVars.h"

#include "framework/CmdSystem.h"

zkCVar net_verbose("net_verbose", "0", CVAR_SYSTEM | CVAR_INTEGER | CVAR_NOCHEAT,
                   "1 = verbose output, 2 = even more verbose output", 0, 2);
zkCVar net_allowCheats("net_allowCheats", "0", CVAR_SYSTEM | CVAR_BOOL | CVAR_NETWORKSYNC,
                       "legacy multiplayer cheats toggle (use sv_cheats)");
// Also flagged CVAR_SERVERINFO, unlike net_allowCheats, whose help text sends users here.
zkCVar sv_cheats("sv_cheats", "0", CVAR_SYSTEM | CVAR_BOOL | CVAR_SERVERINFO | CVAR_NETWORKSYNC,
                 "Krant III style multiplayer cheats toggle");
// The range stands twice, as the limits 0 and 2 and as the template arguments of the completion
// function; change both together or the console suggests values that differ from the limits.
// net_serverMaxUsercmdRelay repeats its 1 to 10 in the same way.
zkCVar net_serverDedicated("net_serverDedicated", "0", CVAR_SYSTEM | CVAR_SERVERINFO | CVAR_INTEGER | CVAR_NOCHEAT,
                           "1 = text console dedicated server, 2 = graphical dedicated server", 0, 2,
                           IntegerRangeArgCompletion<0, 2>);
// 50 ms makes 20 snapshots a second, so 32000 bytes per second leave about 1600 bytes for each,
// more than the 1300 of FRAGMENT_SIZE at which a channel starts to split messages.
zkCVar net_serverSnapshotDelay("net_serverSnapshotDelay", "50", CVAR_SYSTEM | CVAR_INTEGER | CVAR_NOCHEAT,
                               "delay between snapshots in milliseconds");
// A zkMsgChannel starts at CHANNEL_DEFAULT_RATE, 50000, and takes another limit only through
// SetMaxOutgoingRate, where 0 means unlimited and not silent.
zkCVar net_serverMaxClientRate("net_serverMaxClientRate", "32000",
                               CVAR_SYSTEM | CVAR_INTEGER | CVAR_ARCHIVE | CVAR_NOCHEAT,
                               "maximum rate to a client in bytes/sec");
zkCVar net_clientMaxRate("net_clientMaxRate", "32000", CVAR_SYSTEM | CVAR_INTEGER | CVAR_ARCHIVE | CVAR_NOCHEAT,
                         "maximum rate requested by client from server in bytes/sec");
zkCVar net_serverMaxUsercmdRelay("net_serverMaxUsercmdRelay", "5", CVAR_SYSTEM | CVAR_INTEGER | CVAR_NOCHEAT,
                                 "maximum number of usercmds from other clients the server relays to a client", 1,
                                 10, IntegerRangeArgCompletion<1, 10>);
// This and the two timeouts below are in seconds, while the snapshot delay and prediction settings
// are in milliseconds: 40 here has to become 40000 before it is compared with a millisecond clock.
zkCVar net_serverZombieTimeout("net_serverZombieTimeout", "5", CVAR_SYSTEM | CVAR_INTEGER | CVAR_NOCHEAT,
                               "disconnected client timeout in seconds");
zkCVar net_serverClientTimeout("net_serverClientTimeout", "40", CVAR_SYSTEM | CVAR_INTEGER | CVAR_NOCHEAT,
                               "client time out in seconds");
zkCVar net_clientServerTimeout("net_clientServerTimeout", "40", CVAR_SYSTEM | CVAR_INTEGER | CVAR_NOCHEAT,
                               "server time out in seconds");
zkCVar net_serverDrawClient("net_serverDrawClient", "-1", CVAR_SYSTEM | CVAR_INTEGER,
                            "number of client for which to draw view on server");
zkCVar net_serverRemoteConsolePassword("net_serverRemoteConsolePassword", "", CVAR_SYSTEM | CVAR_NOCHEAT,
                                       "remote console password");
zkCVar net_clientPrediction("net_clientPrediction", "16", CVAR_SYSTEM | CVAR_INTEGER | CVAR_NOCHEAT,
                            "additional client side prediction in milliseconds");
zkCVar net_clientMaxPrediction("net_clientMaxPrediction", "1000", CVAR_SYSTEM | CVAR_INTEGER | CVAR_NOCHEAT,
                               "maximum number of milliseconds a client can predict ahead of server.");
zkCVar net_clientUsercmdBackup("net_clientUsercmdBackup", "5", CVAR_SYSTEM | CVAR_INTEGER | CVAR_NOCHEAT,
                               "number of usercmds to resend");
zkCVar net_clientRemoteConsoleAddress("net_clientRemoteConsoleAddress", "localhost", CVAR_SYSTEM | CVAR_NOCHEAT,
                                      "remote console address");
zkCVar net_clientRemoteConsolePassword("net_clientRemoteConsolePassword", "", CVAR_SYSTEM | CVAR_NOCHEAT,
                                       "remote console password");
// No outside master is contacted unless the user names one.
zkCVar net_master0("net_master0", "", CVAR_SYSTEM | CVAR_ROM, "zknet master server address");
zkCVar net_master1("net_master1", "", CVAR_SYSTEM | CVAR_ARCHIVE, "1st master server address");
zkCVar net_master2("net_master2", "", CVAR_SYSTEM | CVAR_ARCHIVE, "2nd master server address");
zkCVar net_master3("net_master3", "", CVAR_SYSTEM | CVAR_ARCHIVE, "3rd master server address");
zkCVar net_master4("net_master4", "", CVAR_SYSTEM | CVAR_ARCHIVE, "4th master server address");
zkCVar net_LANServer("net_LANServer", "0", CVAR_SYSTEM | CVAR_BOOL | CVAR_NOCHEAT,
                     "config LAN games only - affects clients and servers");
// An integer and not a bool because, by its help text, the value is counted down while above 0.
zkCVar net_serverReloadEngine("net_serverReloadEngine", "0", CVAR_SYSTEM | CVAR_INTEGER | CVAR_NOCHEAT,
                              "perform a full reload on next map restart (including flushing referenced pak files) - "
                              "decreased if > 0");
zkCVar net_serverAllowServerMod("net_serverAllowServerMod", "0", CVAR_SYSTEM | CVAR_BOOL | CVAR_NOCHEAT,
                                "allow server-side mods");
zkCVar si_idleServer("si_idleServer", "0", CVAR_SYSTEM | CVAR_BOOL | CVAR_INIT | CVAR_SERVERINFO,
                     "game clients are idle");
// No limits are passed here, unlike for net_verbose, so the range 0 to 2 is stated only in the
// help text.
zkCVar net_clientDownload("net_clientDownload", "1", CVAR_SYSTEM | CVAR_INTEGER | CVAR_ARCHIVE,
                          "client pk4 downloads policy: 0 - never, 1 - ask, 2 - always (will still prompt for "
                          "binary code)");
// Also turns on the drop reports, since zkMsgChannel::ShowDrops accepts either variable.
zkCVar net_channelShowPackets("net_channelShowPackets", "0", CVAR_SYSTEM | CVAR_BOOL, "show all packets");
// Enough by itself to log stale packets, sequence jumps and bad fragments without a line for every
// packet.
zkCVar net_channelShowDrop("net_channelShowDrop", "0", CVAR_SYSTEM | CVAR_BOOL, "show dropped packets");
// The filters are integers, so each can hold more choices than on and off.
zkCVar gui_filter_password("gui_filter_password", "0", CVAR_GUI | CVAR_INTEGER | CVAR_ARCHIVE, "Password filter");
zkCVar gui_filter_players("gui_filter_players", "0", CVAR_GUI | CVAR_INTEGER | CVAR_ARCHIVE, "Players filter");
zkCVar gui_filter_gameType("gui_filter_gameType", "0", CVAR_GUI | CVAR_INTEGER | CVAR_ARCHIVE, "Gametype filter");
zkCVar gui_filter_idle("gui_filter_idle", "0", CVAR_GUI | CVAR_INTEGER | CVAR_ARCHIVE, "Idle servers filter");
zkCVar gui_filter_game("gui_filter_game", "0", CVAR_GUI | CVAR_INTEGER | CVAR_ARCHIVE, "Game filter");
