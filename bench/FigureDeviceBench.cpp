// Figure devices, timed for tracking (no packaged library spawns game
// chains, poses a skeletal mesh from a figure's body keys or runs figure
// vehicles driven by user commands, so there is nothing to compare with):
//
// 1. Spawning a 32-link chain (bodies, clip models, universal joints, one
//    model per link) and removing it again.
// 2. AFCreatePosedModel of the data set's 13-joint demo figure (its md5mesh
//    read by the engine's model loader, its model and figure declarations)
//    with "body " keys on its chest and left forearm, freeing the posed
//    instance each time as the caller must.
// 3. One game frame of 100 four-wheel vehicles, each with a driver's full
//    forward and right move, on the floor of a closed room.
//
// Prints the median microseconds of each after the benchmark table.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "framework/decl/types/DeclAF.h"
#include "game/actors/AFChain.h"
#include "game/actors/AFVehicle.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/anim/AnimManager.h"
#include "game/edit/GameEdit.h"
#include "game/specific/player/Player.h"
#include "tests/collision/MapText.h"
#include "tests/game/GameBinding.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"
#include "tests/game/support/ModelService.h"
#include "tests/support/DeclText.h"

namespace {

// Builds a small playable game out of test doubles and generated text, then times three uses of
// articulated figures in it. World().Start() runs once before the benchmarks and registers every
// asset before the map is loaded. Two model managers coexist: skeleton doubles serve the chain and
// the cars, while the engine's own manager serves the demo figure and is swapped in just for that
// benchmark. Each benchmark deletes what it spawned, except the player, and reports an error if
// its figures did not do what is being timed.
constexpr int CHAIN_LINKS = 32;
constexpr int VEHICLES = 100;
// One joint name serves as the body's joint, its origin and its only contained joint, so a wheel
// sits exactly on its joint and moves nothing else.
std::string WheelBody(const char* name, const char* joint) {
    return std::string("body \"") + name + "\" { joint \"" + joint + "\" mod orientation" +
           " model cylinder( ( -10, -10, -4 ), ( 10, 10, 4 ), 8 ) origin joint( " + joint + " )" +
           " angles ( 0, 0, 90 ) density 0.02 frictionDirection ( 0, 1, 0 ) contactMotorDirection ( 1, 0, 0 )" +
           " containedJoints \"" + joint + "\" }\n";
}

// The front wheels hang on hinges about the vertical axis so that they can steer; the rear ones
// are fixed to the chassis. The chassis contains four joints and each wheel one, which together
// cover the car skeleton's eight joints once each. A joint added to the skeleton in Start needs a
// place here too.
std::string CarFigure() {
    std::string text =
        "{\n settings { model \"car\" contents solid clipMask solid selfCollision 0 }\n"
        " body \"chassis\" { joint \"origin\" mod orientation model box( ( -40, -20, -6 ), ( 40, 20, 6 ) )"
        " origin joint( chassis ) density 0.02 containedJoints \"origin chassis eyes steeringWheel\" }\n";
    text += WheelBody("wheelFL", "wheel_fl") + WheelBody("wheelFR", "wheel_fr") + WheelBody("wheelRL", "wheel_rl") +
            WheelBody("wheelRR", "wheel_rr");
    text += "hinge \"steerFL\" { body1 \"wheelFL\" body2 \"chassis\" anchor joint( wheel_fl ) axis ( 0, 0, 1 ) }\n";
    text += "hinge \"steerFR\" { body1 \"wheelFR\" body2 \"chassis\" anchor joint( wheel_fr ) axis ( 0, 0, 1 ) }\n";
    text += "fixed \"axleRL\" { body1 \"wheelRL\" body2 \"chassis\" }\nfixed \"axleRR\" { body1 \"wheelRR\" body2 \"chassis\" }\n";
    return text + "}\n";
}

// Spawn keys that tell the vehicle which parts to use. Body and hinge values must match names in
// CarFigure, and joint values must match the skeleton in Start.
const char* const CAR_KEYS[][2] = {
    {"wheelBodyFrontLeft", "wheelFL"},   {"wheelJointFrontLeft", "wheel_fl"},   {"wheelBodyFrontRight", "wheelFR"},
    {"wheelJointFrontRight", "wheel_fr"}, {"wheelBodyRearLeft", "wheelRL"},     {"wheelJointRearLeft", "wheel_rl"},
    {"wheelBodyRearRight", "wheelRR"},   {"wheelJointRearRight", "wheel_rr"},   {"steeringHingeFrontLeft", "steerFL"},
    {"steeringHingeFrontRight", "steerFR"}};

// An articulated-figure declaration parsed from its text.
class FigureRecord : public animtest::ModelDefRecord {
public:
    // Parses at construction, unlike the model definitions, which wait for a lookup. The figure
    // keeps a pointer to this record as its base, so the record must stay at one address;
    // BenchDecls holds it through a unique_ptr for that.
    FigureRecord(const std::string& declName, const std::string& declText)
        : ModelDefRecord(declName, declText), figure(std::make_unique<zkDeclAF>()) {
        figure->base = this;
        figure->Parse(text.c_str(), static_cast<int>(text.size()));
        state = DS_PARSED;
    }
    zkDeclType GetType() const override { return DECL_AF; }
    std::unique_ptr<zkDeclAF> figure;
};

class BenchDecls : public FakeDeclManager {
public:
    std::map<std::string, std::unique_ptr<animtest::ModelDefRecord>> modelDefs;
    std::map<std::string, std::unique_ptr<FigureRecord>> figures;

