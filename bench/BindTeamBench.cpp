// A game frame of bind teams touching triggers, timed for tracking, in the
// physics tests' closed room with 3584 trigger boxes (with the 400 team
// members, about 4000 clip models: nearly every entity slot):
//  - BM_TeamFrame: one RunFrame of 100 bind teams (a spinning parametric
//    master with three riders bound to it); every rider thinks and touches
//    the triggers it overlaps (a parametric mover itself touches nothing:
//    its contents test is always empty);
//  - BM_OurTriggerQueries: the trigger search alone, the clip world's list
//    of trigger clip models touching each master's bounds, against
//  - BM_BulletTriggerQueries: Bullet's btDbvtBroadphase answering the same
//    bounds over the same 3584 boxes (aabbTest); before timing, both must
//    find the same boxes for every master.
// No packaged library runs bind-team steps, so the frame is tracked alone.
// Prints the medians in microseconds and the trigger-search ratio.

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameTestData.h"
#include "framework/GameAPI.h"
#include "game/entity/Entity.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics_Parametric.h"
#include "renderer/material/Material.h"
#include "tests/game/GameBinding.h"
#include "tests/game/physics/RoomMap.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"

namespace {

constexpr int TRIGGER_BOXES = 3584;
constexpr int TEAMS = 100;
constexpr int RIDERS_PER_TEAM = 3;
constexpr float TRIGGER_HALF = 2.0f;
constexpr float MASTER_HALF = 6.0f;
constexpr float ROOM_INSIDE = 128.0f;
constexpr float SPIN_DEGREES_PER_SECOND = 90.0f;
uint32_t randomState = 1;
float Random01() {
    randomState = randomState * 69069u + 1u;
    return static_cast<float>(randomState >> 8) / 16777216.0f;
}
float RandomInside(float margin) { return (Random01() * 2.0f - 1.0f) * (ROOM_INSIDE - margin); }
zkVec3 RandomPoint(float margin) { return zkVec3(RandomInside(margin), RandomInside(margin), RandomInside(margin)); }
zkVec3 Half(float half) { return zkVec3(half, half, half); }

long long touches = 0;

class BenchTrigger : public zkEntity {
    ZK_CLASS_PROTOTYPE(BenchTrigger)
public:
    void Event_Touch(zkEntity*, const traceResult_t*) { touches++; }
};

// A team master spinning in place on its parametric physics.
class BenchSpinner : public zkEntity {
    ZK_CLASS_PROTOTYPE(BenchSpinner)
public:
    void Spawn() {
        spin.SetSelf(this);
        spin.SetClipModel(new zkClipModel(*GetPhysics()->GetClipModel()->GetTraceModel()), 1.0f);
        spin.SetOrigin(GetPhysics()->GetOrigin());
        spin.SetAngularExtrapolation(EXTRAP_LINEAR | EXTRAP_NO_STOP, gameLocal.time, 0, zkAngles(0, 0, 0),
                                     zkAngles(0, SPIN_DEGREES_PER_SECOND, 0), zkAngles(0, 0, 0));
        SetPhysics(&spin);
    }
    zkPhysics_Parametric spin;
};

FakeCmdSystem commands;
FakeDeclManager decls;
FakeRenderWorld renderWorld;
FakeSoundWorld soundWorld;
std::vector<zkEntity*> masters;
std::vector<zkBounds> triggerBounds;  // as the clip world keeps them
std::vector<const zkEntity*> triggers;  // by the index Bullet's proxies carry

struct bulletWorld_t {
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::vector<btBroadphaseProxy*> proxies;
} bullet;

zkEntity* Spawn(const char* spawnclass, const zkVec3& origin, float half, bool neverDormant) {
    zkDict args;
    args.Set("classname", "bench");
    args.Set("spawnclass", spawnclass);
    args.Set("origin", origin.ToString(4));
    args.Set("mins", (-Half(half)).ToString(4));
    args.Set("maxs", Half(half).ToString(4));
    if (neverDormant) {
        args.Set("neverDormant", "1");
        args.Set("touch_triggers", "1");
    }
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(args, &ent);
    return ent;
}

void StartGameInRoom() {
    TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
    TestHost().fileSystem.AddFile("maps/room.map", RoomMap());
    // The game needs the test data's definitions (navigation types among them) and
    // scripts when it starts; the script compiler reads the definitions script first.
    benchdata::AddGameTestData(decls);
    decls.AddDefinitions("entityDef bench { }");
    zkCollisionModelManager* clip =
        StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
    BindGameToTestHost(&commands, &decls, clip);
    zkLib::ShutDown();
    gameLocal.Init();
    gameLocal.InitFromMap("maps/room", &renderWorld, &soundWorld, false, false, 0);
}

void SpawnTriggersAndTeams() {
    for (int i = 0; i < TRIGGER_BOXES; i++) {
        zkEntity* trigger = Spawn("BenchTrigger", RandomPoint(TRIGGER_HALF), TRIGGER_HALF, false);
        trigger->GetPhysics()->SetContents(CONTENTS_TRIGGER);
        triggerBounds.push_back(trigger->GetPhysics()->GetClipModel()->GetAbsBounds());
        triggers.push_back(trigger);
    }
    for (int i = 0; i < TEAMS; i++) {
        const zkVec3 centre = RandomPoint(MASTER_HALF * 2.0f);
        zkEntity* master = Spawn("BenchSpinner", centre, MASTER_HALF, true);
        master->GetPhysics()->SetContents(0);
        for (int r = 0; r < RIDERS_PER_TEAM; r++) {
            zkEntity* rider = Spawn("BenchTrigger", centre + zkVec3(MASTER_HALF, 0, r * 2.0f), 1.0f, true);
            rider->GetPhysics()->SetContents(0);
            rider->Bind(master, true);
            rider->BecomeActive(THINK_GENERAL);
        }
        masters.push_back(master);
    }
}

void BuildBullet() {
    bullet.broadphase = std::make_unique<btDbvtBroadphase>();
    for (size_t i = 0; i < triggerBounds.size(); i++) {
        const zkBounds& b = triggerBounds[i];
        const btVector3 min(b.min.x, b.min.y, b.min.z);
        const btVector3 max(b.max.x, b.max.y, b.max.z);
        // The proxy's client object is the trigger's index, read back when the boxes found are compared.
        bullet.proxies.push_back(bullet.broadphase->createProxy(min, max, 0, reinterpret_cast<void*>(i), 1, 1, nullptr));
    }
}

// Counts the boxes found; given a list, adds each box's trigger index to it.
struct OverlapCounter : btBroadphaseAabbCallback {
    int count = 0;
    std::vector<size_t>* found = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        count++;
        if (found != nullptr) {
            found->push_back(reinterpret_cast<size_t>(proxy->m_clientObject));
        }
        return true;
    }
};

