// Rays against one triangle surface: R_TraceLocalSurface against Embree's
// rtcIntersect1 on curved grids of 100, 1k and 10k triangles. The rays climb
// from under the grid, so the first crossing is always the front face our
// trace accepts and Embree, which hits both sides, must find the same one.
// The per-surface preparation is timed apart from the rays: ours is the
// first two traces after the positions change (face planes and a scan, then
// the triangle tree built by the second), Embree's is its BVH build. Hit fractions of both are compared first; the report
// prints rays/s and the median time ratios.

#include <embree3/rtcore.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/SeamMesh.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/TriSurfacePools.h"
#include "renderer/trace/LocalTrace.h"

namespace {

constexpr int TRIANGLE_COUNTS[] = {100, 1000, 10000};
constexpr int NUM_RAYS = 1024;
constexpr float FRACTION_TOLERANCE = 1e-4f;

struct benchRay_t {
    zkVec3 start;
    zkVec3 end;
};

int GridSide(int numTris) {
    int side = 1;
    while (side * side < numTris / 2) {
        side++;
    }
    return side;
}

// Upward rays from below the grid to above its highest corner, spread a
// little past its edges so that some miss.
const std::vector<benchRay_t>& Rays(int numTris) {
    static std::vector<std::pair<int, std::vector<benchRay_t>>> cache;
    for (const auto& entry : cache) {
        if (entry.first == numTris) {
            return entry.second;
        }
    }
    const float side = static_cast<float>(GridSide(numTris));
    std::mt19937 random(static_cast<unsigned>(numTris));
    std::uniform_real_distribution<float> across(-0.1f * side, 1.1f * side);
    std::vector<benchRay_t> rays(NUM_RAYS);
    for (benchRay_t& ray : rays) {
        ray.start.Set(across(random), across(random), -1.0f);
        ray.end.Set(across(random), across(random), 0.25f * side + 1.0f);
    }
    cache.emplace_back(numTris, std::move(rays));
    return cache.back().second;
}

// Our surface over the shared mesh, with its face planes derived.
triSurface_t& OurSurface(int numTris) {
    static std::vector<std::pair<int, triSurface_t>> surfaces;
    for (auto& entry : surfaces) {
        if (entry.first == numTris) {
            return entry.second;
        }
    }
    surfaces.emplace_back(numTris, SeamSurface(SeamMesh(numTris)));
    triSurface_t& tri = surfaces.back().second;
    R_ComputeFacePlanes(&tri);
    return tri;
}

RTCDevice Device() {
    static RTCDevice device = rtcNewDevice(nullptr);
    return device;
}

RTCScene BuildEmbreeScene(const seamMesh_t& mesh) {
    RTCScene scene = rtcNewScene(Device());
    RTCGeometry geometry = rtcNewGeometry(Device(), RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* positions = static_cast<float*>(rtcSetNewGeometryBuffer(
        geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), mesh.verts.size()));
    for (size_t v = 0; v < mesh.verts.size(); v++) {
        positions[v * 3 + 0] = mesh.verts[v].xyz.x;
        positions[v * 3 + 1] = mesh.verts[v].xyz.y;
        positions[v * 3 + 2] = mesh.verts[v].xyz.z;
    }
    auto* indexes = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
        geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), mesh.indexes.size() / 3));
    for (size_t i = 0; i < mesh.indexes.size(); i++) {
        indexes[i] = static_cast<unsigned>(mesh.indexes[i]);
    }
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene, geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(scene);
    return scene;
}

RTCScene EmbreeScene(int numTris) {
    static std::vector<std::pair<int, RTCScene>> scenes;
    for (const auto& entry : scenes) {
        if (entry.first == numTris) {
            return entry.second;
        }
    }
    scenes.emplace_back(numTris, BuildEmbreeScene(SeamMesh(numTris)));
    return scenes.back().second;
}

// The ray runs from start (t = 0) to end (t = 1), so t is our fraction.
float EmbreeFraction(RTCScene scene, const benchRay_t& ray) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit query{};
    const zkVec3 dir = ray.end - ray.start;
    query.ray.org_x = ray.start.x;
    query.ray.org_y = ray.start.y;
    query.ray.org_z = ray.start.z;
    query.ray.dir_x = dir.x;
    query.ray.dir_y = dir.y;
    query.ray.dir_z = dir.z;
    query.ray.tnear = 0.0f;
    query.ray.tfar = 1.0f;
    query.ray.mask = ~0u;
    query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &context, &query);
    return query.hit.geomID == RTC_INVALID_GEOMETRY_ID ? 1.0f : query.ray.tfar;
}

