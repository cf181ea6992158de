// Defences, timed for tracking (no packaged library runs gun turrets or
// security cameras, so there is nothing to compare with), in the physics
// tests' closed room with the engine's collision manager:
//  - BM_DefenceFrame: one frame of every turret (its scan for the nearest
//    visible target through the clip world, its turn toward its enemy, its
//    hub and joints) and of every security eye (its sweep and the tripwire
//    tracing along its view); 100 turrets, 100 eyes and 32 targets, then 50,
//    50 and 16.
// The targets' own thinking is not timed. Prints the medians in
// microseconds and the full-to-half ratio: each turret looks at every
// target, so turrets times targets make it about 4 when the rest stays linear.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameTestData.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/Physics.h"
#include "game/specific/triggers/Tripwire.h"
#include "game/specific/defences/MountedGun.h"
#include "game/specific/defences/SecurityEye.h"
#include "renderer/material/Material.h"
#include "tests/game/GameBinding.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/physics/RoomMap.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"

extern const zkDecl* (*fakeModelDefSource)(const char* name);

namespace {

constexpr int FULL_TURRETS = 100;
constexpr int FULL_EYES = 100;
constexpr int FULL_TARGETS = 32;
constexpr float AREA_MIDDLE_X = 50.0f;
constexpr float FLOOR_Z = -127.0f;

const char* const DEFENCE_DEFS = R"(
entityDef bench_shot { "spawnclass" "wqProjectile" "velocity" "600 0 0" "classname" "bench_shot" }
entityDef bench_turret {
    "spawnclass" "wqMountedGun" "model" "models/turret" "bone_Hub" "hub" "bone_Gun" "gun" "bone_Origin" "origin"
    "def_projectile" "bench_shot" "firingRange" "1000" "attackDelay" "1000" "neverDormant" "1"
}
entityDef bench_eye_base { "spawnclass" "wqSecurityEyeBase" "def_eye" "bench_eye" "neverDormant" "1" }
entityDef bench_eye { "spawnclass" "wqSecurityEye" "def_trigger" "bench_wire" "neverDormant" "1" }
entityDef bench_wire { "spawnclass" "wqTriggerTripwire" "neverDormant" "1" }
)";

FakeCmdSystem commands;
FakeDeclManager decls;
// Every bounds in area 0: everything is in every PVS.
OneAreaWorld renderWorld;
FakeSoundWorld soundWorld;
std::vector<wqMountedGun*> turrets;
std::vector<wqSecurityEye*> eyes;
std::vector<zkEntity*> targets;
const zkDecl* (*playerModelDefs)(const char*) = nullptr;

// The turret's skeleton: hub and gun joints 4 and 8 units above its origin.
const zkDecl* TurretModelDef(const char* name) {
    if (std::string(name) != "models/turret") {
        return playerModelDefs != nullptr ? playerModelDefs(name) : nullptr;
    }
    static animtest::SkeletonModels models;
    static animtest::ModelDefRecord* record = [] {
        models.models["models/turret.md5mesh"] = std::make_unique<animtest::SkeletonModel>(
            "models/turret.md5mesh",
            std::vector<animtest::JointSpec>{{"origin", -1, 0, 0}, {"hub", 0, 0, 0}, {"gun", 1, 0, 0}});
        auto* made = new animtest::ModelDefRecord(
            "models/turret", "{ mesh models/turret.md5mesh\n channel2num body 1\n channel2num barrel 2\n }");
        zkRenderModelManager* saved = renderModelManager;
        renderModelManager = &models;
        made->EnsureParsed();
        renderModelManager = saved;
        return made;
    }();
    return record->object;
}

void StartGameInRoom() {
    TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
    TestHost().fileSystem.AddFile("maps/room.map", RoomMap());
    benchdata::AddGameTestData(decls);
    decls.AddDefinitions(DEFENCE_DEFS);
    playerModelDefs = fakeModelDefSource;
    fakeModelDefSource = TurretModelDef;
    zkCollisionModelManager* clip =
        StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
    BindGameToTestHost(&commands, &decls, clip);
    zkLib::ShutDown();
    gameLocal.Init();
    gameLocal.InitFromMap("maps/room", &renderWorld, &soundWorld, false, false, 0);
}

using KeyList = std::vector<std::pair<const char*, const char*>>;

zkEntity* Spawn(const char* classname, const zkVec3& origin, const KeyList& keys) {
    zkDict args;
    args.Set("classname", classname);
    args.Set("origin", origin.ToString(2));
    for (const auto& [key, value] : keys) {
        args.Set(key, value);
    }
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(args, &ent);
    return ent;
}

