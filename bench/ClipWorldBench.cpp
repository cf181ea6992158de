// The game's clip world in the physics tests' closed room with 256 entity
// boxes: 100 000 seeded box sweeps of up to 256 units (zkClip::Translation,
// world and entities together), and the contents and contacts of a box
// pressed into a corner, against Bullet doing the same work: the room's
// brush triangles in a btBvhTriangleMeshShape and the entity boxes as
// btBoxShape objects, all in a btDbvtBroadphase collision world
// (convexSweepTest of a btBoxShape; contactTest). Before timing, every sweep
// is answered by both and the stops are compared along our contact normal.
// Prints microseconds per query and the ratios.

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/BulletBoxes.h"
#include "baselib/geometry/TraceModel.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/entity/Entity.h"
#include "tests/game/GameBinding.h"
#include "tests/game/physics/RoomMap.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/GameFakes.h"

namespace {

// Builds one scene twice, in the game's clip world and in Bullet, and times the same queries
// against both. Prepare must run first and in its order: PlaceEntitiesAndQueries fills the shared
// globals with entity centres, sweeps and the two corner positions, and StartGameInRoom and
// BuildBullet then build their worlds from them. OurSweep and BulletSweep both answer with a
// fraction of the path, which lets Agree compare the stops before any timing. The benchmarks only
// read the prepared data, running a whole batch of queries per iteration, and main turns batch
// times into times per query.
constexpr int ENTITY_BOXES = 256;
// Half the edge length: entity boxes are 8 units wide and the swept box 12.
constexpr float ENTITY_HALF = 4.0f;
constexpr float SWEEP_HALF = 6.0f;
constexpr int SWEEPS = 100000;
constexpr float MAX_SWEEP = 256.0f;
// Distance from the room's centre to the inner face of each outer wall; it has to match the 128s
// in WorldBoxes.
constexpr float ROOM_INSIDE = 128.0f;
constexpr float AGREEMENT = 0.5f;
// Given to the entities as their contents and to the sweeps as their mask, so the two must share a
// bit for a sweep to stop at an entity.
constexpr int CONTENTS_SOLID = 1;
// Caps our contact count; the count on Bullet's side has no such cap.
constexpr int MAX_CONTACTS = 10;
constexpr int CORNER_QUERIES = 10000;
constexpr float CORNER_PRESS = 0.5f;   // into each wall, for the contents
constexpr float CORNER_GAP = 0.0f;     // off each wall, for the contacts: touching
constexpr float CONTACT_DEPTH = 0.25f;
constexpr double MICROSECONDS_PER_MILLISECOND = 1000.0;

struct box_t {
    zkVec3 min;
    zkVec3 max;
};

// Starts from a constant, so each run places the same boxes and sweeps.
uint32_t randomState = 1;
// A linear congruential step that wraps at 32 bits. The top 24 bits are kept because a float holds
// them exactly, so the result is at least 0 and stays below 1. From state 1 the next state is
// 69070, shifted to 269, which gives about 0.000016.
float Random01() {
    randomState = randomState * 69069u + 1u;
    return static_cast<float>(randomState >> 8) / 16777216.0f;
}
// The margin is the half size of the box to place, so the box stays within the walls: with margin
// 4 the coordinates lie between -124 and 124, and a draw of 0.75 gives 62.
float RandomInside(float margin) { return (Random01() * 2.0f - 1.0f) * (ROOM_INSIDE - margin); }

// The solid brushes of the room map, as boxes.
std::vector<box_t> WorldBoxes() {
    // Six slabs 16 units thick form the closed shell, followed by a pillar from floor to ceiling
    // and a low wall 64 units high. Bullet is built from this list while the game loads the map
    // text, so a change to one needs the same change in the other.
    return {{zkVec3(-144, -144, -144), zkVec3(144, 144, -128)}, {zkVec3(-144, -144, 128), zkVec3(144, 144, 144)},
            {zkVec3(-144, -144, -128), zkVec3(-128, 144, 128)}, {zkVec3(128, -144, -128), zkVec3(144, 144, 128)},
            {zkVec3(-128, -144, -128), zkVec3(128, -128, 128)}, {zkVec3(-128, 128, -128), zkVec3(128, 144, 128)},
            {zkVec3(-80, -8, -128), zkVec3(-64, 8, 128)},       {zkVec3(-64, 64, -128), zkVec3(64, 72, -64)}};
}

// Tests a cube against each box on all three axes. The comparisons are strict, so touching faces
// do not overlap: a cube of half size 5 centred 5 units above the floor is still free.
bool Overlaps(const std::vector<box_t>& boxes, const zkVec3& centre, float half) {
    for (const box_t& b : boxes) {
        bool inside = true;
        for (int a = 0; a < 3; a++) {
            inside = inside && centre[a] + half > b.min[a] && centre[a] - half < b.max[a];
        }
        if (inside) {
            return true;
        }
    }
    return false;
}

struct query_t {
    zkVec3 start;
    zkVec3 end;
};

std::vector<box_t> solids;      // world brushes and entity boxes
std::vector<zkVec3> entityCentres;
std::vector<query_t> sweeps;
zkVec3 pressed;  // the box in the corner for the contents
zkVec3 near;     // and for the contacts

FakeCmdSystem commands;
FakeDeclManager decls;
OneAreaWorld renderWorld;
// Both are created in StartGameInRoom, once the collision manager is bound to the game.
std::unique_ptr<zkClipModel> sweepModel;
std::unique_ptr<zkClipModel> cornerModel;

// Bullet keeps plain pointers to the shapes, mesh, dispatcher and broadphase it is given, so this
// struct holds them for as long as the world is queried.
struct bulletWorld_t {
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btCollisionWorld> world;
    btCollisionObject room;
    std::unique_ptr<btBoxShape> entityBox;
    std::vector<std::unique_ptr<btCollisionObject>> entities;
    std::unique_ptr<btBoxShape> sweepBox;
    std::unique_ptr<btBoxShape> cornerBox;
    // This object and the next are never added to the world. They are only handed to contactTest,
    // so they neither block the sweeps nor touch each other.
    btCollisionObject pressedObject;
    btCollisionObject nearObject;
};
bulletWorld_t bullet;

btVector3 Bt(const zkVec3& v) { return btVector3(v.x, v.y, v.z); }

// Reads the entity centres and corner positions, so it must run after PlaceEntitiesAndQueries.
void BuildBullet() {
    bullet.mesh = std::make_unique<btTriangleMesh>();
    for (const box_t& b : WorldBoxes()) {
        AddBoxTriangles(*bullet.mesh, b.min, b.max);
    }
    // The tree over the triangles is built in this constructor, so the mesh must be complete by
    // now. The flags ask for quantized bounds and for the tree to be built at once.
    bullet.shape = std::make_unique<btBvhTriangleMeshShape>(bullet.mesh.get(), true, true);
    bullet.config = std::make_unique<btDefaultCollisionConfiguration>();
    bullet.dispatcher = std::make_unique<btCollisionDispatcher>(bullet.config.get());
    bullet.broadphase = std::make_unique<btDbvtBroadphase>();
    bullet.world =
        std::make_unique<btCollisionWorld>(bullet.dispatcher.get(), bullet.broadphase.get(), bullet.config.get());
    bullet.room.setCollisionShape(bullet.shape.get());
    bullet.world->addCollisionObject(&bullet.room);
    // Bullet takes half extents. One shape serves all the entity objects, which differ only in
    // their transform.
    bullet.entityBox = std::make_unique<btBoxShape>(btVector3(ENTITY_HALF, ENTITY_HALF, ENTITY_HALF));
    // Drops the box's default collision margin, so that Bullet works with a plain sharp-edged cube
    // as our side does.
    bullet.entityBox->setMargin(0.0f);
    for (const zkVec3& centre : entityCentres) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(bullet.entityBox.get());
        btTransform placed;
        placed.setIdentity();
        placed.setOrigin(Bt(centre));
        // Set before the object is added, since the broadphase takes its bounds from the transform
        // at that moment.
        object->setWorldTransform(placed);
        bullet.world->addCollisionObject(object.get());
        bullet.entities.push_back(std::move(object));
    }
    bullet.world->updateAabbs();
    bullet.sweepBox = std::make_unique<btBoxShape>(btVector3(SWEEP_HALF, SWEEP_HALF, SWEEP_HALF));
    bullet.sweepBox->setMargin(0.0f);
    bullet.cornerBox = std::make_unique<btBoxShape>(btVector3(ENTITY_HALF, ENTITY_HALF, ENTITY_HALF));
    bullet.cornerBox->setMargin(0.0f);
    const std::pair<btCollisionObject*, zkVec3> corners[] = {{&bullet.pressedObject, pressed}, {&bullet.nearObject, near}};
    for (const auto& [object, centre] : corners) {
        object->setCollisionShape(bullet.cornerBox.get());
        btTransform placed;
        placed.setIdentity();
        placed.setOrigin(Bt(centre));
        object->setWorldTransform(placed);
    }
}

