// Re-triangulating a group of overlapping coplanar triangles: the map
// compiler's OptimizeGroup against Clipper's union of the triangles followed
// by CGAL's constrained Delaunay triangulation of the union's outlines. The
// groups are seeded random triangles with whole-unit corners on the z = 0
// plane. Both must cover the same area (to 1e-4 of it) before anything is
// timed; the report prints the times, the triangle counts and the ratios.

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <clipper.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapStages.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

using cgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using cgalFaceInfo = CGAL::Triangulation_face_base_with_info_2<int, cgalKernel>;  // nesting level
using cgalFace = CGAL::Constrained_triangulation_face_base_2<cgalKernel, cgalFaceInfo>;
using cgalTds = CGAL::Triangulation_data_structure_2<CGAL::Triangulation_vertex_base_2<cgalKernel>, cgalFace>;
using cgalCdt = CGAL::Constrained_Delaunay_triangulation_2<cgalKernel, cgalTds, CGAL::Exact_predicates_tag>;

// Seeded triangles are built once per count and handed to both sides: CompilerGroup turns them
// into an areaGroup_t for OptimizeGroup, and ClipperThenCgal turns them into integer paths, then
// outlines, then a triangulation. The setup callback in main resets the compiler's globals and
// runs CheckSameArea, which also fills triangleCounts. The report callback then pairs those counts
// with the measured times by position in this array, so both must keep the same order.
constexpr int TRIANGLE_COUNTS[] = {100, 1000, 5000};
// Clipper rounds crossings to its integer grid and the compiler's corners are floats, so the two
// areas can't be expected to match exactly.
constexpr double AREA_TOLERANCE = 1e-4;  // of the covered area
// Clipper works on integers: corners are whole units, crossings need more.
constexpr double CLIPPER_SCALE = 1024.0;

struct corner_t {
    double x;
    double y;
};

struct inputTri_t {
    corner_t c[3];  // counter-clockwise seen from +z
};

// Triangles of up to 256 units across, scattered so that each overlaps a
// few others and the group falls into many islands.
std::vector<inputTri_t> SeededTriangles(int count) {
    // The count is the seed, so a given count yields the same triangles on each run with the same
    // standard library.
    std::mt19937 random(static_cast<unsigned>(count));
    // The square grows with the root of the count, which keeps the density at one centre per 96 x
    // 96 units: 100 triangles get a side of 960, 5000 about 6788.
    const double side = 96.0 * std::sqrt(static_cast<double>(count));
    std::uniform_int_distribution<int> centre(0, static_cast<int>(side));
    std::uniform_int_distribution<int> offset(-128, 128);
    std::vector<inputTri_t> tris;
    while (static_cast<int>(tris.size()) < count) {
        const int cx = centre(random);
        const int cy = centre(random);
        inputTri_t tri;
        for (corner_t& c : tri.c) {
            c = {static_cast<double>(cx + offset(random)), static_cast<double>(cy + offset(random))};
        }
        const double twiceArea =
            (tri.c[1].x - tri.c[0].x) * (tri.c[2].y - tri.c[0].y) - (tri.c[2].x - tri.c[0].x) * (tri.c[1].y - tri.c[0].y);
        // This is twice the area, so triangles under 256 square units are drawn again. Corners
        // (0,0), (10,0), (0,10) give 100 and are rejected. The loop counts accepted triangles, so
        // the result still has exactly the requested number.
        if (std::fabs(twiceArea) < 512.0) {
            continue;  // slivers say little about either side
        }
        // Swapping two corners flips the sign, which makes each triangle counter-clockwise.
        // ClipperThenCgal's non-zero fill needs one common direction: opposite windings would
        // cancel to 0 where two triangles overlap and leave a hole.
        if (twiceArea < 0.0) {
            std::swap(tri.c[1], tri.c[2]);
        }
        tris.push_back(tri);
    }
    return tris;
}

// Builds the triangles for a count on first use and returns the cached list afterwards. The
// reference points into a growing vector, so it holds only until a new count is added.
const std::vector<inputTri_t>& Triangles(int count) {
    static std::vector<std::pair<int, std::vector<inputTri_t>>> cache;
    for (const auto& entry : cache) {
        if (entry.first == count) {
            return entry.second;
        }
    }
    cache.emplace_back(count, SeededTriangles(count));
    return cache.back().second;
}

