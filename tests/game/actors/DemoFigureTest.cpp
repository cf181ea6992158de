// The demo data set's ragdoll on the engine's own md5mesh loader and the
// data set's declarations: the figure loads without a warning with every
// joint in a body, it holds each body shape and constraint kind, it drops
// to rest on a floor within three seconds of game time, activation throws it,
// and gibbing damage breaks it into its two halves, which go after 4 s. The
// consoles map's steam pipe and claw on the same figure: the jet keeps waking
// it, and the claw's fingers turn to the angle asked for and stop.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/actors/AFDevices.h"
#include "game/actors/AFEntity.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/world/WorldSpawn.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_Hinge.h"
#include "renderer/model/RenderModel.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/physics/af/AFFixture.h"
#include "tests/game/support/DataSetText.h"
#include "tests/game/support/ModelService.h"

namespace {

constexpr int SETTLE_LIMIT_MS = 3000;
constexpr float ROOM_FLOOR_Z = -128.0f;
constexpr int DEMO_GRAVITY = static_cast<int>(STANDARD_GRAVITY);

class DemoFigure : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        for (const char* file : {"figure.md5mesh", "figure_gib_upper.md5mesh", "figure_gib_lower.md5mesh",
                                 "figure_af_pose.md5anim", "figure_idle.md5anim"}) {
            TestHost().fileSystem.AddFile(std::string("models/demo/") + file,
                                          DataSetFile(std::string("models/demo/") + file));
        }
        TestHost().fileSystem.AddFile("materials/demo_figure.mtr", "textures/demo/metal_trim { }\n");
        const std::string defs = DataSetFile("def/ragdolls.def");
        for (const char* def : {"ragdoll_demo_figure", "ragdoll_demo_figure_gib_upper", "ragdoll_demo_figure_gib_lower"}) {
            decls.AddDefinitions("entityDef " + std::string(def) + " " + DeclBlock(defs, "entityDef", def));
        }
        decls.AddDefinitions("entityDef damage_moverCrush " +
                             DeclBlock(DataSetFile("def/logic.def"), "entityDef", "damage_moverCrush"));
        // The consoles map's devices on the same figure.
        const std::string props = DataSetFile("def/props_game.def");
        for (const char* def : {"func_af_claw", "func_af_steampipe"}) {
            decls.AddDefinitions("entityDef " + std::string(def) + " " + DeclBlock(props, "entityDef", def));
        }
        figureDecls.AddFigure("demo_claw", DeclBlock(DataSetFile("af/demo_claw.af"), "articulatedFigure", "demo_claw"));
        for (const char* model : {"demo_figure", "demo_figure_gib_upper", "demo_figure_gib_lower"}) {
            figureDecls.AddModelDef(model, DeclBlock(defs, "model", model));
        }
        const std::string figure = DataSetFile("af/demo_figure.af");
        const std::string halves = DataSetFile("af/demo_figure_gib.af");
        figureDecls.AddFigure("demo_figure", DeclBlock(figure, "articulatedFigure", "demo_figure"));
        for (const char* half : {"demo_figure_gib_upper", "demo_figure_gib_lower"}) {
            figureDecls.AddFigure(half, DeclBlock(halves, "articulatedFigure", half));
        }
        previousModels = renderModelManager;
        previousDecls = declManager;
        renderModelManager = StartModelService();
        declManager = &figureDecls;
        animManager.Shutdown();
        // The game takes its gravity from the cvar when the map starts.
        gravity = std::make_unique<ScopedCVarValue>(g_gravity, DEMO_GRAVITY);
        StartRoom();
        TestHost().common.Clear();
    }

    void TearDown() override {
        // The map's models go back to the model manager that made them.
        gameLocal.MapShutdown();
        figureDecls.modelDefs.clear();
        figureDecls.figures.clear();
        animManager.Shutdown();
        renderModelManager = previousModels;
        declManager = previousDecls;
        CollisionWorldTest::TearDown();
        gravity.reset();
    }

    zkAFEntity_Gibbable* SpawnRagdoll(const char* name, const char* origin) {
        return static_cast<zkAFEntity_Gibbable*>(SpawnFigure("ragdoll_demo_figure", name, origin));
    }

    zkAFEntity_Base* SpawnFigure(const char* classname, const char* name, const char* origin) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        args.Set("origin", origin);
        args.Set("neverDormant", "1");
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << Output();
        return static_cast<zkAFEntity_Base*>(ent);
    }

    // Frames until the figure rests; the game time it took.
    int FramesToRest(zkAFEntity_Base* ragdoll) {
        const int start = gameLocal.time;
        while (!ragdoll->GetPhysics()->IsAtRest() && gameLocal.time - start <= SETTLE_LIMIT_MS + 1000) {
            Frame();
        }
        return gameLocal.time - start;
    }

    int Ragdolls(const char* classname) const {
        int count = 0;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            count += zkStr::CompareNoCase(ent->spawnArgs.GetString("classname"), classname) == 0;
        }
        return count;
    }

    // The save loaded over the room map.
    bool LoadOverRoom(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        return gameLocal.InitFromSaveGame("maps/room", &renderWorld, &soundWorld, &file);
    }

    figuretest::FigureDecls figureDecls{&decls};
    std::unique_ptr<ScopedCVarValue> gravity;
    // The figure physics' cvars at their declared defaults (the test program registers no game cvars).
    AFCVarRecord useLinearTime{af_useLinearTime, "1"};
    AFCVarRecord useSymmetry{af_useSymmetry, "1"};
    AFCVarRecord forceFriction{af_forceFriction, "-1"};
    AFCVarRecord maxLinearVelocity{af_maxLinearVelocity, "128"};
    AFCVarRecord maxAngularVelocity{af_maxAngularVelocity, "1.57"};
    AFCVarRecord timeScale{af_timeScale, "1"};
    AFCVarRecord testSolid{af_testSolid, "1"};
    AFCVarRecord bloodEffects{g_bloodEffects, "1"};
    zkRenderModelManager* previousModels = nullptr;
    zkDeclManager* previousDecls = nullptr;
};