zkTraceModel Cube(float half) { return zkTraceModel(zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half))); }

// The game on the test host with the engine's collision manager, the room
// map loaded into the clip world and the entity boxes spawned and linked.
void StartGameInRoom() {
    // The material and map files must exist in the test file system before the collision service
    // and LoadMap ask for them.
    TestHost().fileSystem.AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
    TestHost().fileSystem.AddFile("maps/room.map", RoomMap());
    zkCollisionModelManager* clip =
        StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
    BindGameToTestHost(&commands, &decls, clip);
    gameRenderWorld = &renderWorld;
    gameLocal.MapClear(true);
    gameLocal.LoadMap("maps/room", 0);
    for (const zkVec3& centre : entityCentres) {
        zkDict args;
        args.Set("origin", centre.ToString(4));
        args.Set("mins", zkVec3(-ENTITY_HALF, -ENTITY_HALF, -ENTITY_HALF).ToString(4));
        args.Set("maxs", zkVec3(ENTITY_HALF, ENTITY_HALF, ENTITY_HALF).ToString(4));
        zkEntity* ent = gameLocal.SpawnEntityType(zkEntity::Type, &args);
        // Without this bit the sweeps, which look for CONTENTS_SOLID, could not be relied on to
        // stop at the entity.
        ent->GetPhysics()->SetContents(CONTENTS_SOLID);
    }
    sweepModel = std::make_unique<zkClipModel>(Cube(SWEEP_HALF));
    cornerModel = std::make_unique<zkClipModel>(Cube(ENTITY_HALF));
}

