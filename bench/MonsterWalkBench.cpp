// 1000 tics of a walking monster: up three 16-unit stairs onto a platform,
// along its far wall and into the corner, told a move every 16 ms tic. Our
// monster physics in the game's clip world against Bullet's
// btKinematicCharacterController with a btPairCachingGhostObject: the same
// 32 x 32 x 56 box, step height 22, gravity 1066, walking only. Each run is
// the whole walk; the report prints microseconds per tic, the ratio and
// where each walker ended.

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameTestData.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/actor/Physics_Monster.h"
#include "game/entity/Entity.h"
#include "tests/collision/MapText.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"
#include "framework/input/UsercmdGen.h"

namespace {

// Walks one box through the same course in two physics engines and compares the cost of a tic.
// COURSE feeds both sides: GameCourse turns it into map text for the game's collision, and the
// Bullet benchmark turns it into static boxes. WalkDirection gives both walkers the same move for
// each tic, so differences in the end position come from the physics. Each benchmark leaves its
// last end position in a global that the report prints, and the game has to be started before the
// first walk.
constexpr int TICS = 1000;
constexpr float TIC_SEC = 0.016f;
constexpr float HALF_WIDTH = 16.0f;
constexpr float HEIGHT = 56.0f;
// Must exceed the 16-unit rise of each stair, or the walkers would stop at the first one.
constexpr float STEP_HEIGHT = 22.0f;
constexpr float GRAVITY = 1066.0f;
constexpr float SPEED = 200.0f;
constexpr float START_X = -200.0f;

// A brush of the course: min and max corners.
struct box_t {
    float x0, y0, z0, x1, y1, z1;
};

// Floor, four walls, three stairs and the platform behind them.
const box_t COURSE[] = {
    {-272, -272, -16, 272, 272, 0},  {-272, -272, 0, -256, 272, 256}, {256, -272, 0, 272, 272, 256},
    {-256, -272, 0, 256, -256, 256}, {-256, 256, 0, 256, 272, 256},   {0, -256, 0, 32, 256, 16},
    {32, -256, 0, 64, 256, 32},      {64, -256, 0, 96, 256, 48},      {96, -256, 0, 256, 256, 48},
};

// The walk of tic i: straight up the stairs, then along the wall, then into the corner.
zkVec3 WalkDirection(int tic) {
    // At 200 units per second a tic moves 3.2 units. The box centre can get from x = -200 to x =
    // 240, half a width from the wall, so an unhindered walk takes about 138 tics and the rest of
    // this phase pushes against the wall.
    if (tic < 400) {
        return zkVec3(1, 0, 0);
    }
    if (tic < 700) {
        // Unit length like the other two directions, so the speed does not change between phases.
        // The x part keeps pressing into the wall while the y part moves along it.
        return zkVec3(0.6f, 0.8f, 0);
    }
    return zkVec3(0.7071068f, 0.7071068f, 0);
}

// The game is given pointers to these fakes, so the object has to outlive every walk; main keeps
// it in a static.
struct GameCourse {
    FakeCmdSystem commands;
    FakeDeclManager decls;
    FakeCollisionModelManager collision;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;

    void Start() {
        BindGameToTestHost(&commands, &decls, &collision);
        gameLocal.Clear();
        benchdata::AddGameTestData(decls);
        // The material and map files are added before the collision service and the map load that
        // need them.
        TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
        std::string brushes;
        for (const box_t& b : COURSE) {
            brushes += BoxBrush(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1);
        }
        const std::string map = "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", brushes) +
                                Entity("\"classname\" \"info_player_start\"\n\"origin\" \"-200 0 8\"\n", "");
        TestHost().fileSystem.AddFile("maps/course.map", map);
        collisionModelManager = StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
        zkLib::ShutDown();
        gameLocal.Init();
        gameLocal.InitFromMap("maps/course", &renderWorld, &soundWorld, false, false, 0);
        // Set after the map load, so that this value is the one in force during the walks.
        gameLocal.gravity.Set(0.0f, 0.0f, -GRAVITY);
    }
};

zkVec3 ourEnd;
zkVec3 bulletEnd;

void BM_OurMonster(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        zkEntity* ent = gameLocal.SpawnEntityType(zkEntity::Type);
        auto monster = std::make_unique<zkPhysics_Monster>();
        monster->SetSelf(ent);
        monster->SetClipMask(1);
        zkTraceModel trm;
        // The box stands on its origin, from z = 0 to 56, whereas Bullet's box is centred on its
        // own.
        trm.SetupBox(zkBounds(zkVec3(-HALF_WIDTH, -HALF_WIDTH, 0), zkVec3(HALF_WIDTH, HALF_WIDTH, HEIGHT)));
        monster->SetClipModel(new zkClipModel(trm), 1.0f);
        monster->SetMaxStepHeight(STEP_HEIGHT);
        monster->SetOrigin(zkVec3(START_X, 0, 0));
        ent->SetPhysics(monster.get());
        state.ResumeTiming();
        for (int tic = 0; tic < TICS; tic++) {
            // The clock runs on from one walk to the next and is not reset, so game time never
            // goes backwards.
            gameLocal.time += USERCMD_MSEC;
            // The delta is the distance for one tic, not a velocity: 200 x 0.016 = 3.2 units.
            monster->SetDelta(WalkDirection(tic) * (SPEED * TIC_SEC));
            monster->Evaluate(USERCMD_MSEC, gameLocal.time);
        }
        state.PauseTiming();
        ourEnd = monster->GetOrigin();
        // The entity holds a plain pointer to physics owned by the unique_ptr, so it is detached
        // before the physics is destroyed and the entity deleted.
        ent->SetPhysics(nullptr);
        monster.reset();
        delete ent;
        state.ResumeTiming();
    }
}

