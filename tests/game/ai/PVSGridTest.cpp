// The potentially visible set over seeded grids of rooms: the whole area
// table of each grid is the one recorded from a known good build, and no
// straight sight line through doorways joins two areas the table keeps apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/ai/PVS.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/ai/PVSGridRooms.h"

namespace {

struct PVSGridCase {
    int columns;
    int rows;
    uint32_t seed;
    int visiblePairs;  // pairs (from, to) with AreaSees true
    uint64_t digest;   // FNV-1a over the table, row by row, a byte per pair
};

// Recorded from the build whose bits these must keep.
const PVSGridCase PVS_GRIDS[] = {
    {3, 3, 1, 77, 2565852154627814120ull},       {2, 8, 2, 131, 11877545610153774342ull},
    {5, 5, 3, 334, 14988774908217915179ull},     {7, 4, 4, 406, 18296056524686296899ull},
    {8, 8, 5, 1218, 16608079306603115839ull},    {6, 9, 6, 952, 6786529439855442537ull},
    {10, 10, 7, 2039, 14204216526514960696ull},  {12, 12, 8, 3904, 11177089998314799249ull},
};

std::string GridLabel(const PVSGridCase& grid) {
    return std::to_string(grid.columns) + " x " + std::to_string(grid.rows) + " seed " + std::to_string(grid.seed);
}

class PVSGrid : public GameTest {
protected:
    uint64_t Digest(int& visible) const {
        uint64_t hash = 14695981039346656037ull;
        visible = 0;
        for (int a = 0; a < pvs.NumAreas(); a++) {
            for (int b = 0; b < pvs.NumAreas(); b++) {
                const bool sees = pvs.AreaSees(a, b);
                visible += sees ? 1 : 0;
                hash = (hash ^ (sees ? 1u : 0u)) * 1099511628211ull;
            }
        }
        return hash;
    }
    zkPVS pvs;
};

TEST_F(PVSGrid, EachSeededGridGivesTheRecordedTable) {
    for (const PVSGridCase& grid : PVS_GRIDS) {
        const PVSGridRooms rooms(grid.columns, grid.rows, grid.seed);
        pvs.Init(rooms);
        ASSERT_EQ(pvs.NumAreas(), grid.columns * grid.rows);
        int visible = 0;
        const uint64_t digest = Digest(visible);
        EXPECT_EQ(visible, grid.visiblePairs) << GridLabel(grid);
        EXPECT_EQ(digest, grid.digest) << GridLabel(grid);
        for (const PVSGridRooms::door_t& door : rooms.Doors()) {
            EXPECT_TRUE(pvs.AreaSees(door.lower, door.upper) && pvs.AreaSees(door.upper, door.lower))
                << GridLabel(grid) << ": rooms " << door.lower << " and " << door.upper << " share a doorway";
        }
    }
}

// Straight segments from a point of one doorway to a point of another; one
// that crosses every wall on its way inside a doorway (clear of the edges)
// is a sight line, and the rooms at its two ends must see each other.
class PVSSightLines {
public:
    explicit PVSSightLines(const PVSGridRooms& rooms) : rooms(rooms) {}

    // The rooms behind the first doorway and beyond the second, or false when the segment is blocked or
    // passes too close to an edge or corner to tell.
    bool Ends(const PVSGridRooms::door_t& first, const PVSGridRooms::door_t& second, uint32_t& state, int& from,
              int& to) const {
        const zkVec3 start = PointIn(first, state);
        const zkVec3 end = PointIn(second, state);
        const zkVec3 dir = end - start;
        if (std::fabs(Across(first, dir)) < 1.0f || std::fabs(Across(second, dir)) < 1.0f) {
            return false;
        }
        from = Across(first, dir) > 0.0f ? first.lower : first.upper;
        int room = Across(first, dir) > 0.0f ? first.upper : first.lower;
        std::vector<float> crossings;
        for (int k = 1; k < rooms.Columns(); k++) {
            AddCrossing(start.x, dir.x, 100.0f * static_cast<float>(k), crossings);
        }
        for (int k = 1; k < rooms.Rows(); k++) {
            AddCrossing(start.y, dir.y, 100.0f * static_cast<float>(k), crossings);
        }
        std::sort(crossings.begin(), crossings.end());
        for (float t : crossings) {
            const zkVec3 at = start + dir * t;
            if (!Through(at, dir, room)) {
                return false;
            }
        }
        const int beyond = Across(second, dir) > 0.0f ? second.upper : second.lower;
        if (room != (Across(second, dir) > 0.0f ? second.lower : second.upper)) {
            return false;
        }
        to = beyond;
        return true;
    }

private:
    static float Across(const PVSGridRooms::door_t& door, const zkVec3& dir) { return door.alongX ? dir.x : dir.y; }