// Draws positions until enough are accepted. Each accepted entity joins the solids, so later
// entities and all sweep starts are tested against it too.
void PlaceEntitiesAndQueries() {
    solids = WorldBoxes();
    while (static_cast<int>(entityCentres.size()) < ENTITY_BOXES) {
        const zkVec3 centre(RandomInside(ENTITY_HALF), RandomInside(ENTITY_HALF), RandomInside(ENTITY_HALF));
        // The extra unit keeps a gap between an entity and everything placed before it.
        if (!Overlaps(solids, centre, ENTITY_HALF + 1.0f)) {
            entityCentres.push_back(centre);
            solids.push_back({centre - zkVec3(ENTITY_HALF, ENTITY_HALF, ENTITY_HALF),
                              centre + zkVec3(ENTITY_HALF, ENTITY_HALF, ENTITY_HALF)});
        }
    }
    while (static_cast<int>(sweeps.size()) < SWEEPS) {
        const zkVec3 start(RandomInside(SWEEP_HALF), RandomInside(SWEEP_HALF), RandomInside(SWEEP_HALF));
        zkVec3 dir(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f);
        // A start in or within a unit of a solid is drawn again, so no sweep begins embedded. A
        // zero direction is rejected because it cannot be normalized.
        if (Overlaps(solids, start, SWEEP_HALF + 1.0f) || dir.Normalize() == 0.0f) {
            continue;
        }
        // The length is uniform from 0 to just under 256 units; a draw of 0.5 gives 128. The end
        // is not tested and may lie in or behind a solid, which is how sweeps come to be stopped.
        sweeps.push_back({start, start + dir * (Random01() * MAX_SWEEP)});
    }
    // 128 - 4 + 0.5 = 124.5, so the box reaches from -128.5 to -120.5 on each axis, half a unit
    // into the floor and two walls.
    const float in = ROOM_INSIDE - ENTITY_HALF + CORNER_PRESS;
    pressed = zkVec3(-in, -in, -in);
    // 128 - 4 - 0 = 124, so the box's faces lie exactly on the walls at -128.
    const float off = ROOM_INSIDE - ENTITY_HALF - CORNER_GAP;
    near = zkVec3(-off, -off, -off);
}