zkClipModel* touching[TRIGGER_BOXES];

int OurTriggerSearch(const zkEntity* master) {
    return gameLocal.clip.ClipModelsTouchingBounds(master->GetPhysics()->GetAbsBounds(), CONTENTS_TRIGGER, touching,
                                                   TRIGGER_BOXES);
}

// One pass of our trigger search over every master's bounds: the boxes found.
long long OurTriggerPass() {
    long long total = 0;
    for (zkEntity* master : masters) {
        total += OurTriggerSearch(master);
    }
    return total;
}

// Bullet's broadphase over the master's bounds widened as the clip world
// widens every touch query: the number of boxes found.
int BulletTriggerSearch(const zkEntity* master, std::vector<size_t>* found) {
    constexpr float QUERY_WIDENING = 1.0f;
    const zkBounds& b = master->GetPhysics()->GetAbsBounds();
    OverlapCounter counter;
    counter.found = found;
    bullet.broadphase->aabbTest(
        btVector3(b.min.x - QUERY_WIDENING, b.min.y - QUERY_WIDENING, b.min.z - QUERY_WIDENING),
        btVector3(b.max.x + QUERY_WIDENING, b.max.y + QUERY_WIDENING, b.max.z + QUERY_WIDENING), counter);
    return counter.count;
}

// The same pass on Bullet's broadphase.
long long BulletTriggerPass() {
    long long total = 0;
    for (zkEntity* master : masters) {
        total += BulletTriggerSearch(master, nullptr);
    }
    return total;
}

// The masters for which the two searches find other boxes (compared as
// trigger indexes, in any order); the number of boxes ours found goes to
// `boxes`.
int MastersFindingOtherBoxes(long long& boxes) {
    int differing = 0;
    boxes = 0;
    for (zkEntity* master : masters) {
        std::vector<size_t> ours;
        const int count = OurTriggerSearch(master);
        for (int i = 0; i < count; i++) {
            const auto at = std::find(triggers.begin(), triggers.end(), touching[i]->GetEntity());
            ours.push_back(static_cast<size_t>(at - triggers.begin()));
        }
        std::vector<size_t> theirs;
        BulletTriggerSearch(master, &theirs);
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        differing += ours != theirs ? 1 : 0;
        boxes += static_cast<long long>(ours.size());
    }
    return differing;
}

void Prepare() {
    StartGameInRoom();
    SpawnTriggersAndTeams();
    BuildBullet();
    long long boxes = 0;
    const int differing = MastersFindingOtherBoxes(boxes);
    std::printf("trigger boxes found per pass: %lld; masters whose boxes differ from Bullet's: %d of %zu\n", boxes,
                differing, masters.size());
    if (differing != 0 || boxes == 0) {
        std::printf("the two trigger searches disagree\n");
        std::exit(1);
    }
}

void BM_TeamFrame(benchmark::State& state) {
    userCommand_t cmds[MAX_CLIENTS] = {};
    const long long before = touches;
    for (auto _ : state) {
        gameFrameResult_t result = gameLocal.RunFrame(cmds);
        benchmark::DoNotOptimize(result);
    }
    if (touches == before) {
        state.SkipWithError("the riders must touch triggers");
    }
}

void BM_OurTriggerQueries(benchmark::State& state) {
    long long total = 0;
    for (auto _ : state) {
        total += OurTriggerPass();
    }
    benchmark::DoNotOptimize(total);
}

void BM_BulletTriggerQueries(benchmark::State& state) {
    long long total = 0;
    for (auto _ : state) {
        total += BulletTriggerPass();
    }
    benchmark::DoNotOptimize(total);
}

}  // namespace

ZK_CLASS_DECLARATION(zkEntity, BenchTrigger)
    ZK_EVENT(EV_Touch, BenchTrigger::Event_Touch)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkEntity, BenchSpinner)
ZK_END_CLASS

BENCHMARK(BM_TeamFrame)->Apply(MediansOfRepetitions);
BENCHMARK(BM_OurTriggerQueries)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BulletTriggerQueries)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        for (const char* name : {"BM_TeamFrame", "BM_OurTriggerQueries", "BM_BulletTriggerQueries"}) {
            std::printf("  %-40s %10.1f us\n", name, times.Time(name) / NANOSECONDS_PER_MICROSECOND);
        }
        times.PrintRatio("trigger search ours / bullet", "BM_OurTriggerQueries", "BM_BulletTriggerQueries");
    });
}
