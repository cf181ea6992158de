#ifndef BENCH_SUPPORT_GAMECLASSESBENCH_H
#define BENCH_SUPPORT_GAMECLASSESBENCH_H

// The game's code bound to the test host with its events and classes set
// up (drawing into the given render world): what entity benchmarks start from.

#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameBinding.h"

inline void StartGameClasses() {
    BindGameToTestHost();
    zkEvent::Init();
    zkClass::InitClasses();
}

inline void StartGameClasses(zkRenderWorld* world) {
    StartGameClasses();
    gameRenderWorld = world;
}

// Empties the entity table for the next round: no entities, the client slots
// kept free, spawn ids counted from the start.
inline void ResetEntityTable() {
    gameLocal.MapClear(true);
    gameLocal.nextFreeEntitySlot = MAX_CLIENTS;
    gameLocal.entitySlotsUsed = MAX_CLIENTS;
    gameLocal.spawnCounter = INITIAL_SPAWN_COUNT;
}

#endif