// Returns the whole trace rather than the fraction alone, since Agree also needs the contact
// normal.
traceResult_t OurSweep(const query_t& q) {
    traceResult_t r;
    gameLocal.clip.Translation(r, q.start, q.end, sweepModel.get(), mat3Identity, CONTENTS_SOLID, nullptr);
    return r;
}

float BulletSweep(const query_t& q) {
    btTransform from;
    from.setIdentity();
    from.setOrigin(Bt(q.start));
    btTransform to;
    to.setIdentity();
    to.setOrigin(Bt(q.end));
    // The callback remembers the closest hit, so each query needs a fresh one.
    btCollisionWorld::ClosestConvexResultCallback callback(Bt(q.start), Bt(q.end));
    bullet.world->convexSweepTest(bullet.sweepBox.get(), from, to, callback);
    // A free sweep is reported as 1, the same convention as our trace fraction.
    return callback.hasHit() ? callback.m_closestHitFraction : 1.0f;
}

// Ours stops a quarter unit off the surface: the stops agree when they lie
// within AGREEMENT of each other along our contact normal.
bool Agree(const query_t& q, const traceResult_t& ours, float theirs) {
    // When we pass freely Bullet must too. In the opposite case its fraction of 1 goes through the
    // distance test below, so a stop of ours very near the end of the path can still agree.
    if (ours.fraction >= 1.0f) {
        return theirs >= 1.0f;
    }
    zkVec3 dir = q.end - q.start;
    const float length = dir.Normalize();
    // The fraction gap times the length is a distance along the path, and the dot product projects
    // it onto the normal. A gap of 0.005 over 200 units is 1 unit: head on that disagrees, but at
    // a dot product of -0.25 it is only 0.25 and agrees. Without the projection, glancing sweeps
    // would fail, as a small offset from the surface is a long way along their path.
    return std::fabs((theirs - ours.fraction) * length * (dir * ours.c.normal)) <= AGREEMENT;
}

int OurCornerContacts() {
    contactPoint_t contacts[MAX_CONTACTS];
    // The six-component direction moves straight down without turning, so the search is for
    // support under the box, not for the side walls.
    return gameLocal.clip.Contacts(contacts, MAX_CONTACTS, near, zkVec6(0, 0, -1, 0, 0, 0), CONTACT_DEPTH,
                                   cornerModel.get(), mat3Identity, CONTENTS_SOLID, nullptr);
}

int OurCornerContents() {
    // The mask -1 has every bit set, so any kind of contents is reported. The result is a set of
    // content bits, not a count.
    return gameLocal.clip.Contents(pressed, cornerModel.get(), mat3Identity, -1, nullptr);
}

struct countContacts_t : btCollisionWorld::ContactResultCallback {
    int count = 0;
    // Bullet calls this once per contact point and ignores the returned value.
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        count++;
        return 0;
    }
};

// Contacts within our contact depth count, as ours look that far.
int BulletCornerContacts(btCollisionObject* object) {
    countContacts_t callback;
    // At the default threshold of 0, points with a gap between the surfaces would be left out.
    callback.m_closestDistanceThreshold = CONTACT_DEPTH;
    bullet.world->contactTest(object, callback);
    return callback.count;
}

