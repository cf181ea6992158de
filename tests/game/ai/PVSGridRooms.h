#ifndef TESTS_GAME_AI_PVSGRIDROOMS_H
#define TESTS_GAME_AI_PVSGRIDROOMS_H

// Portal geometry for PVS tests: a grid of 100-unit rooms whose shared walls
// hold none, one or two doorways of seeded sizes, heights and shapes
// (rectangles, chamfered rectangles, pointed arches), so that the passages
// between them clip candidates against planes of every slant.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/ai/PVS.h"

class PVSGridRooms : public zkPVSPortalSource {
public:
    PVSGridRooms(int columns, int rows, uint32_t seed) : columns(columns), rows(rows), state(seed * 2654435761u + 1u) {
        sides.resize(static_cast<size_t>(columns) * rows);
        for (int y = 0; y < rows; y++) {
            for (int x = 0; x < columns; x++) {
                if (x + 1 < columns) {
                    Wall(Room(x, y), Room(x + 1, y), true, (x + 1) * 100.0f, y * 100.0f);
                }
                if (y + 1 < rows) {
                    Wall(Room(x, y), Room(x, y + 1), false, (y + 1) * 100.0f, x * 100.0f);
                }
            }
        }
    }

    int NumAreas() const override { return columns * rows; }
    int NumPortalsInArea(int area) const override { return static_cast<int>(sides[area].size()); }
    int PortalTarget(int area, int portal) const override { return sides[area][portal].target; }
    int PortalBlockBits(int, int) const override { return 0; }
    std::vector<zkVec3> PortalPoints(int area, int portal) const override { return sides[area][portal].points; }

    // A doorway in the wall at `at` (x when alongX, else y) from room `lower` to room `upper`; its outline
    // in (along the wall, up), wound counter-clockwise.
    struct door_t {
        int lower;
        int upper;
        bool alongX;
        float at;
        std::vector<std::pair<float, float>> outline;
    };

    int Columns() const { return columns; }
    int Rows() const { return rows; }
    int Room(int x, int y) const { return x + y * columns; }
    const std::vector<door_t>& Doors() const { return doors; }

private:
    struct side_t {
        int target;
        std::vector<zkVec3> points;
    };

    // Whole numbers in [low, high]: the corners stay exact in floats.
    int Next(int low, int high) {
        state = state * 1664525u + 1013904223u;
        return low + static_cast<int>((state >> 8) % static_cast<uint32_t>(high - low + 1));
    }

    // The wall at `at` (x when alongX, else y) between rooms a (lower) and b, starting at `base` along it.
    void Wall(int a, int b, bool alongX, float at, float base) {
        const int pick = Next(0, 19);
        const int count = pick < 3 ? 0 : (pick < 15 ? 1 : 2);
        for (int d = 0; d < count; d++) {
            // Two doorways keep to their own half of the wall.
            const int low = count == 2 ? 2 + 50 * d : 2;
            const int high = count == 2 ? 48 + 50 * d : 98;
            const int width = Next(8, 30);
            const int u0 = Next(low, high - width);
            const int z0 = Next(0, 20);
            const int height = Next(30, 75);
            door_t door{a, b, alongX, at, Outline(u0, z0, width, height)};
            std::vector<zkVec3> points;
            for (auto& [u, z] : door.outline) {
                u += base;
                points.push_back(alongX ? zkVec3(at, u, z) : zkVec3(u, at, z));
            }
            doors.push_back(std::move(door));
            AddSide(a, b, points, alongX, true);
            AddSide(b, a, points, alongX, false);
        }
    }

    // The doorway's outline in the wall's (along, up) coordinates, wound one way round.
    std::vector<std::pair<float, float>> Outline(int u0, int z0, int width, int height) {
        const auto u = static_cast<float>(u0);
        const auto z = static_cast<float>(z0);
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        const int shape = Next(0, 3);
        if (shape == 2) {
            const auto c = static_cast<float>(Next(1, std::min(6, (width - 2) / 2)));
            return {{u + c, z}, {u + w - c, z}, {u + w, z + c}, {u + w, z + h - c},
                    {u + w - c, z + h}, {u + c, z + h}, {u, z + h - c}, {u, z + c}};
        }
        if (shape == 3) {
            const float peak = static_cast<float>(Next(4, 15));
            return {{u, z}, {u + w, z}, {u + w, z + h}, {u + w * 0.5f, z + h + peak}, {u, z + h}};
        }
        return {{u, z}, {u + w, z}, {u + w, z + h}, {u, z + h}};
    }

    // Each side faces the room it leaves, as the render world delivers it.
    void AddSide(int from, int to, std::vector<zkVec3> points, bool alongX, bool fromIsLower) {
        zkVec3 center(0, 0, 0);
        for (const zkVec3& p : points) {
            center += p;
        }
        center *= 1.0f / static_cast<float>(points.size());
        const zkVec3 normal = (points[1] - center).Cross(points[0] - center);
        const float towardLower = alongX ? -normal.x : -normal.y;
        if ((towardLower > 0.0f) != fromIsLower) {
            std::reverse(points.begin(), points.end());
        }
        sides[from].push_back({to, std::move(points)});
    }

    int columns;
    int rows;
    uint32_t state;
    std::vector<std::vector<side_t>> sides;
    std::vector<door_t> doors;
};

#endif
