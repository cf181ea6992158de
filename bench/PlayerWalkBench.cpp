// A walker for 1000 tics in a closed room: forward up a staircase of 8-unit
// steps onto a plateau, then along the far wall while pressing into it,
// and into the corner where that wall meets the next. Ours is the game's
// player physics (ground test, friction, acceleration, the slide move with
// stepping) on the clip world; Bullet's is btKinematicCharacterController
// with a btPairCachingGhostObject of the same box and step height in a
// btDiscreteDynamicsWorld over the room's brush triangles, walking only.
// Prints where each walker ended, microseconds per tic and the ratio.

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/BulletBoxes.h"
#include "bench/support/GameTestData.h"
#include "framework/GameAPI.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/entity/Entity.h"
#include "tests/collision/MapText.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"
#include "framework/input/UsercmdGen.h"

namespace {

constexpr int TICS = 1000;
constexpr float TIC_SECONDS = 0.016f;
constexpr int FORWARD_TICS = 300;  // then along the wall into the corner
constexpr float WALK_SPEED = 140.0f;
constexpr float STEP_HEIGHT = 18.0f;
constexpr float JUMP_HEIGHT = 48.0f;
constexpr float GRAVITY = 1066.0f;
constexpr float HALF_WIDTH = 16.0f;
constexpr float HEIGHT = 74.0f;
constexpr int CLIP_MASK = 0x1 | 0x8 | 0x100;
constexpr double MICROSECONDS_PER_MILLISECOND = 1000.0;
const zkVec3 START(-200.0f, -100.0f, 0.0f);

struct box_t {
    zkVec3 min;
    zkVec3 max;
};

// The room's inside is -256..256 on x and y, 0..256 high; the stairs rise
// along +x from x 0 in steps of 8 to a plateau 32 high that meets the east wall.
std::vector<box_t> RoomBoxes() {
    std::vector<box_t> boxes = {
        {zkVec3(-272, -272, -16), zkVec3(272, 272, 0)},  {zkVec3(-272, -272, 256), zkVec3(272, 272, 272)},
        {zkVec3(-272, -272, 0), zkVec3(-256, 272, 256)}, {zkVec3(256, -272, 0), zkVec3(272, 272, 256)},
        {zkVec3(-256, -272, 0), zkVec3(256, -256, 256)}, {zkVec3(-256, 256, 0), zkVec3(256, 272, 256)},
    };
    for (int step = 0; step < 4; step++) {
        const float x0 = 32.0f * static_cast<float>(step);
        boxes.push_back({zkVec3(x0, -256, 0), zkVec3(256, 256, 8.0f * static_cast<float>(step + 1))});
    }
    return boxes;
}

std::string RoomMapText() {
    std::string brushes;
    for (const box_t& b : RoomBoxes()) {
        brushes += BoxBrush(b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z);
    }
    return "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", brushes) +
           Entity("\"classname\" \"info_player_start\"\n\"origin\" \"-200 -100 1\"\n", "");
}

// The tic's move in the walker's frame (yaw 0): forward, then forward and left.
void TicMove(int tic, int& forward, int& right) {
    forward = 127;
    right = tic < FORWARD_TICS ? 0 : -127;
}

FakeCmdSystem commands;
FakeDeclManager decls;
OneAreaWorld renderWorld;
zkEntity* walkerEntity = nullptr;
std::unique_ptr<wqPhysics_Player> walker;

void StartGameInRoom() {
    // The game compiles its scripts when it starts: the test data's.
    benchdata::AddGameTestData(decls);
    TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
    TestHost().fileSystem.AddFile("maps/walk.map", RoomMapText());
    zkCollisionModelManager* clip =
        StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
    BindGameToTestHost(&commands, &decls, clip);
    // Initialising the game numbers the classes; without it every type test
    // answers true and the plain walker entity would pass for a player.
    zkLib::ShutDown();
    gameLocal.Init();
    gameRenderWorld = &renderWorld;
    gameLocal.MapClear(true);
    gameLocal.LoadMap("maps/walk", 0);
    gameLocal.gravity.Set(0.0f, 0.0f, -GRAVITY);
    zkDict args;
    walkerEntity = gameLocal.SpawnEntityType(zkEntity::Type, &args);
}