// The i-th point of a 10 x 10 grid 10 units apart, at the height.
zkVec3 GridPoint(int i, float z) {
    return zkVec3(5.0f + static_cast<float>(i % 10) * 10.0f, -45.0f + static_cast<float>(i / 10) * 10.0f, z);
}

// Targets on a ring on the floor; turrets on a grid above them; eyes higher up.
void Prepare() {
    StartGameInRoom();
    for (int i = 0; i < FULL_TARGETS; i++) {
        const float angle = 6.2831853f * static_cast<float>(i) / FULL_TARGETS;
        zkDict args;
        args.Set("classname", "player_vider");
        args.Set("name", FormatTemp("target%d", i));
        args.Set("spawn_entnum", FormatTemp("%d", i));
        zkEntity* target = nullptr;
        gameLocal.SpawnEntityDef(args, &target);
        target->SetOrigin(zkVec3(AREA_MIDDLE_X + 40.0f * std::cos(angle), 40.0f * std::sin(angle), FLOOR_Z));
        targets.push_back(target);
    }
    for (int i = 0; i < FULL_TURRETS; i++) {
        const zkVec3 origin = GridPoint(i, 0.0f);
        auto* turret = static_cast<wqMountedGun*>(Spawn("bench_turret", origin, {}));
        turret->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        turrets.push_back(turret);
    }
    for (int i = 0; i < FULL_EYES; i++) {
        const zkVec3 origin = GridPoint(i, 80.0f);
        zkEntity* base = Spawn("bench_eye_base", origin,
                               {{"minYaw", "-45"}, {"maxYaw", "45"}, {"yawRate", "30"}, {"minPitch", "-30"},
                                {"maxPitch", "30"}, {"pitchRate", "20"}, {"lengthBeam", "512"}});
        eyes.push_back(static_cast<wqSecurityEye*>(static_cast<wqSecurityEyeBase*>(base)->GetEye()));
    }
}

// The targets beyond the count stand outside the room, where nothing sees them.
void PlaceTargets(int count) {
    for (int i = count; i < FULL_TARGETS; i++) {
        targets[i]->SetOrigin(zkVec3(AREA_MIDDLE_X, 0.0f, 400.0f));
    }
    for (int i = 0; i < count; i++) {
        const float angle = 6.2831853f * static_cast<float>(i) / FULL_TARGETS;
        targets[i]->SetOrigin(zkVec3(AREA_MIDDLE_X + 40.0f * std::cos(angle), 40.0f * std::sin(angle), FLOOR_Z));
    }
}

void BM_DefenceFrame(benchmark::State& state) {
    const int turretCount = static_cast<int>(state.range(0));
    const int eyeCount = static_cast<int>(state.range(1));
    const int targetCount = static_cast<int>(state.range(2));
    PlaceTargets(targetCount);
    int acquired = 0;
    for (auto _ : state) {
        gameLocal.previousTime = gameLocal.time;
        gameLocal.time += 16;
        acquired = 0;
        for (int i = 0; i < turretCount; i++) {
            acquired += turrets[i]->FindClosestEnemy() != nullptr ? 1 : 0;
            turrets[i]->Think();
        }
        for (int i = 0; i < eyeCount; i++) {
            eyes[i]->Think();
            eyes[i]->GetTrigger()->Think();
        }
    }
    if (acquired == 0) {
        state.SkipWithError("the turrets must find targets");
    }
}

}  // namespace

BENCHMARK(BM_DefenceFrame)
    ->Args({FULL_TURRETS, FULL_EYES, FULL_TARGETS})
    ->Args({FULL_TURRETS / 2, FULL_EYES / 2, FULL_TARGETS / 2})
    ->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        const std::string full = "BM_DefenceFrame/" + std::to_string(FULL_TURRETS) + "/" + std::to_string(FULL_EYES) +
                                 "/" + std::to_string(FULL_TARGETS);
        const std::string half = "BM_DefenceFrame/" + std::to_string(FULL_TURRETS / 2) + "/" +
                                 std::to_string(FULL_EYES / 2) + "/" + std::to_string(FULL_TARGETS / 2);
        for (const std::string& name : {full, half}) {
            std::printf("  %-40s %10.1f us per frame (no packaged library does this job)\n", name.c_str(),
                        times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        times.PrintRatio("defences frame, full / half", full, half);
    });
}
