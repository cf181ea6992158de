// Self-moving creatures, timed for tracking (no packaged library flies
// script-driven creatures, so there is nothing to compare with): a player
// on a floor, wraiths homing on it through walls with their wall checks and
// drains, and its bird searching every perch point of the floor once per
// frame. The full size is 100 wraiths and 500 perch points; the half size
// thinks 50 wraiths over 250 perch points, so the growth with both shows.
// Prints the median time per frame in microseconds after the table.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/monsters/Wraith.h"
#include "game/specific/player/Player.h"

namespace {

constexpr int WRAITHS = 100;
constexpr int PERCHES = 500;
constexpr int PERCH_ROW = 25;
constexpr float PERCH_SPACING = 40.0f;
constexpr int SETTLE_FRAMES = 120;

constexpr const char* CREATURE_DEFS = R"(
entityDef bench_wraith { "spawnclass" "wqWraith" "scriptobject" "creature" "size" "16 16 16" "health" "1000000"
    "team" "1" "quickSpawn" "1" }
entityDef bench_hawk { "spawnclass" "wqHawk" "scriptobject" "creature" "size" "8 8 8" }
entityDef bench_perch { "spawnclass" "wqHawkTarget" }
entityDef damage_wraithminion { "damage" "0" }
)";

using benchfloor::SpawnAt;

benchfloor::GameFloor host;
wqPlayer* player = nullptr;
wqHawk* hawk = nullptr;
std::vector<zkEntity*> wraiths;
std::vector<zkEntity*> perches;

zkVec3 PerchPlace(int i) {
    return zkVec3(-480.0f + static_cast<float>(i % PERCH_ROW) * PERCH_SPACING,
                  -480.0f + static_cast<float>(i / PERCH_ROW) * (PERCH_SPACING * 0.5f), 40.0f);
}

void Frame(int wraithCount) {
    benchfloor::NextFrame();
    for (int i = 0; i < wraithCount; i++) {
        wraiths[i]->Think();
    }
    hawk->FindPerch(nullptr, nullptr, false);
    hawk->Think();
    zkEvent::ServiceEvents();
}

void StartCreatureFloor() {
    static BenchCVar monstersOn(g_monsters, "1");
    static BenchCVar neverDormant(g_nodormant, "1");
    host.Start();
    host.decls.AddDefinitions(CREATURE_DEFS);
    zkDict args;
    args.Set("spawn_entnum", "0");
    args.Set("name", "player1");
    args.Set("classname", "player_vider");
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(args, &ent);
    player = static_cast<wqPlayer*>(ent);
    gameLocal.numClients = 1;
    for (int i = 0; i < PERCHES; i++) {
        perches.push_back(SpawnAt("bench_perch", PerchPlace(i)));
    }
    hawk = static_cast<wqHawk*>(SpawnAt("bench_hawk", player->GetPhysics()->GetOrigin()));
    player->hawk = gameLocal.HandleOf(hawk);
    hawk->SetOwner(player);
    hawk->ResetToOwner();
    for (int i = 0; i < WRAITHS; i++) {
        const float angle = static_cast<float>(i) * 0.0628f;
        wraiths.push_back(SpawnAt("bench_wraith", zkVec3(300.0f * std::cos(angle), 300.0f * std::sin(angle), 120.0f)));
    }
    zkEvent::ServiceEvents();
    for (int frame = 0; frame < SETTLE_FRAMES; frame++) {
        Frame(WRAITHS);
    }
    TestHost().common.Clear();
}

// Keeps the first count perch points registered, removing the rest once.
void KeepPerches(int count) {
    while (static_cast<int>(perches.size()) > count) {
        perches.back()->PostEventMS(&EV_ImmediateRemove, 0);
        perches.pop_back();
    }
    zkEvent::ServiceEvents();
}

void RunCreatureFrames(benchmark::State& state, int wraithCount, int perchCount) {
    KeepPerches(perchCount);
    for (auto _ : state) {
        Frame(wraithCount);
    }
    if (gameLocal.hawkTargets.Num() != perchCount || hawk->Owner() != player) {
        state.SkipWithError("the perch points and the bird's owner must stay");
    }
}

void BM_Creatures100(benchmark::State& state) { RunCreatureFrames(state, WRAITHS, PERCHES); }
void BM_Creatures50(benchmark::State& state) { RunCreatureFrames(state, WRAITHS / 2, PERCHES / 2); }

}  // namespace

BENCHMARK(BM_Creatures100)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Creatures50)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartCreatureFloor, [](const zkBenchTimes& times) {
        benchfloor::PrintPerFrame(times, {"BM_Creatures100", "BM_Creatures50"});
        times.PrintRatio("100 / 50 wraiths, 500 / 250 perches", "BM_Creatures100", "BM_Creatures50");
        std::printf("  no packaged library flies script-driven creatures: our time only, tracked\n");
    });
}
