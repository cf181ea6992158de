// The potentially visible set's build time on grids of rooms (each room a
// 100-unit cube with a doorway in every wall it shares), tracked on its
// own: no packaged library computes portal visibility. Prints microseconds
// per build, the areas visible on average and the build time's growth from
// one grid to the next beside the growth of the rooms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "game/GameLocal.h"
#include "game/ai/PVS.h"
#include "tests/game/GameBinding.h"

namespace {

constexpr double NANOSECONDS_PER_MICROSECOND = 1000.0;
constexpr int SIDES[] = {4, 8, 12};

// Rooms on a W x W grid; doorways off the middle of each shared wall, alternating sides, so that not every
// room sees every other.
class RoomGrid : public zkPVSPortalSource {
public:
    explicit RoomGrid(int width) : width(width) {
        for (int y = 0; y < width; y++) {
            for (int x = 0; x < width; x++) {
                if (x + 1 < width) {
                    AddDoor(Room(x, y), Room(x + 1, y), true, (x + 1) * 100.0f, y * 100.0f + ((x + y) % 2 != 0 ? 10 : 60));
                }
                if (y + 1 < width) {
                    AddDoor(Room(x, y), Room(x, y + 1), false, (y + 1) * 100.0f, x * 100.0f + ((x + y) % 2 != 0 ? 60 : 10));
                }
            }
        }
    }
    int NumAreas() const override { return width * width; }
    int NumPortalsInArea(int area) const override { return static_cast<int>(sides[area].size()); }
    int PortalTarget(int area, int portal) const override { return sides[area][portal].target; }
    int PortalBlockBits(int, int) const override { return 0; }
    std::vector<zkVec3> PortalPoints(int area, int portal) const override { return sides[area][portal].points; }

private:
    struct side_t {
        int target;
        std::vector<zkVec3> points;
    };
    int Room(int x, int y) const { return x + y * width; }
    // A 30-unit doorway in the wall at `at` (x when alongX, else y), starting `offset` along the wall.
    void AddDoor(int a, int b, bool alongX, float at, float offset) {
        std::vector<zkVec3> points;
        for (const auto& [u, z] : {std::pair{0.0f, 0.0f}, {30.0f, 0.0f}, {30.0f, 60.0f}, {0.0f, 60.0f}}) {
            points.push_back(alongX ? zkVec3(at, offset + u, z) : zkVec3(offset + u, at, z));
        }
        // Each side faces the room it leaves (the lower room for the first winding order here).
        std::vector<zkVec3> reversed(points.rbegin(), points.rend());
        const bool firstFacesLower = alongX;
        sides.resize(width * width);
        sides[a].push_back({b, firstFacesLower ? points : reversed});
        sides[b].push_back({a, firstFacesLower ? reversed : points});
    }
    int width;
    std::vector<std::vector<side_t>> sides;
};

void BM_PVSBuild(benchmark::State& state) {
    const RoomGrid rooms(SIDES[state.range(0)]);
    zkPVS pvs;
    for (auto _ : state) {
        pvs.Init(rooms);
    }
}

}  // namespace

BENCHMARK(BM_PVSBuild)->DenseRange(0, 2)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv, [] { BindGameToTestHost(); },
        [](const zkBenchTimes& times) {
            for (int i = 0; i < 3; i++) {
                const RoomGrid rooms(SIDES[i]);
                zkPVS pvs;
                pvs.Init(rooms);
                int visible = 0;
                for (int a = 0; a < pvs.NumAreas(); a++) {
                    for (int b = 0; b < pvs.NumAreas(); b++) {
                        visible += pvs.AreaSees(a, b) ? 1 : 0;
                    }
                }
                std::printf("  %2d x %-2d rooms: %10.1f us per build, %d areas visible on average\n", SIDES[i],
                            SIDES[i], times.Time("BM_PVSBuild/" + std::to_string(i)) / NANOSECONDS_PER_MICROSECOND,
                            visible / pvs.NumAreas());
            }
            std::printf("  build time growth (the rooms grow x4, then x2.25):\n");
            for (int i = 1; i < 3; i++) {
                const int rooms = SIDES[i] * SIDES[i];
                const int fewer = SIDES[i - 1] * SIDES[i - 1];
                times.PrintRatio(std::to_string(fewer) + " -> " + std::to_string(rooms) + " rooms",
                                 "BM_PVSBuild/" + std::to_string(i), "BM_PVSBuild/" + std::to_string(i - 1));
            }
        });
}
