// The boss creature with every beam live and a swarm of droids with their
// bursts firing, timed for tracking (no packaged library runs script-driven
// monsters with beams, so there is nothing to compare with): one frame is
// the boss's think (lasers sweeping and tracing, burst beams jittering, the
// recharge watch), its rechargers', each droid's think (re-aiming its five
// burst beams) and the update of every live beam. Sizes of 8, 16 and 32
// droids show how the frame grows with the swarm. Prints the median time
// per frame in microseconds after the benchmark table.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/MonsterFloor.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/specific/monsters/creaturex/CreatureX.h"
#include "game/specific/monsters/Droid.h"
#include "game/specific/weapons/BeamSystem.h"
#include "tests/game/support/MonsterScriptFields.h"

namespace {

// All of these are spawned whatever the size being timed; a smaller run simply lets fewer of them
// think.
constexpr int MAX_DROIDS = 32;
constexpr int ROW = 8;
constexpr float SPACING = 64.0f;
constexpr int SETTLE_FRAMES = 30;

// Writes one script object per monster, each with the shared declarations and an empty init(), so
// no script behaviour of their own is added. Only the creature gets the extra AI_ fields.
std::string BossScript() {
    const std::string creatureFields =
        "boolean AI_GUN_TRACKING; boolean AI_RECHARGING; boolean AI_LEFT_FIRE; boolean AI_RIGHT_FIRE;"
        " boolean AI_LEFT_DAMAGED; boolean AI_RIGHT_DAMAGED; boolean AI_FIRING_LASER; boolean AI_HEALTH_TICK;"
        " boolean AI_GUN_EXPLODE;";
    std::string text;
    // Spelling out the pair type on the first element lets the two bare braces after it be read as
    // pairs too.
    for (const auto& [name, fields] : {std::pair<std::string, std::string>{"bench_creature", creatureFields},
                                       {"bench_recharger", ""}, {"bench_droid", ""}}) {
        text += "object " + name + " {\n" + monsterscript::Declarations() + "    " + fields +
                "\n    void init();\n};\nvoid " + name + "::init() { }\n";
    }
    return text;
}

// Each scriptobject value must match an object name generated by BossScript, and def_recharger
// must name the recharger entity defined here.
constexpr const char* BOSS_DEFS = R"(
entityDef bench_creature { "spawnclass" "wqCreatureX" "scriptobject" "bench_creature" "size" "64 64 128"
    "health" "1000" "def_beamLaser" "laser" "use_recharge" "1" "def_beamBurst" "burst"
    "def_beamRecharge" "recharge" "def_beamDamage" "hurt" "def_beamRetract" "retract"
    "def_recharger" "bench_recharger" }
entityDef bench_recharger { "classname" "bench_recharger" "spawnclass" "wqMonsterAI" "scriptobject" "bench_recharger" "size" "16 16 16"
    "health" "50" }
entityDef bench_droid { "spawnclass" "wqDroid" "scriptobject" "bench_droid" "size" "16 16 16" "health" "40"
    "def_beamZip" "zip" "def_beamBurst1" "burst_a" "def_beamBurst2" "burst_b" "fly_bob_strength" "0" }
)";

benchfloor::GameFloor host;
wqCreatureX* boss = nullptr;
std::vector<zkEntity*> boss_parts;  // the boss and its rechargers
std::vector<wqDroid*> droids;
// Parallel to droids: entry i holds the beams of droids[i].
std::vector<std::vector<wqBeamSystem*>> droidBeams;  // each droid's live beams
std::vector<wqBeamSystem*> bossBeams;

// Fills rows of eight along x, then steps in y. Droid 9 is column 1 of row 1: x = -256 + 64 =
// -192, y = 300 + 64 = 364. All 32 make four rows, well away from the boss at y = -300.
zkVec3 DroidPlace(int i) {
    return zkVec3(-static_cast<float>(ROW / 2) * SPACING + static_cast<float>(i % ROW) * SPACING,
                  300.0f + static_cast<float>(i / ROW) * SPACING, 120.0f);
}

// Gathers each gun's burst beams plus its five single beams, then activates the lot. The casts are
// unchecked, so every handle must already refer to a live beam system when this runs.
void SwitchOnBossBeams() {
    for (const wqCreatureX::gun_t* gun : {&boss->Left(), &boss->Right()}) {
        for (int i = 0; i < gun->burstBeams.Num(); i++) {
            bossBeams.push_back(static_cast<wqBeamSystem*>(gameLocal.EntityForHandle(gun->burstBeams[i])));
        }
        for (const int handle : {gun->laser, gun->laserRoot, gun->rechargeBeam, gun->damageBeam, gun->retractBeam}) {
            bossBeams.push_back(static_cast<wqBeamSystem*>(gameLocal.EntityForHandle(handle)));
        }
    }
    for (wqBeamSystem* beam : bossBeams) {
        beam->Activate(true);
    }
}

