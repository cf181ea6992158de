// The game's trigger volumes and laser tripwires in the game frame, timed for
// tracking (no packaged library runs trigger volumes with script calls or
// tripwires, so there is nothing to compare with): 200 triggers on a grid
// and 50 tripwires across it, with 100 moving bodies walking circles over
// the grid, each touching the triggers it overlaps as an actor's move does.
// Every trigger refires and calls a script function while a body stays
// inside and polls for untouch; every tripwire traces its line each frame.
// Prints the median time per frame in microseconds after the benchmark table.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameFloor.h"
#include "framework/GameAPI.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/triggers/GameTrigger.h"
#include "game/specific/triggers/Tripwire.h"
#include "game/script/Program.h"
#include "game/script/ScriptTypes.h"
#include "renderer/material/Material.h"
#include "tests/collision/MapText.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int TRIGGERS = 200;
constexpr int TRIPWIRES = 50;
constexpr int BODIES = 100;
constexpr int ROW = 20;
constexpr float SPACING = 96.0f;
constexpr float CIRCLE_RADIUS = 80.0f;
constexpr float RADIANS_PER_FRAME = 0.05f;
benchfloor::GameFloor host;  // the game's doubles of the engine services

std::vector<zkEntity*> bodies;
int frame = 0;

zkVec3 GridPlace(int i) {
    return zkVec3(static_cast<float>(i % ROW) * SPACING, static_cast<float>(i / ROW) * SPACING, 0.0f);
}

const char* VectorText(const zkVec3& v) { return FormatTemp("%g %g %g", v.x, v.y, v.z); }

float ScriptCount(const char* name) {
    const zkVarDef* def = gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef);
    return def != nullptr ? *def->value.floatPtr : 0.0f;
}

void StartGameOnFloor() {
    const float far = ROW * SPACING;
    const std::string floor = BoxBrush(-2 * SPACING, -2 * SPACING, -64.0f, far + SPACING, far + SPACING, -32.0f);
    host.StartScripted("triggers", floor,
                       "float calls;\nfloat trips;\n"
                       "void entered(entity trigger, entity who) { calls = calls + 1; }\n"
                       "void tripped(entity wire, entity who) { trips = trips + 1; }\n"
                       "void left() { }\n");
}

void SpawnTriggers() {
    for (int i = 0; i < TRIGGERS; i++) {
        zkDict args;
        args.Set("name", FormatTemp("trigger_%d", i));
        args.Set("origin", VectorText(GridPlace(i)));
        args.Set("mins", "-32 -32 0");
        args.Set("maxs", "32 32 64");
        args.Set("triggerBehavior", "5");
        args.Set("wait", "0");
        args.Set("refire", "0.1");
        args.Set("callRefActivator", "entered");
        args.Set("uncall", "left");
        gameLocal.SpawnEntityType(wqTrigger::Type, &args);
    }
}

// Half the wires run along the grid's rows, half along its columns.
void SpawnTripwires() {
    for (int i = 0; i < TRIPWIRES; i++) {
        const bool alongRows = i % 2 == 0;
        const float across = static_cast<float>(i / 2) * SPACING * 0.8f;
        zkDict args;
        args.Set("name", FormatTemp("tripwire_%d", i));
        args.Set("origin", alongRows ? VectorText(zkVec3(-SPACING, across, 16.0f))
                                     : VectorText(zkVec3(across, -SPACING, 16.0f)));
        args.Set("angle", alongRows ? "0" : "90");
        args.Set("lengthBeam", FormatTemp("%g", (ROW + 2) * SPACING));
        args.Set("triggerBehavior", "5");
        args.Set("callRefActivator", "tripped");
        gameLocal.SpawnEntityType(wqTriggerTripwire::Type, &args);
    }
}

void SpawnBodies() {
    for (int i = 0; i < BODIES; i++) {
        zkDict args;
        args.Set("name", FormatTemp("body_%d", i));
        args.Set("origin", VectorText(GridPlace(i * (TRIGGERS / BODIES))));
        args.Set("mins", "-16 -16 0");
        args.Set("maxs", "16 16 56");
        zkEntity* body = gameLocal.SpawnEntityType(zkEntity::Type, &args);
        body->GetPhysics()->SetContents(CONTENTS_BODY);
        bodies.push_back(body);
    }
}

// Each body walks its own circle around its grid place and touches what it overlaps.
void MoveBodies() {
    frame++;
    for (int i = 0; i < BODIES; i++) {
        const float angle = static_cast<float>(frame) * RADIANS_PER_FRAME + static_cast<float>(i);
        const zkVec3 centre = GridPlace(i * (TRIGGERS / BODIES));
        bodies[i]->SetOrigin(centre + zkVec3(std::cos(angle), std::sin(angle), 0.0f) * CIRCLE_RADIUS);
        bodies[i]->TouchTriggers();
    }
}

void StartTriggerMap() {
    // No player watches the floor: the wires must tick all the same.
    static BenchCVar neverDormant(g_nodormant, "1");
    StartGameOnFloor();
    SpawnTriggers();
    SpawnTripwires();
    SpawnBodies();
    userCommand_t cmds[MAX_CLIENTS] = {};
    gameLocal.RunFrame(cmds);
    TestHost().common.Clear();
}

void BM_Frame200Triggers50Tripwires100Bodies(benchmark::State& state) {
    userCommand_t cmds[MAX_CLIENTS] = {};
    const float callsBefore = ScriptCount("calls");
    const float tripsBefore = ScriptCount("trips");
    for (auto _ : state) {
        MoveBodies();
        gameFrameResult_t result = gameLocal.RunFrame(cmds);
        benchmark::DoNotOptimize(result);
        TestHost().common.Clear();
    }
    if (ScriptCount("calls") <= callsBefore) {
        state.SkipWithError("the bodies must set off the triggers");
    } else if (ScriptCount("trips") <= tripsBefore) {
        state.SkipWithError("the bodies must trip the wires");
    }
}

}  // namespace

BENCHMARK(BM_Frame200Triggers50Tripwires100Bodies)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartTriggerMap, [](const zkBenchTimes& times) {
        std::printf("  %-44s %10.1f us per frame\n", "BM_Frame200Triggers50Tripwires100Bodies",
                    times.Time("BM_Frame200Triggers50Tripwires100Bodies") / NANOSECONDS_PER_MICROSECOND);
        std::printf("  no packaged library runs trigger volumes or tripwires: our time only, tracked\n");
    });
}
