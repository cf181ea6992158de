// Entity numbers, entity handles and spawn counts: the entity list, the
// snapshots and every message that names an entity share these widths.
#pragma once

#include <cstdint>

constexpr int MAX_CLIENTS = 32;
constexpr int GENTITYNUM_BITS = 12;
constexpr int MAX_GENTITIES = 1 << GENTITYNUM_BITS;
constexpr int WORLD_ENTITY_NUMBER = MAX_GENTITIES - 2;
constexpr int NO_ENTITY_NUMBER = MAX_GENTITIES - 1;
constexpr int CLIENT_ENTITY_BASE = MAX_GENTITIES;
constexpr int ENTITY_SLOT_COUNT = 2 * MAX_GENTITIES;
// An entity handle: entity number in the low 13 bits (server and client
// slots), spawn count above.
constexpr int ENTITY_HANDLE_NUMBER_BITS = GENTITYNUM_BITS + 1;
constexpr int ENTITY_HANDLE_NUMBER_MASK = (1 << ENTITY_HANDLE_NUMBER_BITS) - 1;
static_assert(1 << ENTITY_HANDLE_NUMBER_BITS == ENTITY_SLOT_COUNT);
// The spawn count takes the rest of the handle's 32 bits.
constexpr int SPAWN_COUNT_BITS = 32 - ENTITY_HANDLE_NUMBER_BITS;
constexpr int MAX_SPAWN_COUNT = 1 << SPAWN_COUNT_BITS;
static_assert(MAX_SPAWN_COUNT == 0x80000);
// The handle of the entity number with the spawn count; counts from 2^18 on fill the sign bit.
constexpr int EntityHandle(int entityNumber, int spawnCount) {
    return static_cast<int>(static_cast<uint32_t>(spawnCount) << ENTITY_HANDLE_NUMBER_BITS |
                            static_cast<uint32_t>(entityNumber));
}
// The spawn count a handle carries. Counts from 2^18 on fill the handle's
// sign bit, so the count is shifted down as unsigned.
constexpr int HandleSpawnCount(int handle) {
    return static_cast<int>(static_cast<uint32_t>(handle) >> ENTITY_HANDLE_NUMBER_BITS);
}