// The plane is looked up on the first call only and the number is kept. That call must come after
// the compiler's globals are reset, and emptying mapPlanes later would leave the number stale.
int GroupPlane() {
    static const int planeNum = dmapGlobals.mapPlanes.FindFloatPlane(zkPlane(0, 0, 1, 0));
    return planeNum;
}

// The corners are small whole numbers, so the conversion to float is exact. The height of 0 puts
// the vertex on the plane GroupPlane looks up.
zkDrawVert CompilerVert(const corner_t& c) {
    zkDrawVert v = {};
    v.xyz = zkVec3(static_cast<float>(c.x), static_cast<float>(c.y), 0.0f);
    v.normal = zkVec3(0, 0, 1);
    v.st = zkVec2(v.xyz.x / 64.0f, v.xyz.y / 64.0f);
    return v;
}

// The compiler's windings face down their plane's normal seen from it, so
// a triangle facing +z lists its corners clockwise seen from +z.
areaGroup_t CompilerGroup(int count) {
    areaGroup_t group;
    group.planeNum = GroupPlane();
    for (const inputTri_t& in : Triangles(count)) {
        dmapTri_t tri;
        tri.v[0] = CompilerVert(in.c[0]);
        // Corners 1 and 2 trade places to reverse the winding: (0,0), (10,0), (0,10) becomes
        // (0,0), (0,10), (10,0).
        tri.v[1] = CompilerVert(in.c[2]);
        tri.v[2] = CompilerVert(in.c[1]);
        group.triList.push_back(tri);
    }
    return group;
}

// Sums signed areas, positive for the compiler's clockwise winding: (0,0), (0,10), (10,0) gives
// n.z = 100 and adds 50. A flipped triangle would subtract and an overlap would count twice, so
// either shows up as a difference in CheckSameArea.
double CompilerArea(const triList_t& tris) {
    double sum = 0.0;
    for (const dmapTri_t& tri : tris) {
        const zkVec3 n = (tri.v[0].xyz - tri.v[1].xyz).Cross(tri.v[2].xyz - tri.v[1].xyz);
        sum += 0.5 * n.z;
    }
    return sum;
}

// Faces reached from outside across an odd number of outline edges are
// inside the union.
void MarkNesting(cgalCdt& cdt) {
    // -1 means not reached yet. The infinite faces are included because the walk starts from one
    // of them.
    for (const cgalCdt::Face_handle face : cdt.all_face_handles()) {
        face->info() = -1;
    }
    std::vector<cgalCdt::Face_handle> border{cdt.infinite_face()};
    // Each pass floods one level and collects the faces behind constrained edges for the next.
    // Outside is 0, an island 1, a hole in it 2, and an island inside that hole 3.
    for (int level = 0; !border.empty(); level++) {
        std::vector<cgalCdt::Face_handle> stack = std::move(border);
        // A moved-from vector has no guaranteed contents, so it is emptied before the next level
        // is collected.
        border.clear();
        while (!stack.empty()) {
            const cgalCdt::Face_handle face = stack.back();
            stack.pop_back();
            // A face can be queued through several edges before it is handled. The first visit
            // sets its level and later ones are dropped.
            if (face->info() != -1) {
                continue;
            }
            face->info() = level;
            for (int i = 0; i < 3; i++) {
                // Neighbour i lies across the edge opposite vertex i, the same edge that
                // Edge(face, i) names in the test below.
                const cgalCdt::Face_handle next = face->neighbor(i);
                if (next->info() == -1) {
                    (cdt.is_constrained(cgalCdt::Edge(face, i)) ? border : stack).push_back(next);
                }
            }
        }
    }
}

struct libraryResult_t {
    int triangles = 0;
    double area = 0.0;
};

