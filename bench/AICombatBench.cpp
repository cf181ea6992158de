// The AI's combat work, timed for tracking. No packaged library runs game
// monsters against their enemies or dispatches script events to them, so
// there is nothing to compare with:
//  - BM_FightingMonsters: monsters on the box-room floor, each with an enemy
//    and a look target, thinking once a frame (behaviour state, movement,
//    chatter, head and eye control, muzzle flash and particles), at 100
//    and at 50;
//  - BM_ScriptEventCalls: 10^4 calls of the AI's script events (enemy
//    range, attack cone, hit test, turn delta, look at the enemy) on one
//    monster, at 10^4 and at 5 x 10^3.
// Prints the medians in microseconds (per frame, per 10^4 calls) and the
// full-to-half ratios (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameTestFixture.h"
#include "framework/input/UsercmdGen.h"

namespace {

using benchfloor::GameFloor;

// Spawns pairs of monster and enemy, times them through whole game frames or single event calls,
// then prints the medians. Both benchmarks build their pairs with StartFight, check the outcome
// after timing and remove the pairs with EndFight, since the benchmark library calls each function
// several times and leftover pairs would add to the next run. The setup step in main starts the
// floor and adds the entity definitions, which StartFight needs before it can spawn anything.
constexpr int FULL_MONSTERS = 100;
constexpr int FULL_CALLS = 10000;
// Game frames inside one benchmark iteration; the report divides by the same constant, so its
// figure stays per frame if this changes.
constexpr int FRAMES = 30;
constexpr int ROW = 10;
constexpr float SPACING = 80.0f;
const char* const BENCH_DEFS = R"(
entityDef bench_fighter {
    "spawnclass"    "zkAI"
    "scriptobject"  "creature"
    "size"          "32 32 72"
    "health"        "100"
    "team"          "1"
    "snd_chatter"   "bench_growl"
    "chatter_min"   "0.1"
    "chatter_max"   "0.3"
    "flashTime"     "0.05"
}
entityDef bench_enemy {
    "spawnclass"    "zkActor"
    "scriptobject"  "creature"
    "size"          "32 32 72"
    "health"        "100"
    "team"          "0"
}
)";

// The column is the remainder and the row the whole quotient, shifted by 360 so that a full 10 x
// 10 grid is centred on the origin. Monster 57 stands at (7 * 80 - 360, 5 * 80 - 360) = (200, 40).
zkVec3 GridPoint(int i) {
    const float extent = (ROW - 1) * SPACING * 0.5f;
    return zkVec3((i % ROW) * SPACING - extent, (i / ROW) * SPACING - extent, 1.0f);
}

zkEntity* SpawnAt(const char* def, const zkVec3& at, float yaw) {
    zkDict args;
    args.Set("classname", def);
    args.Set("origin", at.ToString());
    args.Set("angle", std::to_string(yaw).c_str());
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(args, &ent);
    return ent;
}

// The lists run in step: enemies[i] belongs to fighters[i]. They hold plain pointers, so dropping
// a fight_t deletes no entity; EndFight does that.
struct fight_t {
    std::vector<zkAI*> fighters;
    std::vector<zkEntity*> enemies;
};

// Monsters in a grid, each facing an enemy of its own 40 units ahead and looking at it.
fight_t StartFight(int count) {
    fight_t fight;
    for (int i = 0; i < count; i++) {
        // The enemy stands halfway to the next monster in the row: 32-unit bodies 40 apart leave 8
        // units between them. The casts are unchecked and rely on the spawnclass entries in
        // BENCH_DEFS.
        auto* ai = static_cast<zkAI*>(SpawnAt("bench_fighter", GridPoint(i), 0.0f));
        auto* enemy = static_cast<zkActor*>(SpawnAt("bench_enemy", GridPoint(i) + zkVec3(40, 0, 0), 180.0f));
        ai->SetEnemy(enemy);
        ai->lookTargetEntity = gameLocal.HandleOf(enemy);
        // About 12 days in milliseconds of game time, so this look does not run out during the
        // timed frames.
        ai->lookUntilTime = 1 << 30;
        ai->FaceEnemy();
        fight.fighters.push_back(ai);
        fight.enemies.push_back(enemy);
    }
    return fight;
}

void EndFight(fight_t& fight) {
    // Monsters go before their enemies, so none outlives the enemy it was given. The pointers in
    // fight dangle afterwards, so callers make their last check first.
    for (zkAI* ai : fight.fighters) {
        delete ai;
    }
    for (zkEntity* enemy : fight.enemies) {
        delete enemy;
    }
}