// A cvar record holding a number, standing in for the cvar system's own.
class FixedCVar : public zkCVar {
public:
    FixedCVar(zkCVar& target, float number, const char* numberText) {
        name = target.GetName();
        value = numberText;
        description = "";
        parsedInt = static_cast<int>(number);
        parsedFloat = number;
        internal = this;
        target.SetInternalVar(this);
    }
};

// The box heights the moves read, at their stored defaults (the test host's cvar system keeps no records).
void SetPlayerCVars() {
    static FixedCVar normal(pm_normalheight, 74.0f, "74");
    static FixedCVar crouch(pm_crouchheight, 38.0f, "38");
    static FixedCVar dead(pm_deadheight, 20.0f, "20");
    static FixedCVar tries(p_iterRotMoveNumIterations, 5.0f, "5");
}

void PlaceOurWalker() {
    walker = std::make_unique<wqPhysics_Player>();
    zkTraceModel box;
    box.SetupBox(zkBounds(zkVec3(-HALF_WIDTH, -HALF_WIDTH, 0.0f), zkVec3(HALF_WIDTH, HALF_WIDTH, HEIGHT)));
    walker->SetSelf(walkerEntity);
    walker->SetClipModel(new zkClipModel(box), 1.0f);
    walker->SetContents(0x100);
    walker->SetClipMask(CLIP_MASK);
    walker->SetGravity(zkVec3(0.0f, 0.0f, -GRAVITY));
    walker->SetOrigin(START);
    walker->SetLinearVelocity(vec3Zero);
    walker->SetSpeed(WALK_SPEED, WALK_SPEED);
    walker->SetMaxStepHeight(STEP_HEIGHT);
    walker->SetMaxJumpHeight(JUMP_HEIGHT);
    walkerEntity->SetPhysics(walker.get());
}

void RunOurWalker() {
    PlaceOurWalker();
    for (int tic = 0; tic < TICS; tic++) {
        int forward = 0;
        int right = 0;
        TicMove(tic, forward, right);
        userCommand_t cmd{};
        cmd.forwardmove = static_cast<int8_t>(forward);
        cmd.rightmove = static_cast<int8_t>(right);
        gameLocal.time += USERCMD_MSEC;
        walker->SetPlayerInput(cmd, zkAngles(0.0f, 0.0f, 0.0f));
        walker->Evaluate(USERCMD_MSEC, gameLocal.time);
    }
}

btVector3 Bt(const zkVec3& v) { return btVector3(v.x, v.y, v.z); }

struct bulletWalker_t {
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> roomShape;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btGhostPairCallback> ghostCallback;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btCollisionObject room;
    std::unique_ptr<btBoxShape> box;
    std::unique_ptr<btPairCachingGhostObject> ghost;
    std::unique_ptr<btKinematicCharacterController> controller;

    // The world still lists the room and the walker: take them out before the members go.
    ~bulletWalker_t() {
        if (world == nullptr) {
            return;
        }
        if (controller != nullptr) {
            world->removeAction(controller.get());
            world->removeCollisionObject(ghost.get());
        }
        world->removeCollisionObject(&room);
    }
};
bulletWalker_t bullet;

