#ifndef TESTS_GAME_AI_UNEVENNAVIGATIONMAP_H
#define TESTS_GAME_AI_UNEVENNAVIGATIONMAP_H

// Seeded navigation grids whose in-area times differ: the maps on which the
// flood's order decides which times and first steps come out.

#include <random>
#include <utility>
#include <vector>

#include "game/ai/AAS.h"
#include "tests/game/support/AASWriter.h"

namespace unevenNavigation {

struct unevenMap_t {
    unsigned seed;
    int width;
    int height;
    bool portals;  // a second cluster behind a column of portal doors
};

inline int Uniform(std::mt19937& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

// A whole coordinate strictly between lo and hi.
inline float Between(std::mt19937& random, float lo, float hi) {
    return static_cast<float>(Uniform(random, static_cast<int>(lo) + 1, static_cast<int>(hi) - 1));
}

// A point on the side cells a and b share, b right of or above a.
inline zkVec3 OnSharedSide(std::mt19937& random, const aasWriterArea_t& a, const aasWriterArea_t& b) {
    if (a.max.x == b.min.x) {
        return zkVec3(a.max.x, Between(random, a.min.y, a.max.y), 0.0f);
    }
    return zkVec3(Between(random, a.min.x, a.max.x), a.max.y, 0.0f);
}

// Cells of uneven sizes; every reachability at its own random point of the shared side, so an area's time
// depends on where it was entered and left. Some ledges, fly-only reachabilities and areas that can be
// switched off; some pairs of neighbours joined one way only.
inline zkAASWriter UnevenMap(const unevenMap_t& map) {
    std::mt19937 random(map.seed);
    std::vector<int> xs{0};
    std::vector<int> ys{0};
    for (int x = 0; x < map.width; x++) {
        xs.push_back(xs.back() + Uniform(random, 32, 160));
    }
    for (int y = 0; y < map.height; y++) {
        ys.push_back(ys.back() + Uniform(random, 32, 160));
    }
    const int portalColumn = map.portals ? map.width / 2 : -1;
    zkAASWriter writer;
    std::vector<int> number(map.width * map.height, 0);
    for (int y = 0; y < map.height; y++) {
        for (int x = 0; x < map.width; x++) {
            const zkVec3 min(static_cast<float>(xs[x]), static_cast<float>(ys[y]), 0.0f);
            const zkVec3 max(static_cast<float>(xs[x + 1]), static_cast<float>(ys[y + 1]), 128.0f);
            if (x == portalColumn) {
                if (y % 3 == 1) {
                    number[x + y * map.width] = writer.AddPortalArea(min, max, 1, 2);
                }
                continue;
            }
            const int flags = zkAASWriter::WALK_AREA | (Uniform(random, 0, 9) == 0 ? AAS_AREA_LEDGE : 0);
            const int contents = Uniform(random, 0, 7) == 0 ? AAS_AREACONTENTS_OBSTACLE : 0;
            const int cluster = portalColumn >= 0 && x > portalColumn ? 2 : 1;
            number[x + y * map.width] = writer.AddArea(min, max, flags, contents, cluster);
        }
    }
    for (int y = 0; y < map.height; y++) {
        for (int x = 0; x < map.width; x++) {
            const int a = number[x + y * map.width];
            const int right = x + 1 < map.width ? number[x + 1 + y * map.width] : 0;
            const int up = y + 1 < map.height ? number[x + (y + 1) * map.width] : 0;
            for (int b : {right, up}) {
                if (a == 0 || b == 0) {
                    continue;
                }
                for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
                    if (Uniform(random, 0, 9) == 0) {
                        continue;
                    }
                    const zkVec3 p = OnSharedSide(random, writer.Area(a), writer.Area(b));
                    const int type = Uniform(random, 0, 7) == 0 ? AAS_TFL_FLY : AAS_TFL_WALK;
                    writer.AddReachAt(from, to, p, p, Uniform(random, 1, 40), type);
                }
            }
        }
    }
    return writer;
}

}  // namespace unevenNavigation

#endif