// Runs one frame by hand. Owners think before their beams, so a beam updates from the aim its
// owner has just set, and events that have fallen due are served last. Droids from index count
// upwards, and their beams, are left alone.
void Frame(int count) {
    benchfloor::NextFrame();
    for (zkEntity* part : boss_parts) {
        part->Think();
    }
    for (wqBeamSystem* beam : bossBeams) {
        beam->Think();
    }
    for (int i = 0; i < count; i++) {
        droids[i]->Think();
        for (wqBeamSystem* beam : droidBeams[i]) {
            beam->Think();
        }
    }
    zkEvent::ServiceEvents();
}

void StartBossMap() {
    benchfloor::StartMonsterFloor(host, "boss", 1200, BossScript(), BOSS_DEFS);
    boss = static_cast<wqCreatureX*>(benchfloor::SpawnNamed("bench_creature", "boss", zkVec3(0, -300, 1)));
    boss_parts = {boss, boss->Recharger(boss->Left()), boss->Recharger(boss->Right())};
    for (int i = 0; i < MAX_DROIDS; i++) {
        zkEntity* droid = benchfloor::SpawnNamed("bench_droid", FormatTemp("droid_%d", i), DroidPlace(i));
        droids.push_back(static_cast<wqDroid*>(droid));
    }
    // Serves the events pending from spawning before the fight is set up.
    zkEvent::ServiceEvents();
    boss->SetEnemy(droids[0]);
    boss->ProcessEvent(zkEventDef::FindEvent("sunBeamOn"));
    boss->AI_RECHARGING.Set(true);
    // Comes after sunBeamOn, since it looks up the boss's beams through the handles held at that
    // moment.
    SwitchOnBossBeams();
    for (wqDroid* droid : droids) {
        // The event runs at once, so the cancels must follow it: cancelling removes only events
        // already queued. The beam list is also read after this point.
        droid->ProcessEvent(zkEventDef::FindEvent("startBurst"));
        // The bursts stay on for the whole run.
        droid->CancelEvents(zkEventDef::FindEvent("endBurst"));
        droid->CancelEvents(zkEventDef::FindEvent("startStaticBeam"));
        std::vector<wqBeamSystem*> beams;
        for (int b = 0; b < droid->BurstBeams().Num(); b++) {
            beams.push_back(droid->BurstBeam(b));
        }
        droidBeams.push_back(beams);
    }
    // Untimed frames with the full swarm, so that start-up work isn't charged to whichever
    // benchmark runs first.
    for (int frame = 0; frame < SETTLE_FRAMES; frame++) {
        Frame(MAX_DROIDS);
    }
    TestHost().common.Clear();
}

// All three sizes share one boss and one swarm, so each run carries on from the state the previous
// one left.
void RunBossFrames(benchmark::State& state, int count) {
    for (auto _ : state) {
        Frame(count);
    }
    // Checked after the timed loop, so it costs nothing in the result. Every boss beam must still
    // be active, and so must the first burst beam of the last droid timed, droids[7] for a count
    // of 8. Otherwise the run would have measured cheaper, idle beams.
    int live = 0;
    for (const wqBeamSystem* beam : bossBeams) {
        live += beam->IsActivated() ? 1 : 0;
    }
    if (live != static_cast<int>(bossBeams.size()) || !droids[count - 1]->BurstBeam(0)->IsActivated()) {
        state.SkipWithError("every beam must stay live");
    }
}

void BM_BossDroids32(benchmark::State& state) { RunBossFrames(state, MAX_DROIDS); }
void BM_BossDroids16(benchmark::State& state) { RunBossFrames(state, MAX_DROIDS / 2); }
void BM_BossDroids8(benchmark::State& state) { RunBossFrames(state, MAX_DROIDS / 4); }

}  // namespace

BENCHMARK(BM_BossDroids32)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BossDroids16)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BossDroids8)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, StartBossMap, [](const zkBenchTimes& times) {
        benchfloor::PrintPerFrame(times, {"BM_BossDroids32", "BM_BossDroids16", "BM_BossDroids8"});
        // The boss is a fixed cost, so doubling the droids should less than double the time if
        // each droid costs the same. With 40 us for the boss and 10 us per droid, the frames take
        // 120, 200 and 360 us, giving ratios of 1.67 and 1.8; a ratio above 2 would mean droids
        // get dearer as the swarm grows.
        times.PrintRatio("boss + 16 / boss + 8 droids", "BM_BossDroids16", "BM_BossDroids8");
        times.PrintRatio("boss + 32 / boss + 16 droids", "BM_BossDroids32", "BM_BossDroids16");
        std::printf("  no packaged library runs script-driven monsters with beams: our time only, tracked\n");
    });
}