void BM_FightingMonsters(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    fight_t fight = StartFight(count);
    userCommand_t cmds[MAX_CLIENTS] = {};
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            gameLocal.RunFrame(cmds);
        }
    }
    if (fight.fighters[0]->GetEnemy() == nullptr || fight.fighters[0]->headAngles == zkAngles(0, 0, 0)) {
        state.SkipWithError("the monsters must keep their enemies and turn their heads to them");
    }
    EndFight(fight);
}

void BM_ScriptEventCalls(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    fight_t fight = StartFight(1);
    zkAI* ai = fight.fighters[0];
    ai->AI_ENEMY_VISIBLE.Set(true);
    // Looked up once here, which keeps the search by name out of the timed loop. These five take
    // no arguments and fill slots 0 to 4 below.
    const zkEventDef* events[] = {zkEventDef::FindEvent("enemyRange"), zkEventDef::FindEvent("getTurnDelta"),
                                  zkEventDef::FindEvent("canHitEnemy"), zkEventDef::FindEvent("getEnemyPos"),
                                  zkEventDef::FindEvent("enemyPositionValid")};
    const zkEventDef* inCone = zkEventDef::FindEvent("entityInAttackCone");
    const zkEventDef* lookAtEnemy = zkEventDef::FindEvent("lookAtEnemy");
    const zkEventArg target(D_EVENT_ENTITY_NULL, reinterpret_cast<intptr_t>(fight.enemies[0]));
    for (auto _ : state) {
        for (int i = 0; i < calls; i++) {
            // Slots 0 to 4 index events; 5 and 6 carry an argument. 10000 is 7 * 1428 + 4, so
            // slots 0 to 3 get 1429 calls and the others 1428, a nearly even mix.
            switch (i % 7) {
                case 5:
                    ai->ProcessEvent(inCone, target);
                    break;
                case 6:
                    ai->ProcessEvent(lookAtEnemy, 2.0f);
                    break;
                default:
                    ai->ProcessEvent(events[i % 7]);
                    break;
            }
        }
        // No RunFrame moves the clock here, so each batch of calls counts as one frame of game
        // time.
        gameLocal.time += USERCMD_MSEC;
    }
    if (ai->lookTargetEntity != gameLocal.HandleOf(fight.enemies[0])) {
        state.SkipWithError("the monster must look at its enemy");
    }
    EndFight(fight);
}

}  // namespace

int main(int argc, char** argv) {
    GameFloor floor;
    // Declared out here and filled in the setup step, so that the values hold through the timed
    // runs and not just during setup.
    std::unique_ptr<ScopedCVarValue> monsters;
    std::unique_ptr<ScopedCVarValue> noDormancy;
    benchmark::RegisterBenchmark("BM_FightingMonsters", BM_FightingMonsters)
        ->Arg(FULL_MONSTERS)
        ->Arg(FULL_MONSTERS / 2)
        ->Apply(MediansOfRepetitions);
    benchmark::RegisterBenchmark("BM_ScriptEventCalls", BM_ScriptEventCalls)
        ->Arg(FULL_CALLS)
        ->Arg(FULL_CALLS / 2)
        ->Apply(MediansOfRepetitions);
    const int result = RunBenchmarks(
        argc, argv,
        [&] {
            monsters = std::make_unique<ScopedCVarValue>(g_monsters, 1);
            noDormancy = std::make_unique<ScopedCVarValue>(g_nodormant, 1);
            floor.Start();
            floor.decls.AddDefinitions(BENCH_DEFS);
        },
        [](const zkBenchTimes& times) {
            std::printf("  no packaged library runs game monsters or their script events: tracked on its own\n");
            const std::string fullFight = "BM_FightingMonsters/" + std::to_string(FULL_MONSTERS);
            const std::string halfFight = "BM_FightingMonsters/" + std::to_string(FULL_MONSTERS / 2);
            const std::string fullCalls = "BM_ScriptEventCalls/" + std::to_string(FULL_CALLS);
            const std::string halfCalls = "BM_ScriptEventCalls/" + std::to_string(FULL_CALLS / 2);
            for (const std::string& name : {fullFight, halfFight}) {
                // A time covers 30 frames: 6,000,000 ns is 6000 us, or 200 us per frame.
                std::printf("  %-32s %10.2f us per frame\n", name.c_str(),
                            times.Time(name) / NANOSECONDS_PER_MICROSECOND / FRAMES);
            }
            std::printf("  %-32s %10.2f us per 10^4 calls\n", fullCalls.c_str(),
                        times.Time(fullCalls) / NANOSECONDS_PER_MICROSECOND);
            times.PrintRatio("fighting monsters, full / half", fullFight, halfFight);
            times.PrintRatio("script event calls, full / half", fullCalls, halfCalls);
        });
    monsters.reset();
    noDormancy.reset();
    gameLocal.Shutdown();
    return result;
}
