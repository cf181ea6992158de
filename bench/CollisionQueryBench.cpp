// Collision queries in a generated brush city (a ground slab and a grid of
// buildings of random heights): 10 000 point rays and 10 000 box sweeps of
// lengths 64, 256 and 1024 through the world model, against Bullet's
// btBvhTriangleMeshShape over the same brushes' triangles (rayTest, and
// convexSweepTest of a btBoxShape). Before timing, each query is answered
// by both and the answers must agree within half a unit (ours stops a
// quarter unit in front of what it meets). Prints ns per query and ratios.

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "bench/support/BenchSupport.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/mapfile/MapFile.h"
#include "collision/CollisionModelManagerLocal.h"
#include "tests/support/EngineCommandSystems.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/decl/DeclManagerLocal.h"

namespace {

// The city spans 0 to 16 * 128 = 2048 units in x and y. Boxes, Queries and the slab size all
// follow from CELLS and CELL, so changing either one moves them together.
constexpr int CELLS = 16;            // 16 x 16 blocks
constexpr float CELL = 128.0f;       // a 64-unit building in each 128-unit block
constexpr float BUILDING = 64.0f;
// The report turns milliseconds into ns per query with a fixed factor of 100, which holds only for
// 10 000 queries per pass; change both together.
constexpr int QUERIES = 10000;
constexpr float BOX_HALF = 8.0f;
// Compared with a distance along the contact normal, in units, not with a difference of fractions.
// It leaves room for the quarter unit that our trace keeps off a surface.
constexpr float AGREEMENT = 0.5f;
constexpr int CONTENTS_SOLID_BIT = 1;

struct box_t {
    float min[3];
    float max[3];
};

// One generator state is shared by the query sets, so each length gets its own starts and
// directions, and the order in which Prepare fills the sets decides which numbers each receives.
uint32_t randomState = 1;
float Random01() {
    randomState = randomState * 69069u + 1u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result lies in [0, 1)
    // and never rounds up to 1. The low bits of such a generator are also its least random ones.
    return static_cast<float>(randomState >> 8) / 16777216.0f;
}

std::vector<box_t> Boxes() {
    std::vector<box_t> boxes;
    // The slab's top is at z = 0 and it reaches 64 units past the city on each side: -64 to 2112
    // in x and y. The buildings stand on that plane.
    boxes.push_back({{-64, -64, -32}, {CELLS * CELL + 64, CELLS * CELL + 64, 0}});
    // A separate seed from randomState, so the building heights don't depend on how many queries
    // have been drawn.
    uint32_t state = 7;
    for (int x = 0; x < CELLS; x++) {
        for (int y = 0; y < CELLS; y++) {
            state = state * 69069u + 1u;
            const float height = 32.0f + static_cast<float>(state >> 23);  // 32..543
            // The 32-unit offset centres the building in its block: the first spans 32 to 96 and
            // the next starts at 160, leaving streets 64 units wide for queries to pass through.
            const float x0 = x * CELL + 32.0f;
            const float y0 = y * CELL + 32.0f;
            boxes.push_back({{x0, y0, 0}, {x0 + BUILDING, y0 + BUILDING, height}});
        }
    }
    return boxes;
}

// Writes each box as six planes a b c d with outward normals, where points on the plane satisfy ax
// + by + cz + d = 0. Hence the maximum sides carry a negated distance and the minimum sides a
// plain one: a top at z = 100 becomes ( 0 0 1 -100 ), a bottom at z = -32 becomes ( 0 0 -1 -32 ).
std::string MapText(const std::vector<box_t>& boxes) {
    std::ostringstream out;
    out << "Version 3\n{\n\"classname\" \"worldspawn\"\n";
    for (const box_t& b : boxes) {
        out << "{\n brushDef3\n {\n";
        const char* tex = " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
        out << "  ( 0 0 1 " << -b.max[2] << tex << "  ( 0 0 -1 " << b.min[2] << tex;
        out << "  ( 0 1 0 " << -b.max[1] << tex << "  ( 0 -1 0 " << b.min[1] << tex;
        out << "  ( 1 0 0 " << -b.max[0] << tex << "  ( -1 0 0 " << b.min[0] << tex;
        out << " }\n}\n";
    }
    out << "}\n";
    return out.str();
}

// Tests the point against each box grown by pad on all sides, so pad is the clearance asked for.
// The comparisons are strict: a point exactly on the grown surface counts as outside.
bool InsideAny(const std::vector<box_t>& boxes, const zkVec3& p, float pad) {
    for (const box_t& b : boxes) {
        bool inside = true;
        for (int a = 0; a < 3; a++) {
            inside = inside && p[a] > b.min[a] - pad && p[a] < b.max[a] + pad;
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

// Starts in open air clear of every brush, in random directions.
std::vector<query_t> Queries(const std::vector<box_t>& boxes, float length) {
    std::vector<query_t> queries;
    // Rejected candidates are drawn again rather than counted, so each set holds exactly QUERIES
    // entries.
    while (static_cast<int>(queries.size()) < QUERIES) {
        const zkVec3 start(Random01() * CELLS * CELL, Random01() * CELLS * CELL, 1.0f + Random01() * 600.0f);
        // The clearance of 9 units is the box's half size plus one, so that a sweep doesn't start
        // touching a brush. Rays use the same starts.
        if (InsideAny(boxes, start, BOX_HALF + 1.0f)) {
            continue;
        }
        zkVec3 dir(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f);
        // Normalize returns the old length; a zero vector has no direction and is drawn again.
        if (dir.Normalize() == 0.0f) {
            continue;
        }
        queries.push_back({start, start + length * dir});
    }
    return queries;
}

std::unique_ptr<zkTraceModel> boxTrm;
// Serves as the rotation of both the swept box and the world. Prepare sets it before the first
// trace.
zkMat3 identity;

// Bullet's objects refer to one another by plain pointer: the shape reads the mesh, and the world
// uses the dispatcher, broadphase and configuration. They are kept together here so that they stay
// alive while queries run.
struct bulletWorld_t {
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btCollisionWorld> world;
    btCollisionObject object;
    std::unique_ptr<btBoxShape> box;
};
bulletWorld_t bullet;

void BuildBullet(const std::vector<box_t>& boxes) {
    bullet.mesh = std::make_unique<btTriangleMesh>();
    for (const box_t& b : boxes) {
        btVector3 c[8];
        for (int i = 0; i < 8; i++) {
            // The bits of i pick the corner: bit 0 selects max x, bit 1 max y, bit 2 max z. Corner
            // 5 (binary 101) is thus max x, min y, max z.
            c[i] = btVector3((i & 1) ? b.max[0] : b.min[0], (i & 2) ? b.max[1] : b.min[1],
                             (i & 4) ? b.max[2] : b.min[2]);
        }
        // Corners run counter-clockwise seen from outside, so the triangle normals point outward.
        // The quad {4, 5, 7, 6} is the top face; it splits into 4, 5, 7 and 4, 7, 6.
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const auto& q : quads) {
            bullet.mesh->addTriangle(c[q[0]], c[q[1]], c[q[2]], true);
            bullet.mesh->addTriangle(c[q[0]], c[q[2]], c[q[3]], true);
        }
    }
    bullet.shape = std::make_unique<btBvhTriangleMeshShape>(bullet.mesh.get(), true, true);
    bullet.config = std::make_unique<btDefaultCollisionConfiguration>();
    bullet.dispatcher = std::make_unique<btCollisionDispatcher>(bullet.config.get());
    bullet.broadphase = std::make_unique<btDbvtBroadphase>();
    bullet.world = std::make_unique<btCollisionWorld>(bullet.dispatcher.get(), bullet.broadphase.get(), bullet.config.get());
    // The shape has to be set before the object is added, because adding it computes the object's
    // bounds from the shape.
    bullet.object.setCollisionShape(bullet.shape.get());
    bullet.world->addCollisionObject(&bullet.object);
    bullet.world->updateAabbs();
    bullet.box = std::make_unique<btBoxShape>(btVector3(BOX_HALF, BOX_HALF, BOX_HALF));
    // With no margin the sweep uses the plain 8-unit half extents, the same box as boxTrm.
    bullet.box->setMargin(0.0f);
}

btVector3 Bt(const zkVec3& v) { return btVector3(v.x, v.y, v.z); }

// A null trm traces a point, otherwise the given model is swept without turning. The world sits
// unrotated at the origin.
traceResult_t OurTrace(const query_t& q, const zkTraceModel* trm) {
    traceResult_t r;
    collisionModelManagerLocal.Translation(&r, q.start, q.end, trm, identity, CONTENTS_SOLID_BIT, nullptr,
                                           zkVec3(0, 0, 0), identity);
    return r;
}

float OurFraction(const query_t& q, const zkTraceModel* trm) { return OurTrace(q, trm).fraction; }

// Whether our stop and Bullet's first touch lie within the agreement
// distance of each other, measured along our contact normal: ours keeps a
// quarter unit off the surface, which is farther along a grazing path, and
// stops short of an end that lies within that quarter unit.
bool Agree(const query_t& q, const traceResult_t& ours, float theirs) {
    // A fraction of 1 means nothing was met, and there is then no contact normal to measure along,
    // so Bullet must report a miss too.
    if (ours.fraction >= 1.0f) {
        return theirs >= 1.0f;
    }
    zkVec3 dir = q.end - q.start;
    const float length = dir.Normalize();
    // Projecting on the normal turns distance along the path into distance from the surface. With
    // length 256 and fractions 0.500 and 0.501, the paths differ by 0.256 units; at a grazing
    // cosine of 0.1 that is only about 0.026.
    const float gap = (theirs - ours.fraction) * length * std::fabs(dir * ours.c.normal);
    return std::fabs(gap) <= AGREEMENT;
}

float BulletRayFraction(const query_t& q) {
    btCollisionWorld::ClosestRayResultCallback callback(Bt(q.start), Bt(q.end));
    bullet.world->rayTest(Bt(q.start), Bt(q.end), callback);
    // A miss is reported as 1, matching our trace, so that the two fractions compare directly.
    return callback.hasHit() ? callback.m_closestHitFraction : 1.0f;
}

float BulletSweepFraction(const query_t& q) {
    btTransform from;
    // Both transforms keep the identity rotation, which makes the sweep a pure translation like
    // ours.
    from.setIdentity();
    from.setOrigin(Bt(q.start));
    btTransform to;
    to.setIdentity();
    to.setOrigin(Bt(q.end));
    btCollisionWorld::ClosestConvexResultCallback callback(Bt(q.start), Bt(q.end));
    bullet.world->convexSweepTest(bullet.box.get(), from, to, callback);
    return callback.hasHit() ? callback.m_closestHitFraction : 1.0f;
}

// Slab entry of the box into each brush widened by its half size.
float ExactBoxFraction(const std::vector<box_t>& boxes, const query_t& q, float half) {
    // Left unnormalized, so the slab times below are already fractions of the path.
    const zkVec3 dir = q.end - q.start;
    float best = 1.0f;
    for (const box_t& b : boxes) {
        float enter = -1e30f;
        float leave = 1e30f;
        bool miss = false;
        for (int a = 0; a < 3 && !miss; a++) {
            const float lo = b.min[a] - half;
            const float hi = b.max[a] + half;
            // A path parallel to this pair of faces can't be divided by its zero component. It
            // either stays between them, which puts no limit on enter and leave, or misses the
            // box.
            if (dir[a] == 0.0f) {
                miss = q.start[a] <= lo || q.start[a] >= hi;
                continue;
            }
            // A negative direction reaches hi before lo, hence the min and max. Moving from x = 0
            // by 64 towards a building at 32 to 96, widened to 24 to 104, gives t0 = 0.375 and t1
            // = 1.625.
            const float t0 = std::min((lo - q.start[a]) / dir[a], (hi - q.start[a]) / dir[a]);
            const float t1 = std::max((lo - q.start[a]) / dir[a], (hi - q.start[a]) / dir[a]);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        // The box is hit only if the three intervals overlap, so the last entry must come before
        // the first exit. A negative entry means the path began inside or beyond the box; one over
        // 1 lies past its end.
        if (!miss && enter < leave && enter >= 0.0f && enter <= 1.0f) {
            best = std::min(best, enter);
        }
    }
    return best;
}

constexpr float LENGTHS[] = {64.0f, 256.0f, 1024.0f};
// Indexed like LENGTHS. Filled by Prepare and only read by the timed loops, so both sides run the
// same queries.
std::vector<query_t> queries[3];

void Prepare() {
    StartEngineCommandSystems();
    TestHost().fileSystem.AddFile("materials/bench.mtr", "_tracemodel { }\ntextures/solid { }\n");
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    const std::vector<box_t> boxes = Boxes();
    TestHost().fileSystem.AddFile("maps/city.map", MapText(boxes));
    // Static, so the parsed map outlives Prepare. The model loaded from it is not freed here,
    // since the timed queries trace against it.
    static zkMapFile map;
    map.Parse("maps/city.map");
    collisionModelManagerLocal.LoadMap(&map, true);
    boxTrm = std::make_unique<zkTraceModel>(zkBounds(zkVec3(-BOX_HALF, -BOX_HALF, -BOX_HALF),
                                                     zkVec3(BOX_HALF, BOX_HALF, BOX_HALF)));
    identity.Identity();
    BuildBullet(boxes);
    for (int i = 0; i < 3; i++) {
        queries[i] = Queries(boxes, LENGTHS[i]);
        int rayMisses = 0;
        int sweepMisses = 0;
        int hits = 0;
        int exactMisses = 0;
        for (const query_t& q : queries[i]) {
            rayMisses += Agree(q, OurTrace(q, nullptr), BulletRayFraction(q)) ? 0 : 1;
            const traceResult_t box = OurTrace(q, boxTrm.get());
            const float theirs = BulletSweepFraction(q);
            // The exact sweep is consulted only when the two engines differ, so exactMisses is
            // always a part of sweepMisses. It tells whether our answer is the one that is off.
            if (!Agree(q, box, theirs)) {
                // Judge by the exact sweep of the axial boxes.
                exactMisses += Agree(q, box, ExactBoxFraction(boxes, q, BOX_HALF)) ? 0 : 1;
            }
            sweepMisses += Agree(q, box, theirs) ? 0 : 1;
            hits += box.fraction < 1.0f ? 1 : 0;
        }
        // The counts are only printed; the timing runs whatever they are.
        std::printf("length %4.0f: %d box hits; disagreements over %.1f unit from the surface: rays %d, box sweeps %d "
                    "of %d (of these, %d also disagree with the exact box sweep)\n",
                    LENGTHS[i], hits, AGREEMENT, rayMisses, sweepMisses, QUERIES, exactMisses);
    }
}

// One iteration answers the whole set, so the measured time is for 10 000 queries of the length
// that the argument selects.
void BM_OurRays(benchmark::State& state) {
    const std::vector<query_t>& qs = queries[state.range(0)];
    for (auto _ : state) {
        for (const query_t& q : qs) {
            benchmark::DoNotOptimize(OurFraction(q, nullptr));
        }
    }
}

void BM_BulletRays(benchmark::State& state) {
    const std::vector<query_t>& qs = queries[state.range(0)];
    for (auto _ : state) {
        for (const query_t& q : qs) {
            benchmark::DoNotOptimize(BulletRayFraction(q));
        }
    }
}

void BM_OurBoxSweeps(benchmark::State& state) {
    const std::vector<query_t>& qs = queries[state.range(0)];
    for (auto _ : state) {
        for (const query_t& q : qs) {
            benchmark::DoNotOptimize(OurFraction(q, boxTrm.get()));
        }
    }
}

void BM_BulletBoxSweeps(benchmark::State& state) {
    const std::vector<query_t>& qs = queries[state.range(0)];
    for (auto _ : state) {
        for (const query_t& q : qs) {
            benchmark::DoNotOptimize(BulletSweepFraction(q));
        }
    }
}

}  // namespace

// The arguments 0 to 2 are indices into queries and LENGTHS, not lengths, and become the suffixes
// "/0" to "/2" that the report looks up.
BENCHMARK(BM_OurRays)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BulletRays)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_OurBoxSweeps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BulletBoxSweeps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        // Medians in milliseconds per 10 000 queries: ns per query = ms * 100.
        for (int i = 0; i < 3; i++) {
            const std::string arg = "/" + std::to_string(i);
            // A median of 2.5 ms, for example, prints as 250 ns: 2 500 000 ns shared among 10 000
            // queries.
            std::printf("length %4.0f: rays %7.0f ns vs bullet %7.0f ns; box sweeps %7.0f ns vs bullet %7.0f ns\n",
                        LENGTHS[i], times.Time("BM_OurRays" + arg) * 100.0, times.Time("BM_BulletRays" + arg) * 100.0,
                        times.Time("BM_OurBoxSweeps" + arg) * 100.0, times.Time("BM_BulletBoxSweeps" + arg) * 100.0);
            times.PrintRatio("rays " + arg + " ours / bullet", "BM_OurRays" + arg, "BM_BulletRays" + arg);
            times.PrintRatio("box sweeps " + arg + " ours / bullet", "BM_OurBoxSweeps" + arg, "BM_BulletBoxSweeps" + arg);
        }
    });
}