TEST_F(DemoFigure, LoadsWithoutAWarningAndHoldsEveryShapeAndConstraintKind) {
    zkAFEntity_Base* ragdoll = SpawnRagdoll("slumped", "0 0 -127");
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_TRUE(ragdoll->GetAF()->IsLoaded()) << Output();
    EXPECT_EQ(ragdoll->GetAnimator()->NumJoints(), 13);
    EXPECT_TRUE(TestHost().common.warnings.empty()) << Output();
    const zkPhysics_AF* physics = ragdoll->GetAF()->GetPhysics();
    EXPECT_EQ(physics->GetNumBodies(), 11);
    std::set<int> constraintKinds;
    for (int i = 0; i < physics->GetNumConstraints(); i++) {
        constraintKinds.insert(physics->GetConstraint(i)->GetType());
    }
    EXPECT_EQ(constraintKinds, (std::set<int>{CONSTRAINT_FIXED, CONSTRAINT_BALLANDSOCKETJOINT,
                                              CONSTRAINT_UNIVERSALJOINT, CONSTRAINT_HINGE, CONSTRAINT_SLIDER,
                                              CONSTRAINT_SPRING}));
    std::set<int> shapes;
    for (int i = 0; i < physics->GetNumBodies(); i++) {
        shapes.insert(physics->GetBody(i)->GetClipModel()->GetTraceModel()->type);
    }
    EXPECT_EQ(shapes, (std::set<int>{TRM_BOX, TRM_OCTAHEDRON, TRM_DODECAHEDRON, TRM_CYLINDER, TRM_CONE, TRM_BONE}));
}

TEST_F(DemoFigure, DropsToRestOnTheFloorWithinThreeSecondsAndActivationThrowsIt) {
    zkAFEntity_Base* ragdoll = SpawnRagdoll("slumped", "0 0 -127");
    ASSERT_TRUE(ragdoll->IsActiveAF());
    const int settled = FramesToRest(ragdoll);
    EXPECT_LE(settled, SETTLE_LIMIT_MS);
    const zkPhysics* physics = ragdoll->GetPhysics();
    const zkBounds& bounds = physics->GetAbsBounds(-1);
    EXPECT_GT(bounds.min.z, ROOM_FLOOR_Z - 1.0f) << "nothing sank through the floor";
    EXPECT_LT(bounds.max.z, ROOM_FLOOR_Z + 40.0f) << "it lies down";
    const zkVec3 rested = physics->GetOrigin(0);
    ragdoll->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(physics->IsAtRest());
    Frame();
    Frame();
    EXPECT_GT(physics->GetOrigin(0).z, rested.z + 1.0f) << "thrown upwards";
    EXPECT_LE(FramesToRest(ragdoll), SETTLE_LIMIT_MS) << "and down to rest again";
}

