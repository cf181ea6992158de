// The game's monster base thinking, timed for tracking (no packaged library
// runs script-driven monsters, so there is nothing to compare with): 200
// monsters standing on a floor with half of it a wall-walk pad, each with
// falling and wall walking switched on, every monster thinking once per
// frame (script step, movement and physics, the fall and wall-walk checks,
// fall damage). The half size runs only the first 100 monsters' think, so
// the growth with the number of monsters shows. Prints the median
// time per frame in microseconds after the benchmark table.

#include <benchmark/benchmark.h>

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
#include "tests/game/support/CollisionService.h"

namespace {

constexpr int MONSTERS = 200;
constexpr int ROW = 20;
constexpr float SPACING = 48.0f;
constexpr int FRAME_MS = 16;
constexpr double NANOSECONDS_PER_MICROSECOND = 1000.0;

// The monster script object: the actor's, the AI's and the monster base's fields and the states it enters.
constexpr const char* MONSTER_SCRIPT = R"(
object bench_beast {
    boolean AI_BOUND; boolean AI_VEHICLE; boolean AI_TALK; boolean AI_DAMAGE; boolean AI_PAIN;
    float AI_SPECIAL_DAMAGE; boolean AI_DEAD; boolean AI_ENEMY_VISIBLE; boolean AI_ENEMY_IN_FOV;
    boolean AI_ENEMY_DEAD; boolean AI_MOVE_DONE; boolean AI_ONGROUND; boolean AI_ACTIVATED; boolean AI_FORWARD;
    boolean AI_JUMP; boolean AI_ENEMY_REACHABLE; boolean AI_BLOCKED; boolean AI_DEST_UNREACHABLE;
    boolean AI_HIT_ENEMY; boolean AI_OBSTACLE_IN_PATH; boolean AI_PUSHED;
    boolean AI_HAS_RANGE_ATTACK; boolean AI_HAS_MELEE_ATTACK; boolean AI_USING_REACTION; boolean AI_REACTION_FAILED;
    boolean AI_REACTION_ANIM; boolean AI_BACKWARD; boolean AI_STRAFE_LEFT; boolean AI_STRAFE_RIGHT;
    boolean AI_UPWARD; boolean AI_DOWNWARD; boolean AI_SHUTTLE_DOCKED; boolean AI_VEHICLE_ATTACK;
    boolean AI_VEHICLE_ALT_ATTACK; boolean AI_WALLWALK; boolean AI_FALLING; boolean AI_PATHING; float AI_TURN_DIR;
    boolean AI_FLY_NO_SEEK; boolean AI_FOLLOWING_PATH;
    void init(); void state_Idle(); void state_Nothing(); void Torso_Fall(); void Legs_Fall();
};
void bench_beast::init() { }
void bench_beast::state_Idle() { }
void bench_beast::state_Nothing() { }
void bench_beast::Torso_Fall() { }
void bench_beast::Legs_Fall() { }
)";

constexpr const char* MONSTER_DEFS = R"(
entityDef bench_beast { "spawnclass" "wqMonsterAI" "scriptobject" "bench_beast" "size" "32 32 72"
    "health" "100" "can_fall" "1" "can_wallwalk" "1" "fall_delay" "200" }
entityDef bench_pad { "spawnclass" "zkEntity" "mins" "-480 -960 -8" "maxs" "0 0 0" "matter" "wallwalk" }
)";

benchfloor::GameFloor host;
std::vector<wqMonsterAI*> monsters;

zkVec3 GridPlace(int i) {
    return zkVec3(-static_cast<float>(ROW / 2) * SPACING + static_cast<float>(i % ROW) * SPACING,
                  -static_cast<float>(i / ROW) * SPACING, 9.0f);
}

void StartMonsterMap() {
    static BenchCVar monstersOn(g_monsters, "1");
    static BenchCVar gravity(g_gravity, "1066");
    static BenchCVar neverDormant(g_nodormant, "1");
    const std::string floor = BoxBrush(-1200, -1200, -32, 1200, 1200, 0);
    const auto boxes = []() -> zkCollisionModelManager* {
        static BoxTrmCollision manager(benchfloor::StartBenchCollision());
        return &manager;
    };
    host.StartScripted("monsters", floor, MONSTER_SCRIPT, MONSTER_DEFS, boxes);
    zkDict pad;
    pad.Set("classname", "bench_pad");
    pad.Set("origin", "0 0 0");
    gameLocal.SpawnEntityDef(pad);
    for (int i = 0; i < MONSTERS; i++) {
        zkDict args;
        args.Set("classname", "bench_beast");
        args.Set("name", FormatTemp("beast_%d", i));
        args.Set("origin", GridPlace(i).ToString());
        zkEntity* monster = nullptr;
        gameLocal.SpawnEntityDef(args, &monster);
        monsters.push_back(static_cast<wqMonsterAI*>(monster));
    }
    zkEvent::ServiceEvents();
    TestHost().common.Clear();
}

// Frames of the first count monsters thinking; the others stand still.
void RunMonsterFrames(benchmark::State& state, int count) {
    for (auto _ : state) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += FRAME_MS;
        for (int i = 0; i < count; i++) {
            monsters[i]->Think();
        }
        zkEvent::ServiceEvents();
    }
    if (wqMonsterAI::monsterList.Num() != MONSTERS) {
        state.SkipWithError("every monster must stay in the monster list");
    }
}

void BM_Monsters200(benchmark::State& state) { RunMonsterFrames(state, MONSTERS); }
void BM_Monsters100(benchmark::State& state) { RunMonsterFrames(state, MONSTERS / 2); }

}  // namespace

BENCHMARK(BM_Monsters200)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Monsters100)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartMonsterMap, [](const zkBenchTimes& times) {
        for (const char* name : {"BM_Monsters200", "BM_Monsters100"}) {
            std::printf("  %-20s %10.1f us per frame\n", name, times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        times.PrintRatio("200 / 100 monsters", "BM_Monsters200", "BM_Monsters100");
        std::printf("  no packaged library runs script-driven monsters: our time only, tracked\n");
    });
}