    static uint32_t Step(uint32_t& state) {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }

    // A point well inside the doorway: a weighted mean of its corners.
    static zkVec3 PointIn(const PVSGridRooms::door_t& door, uint32_t& state) {
        float u = 0.0f;
        float z = 0.0f;
        float total = 0.0f;
        for (const auto& [cu, cz] : door.outline) {
            const auto weight = static_cast<float>(1 + Step(state) % 10);
            u += cu * weight;
            z += cz * weight;
            total += weight;
        }
        u /= total;
        z /= total;
        return door.alongX ? zkVec3(door.at, u, z) : zkVec3(u, door.at, z);
    }

    // Walls strictly between the segment's ends (the doorways at its ends are not crossings).
    static void AddCrossing(float origin, float delta, float wall, std::vector<float>& crossings) {
        if (std::fabs(delta) < 1e-3f) {
            return;
        }
        const float t = (wall - origin) / delta;
        if (t > 1e-3f && t < 1.0f - 1e-3f) {
            crossings.push_back(t);
        }
    }

    // Crosses the wall at `at` out of `room` when a doorway of that wall holds the point; `room` becomes the next.
    bool Through(const zkVec3& at, const zkVec3& dir, int& room) const {
        const float onX = std::fabs(at.x / 100.0f - std::round(at.x / 100.0f)) * 100.0f;
        const float onY = std::fabs(at.y / 100.0f - std::round(at.y / 100.0f)) * 100.0f;
        const bool alongX = onX < onY;
        if (std::min(onX, onY) > 1e-2f || std::max(onX, onY) < EDGE_MARGIN) {
            return false;  // not on one wall alone (a corner, or rounding)
        }
        const int x = room % rooms.Columns();
        const int y = room / rooms.Columns();
        const int next = alongX ? rooms.Room(x + (dir.x > 0.0f ? 1 : -1), y) : rooms.Room(x, y + (dir.y > 0.0f ? 1 : -1));
        const float u = alongX ? at.y : at.x;
        for (const PVSGridRooms::door_t& door : rooms.Doors()) {
            const bool joins = (door.lower == room && door.upper == next) || (door.lower == next && door.upper == room);
            if (joins && door.alongX == alongX && Inside(door.outline, u, at.z)) {
                room = next;
                return true;
            }
        }
        return false;
    }

    static bool Inside(const std::vector<std::pair<float, float>>& outline, float u, float z) {
        for (size_t i = 0; i < outline.size(); i++) {
            const auto& [au, az] = outline[i];
            const auto& [bu, bz] = outline[(i + 1) % outline.size()];
            const float length = std::hypot(bu - au, bz - az);
            if (((bu - au) * (z - az) - (bz - az) * (u - au)) / length < EDGE_MARGIN) {
                return false;
            }
        }
        return true;
    }

    static constexpr float EDGE_MARGIN = 0.5f;
    const PVSGridRooms& rooms;
};

TEST_F(PVSGrid, EverySightLineThroughDoorwaysIsInTheTable) {
    for (const PVSGridCase& grid : PVS_GRIDS) {
        const PVSGridRooms rooms(grid.columns, grid.rows, grid.seed);
        pvs.Init(rooms);
        const PVSSightLines lines(rooms);
        const std::vector<PVSGridRooms::door_t>& doors = rooms.Doors();
        uint32_t state = grid.seed;
        int clear = 0;
        for (size_t i = 0; i < doors.size(); i++) {
            for (size_t j = 0; j < doors.size(); j++) {
                int from = -1;
                int to = -1;
                if (i == j || !lines.Ends(doors[i], doors[j], state, from, to)) {
                    continue;
                }
                clear++;
                EXPECT_TRUE(pvs.AreaSees(from, to)) << GridLabel(grid) << ": a sight line joins " << from << " and " << to;
            }
        }
        EXPECT_GT(clear, static_cast<int>(doors.size())) << GridLabel(grid);
    }
}

}  // namespace
