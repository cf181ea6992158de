#ifndef GAME_NET_NETWORKSTATE_H
#define GAME_NET_NETWORKSTATE_H

// The records of the game's network side: reliable game message numbers,
// entity states kept per client for delta coding, and the snapshots a
// client has not acknowledged yet.

#include <cstdint>

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "game/EntityNumbers.h"

enum gameReliableMessage_t : int {
    GAME_RELIABLE_MESSAGE_INIT_DECL_REMAP = 0,
    GAME_RELIABLE_MESSAGE_REMAP_DECL = 1,
    GAME_RELIABLE_MESSAGE_SPAWN_PLAYER = 2,
    GAME_RELIABLE_MESSAGE_DELETE_ENTITY = 3,
    GAME_RELIABLE_MESSAGE_CHAT = 4,
    GAME_RELIABLE_MESSAGE_SPECIAL = 5,
    GAME_RELIABLE_MESSAGE_TEAM_CHAT = 6,
    GAME_RELIABLE_MESSAGE_SOUND_EVENT = 7,
    GAME_RELIABLE_MESSAGE_SOUND_INDEX = 8,
    GAME_RELIABLE_MESSAGE_PRINT_EVENT = 9,
    GAME_RELIABLE_MESSAGE_DEATH_EVENT = 10,
    GAME_RELIABLE_MESSAGE_KILL = 11,
    GAME_RELIABLE_MESSAGE_DROP_WEAPON = 12,
    GAME_RELIABLE_MESSAGE_RESTART = 13,
    GAME_RELIABLE_MESSAGE_SERVER_INFO = 14,
    GAME_RELIABLE_MESSAGE_LINE_POSITION = 15,
    GAME_RELIABLE_MESSAGE_CALL_VOTE = 16,
    GAME_RELIABLE_MESSAGE_CAST_VOTE = 17,
    GAME_RELIABLE_MESSAGE_START_VOTE = 18,
    GAME_RELIABLE_MESSAGE_UPDATE_VOTE = 19,
    GAME_RELIABLE_MESSAGE_PORTAL_STATES = 20,
    GAME_RELIABLE_MESSAGE_PORTAL = 21,
    GAME_RELIABLE_MESSAGE_VOICE_CHAT = 22,
    GAME_RELIABLE_MESSAGE_START_STATE = 23,
    GAME_RELIABLE_MESSAGE_WARMUP_TIME = 25,
    GAME_RELIABLE_MESSAGE_EVENT = 26,
};

constexpr int MAX_GAME_MESSAGE_SIZE = 8192;
constexpr int MAX_EVENT_PARAM_SIZE = 128;
constexpr int MAX_DECL_TYPES = 32;
constexpr int ENTITY_PVS_WORD_BITS = 32;       // entity numbers per word
constexpr int ENTITY_PVS_WORDS = MAX_GENTITIES / ENTITY_PVS_WORD_BITS;  // one bit per entity number
constexpr int ENTITY_STATE_BUFFER_SIZE = 512;
constexpr int GAME_STATE_ENTITY = MAX_GENTITIES - 1;  // also ends the entity list of a snapshot
constexpr int SNAPSHOT_ENTITY_NUMBER_BITS = GENTITYNUM_BITS;
constexpr int SNAPSHOT_SPAWN_COUNT_BITS = SPAWN_COUNT_BITS;
constexpr int SNAPSHOT_HISTORY = 64;
constexpr int PORTAL_STATE_BITS = 4;
// Field widths the entity, physics and event messages share.
// A 32-bit word sent whole: an int, a game time or a float's bit pattern.
constexpr int WORD_BITS = 32;
// A float sent whole, as its bit pattern (FloatBits).
constexpr int FLOAT_BITS = WORD_BITS;
// An entity handle (its spawn id) sent whole.
constexpr int HANDLE_BITS = WORD_BITS;
// A colour packed into a word (PackColor).
constexpr int COLOR_BITS = WORD_BITS;
// A render entity's view id (surfaceOnlyInViewID, suppressSurfaceInViewID).
constexpr int VIEW_ID_BITS = 12;
// An entity event that runs a script event or a declaration's event: the event's number and the declaration's type.
constexpr int EVENT_NUMBER_BITS = 13;
constexpr int DECL_TYPE_BITS = 6;
// The largest magnitude a float sent whole in a snapshot may have: far past
// any place, gravity, screen or colour value the game holds, and small
// enough that products of such values stay finite.
constexpr float MAX_SNAPSHOT_FLOAT = 1.0e9f;
// A component of a rotation's quaternion: at most 1, and a little for rounding.
constexpr float MAX_SNAPSHOT_ROTATION_COMPONENT = 1.01f;
// A game time or span in milliseconds sent as a float: any time an int holds,
// so a mover started late in a long map is still taken.
constexpr float MAX_SNAPSHOT_TIME = 2147483648.0f;
// The float a peer's snapshot sent whole (FloatBits). One that is no number,
// infinite or beyond `limit` fails the snapshot with a game error, as a state
// that does not fit its slot does, so it never reaches a frame.
float SnapshotFloat(int bits, float limit = MAX_SNAPSHOT_FLOAT);
// A velocity component packed as a small float: sign, exponent and mantissa.
constexpr int VELOCITY_EXPONENT_BITS = 5;
constexpr int VELOCITY_MANTISSA_BITS = 10;
constexpr int VELOCITY_BITS = 1 + VELOCITY_EXPONENT_BITS + VELOCITY_MANTISSA_BITS;
inline int PackVelocity(float value) { return FloatToBits(value, VELOCITY_EXPONENT_BITS, VELOCITY_MANTISSA_BITS); }
inline float UnpackVelocity(int bits) { return BitsToFloat(bits, VELOCITY_EXPONENT_BITS, VELOCITY_MANTISSA_BITS); }
// Declaration types whose indexes differ between server and client.
constexpr int REMAPPED_DECL_MATERIAL = 1;
constexpr int REMAPPED_DECL_SOUND = 3;

struct entityNetState_t {
    int entityNumber = 0;
    zkBitMsg state;
    uint8_t stateBuf[ENTITY_STATE_BUFFER_SIZE];
    entityNetState_t* next = nullptr;
};

struct clientSnapshot_t {
    int sequence = 0;
    entityNetState_t* firstEntityState = nullptr;  // newest first
    int pvs[ENTITY_PVS_WORDS];
    clientSnapshot_t* next = nullptr;              // the next older snapshot
};

#endif