void BM_BulletCharacter(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btGhostPairCallback ghostCallback;
        // Without this callback the ghost object is not told about overlapping pairs, and the
        // controller, which sweeps against the ghost's overlaps, would not find the course.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
        btCollisionWorld world(&dispatcher, &broadphase, &config);
        std::vector<std::unique_ptr<btBoxShape>> shapes;
        std::vector<std::unique_ptr<btCollisionObject>> statics;
        for (const box_t& b : COURSE) {
            // Bullet takes half extents and a centre: the first stair, x 0 to 32, y -256 to 256
            // and z 0 to 16, becomes half extents (16, 256, 8) at (16, 0, 8). Collision objects
            // keep only a pointer to their shape, so the vector owns the shapes.
            shapes.push_back(std::make_unique<btBoxShape>(
                btVector3((b.x1 - b.x0) * 0.5f, (b.y1 - b.y0) * 0.5f, (b.z1 - b.z0) * 0.5f)));
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shapes.back().get());
            object->setWorldTransform(btTransform(
                btQuaternion::getIdentity(),
                btVector3((b.x0 + b.x1) * 0.5f, (b.y0 + b.y1) * 0.5f, (b.z0 + b.z1) * 0.5f)));
            // Brushes accept every group but their own, which saves pairs between touching
            // brushes. The walker's mask must include the static group as well, since a pair needs
            // the consent of both sides.
            world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            statics.push_back(std::move(object));
        }
        btBoxShape walkerShape(btVector3(HALF_WIDTH, HALF_WIDTH, HEIGHT * 0.5f));
        btPairCachingGhostObject ghost;
        ghost.setCollisionShape(&walkerShape);
        ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        // Raised by half the height so that the feet start at z = 0, as in the game; the end
        // position is lowered by the same amount.
        ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(START_X, 0, HEIGHT * 0.5f)));
        world.addCollisionObject(&ghost, btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        btKinematicCharacterController walker(&ghost, &walkerShape, STEP_HEIGHT, btVector3(0, 0, 1));
        walker.setGravity(btVector3(0, 0, -GRAVITY));
        state.ResumeTiming();
        for (int tic = 0; tic < TICS; tic++) {
            const zkVec3 move = WalkDirection(tic) * (SPEED * TIC_SEC);
            // Bullet also takes this as the displacement of one step, so the same 3.2 units go in
            // unscaled by time.
            walker.setWalkDirection(btVector3(move.x, move.y, move.z));
            walker.updateAction(&world, TIC_SEC);
        }
        state.PauseTiming();
        const btVector3 end = ghost.getWorldTransform().getOrigin();
        bulletEnd.Set(end.x(), end.y(), end.z() - HEIGHT * 0.5f);
        // The ghost and the brushes are declared after the world and destroyed before it, so they
        // are taken out first; otherwise the world's destructor would reach objects that are gone.
        world.removeCollisionObject(&ghost);
        for (auto& object : statics) {
            world.removeCollisionObject(object.get());
        }
        state.ResumeTiming();
    }
}

}  // namespace

// One iteration is one whole walk, so each repetition measures exactly 1000 tics.
BENCHMARK(BM_OurMonster)->Apply(MediansOfRepetitions)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BulletCharacter)->Apply(MediansOfRepetitions)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            static GameCourse game;
            game.Start();
        },
        [](const zkBenchTimes& times) {
            // Medians of whole walks, in milliseconds.
            const double ours = times.Time("BM_OurMonster");
            const double bullet = times.Time("BM_BulletCharacter");
            // Milliseconds per walk times 1000 gives microseconds, divided by the tics: a 5 ms
            // walk is 5 us per tic.
            std::printf("  %-10s %8.2f us per tic, ends at %s\n", "ours", ours * 1000.0 / TICS, ourEnd.ToString(1));
            std::printf("  %-10s %8.2f us per tic, ends at %s\n", "Bullet", bullet * 1000.0 / TICS,
                        bulletEnd.ToString(1));
            // Guards the division when there is no Bullet time to compare with.
            if (bullet > 0.0) {
                std::printf("  us per tic, ours / Bullet: %.2f\n", ours / bullet);
            }
        });
}
