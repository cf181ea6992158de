#ifndef TESTS_GAME_AI_PVSDOORWAYGRID_H
#define TESTS_GAME_AI_PVSDOORWAYGRID_H

// Portal geometry for the PVS build's benchmark and tests: a square grid of
// 100-unit cubes with a 30 x 60 doorway in every wall two rooms share.

#include <utility>
#include <vector>

#include "game/ai/PVS.h"

// Rooms on a W x W grid; doorways off the middle of each shared wall, alternating sides, so that not every
// room sees every other.
class PVSDoorwayGrid : public zkPVSPortalSource {
public:
    explicit PVSDoorwayGrid(int width) : width(width) {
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

#endif
