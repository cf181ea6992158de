#ifndef ENGINE_NETWORK_NETWORKPROTOCOL_H
#define ENGINE_NETWORK_NETWORKPROTOCOL_H

#include <algorithm>
#include <cstdint>

#include "framework/common/AsyncTic.h"

// The protocol's numbers: ports, limits, message kinds. Every field goes
// through zkBitMsg, least significant bit first. An out-of-band datagram
// starts with the 16 bits 0xffff and a command word; any other first 16
// bits are the channel identifier of a sequenced packet.

constexpr int ASYNC_PROTOCOL_MAJOR = 2;
constexpr int ASYNC_PROTOCOL_MINOR = 41;
// Compared as one 32-bit value.
constexpr int ASYNC_PROTOCOL_VERSION = (ASYNC_PROTOCOL_MAJOR << 16) | ASYNC_PROTOCOL_MINOR;
static_assert(ASYNC_PROTOCOL_VERSION == 0x20029);

constexpr int PORT_SERVER = 28004;
constexpr int PORT_MASTER = 27650;
constexpr int NUM_SERVER_PORTS = 4;   // ports tried when net_port is 0
constexpr int NUM_LAN_SCAN_PORTS = 8;

constexpr int MAX_ASYNC_CLIENTS = 32;
constexpr int MAX_USERCMD_BACKUP = 256;
constexpr int MAX_USERCMD_RELAY = 10;
// USERCMD_MSEC, the game frame, comes from the async tic.
constexpr int MAX_CHALLENGES = 1024;
constexpr int ID_MAP_LOAD = -2;
constexpr int NO_GAME_INIT = -1;

// The millisecond clock wraps after about 25 days of running. Its times are
// compared and moved on modulo 2^32, so the wrap is one ordinary step.
// Milliseconds from `earlier` to `later`; negative when `later` comes first.
inline int ClockDiffMs(int later, int earlier) {
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

// The time `ms` milliseconds after `time`.
inline int ClockAddMs(int time, int ms) {
    return static_cast<int32_t>(static_cast<uint32_t>(time) + static_cast<uint32_t>(ms));
}

// Milliseconds between two readings of the clock, held to [0, limit] so a
// clock that went back or stalled for long moves the game by at most one limit.
inline int ClockStepMs(int now, int last, int limit) {
    return std::clamp(ClockDiffMs(now, last), 0, limit);
}
// The most one reading of the clock moves the server's or the client's game on.
constexpr int MAX_CLOCK_STEP_MS = 100;

// Longest texts the server keeps from a peer, terminator included.
constexpr int MAX_OOB_COMMAND = 2048;
constexpr int MAX_GUID_TEXT = 12;
constexpr int MAX_PASSWORD_TEXT = 17;
constexpr int MAX_PRINT_TEXT = 1024;
constexpr int RCON_PRINT_BUFFER = 952;
// Game-code pak variants the server keeps, one per client OS index.
constexpr int MAX_CLIENT_OS = 6;

enum oobPrint_t : int {
    OOB_PRINT_MISC = 0,
    OOB_PRINT_BAD_PROTOCOL = 1,
    OOB_PRINT_RCON = 2,
    OOB_PRINT_GAME_DENY = 3,
    OOB_PRINT_BAD_CHALLENGE = 4,
};

enum downloadKind_t : int {
    DL_REDIRECT = 1,
    DL_LIST = 2,
    DL_NONE = 3,
};

// Unreliable, client to server.
enum clientUnreliable_t : int {
    CUM_EMPTY = 0,
    CUM_PING_RESPONSE = 1,
    CUM_USERCMD = 2,
};

// Unreliable, server to client.
enum serverUnreliable_t : int {
    SUM_EMPTY = 0,
    SUM_PING = 1,
    SUM_GAMEINIT = 2,
    SUM_SNAPSHOT = 3,
};

// Reliable, client to server; any other kind is the game's.
enum clientReliable_t : int {
    CRM_PURE = 0,
    CRM_CLIENT_INFO = 1,
    CRM_PRINT = 2,
    CRM_DISCONNECT = 3,
    CRM_GAME = 4,
};

// Reliable, server to client.
enum serverReliable_t : int {
    SRM_PURE = 0,
    SRM_RELOAD = 1,
    SRM_CLIENT_INFO = 2,
    SRM_SYNCED_CVARS = 3,
    SRM_PRINT = 4,
    SRM_DISCONNECT = 5,
    SRM_APPLY_SNAPSHOT = 6,
    SRM_GAME = 7,
    SRM_ENTER_GAME = 8,
};

#endif
