#ifndef BENCH_SUPPORT_MONSTERFLOOR_H
#define BENCH_SUPPORT_MONSTERFLOOR_H

// Monster benchmarks on a square floor: the map started with the monsters'
// script and definitions, monsters switched on and never dormant, their
// boxes clipped by the engine's manager.

#include <string>
#include <vector>

#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/ai/MonsterAI.h"
#include "tests/collision/MapText.h"
#include "tests/game/support/BoxTrmCollision.h"

namespace benchfloor {

// The engine's clip manager, making the game tests' boxes the monsters' clip models name.
inline zkCollisionModelManager* MonsterBoxes() {
    static BoxTrmCollision manager(StartBenchCollision());
    return &manager;
}

// Starts "maps/<mapName>": a floor reaching halfSize from the origin each way with its top at 0, this map
// script and these definitions. Monsters spawn and never go dormant; with worldGravity, gravity is 1066.
inline void StartMonsterFloor(GameFloor& host, const char* mapName, float halfSize, const std::string& script,
                              const std::string& definitions, bool worldGravity = true) {
    static BenchCVar monstersOn(g_monsters, "1");
    if (worldGravity) {
        static BenchCVar gravity(g_gravity, "1066");
    }
    static BenchCVar neverDormant(g_nodormant, "1");
    const std::string floor = BoxBrush(-halfSize, -halfSize, -32, halfSize, halfSize, 0);
    host.StartScripted(mapName, floor, script, definitions, MonsterBoxes);
}

// Place i of rows of row monsters spacing apart, the first row centred on x = 0 and running to -y, at height z.
inline zkVec3 RowPlace(int i, int row, float spacing, float z) {
    return zkVec3(-static_cast<float>(row / 2) * spacing + static_cast<float>(i % row) * spacing,
                  -static_cast<float>(i / row) * spacing, z);
}

// Frames of the first count monsters thinking (the others stand still), each
// frame's events served; every monster must still be in the monster list.
template <class Monster>
void RunThinkFrames(benchmark::State& state, const std::vector<Monster*>& monsters, int count) {
    for (auto _ : state) {
        NextFrame();
        for (int i = 0; i < count; i++) {
            monsters[i]->Think();
        }
        zkEvent::ServiceEvents();
    }
    if (wqMonsterAI::monsterList.Num() != static_cast<int>(monsters.size())) {
        state.SkipWithError("every monster must stay in the monster list");
    }
}

}  // namespace benchfloor

#endif