void BuildBulletRoom() {
    bullet.mesh = std::make_unique<btTriangleMesh>();
    for (const box_t& b : RoomBoxes()) {
        AddBoxTriangles(*bullet.mesh, b.min, b.max);
    }
    bullet.roomShape = std::make_unique<btBvhTriangleMeshShape>(bullet.mesh.get(), true, true);
    bullet.config = std::make_unique<btDefaultCollisionConfiguration>();
    bullet.dispatcher = std::make_unique<btCollisionDispatcher>(bullet.config.get());
    bullet.broadphase = std::make_unique<btDbvtBroadphase>();
    bullet.ghostCallback = std::make_unique<btGhostPairCallback>();
    bullet.broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(bullet.ghostCallback.get());
    bullet.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    bullet.world = std::make_unique<btDiscreteDynamicsWorld>(bullet.dispatcher.get(), bullet.broadphase.get(),
                                                             bullet.solver.get(), bullet.config.get());
    bullet.world->setGravity(btVector3(0.0f, 0.0f, -GRAVITY));
    bullet.room.setCollisionShape(bullet.roomShape.get());
    bullet.world->addCollisionObject(&bullet.room, btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    bullet.box = std::make_unique<btBoxShape>(btVector3(HALF_WIDTH, HALF_WIDTH, HEIGHT * 0.5f));
}

// A fresh controller at the start: the box's centre is half its height above the feet.
void PlaceBulletWalker() {
    if (bullet.controller != nullptr) {
        bullet.world->removeAction(bullet.controller.get());
        bullet.world->removeCollisionObject(bullet.ghost.get());
    }
    bullet.ghost = std::make_unique<btPairCachingGhostObject>();
    btTransform start;
    start.setIdentity();
    start.setOrigin(Bt(START + zkVec3(0.0f, 0.0f, HEIGHT * 0.5f)));
    bullet.ghost->setWorldTransform(start);
    bullet.ghost->setCollisionShape(bullet.box.get());
    bullet.ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    bullet.controller = std::make_unique<btKinematicCharacterController>(bullet.ghost.get(), bullet.box.get(),
                                                                         STEP_HEIGHT, btVector3(0.0f, 0.0f, 1.0f));
    bullet.controller->setGravity(btVector3(0.0f, 0.0f, -GRAVITY));
    bullet.world->addCollisionObject(bullet.ghost.get(), btBroadphaseProxy::CharacterFilter,
                                     btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
    bullet.world->addAction(bullet.controller.get());
}

void RunBulletWalker() {
    PlaceBulletWalker();
    for (int tic = 0; tic < TICS; tic++) {
        int forward = 0;
        int right = 0;
        TicMove(tic, forward, right);
        // Forward is +x; right is -y; full input walks at the walk speed in any direction.
        btVector3 dir(static_cast<float>(forward), static_cast<float>(-right), 0.0f);
        dir.normalize();
        bullet.controller->setWalkDirection(dir * (WALK_SPEED * TIC_SECONDS));
        bullet.world->stepSimulation(TIC_SECONDS, 0);
    }
}

zkVec3 BulletFeet() {
    const btVector3 centre = bullet.ghost->getWorldTransform().getOrigin();
    return zkVec3(centre.x(), centre.y(), centre.z() - HEIGHT * 0.5f);
}

void Prepare() {
    SetPlayerCVars();
    StartGameInRoom();
    BuildBulletRoom();
    RunOurWalker();
    RunBulletWalker();
    std::printf("after %d tics: ours at (%s), bullet's at (%s); the corner is at (240 240 32)\n", TICS,
                walker->GetOrigin().ToString(1), BulletFeet().ToString(1));
}

void BM_OurWalker(benchmark::State& state) {
    for (auto _ : state) {
        RunOurWalker();
        benchmark::DoNotOptimize(walker->GetOrigin().x);
    }
}

void BM_BulletWalker(benchmark::State& state) {
    for (auto _ : state) {
        RunBulletWalker();
        benchmark::DoNotOptimize(BulletFeet().x);
    }
}

}  // namespace

BENCHMARK(BM_OurWalker)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BulletWalker)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        const double perTic = MICROSECONDS_PER_MILLISECOND / TICS;
        std::printf("walker: ours %.3f us, bullet %.3f us per tic\n", times.Time("BM_OurWalker") * perTic,
                    times.Time("BM_BulletWalker") * perTic);
        times.PrintRatio("walker tics ours / bullet", "BM_OurWalker", "BM_BulletWalker");
    });
}