// The comparison covers every sweep that is later timed. Its counts are printed for the reader and
// do not stop the run.
void Prepare() {
    PlaceEntitiesAndQueries();
    StartGameInRoom();
    BuildBullet();
    int hits = 0;
    int disagreements = 0;
    for (const query_t& q : sweeps) {
        const traceResult_t ours = OurSweep(q);
        hits += ours.fraction < 1.0f ? 1 : 0;
        disagreements += Agree(q, ours, BulletSweep(q)) ? 0 : 1;
    }
    std::printf("%d sweeps, %d stopped; stops more than %.1f unit apart from bullet's: %d\n", SWEEPS, hits,
                AGREEMENT, disagreements);
    std::printf("box pressed %.1f into the corner: our contents %d, bullet contacts %d\n", CORNER_PRESS,
                OurCornerContents(), BulletCornerContacts(&bullet.pressedObject));
    std::printf("box %.1f off the walls of the corner: our contacts downwards %d, bullet contacts %d\n", CORNER_GAP,
                OurCornerContacts(), BulletCornerContacts(&bullet.nearObject));
}

// One iteration is the whole batch of 100 000 sweeps, so the reported time must be divided by
// SWEEPS.
void BM_OurSweeps(benchmark::State& state) {
    for (auto _ : state) {
        for (const query_t& q : sweeps) {
            // Keeps the compiler from dropping a sweep whose result nobody reads.
            benchmark::DoNotOptimize(OurSweep(q).fraction);
        }
    }
}

void BM_BulletSweeps(benchmark::State& state) {
    for (auto _ : state) {
        for (const query_t& q : sweeps) {
            benchmark::DoNotOptimize(BulletSweep(q));
        }
    }
}

void BM_OurCornerContacts(benchmark::State& state) {
    for (auto _ : state) {
        // Repeats one fixed query, because a single one is too short to show well in milliseconds.
        for (int i = 0; i < CORNER_QUERIES; i++) {
            benchmark::DoNotOptimize(OurCornerContacts());
        }
    }
}

void BM_OurCornerContents(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < CORNER_QUERIES; i++) {
            benchmark::DoNotOptimize(OurCornerContents());
        }
    }
}

void BM_BulletCornerContacts(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < CORNER_QUERIES; i++) {
            benchmark::DoNotOptimize(BulletCornerContacts(&bullet.nearObject));
        }
    }
}

// Serves as the counterpart to our contents query: Bullet is asked for the contacts of the same
// pressed-in box.
void BM_BulletPressedContacts(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < CORNER_QUERIES; i++) {
            benchmark::DoNotOptimize(BulletCornerContacts(&bullet.pressedObject));
        }
    }
}

}  // namespace

// The scales in main assume milliseconds, so a change of unit here must be matched there.
BENCHMARK(BM_OurSweeps)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BulletSweeps)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_OurCornerContacts)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_OurCornerContents)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BulletCornerContacts)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BulletPressedContacts)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        // Medians in milliseconds per batch, as microseconds per query.
        const double sweepScale = MICROSECONDS_PER_MILLISECOND / SWEEPS;
        // 1000 / 10 000 = 0.1, so a batch of 20 ms means 2 us per query. For the sweeps the factor
        // is 0.01.
        const double cornerScale = MICROSECONDS_PER_MILLISECOND / CORNER_QUERIES;
        std::printf("box sweeps: ours %.3f us, bullet %.3f us per sweep\n", times.Time("BM_OurSweeps") * sweepScale,
                    times.Time("BM_BulletSweeps") * sweepScale);
        std::printf("corner: our contacts %.3f us, bullet contactTest %.3f us; our contents %.3f us, bullet "
                    "contactTest pressed in %.3f us per query\n",
                    times.Time("BM_OurCornerContacts") * cornerScale, times.Time("BM_BulletCornerContacts") * cornerScale,
                    times.Time("BM_OurCornerContents") * cornerScale,
                    times.Time("BM_BulletPressedContacts") * cornerScale);
        // The ratios need no scaling, as both sides of each pair run the same number of queries
        // per batch.
        times.PrintRatio("box sweeps ours / bullet", "BM_OurSweeps", "BM_BulletSweeps");
        times.PrintRatio("corner contacts ours / bullet", "BM_OurCornerContacts", "BM_BulletCornerContacts");
        times.PrintRatio("corner contents ours / bullet contacts", "BM_OurCornerContents", "BM_BulletPressedContacts");
    });
}