    // Model definitions are parsed on lookup rather than when they are added, so the files and the
    // model manager they need have to be in place by then. An unknown model definition falls back
    // to the fake manager, but an unknown figure gives null even when makeDefault is set.
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override {
        if (type == DECL_MODELDEF) {
            auto found = modelDefs.find(name);
            if (found == modelDefs.end()) {
                return FakeDeclManager::FindType(type, name, makeDefault);
            }
            found->second->EnsureParsed();
            return found->second->object;
        }
        if (type == DECL_AF) {
            auto found = figures.find(name);
            return found != figures.end() ? found->second->figure.get() : nullptr;
        }
        return FakeDeclManager::FindType(type, name, makeDefault);
    }
};

// Makes the first joint the root and every other joint its direct child: for the car, "origin"
// gets parent -1 and "chassis" and the rest get 0. The caller should list the root first. As the
// car's root is at zero with no rotation, the listed points are also positions in the model.
animtest::AnimSpec FlatSkeleton(const std::vector<std::pair<std::string, zkVec3>>& joints) {
    animtest::AnimSpec spec;
    for (const auto& [name, point] : joints) {
        spec.joints.push_back({name, spec.joints.empty() ? -1 : 0, 0, 0});
        zkJointQuat quat{};
        quat.t = point;
        quat.q.Set(0, 0, 0, 1);
        spec.baseFrame.push_back(quat);
    }
    // A single frame without values: the pose comes from the base frame alone.
    spec.frames.push_back({});
    return spec;
}

// A file that can't be opened gives an empty string and no error, so a wrong path shows up only
// later, when the text is used.
std::string ReadData(const std::string& relative) {
    std::ifstream file(std::string(VANTREL_TEST_DATA_DIR) + "/" + relative);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The game data lies two levels above the test data directory, so "af/demo_figure.af" is read from
// "../../data/base/af/demo_figure.af" relative to it.
std::string DataSetFile(const std::string& path) { return ReadData("../../data/base/" + path); }

// The game on the test host in a closed room whose floor is at z = -128, with the figure assets.
struct BenchWorld {
    // These doubles are handed to the game as plain pointers, so they must live as long as it uses
    // them; the static in World() sees to that.
    FakeCmdSystem commands;
    BenchDecls decls;
    FakeCollisionModelManager collision;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;
    animtest::SkeletonModels models;
    std::vector<std::unique_ptr<BenchCVar>> cvars;
    // The engine's model manager, which reads the demo figure's md5mesh.
    zkRenderModelManager* engineModels = nullptr;

    // For "car" this gives models/car.md5mesh and models/car_pose.md5anim. The mesh is no file but
    // a double kept in the skeleton manager, while the animation is written as text into the test
    // file system. Both are made from the same joint list, so the animation's joints match the
    // mesh's.
    void AddModel(const std::string& name, const animtest::AnimSpec& pose) {
        const std::string mesh = "models/" + name + ".md5mesh";
        const std::string anim = "models/" + name + "_pose.md5anim";
        models.models[mesh] = std::make_unique<animtest::SkeletonModel>(mesh, pose.joints);
        TestHost().fileSystem.AddFile(anim.c_str(), pose.Text());
        decls.modelDefs[name] =
            std::make_unique<animtest::ModelDefRecord>(name, "{ mesh " + mesh + " anim af_pose " + anim + " }");
    }

    // The order matters: the host is bound first, then console variables, scripts, materials, the
    // map and the figures are put in place, and only then is the game initialised and the map
    // loaded, because loading reads them.
    void Start() {
        BindGameToTestHost(&commands, &decls, &collision);
        gameLocal.Clear();
        // The settings are held in a member, not a local, so they last as long as the world and
        // cover all the benchmarks.
        for (const auto& [cvar, text] : std::vector<std::pair<zkCVar*, const char*>>{
                 {&g_gravity, "1066"}, {&af_useLinearTime, "1"}, {&af_useSymmetry, "1"}, {&af_forceFriction, "-1"},
                 {&af_maxLinearVelocity, "128"}, {&af_maxAngularVelocity, "1.57"}, {&af_timeScale, "1"},
                 {&g_vehicleVelocity, "1000"}, {&g_vehicleForce, "50000"}, {&g_vehicleSuspensionUp, "32"},
                 {&g_vehicleSuspensionDown, "20"}, {&g_vehicleSuspensionKCompress, "200"},
                 {&g_vehicleSuspensionDamping, "400"}, {&g_vehicleTireFriction, "0.8"}}) {
            cvars.push_back(std::make_unique<BenchCVar>(*cvar, text));
        }
        decls.AddDefinitions(ReadData("game/def/test.def"));
        TestHost().fileSystem.AddFile("script/vesk_main.script", ReadData("game/script/vesk_main.script"));
        TestHost().fileSystem.AddFile("script/tolm_defs.script", ReadData("game/script/tolm_defs.script"));
        TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
        // Six slabs, each 16 units thick: floor and ceiling first, then the four walls. The open
        // space reaches 2048 units to each side and from z = -128 to z = 1024, which leaves room
        // for the chain at z = 900 and for the whole grid of cars.
        const std::string room =
            BoxBrush(-2048, -2048, -144, 2048, 2048, -128) + BoxBrush(-2048, -2048, 1024, 2048, 2048, 1040) +
            BoxBrush(-2064, -2048, -144, -2048, 2048, 1040) + BoxBrush(2048, -2048, -144, 2064, 2048, 1040) +
            BoxBrush(-2048, -2064, -144, 2048, -2048, 1040) + BoxBrush(-2048, 2048, -144, 2048, 2064, 1040);
        // The player starts one unit above the floor, so as not to begin inside the brush.
        TestHost().fileSystem.AddFile(
            "maps/benchroom.map",
            "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", room) +
                Entity("\"classname\" \"info_player_start\"\n\"origin\" \"0 0 -127\"\n", ""));
        renderModelManager = &models;
        AddModel("car", FlatSkeleton({{"origin", {0, 0, 0}},
                                      {"chassis", {0, 0, 24}},
                                      {"eyes", {0, 0, 48}},
                                      {"steeringWheel", {16, 0, 36}},
                                      {"wheel_fl", {32, 24, 12}},
                                      {"wheel_fr", {32, -24, 12}},
                                      {"wheel_rl", {-32, 24, 12}},
                                      {"wheel_rr", {-32, -24, 12}}}));
        decls.figures["car"] = std::make_unique<FigureRecord>("car", CarFigure());
        collisionModelManager = StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
        AddDemoFigure();
        zkLib::ShutDown();
        gameLocal.Init();
        gameLocal.InitFromMap("maps/benchroom", &renderWorld, &soundWorld, false, false, 0);
    }

    // The demo figure's files, its model and figure declarations and an entity def naming both.
    void AddDemoFigure() {
        // The files keep their relative paths, because the declarations added below refer to them
        // by those.
        for (const char* file : {"figure.md5mesh", "figure_af_pose.md5anim", "figure_idle.md5anim"}) {
            TestHost().fileSystem.AddFile((std::string("models/demo/") + file).c_str(),
                                          DataSetFile(std::string("models/demo/") + file));
        }
        engineModels = StartModelService();
        // Only the block of the demo figure is cut out of each declaration file. The model
        // definition stays unparsed until it is looked up, whereas the figure is parsed here.
        decls.modelDefs["demo_figure"] = std::make_unique<animtest::ModelDefRecord>(
            "demo_figure", DeclBlock(DataSetFile("def/ragdolls.def"), "model", "demo_figure"));
        decls.figures["demo_figure"] = std::make_unique<FigureRecord>(
            "demo_figure", DeclBlock(DataSetFile("af/demo_figure.af"), "articulatedFigure", "demo_figure"));
        // Lets the posing benchmark name a single classname and get both the model and the figure
        // from it.
        decls.AddDefinitions(
            "entityDef posed_demo_figure { \"model\" \"demo_figure\" \"articulatedFigure\" \"demo_figure\" }\n");
    }
};

// Built on the first call, which main's setup step makes, and destroyed after main returns.
BenchWorld& World() {
    static BenchWorld world;
    return world;
}

void BM_SpawnChain32(benchmark::State& state) {
    // A model without joints is enough for the links. Storing it again on a later run replaces the
    // old one, which no chain still uses, since each is deleted within its iteration.
    World().models.models["models/link"] =
        std::make_unique<animtest::SkeletonModel>("models/link", std::vector<animtest::JointSpec>{});
    int bodies = 0;
    for (auto _ : state) {
        zkDict args;
        args.Set("origin", "0 0 900");
        args.Set("links", FormatTemp("%d", CHAIN_LINKS));
        args.Set("model", "models/link");
        auto* chain = static_cast<zkChain*>(gameLocal.SpawnEntityType(zkChain::Type, &args));
        // Read before the delete, as the check after the loop can't ask the chain any more.
        // Building the dictionary and deleting the chain are part of the measured time.
        bodies = chain->GetAFPhysics()->GetNumBodies();
        delete chain;
    }
    if (bodies != CHAIN_LINKS) {
        state.SkipWithError("the chain must have one body per link");
    }
}

void BM_CreatePosedModel(benchmark::State& state) {
    // The demo figure's mesh comes from the engine's loader; the chain's and cars' skeleton doubles do not.
    zkRenderModelManager* skeletons = renderModelManager;
    // The engine's manager is needed for the definition lookup as well as for the mesh, so the
    // swap comes before the first call. It is undone after the loop; otherwise the vehicle
    // benchmark would look for its car among the engine's models.
    renderModelManager = World().engineModels;
    zkDict args;
    args.Set("classname", "posed_demo_figure");
    args.Set("body chest", "10 0 40 30 0 0");
    args.Set("body l_forearm", "-4 20 36 0 90 0");
    zkVec3 origin;
    zkMat3 axis;
    bool poseIsSet = false;
    bool posed = true;
    zkGameEdit* edit = &gameEditLocal;
    for (auto _ : state) {
        zkRenderModel* model = edit->AFCreatePosedModel(args, origin, axis, poseIsSet);
        // Once false it stays false, so a single failed pose in any iteration is reported. The
        // null test comes first and guards the surface count.
        posed = posed && model != nullptr && model->NumSurfaces() > 0;
        delete model;
    }
    renderModelManager = skeletons;
    if (!posed) {
        state.SkipWithError("the demo figure's mesh must be posed into a drawable instance");
    } else if (poseIsSet) {
        state.SkipWithError("body keys off the origin body must not set the mesh pose");
    }
}

void BM_Frame100Vehicles(benchmark::State& state) {
    // The library may call this function several times, and the player in slot 0 survives from one
    // call to the next, so it is spawned only when the slot is empty.
    if (gameLocal.entities[0] == nullptr) {
        gameLocal.SpawnPlayer(0);
    }
    auto* driver = static_cast<zkPlayer*>(gameLocal.entities[0]);
    std::vector<zkAFEntity_VehicleFourWheels*> cars;
    for (int i = 0; i < VEHICLES; i++) {
        zkDict args;
        args.Set("model", "car");
        args.Set("articulatedFigure", "car");
        args.Set("neverDormant", "1");
        // Ten cars to a row, 200 units apart, centred on the room: car 37 stands at (500, -300)
        // and the grid spans -900 to 900. The spacing keeps the chassis, 80 by 40 units, well
        // clear of each other at the start.
        args.Set("origin", FormatTemp("%d %d -127", (i % 10) * 200 - 900, (i / 10) * 200 - 900));
        for (const auto& key : CAR_KEYS) {
            args.Set(key[0], key[1]);
        }
        auto* car = static_cast<zkAFEntity_VehicleFourWheels*>(
            gameLocal.SpawnEntityType(zkAFEntity_VehicleFourWheels::Type, &args));
        car->Use(driver);
        // Each car keeps the one driver's command; the driver stays bound to the first.
        if (i > 0) {
            driver->Unbind();
        }
        cars.push_back(car);
    }
    // Slot 0 belongs to the driver. The command is set once and repeated every frame, so the cars
    // keep driving and steering throughout the measurement.
    userCommand_t cmds[MAX_CLIENTS] = {};
    cmds[0].forwardmove = 127;
    cmds[0].rightmove = 64;
    for (auto _ : state) {
        gameFrameResult_t result = gameLocal.RunFrame(cmds);
        benchmark::DoNotOptimize(result);
    }
    // The last car is the one tested because the driver was unbound after using it: a steer angle
    // other than zero shows that the command reaches it all the same.
    if (cars.back()->CurrentSteerAngle() == 0.0f) {
        state.SkipWithError("the vehicles must steer by the driver's command");
    }
    // Clears the grid, so that a repeated call does not spawn its cars inside those of the
    // previous one.
    for (zkAFEntity_VehicleFourWheels* car : cars) {
        delete car;
    }
}

}  // namespace

BENCHMARK(BM_SpawnChain32)->Apply(MediansOfRepetitions);
BENCHMARK(BM_CreatePosedModel)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Frame100Vehicles)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    // The result is kept instead of returned at once, because the collision service has to be
    // stopped between the last benchmark and the end of main.
    const int result = RunBenchmarks(
        argc, argv, [] { World().Start(); },
        [](const zkBenchTimes& times) {
            // The names must equal those of the registered functions, since the times are looked
            // up by them. They are divided down to microseconds: 2500000 ns prints as 2500.0 us.
            for (const char* name : {"BM_SpawnChain32", "BM_CreatePosedModel", "BM_Frame100Vehicles"}) {
                std::printf("  %-40s %10.1f us (no packaged library to compare with)\n", name,
                            times.Time(name) / NANOSECONDS_PER_MICROSECOND);
            }
        });
    // The engine's model manager frees the demo figure's models while the services it frees them to are there.
    StopCollisionService();
    return result;
}