// What the "damage" console command deals: one point of crush damage a time.
TEST_F(DemoFigure, TheThirdCrushBreaksItInTwoHalvesThatGoAfterFourSeconds) {
    zkAFEntity_Gibbable* ragdoll = SpawnRagdoll("victim", "0 0 -127");
    FramesToRest(ragdoll);
    const zkVec3 up(0, 0, 1);
    zkEntity* world = gameLocal.worldEntity;
    for (int crush = 1; crush <= 2; crush++) {
        ragdoll->Damage(world, world, up, "damage_moverCrush", 1.0f, -1);
        EXPECT_FALSE(ragdoll->IsHidden()) << "crush " << crush << ": health down to the gib health keeps it whole";
    }
    ragdoll->Damage(world, world, up, "damage_moverCrush", 1.0f, -1);
    EXPECT_TRUE(ragdoll->IsHidden());
    EXPECT_EQ(Ragdolls("ragdoll_demo_figure_gib_upper"), 1) << Output();
    EXPECT_EQ(Ragdolls("ragdoll_demo_figure_gib_lower"), 1);
    const int gibbedAt = gameLocal.time;
    while (gameLocal.time - gibbedAt < 3900) {
        Frame();
    }
    EXPECT_EQ(Ragdolls("ragdoll_demo_figure_gib_upper") + Ragdolls("ragdoll_demo_figure_gib_lower"), 2)
        << "both still there just before 4 s";
    while (gameLocal.time - gibbedAt < 4100) {
        Frame();
    }
    EXPECT_EQ(Ragdolls("ragdoll_demo_figure_gib_upper") + Ragdolls("ragdoll_demo_figure_gib_lower"), 0);
    EXPECT_EQ(gameLocal.FindEntity("victim"), nullptr) << "the figure goes with them";
}

// The consoles map's steam pipe: the demo figure with its chest blown at by a jittering jet. It drops to the floor
// like the plain ragdoll, but where the plain ragdoll then stays at rest, the jet wakes the figure again and again.
TEST_F(DemoFigure, TheConsolesSteamPipeBlowsAtTheChestAndKeepsWakingTheFigureOnTheFloor) {
    auto* pipe = dynamic_cast<zkAFEntity_SteamPipe*>(SpawnFigure("func_af_steampipe", "pipe", "0 0 -127"));
    ASSERT_NE(pipe, nullptr) << Output();
    zkAFEntity_Base* ragdoll = SpawnRagdoll("still", "0 160 -127");
    EXPECT_TRUE(TestHost().common.warnings.empty()) << Output();
    const zkPhysics_AF* physics = pipe->GetAF()->GetPhysics();
    ASSERT_EQ(pipe->GetSteamBody(), physics->GetBodyIdByName("chest"));
    EXPECT_LE(FramesToRest(pipe), SETTLE_LIMIT_MS);
    FramesToRest(ragdoll);
    int pipeAwake = 0;
    int ragdollAwake = 0;
    for (int frame = 0; frame < 120; frame++) {
        Frame();
        pipeAwake += physics->IsAtRest() ? 0 : 1;
        ragdollAwake += ragdoll->GetPhysics()->IsAtRest() ? 0 : 1;
    }
    EXPECT_GT(pipeAwake, 0) << "the jet wakes the figure";
    EXPECT_EQ(ragdollAwake, 0) << "nothing wakes the plain ragdoll";
    // Woken on the floor, a body sinks into it by a unit or two before its contact pushes it out.
    EXPECT_GT(physics->GetAbsBounds(-1).min.z, ROOM_FLOOR_Z - 4.0f) << "nothing sank through the floor";
    EXPECT_LT(physics->GetAbsBounds(-1).max.z, ROOM_FLOOR_Z + 40.0f) << "it lies down";
}

