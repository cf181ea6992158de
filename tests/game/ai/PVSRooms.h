#ifndef TESTS_GAME_AI_PVSROOMS_H
#define TESTS_GAME_AI_PVSROOMS_H

// Portal geometry for PVS tests: rooms in a row along x joined by doorways.

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/ai/PVS.h"

// Rooms along x, each 100 wide, 100 deep (y) and 100 high; doorways in the walls x = 100 * k.
class Rooms : public zkPVSPortalSource {
public:
    struct door_t {
        int a, b;                       // a's wall on its +x side
        std::vector<zkVec3> points;     // in the plane x = 100 * b
        int blockBits = 0;
    };

    explicit Rooms(int count) : count(count) {}

    // A rectangular doorway from y0 to y1 (z 0 to 50) between room a and room a + 1.
    void Door(int a, float y0, float y1) {
        const float x = 100.0f * static_cast<float>(a + 1);
        doors.push_back({a, a + 1, {zkVec3(x, y0, 0), zkVec3(x, y1, 0), zkVec3(x, y1, 50), zkVec3(x, y0, 50)}});
    }
    // A round doorway of n points, turned by `phase` of a step.
    void RoundDoor(int a, int n, float radius, float phase) {
        const float x = 100.0f * static_cast<float>(a + 1);
        std::vector<zkVec3> points;
        for (int i = 0; i < n; i++) {
            const float angle = 6.2831853f * (static_cast<float>(i) + phase) / static_cast<float>(n);
            points.emplace_back(x, 50 + radius * std::cos(angle), 25 + radius * std::sin(angle));
        }
        doors.push_back({a, a + 1, points});
    }

    int NumAreas() const override { return count; }
    int NumPortalsInArea(int areaNum) const override { return static_cast<int>(Sides(areaNum).size()); }
    int PortalTarget(int areaNum, int portalNum) const override {
        const door_t& door = doors[Sides(areaNum)[portalNum]];
        return door.a == areaNum ? door.b : door.a;
    }
    int PortalBlockBits(int areaNum, int portalNum) const override {
        return doors[Sides(areaNum)[portalNum]].blockBits;
    }
    // Turned so that the winding's plane faces the area the side leaves, as the render world delivers it.
    std::vector<zkVec3> PortalPoints(int areaNum, int portalNum) const override {
        const door_t& door = doors[Sides(areaNum)[portalNum]];
        std::vector<zkVec3> points = door.points;
        zkVec3 center(0, 0, 0);
        for (const zkVec3& p : points) {
            center += p;
        }
        center *= 1.0f / static_cast<float>(points.size());
        const zkVec3 normal = (points[1] - center).Cross(points[0] - center);
        const bool facesLowerX = normal.x < 0.0f;
        if (facesLowerX != (door.a == areaNum)) {
            std::reverse(points.begin(), points.end());
        }
        return points;
    }

    std::vector<door_t> doors;

private:
    std::vector<int> Sides(int areaNum) const {
        std::vector<int> sides;
        for (size_t i = 0; i < doors.size(); i++) {
            if (doors[i].a == areaNum || doors[i].b == areaNum) {
                sides.push_back(static_cast<int>(i));
            }
        }
        return sides;
    }
    int count;
};

#endif