void BM_OurPreparation(benchmark::State& state) {
    const int numTris = static_cast<int>(state.range(0));
    triSurface_t& tri = OurSurface(numTris);
    const benchRay_t& ray = Rays(numTris).front();
    for (auto _ : state) {
        tri.planesDone = false;
        benchmark::DoNotOptimize(R_TraceLocalSurface(ray.start, ray.end, 0.0f, &tri).fraction);
        benchmark::DoNotOptimize(R_TraceLocalSurface(ray.start, ray.end, 0.0f, &tri).fraction);
    }
}

void BM_EmbreeBuild(benchmark::State& state) {
    const seamMesh_t& mesh = SeamMesh(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RTCScene scene = BuildEmbreeScene(mesh);
        benchmark::DoNotOptimize(scene);
        rtcReleaseScene(scene);
    }
}

void BM_OurRays(benchmark::State& state) {
    const int numTris = static_cast<int>(state.range(0));
    triSurface_t& tri = OurSurface(numTris);
    const std::vector<benchRay_t>& rays = Rays(numTris);
    for (auto _ : state) {
        for (const benchRay_t& ray : rays) {
            benchmark::DoNotOptimize(R_TraceLocalSurface(ray.start, ray.end, 0.0f, &tri).fraction);
        }
    }
    state.SetItemsProcessed(state.iterations() * NUM_RAYS);
}

void BM_EmbreeRays(benchmark::State& state) {
    const int numTris = static_cast<int>(state.range(0));
    RTCScene scene = EmbreeScene(numTris);
    const std::vector<benchRay_t>& rays = Rays(numTris);
    for (auto _ : state) {
        for (const benchRay_t& ray : rays) {
            benchmark::DoNotOptimize(EmbreeFraction(scene, ray));
        }
    }
    state.SetItemsProcessed(state.iterations() * NUM_RAYS);
}

void Register() {
    for (const int count : TRIANGLE_COUNTS) {
        benchmark::RegisterBenchmark("planes+tree", BM_OurPreparation)->Arg(count)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("rtcCommitScene", BM_EmbreeBuild)->Arg(count)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("R_TraceLocalSurface", BM_OurRays)->Arg(count)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("rtcIntersect1", BM_EmbreeRays)->Arg(count)->Unit(benchmark::kMicrosecond);
    }
}

// Every ray must stop at the same fraction (or miss) in both; stops the
// program otherwise, since timings of different answers mean nothing.
void CheckSameFractions() {
    for (const int count : TRIANGLE_COUNTS) {
        triSurface_t& tri = OurSurface(count);
        RTCScene scene = EmbreeScene(count);
        int hits = 0;
        float worst = 0.0f;
        for (const benchRay_t& ray : Rays(count)) {
            const float ours = R_TraceLocalSurface(ray.start, ray.end, 0.0f, &tri).fraction;
            const float theirs = EmbreeFraction(scene, ray);
            worst = std::fmax(worst, std::fabs(ours - theirs));
            hits += ours < 1.0f ? 1 : 0;
        }
        std::printf("%5d triangles: %d of %d rays hit, largest fraction difference %g\n", count, hits, NUM_RAYS,
                    worst);
        if (worst > FRACTION_TOLERANCE) {
            std::printf("hit fractions DIFFER from rtcIntersect1\n");
            std::exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    triSurfacePools.Init();
    Register();
    return RunBenchmarks(argc, argv, CheckSameFractions, [](const zkBenchTimes& times) {
        for (const int count : TRIANGLE_COUNTS) {
            const std::string arg = "/" + std::to_string(count);
            for (const char* name : {"R_TraceLocalSurface", "rtcIntersect1"}) {
                const double us = times.Time(name + arg);
                if (us > 0.0) {
                    std::printf("  %-40s %6d tris %10.2f Mrays/s\n", name, count, NUM_RAYS / us);
                }
            }
            times.PrintRatio("planes+tree / BVH build" + arg, "planes+tree" + arg, "rtcCommitScene" + arg);
            times.PrintRatio("rays ours / Embree" + arg, "R_TraceLocalSurface" + arg, "rtcIntersect1" + arg);
        }
    });
}