// The consoles map's claw: the data set's claw figure hinges four fingers to the palm; asked for an angle, every
// finger turns toward it, and stopped, each is held where it is.
TEST_F(DemoFigure, TheConsolesClawTurnsEveryFingerTowardItsAngleAndHoldsThemWhereTheyStop) {
    auto* claw = dynamic_cast<zkAFEntity_ClawFourFingers*>(SpawnFigure("func_af_claw", "claw", "0 0 -127"));
    ASSERT_NE(claw, nullptr) << Output();
    EXPECT_TRUE(TestHost().common.warnings.empty()) << Output();
    FramesToRest(claw);
    float before[zkAFEntity_ClawFourFingers::NUM_FINGERS];
    for (int i = 0; i < zkAFEntity_ClawFourFingers::NUM_FINGERS; i++) {
        before[i] = claw->GetFinger(i)->GetAngle();
    }
    constexpr float OPEN_ANGLE = 30.0f;
    claw->ProcessEvent(&EV_SetFingerAngle, OPEN_ANGLE);
    EXPECT_FALSE(claw->GetPhysics()->IsAtRest()) << "woken";
    for (int frame = 0; frame < 20; frame++) {
        Frame();
    }
    for (int i = 0; i < zkAFEntity_ClawFourFingers::NUM_FINGERS; i++) {
        const float angle = claw->GetFinger(i)->GetAngle();
        EXPECT_LT(std::fabs(angle - OPEN_ANGLE), std::fabs(before[i] - OPEN_ANGLE) - 1.0f)
            << "finger " << i + 1 << " turned from " << before[i] << " to " << angle;
    }
    claw->ProcessEvent(&EV_StopFingers);
    for (int i = 0; i < zkAFEntity_ClawFourFingers::NUM_FINGERS; i++) {
        EXPECT_EQ(claw->GetFinger(i)->GetSteering()->GetSteerAngle(), claw->GetFinger(i)->GetAngle()) << i + 1;
    }
}

// Saved while it falls: the load rebuilds the figure (which looks its pose
// anim up by name, a draw on the game's random numbers), and still the game
// goes on with the random sequence it was saved with; the figure falls on.
TEST_F(DemoFigure, ALoadKeepsTheGamesRandomSequenceAndTheFigureFallsOn) {
    SpawnRagdoll("falling", "0 0 -127");
    for (int i = 0; i < 10; i++) {
        Frame();
    }
    for (int round = 0; round < 2; round++) {
        const unsigned int randomWhenSaved = gameLocal.random;
        ASSERT_TRUE(LoadOverRoom(Save())) << Output();
        EXPECT_EQ(gameLocal.random, randomWhenSaved) << "load " << round;
    }
    auto* restored = static_cast<zkAFEntity_Base*>(gameLocal.FindEntity("falling"));
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(restored->GetPhysics()->IsAtRest());
    EXPECT_LE(FramesToRest(restored), SETTLE_LIMIT_MS);
}

// Every definition spawned at one spot, as the "spawn" command does on the data set's maps: figures inside each
// other push apart through contacts and collision impulses between bodies at the very same pose. Their forces and
// poses stay finite every frame, so the game can be saved, loaded and played on at any frame.
class DemoFigureHeap : public DemoFigure, public testing::WithParamInterface<int> {};

TEST_P(DemoFigureHeap, FiguresSpawnedInsideEachOtherStayFiniteAndTheirSaveLoads) {
    constexpr int FRAMES = 30;
    std::vector<std::string> names;
    for (int i = 0; i < GetParam(); i++) {
        names.push_back("heap" + std::to_string(i));
        SpawnRagdoll(names.back().c_str(), "0 0 -127");
    }
    for (int frame = 0; frame < FRAMES; frame++) {
        Frame();
        for (const std::string& name : names) {
            const zkPhysics_AF* physics =
                static_cast<zkAFEntity_Base*>(gameLocal.FindEntity(name.c_str()))->GetAF()->GetPhysics();
            for (int c = 0; c < physics->GetNumConstraints(); c++) {
                const zkVecX& lm = physics->GetConstraint(c)->GetMultipliers();
                for (int r = 0; r < lm.GetSize(); r++) {
                    ASSERT_TRUE(std::isfinite(lm[r])) << name << " '" << physics->GetConstraint(c)->GetName()
                                                      << "' row " << r << " at frame " << frame;
                }
            }
            for (int b = 0; b < physics->GetNumBodies(); b++) {
                ASSERT_TRUE(physics->GetOrigin(b).IsFinite()) << name << " body " << b << " at frame " << frame;
                ASSERT_TRUE(physics->GetLinearVelocity(b).IsFinite()) << name << " body " << b << " at " << frame;
            }
        }
    }
    ASSERT_TRUE(LoadOverRoom(Save())) << Output();
    for (int frame = 0; frame < 10; frame++) {
        Frame();
    }
    for (const std::string& name : names) {
        const auto* restored = static_cast<zkAFEntity_Base*>(gameLocal.FindEntity(name.c_str()));
        ASSERT_NE(restored, nullptr) << name;
        EXPECT_TRUE(restored->GetPhysics()->GetOrigin(0).IsFinite()) << name;
    }
}

// Two meet through their contacts, six already through the first frame's collision impulses.
INSTANTIATE_TEST_SUITE_P(Counts, DemoFigureHeap, testing::Values(2, 6));

}  // namespace