// Scales the corners up for Clipper, unites them, scales the outlines back and triangulates them.
// Corner 100 becomes 102400 and returns exactly, since the scale is a power of two. Crossings are
// rounded to 1/1024 of a unit.
libraryResult_t ClipperThenCgal(const std::vector<inputTri_t>& tris) {
    ClipperLib::Paths paths;
    paths.reserve(tris.size());
    for (const inputTri_t& tri : tris) {
        ClipperLib::Path path;
        for (const corner_t& c : tri.c) {
            path.emplace_back(static_cast<ClipperLib::cInt>(c.x * CLIPPER_SCALE),
                              static_cast<ClipperLib::cInt>(c.y * CLIPPER_SCALE));
        }
        paths.push_back(std::move(path));
    }
    ClipperLib::Clipper clipper;
    clipper.StrictlySimple(true);
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths outlines;
    // Non-zero fill keeps a spot covered by two triangles, whose winding is 2. An even-odd rule
    // would cut it out.
    clipper.Execute(ClipperLib::ctUnion, outlines, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

    cgalCdt cdt;
    std::vector<cgalKernel::Point_2> ring;
    for (const ClipperLib::Path& outline : outlines) {
        ring.clear();
        for (const ClipperLib::IntPoint& p : outline) {
            ring.emplace_back(static_cast<double>(p.X) / CLIPPER_SCALE, static_cast<double>(p.Y) / CLIPPER_SCALE);
        }
        // The last argument closes the ring. Outer outlines and holes go in alike, because
        // MarkNesting tells them apart by depth and not by direction.
        cdt.insert_constraint(ring.begin(), ring.end(), true);
    }
    // This must follow the last constraint, since each insertion can change the faces and their
    // neighbours.
    MarkNesting(cdt);
    libraryResult_t result;
    for (const cgalCdt::Face_handle face : cdt.finite_face_handles()) {
        // Odd levels are covered ground; even ones are the outside and the holes, which the
        // triangulation fills as well.
        if (face->info() % 2 == 1) {
            result.triangles++;
            result.area += std::fabs(cdt.triangle(face).area());
        }
    }
    return result;
}

void BM_OptimizeGroup(benchmark::State& state) {
    const areaGroup_t source = CompilerGroup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // OptimizeGroup changes the group in place, so each pass needs a fresh copy. The copying
        // is part of the measured time.
        areaGroup_t group = source;
        OptimizeGroup(group);
        benchmark::DoNotOptimize(group.triList.data());
    }
}

void BM_ClipperCgal(benchmark::State& state) {
    // The list is fetched before the loop, so only the conversion, union and triangulation are
    // timed.
    const std::vector<inputTri_t>& tris = Triangles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClipperThenCgal(tris).triangles);
    }
}

void Register() {
    for (const int count : TRIANGLE_COUNTS) {
        // The library appends the argument to the name, as in OptimizeGroup/100. The report in
        // main builds the same strings to find the times.
        benchmark::RegisterBenchmark("OptimizeGroup", BM_OptimizeGroup)->Arg(count)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ClipperUnion+CgalCDT", BM_ClipperCgal)->Arg(count)->Unit(benchmark::kMillisecond);
    }
}

struct counts_t {
    int ours;
    int theirs;
};
// CheckSameArea appends one entry per element of TRIANGLE_COUNTS, and the report reads both with
// the same index.
std::vector<counts_t> triangleCounts;

// Both must cover the same area; stops the program otherwise.
void CheckSameArea() {
    for (const int count : TRIANGLE_COUNTS) {
        areaGroup_t group = CompilerGroup(count);
        OptimizeGroup(group);
        const double ours = CompilerArea(group.triList);
        const libraryResult_t theirs = ClipperThenCgal(Triangles(count));
        // The difference is relative to the library's area, so one tolerance serves all the group
        // sizes.
        const double difference = std::fabs(ours - theirs.area) / theirs.area;
        std::printf("%5d triangles: area %.1f vs %.1f (relative difference %.2g), %d vs %d triangles out\n", count,
                    ours, theirs.area, difference, static_cast<int>(group.triList.size()), theirs.triangles);
        triangleCounts.push_back({static_cast<int>(group.triList.size()), theirs.triangles});
        if (difference > AREA_TOLERANCE) {
            std::printf("covered area DIFFERS from Clipper + CGAL\n");
            std::exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    StartEngineCommandSystems();
    Register();
    return RunBenchmarks(
        argc, argv,
        [] {
            // The reset comes first because CheckSameArea makes the first call to GroupPlane,
            // which keeps its plane number from then on.
            ResetCompilerGlobals();
            CheckSameArea();
        },
        [](const zkBenchTimes& times) {
            for (size_t i = 0; i < triangleCounts.size(); i++) {
                const std::string arg = "/" + std::to_string(TRIANGLE_COUNTS[i]);
                std::printf("  %-40s %5d in, %5d ours out, %5d Clipper+CGAL out\n", ("triangles" + arg).c_str(),
                            TRIANGLE_COUNTS[i], triangleCounts[i].ours, triangleCounts[i].theirs);
                times.PrintRatio("OptimizeGroup / Clipper+CGAL" + arg, "OptimizeGroup" + arg,
                                 "ClipperUnion+CgalCDT" + arg);
            }
        });
}
