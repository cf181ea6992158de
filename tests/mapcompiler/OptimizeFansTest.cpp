// A vertex's fan closes only with a whole rim, refuses a candidate through
// a closed sector when it runs out of the sector's triangle, and keeps its
// answers however many other fans are built or rebuilt in the shared pool.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "mapcompiler/OptimizeFans.h"

namespace {

constexpr float RIM_RADIUS = 10.0f;
constexpr double PI = 3.14159265358979323846;

// A hub (vertex 0) with `spokes` rim vertices around it at RIM_RADIUS,
// centred at `centre`; rim edges join neighbours except those listed.
struct wheel_t {
    std::vector<zkVec3> pos;
    std::vector<std::pair<int, int>> edges;
};

wheel_t Wheel(int spokes, const zkVec3& centre, std::vector<int> missingRimEdges = {}) {
    wheel_t wheel;
    wheel.pos.push_back(centre);
    for (int k = 0; k < spokes; k++) {
        const double angle = 2.0 * PI * k / spokes;
        wheel.pos.push_back(centre + zkVec3(static_cast<float>(RIM_RADIUS * std::cos(angle)),
                                            static_cast<float>(RIM_RADIUS * std::sin(angle)), 0.0f));
        wheel.edges.push_back({0, k + 1});
    }
    for (int k = 0; k < spokes; k++) {
        if (std::find(missingRimEdges.begin(), missingRimEdges.end(), k) == missingRimEdges.end()) {
            wheel.edges.push_back({k + 1, (k + 1) % spokes + 1});
        }
    }
    return wheel;
}

zkVertexLinks Links(const wheel_t& wheel) {
    zkVertexLinks links;
    for (size_t v = 0; v < wheel.pos.size(); v++) {
        links.AppendVertex({});
    }
    for (size_t e = 0; e < wheel.edges.size(); e++) {
        const auto [a, b] = wheel.edges[e];
        links.Add(a, {b, false, static_cast<int>(e)});
        links.Add(b, {a, true, static_cast<int>(e)});
    }
    return links;
}

// Whether the hub's fan refuses the candidate from the hub to a point at
// the given angle (degrees) and distance.
bool HubRefuses(const zkVertexFans& fans, const wheel_t& wheel, double degrees, float distance) {
    const zkVec3& hub = wheel.pos[0];
    const double angle = degrees * PI / 180.0;
    const zkVec3 to = hub + zkVec3(static_cast<float>(distance * std::cos(angle)),
                                   static_cast<float>(distance * std::sin(angle)), 0.0f);
    return fans.Refuses(0, hub, to, (to - hub).Length(), {hub.x, hub.y}, {to.x, to.y});
}

TEST(VertexFans, AFanClosesOnlyWithAWholeRim) {
    struct closeCase_t {
        int spokes;
        std::vector<int> missing;
        bool closed;
    };
    const closeCase_t cases[] = {{6, {}, true}, {3, {}, true}, {6, {2}, false}, {6, {0, 3}, false}, {2, {}, false}};
    for (const closeCase_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spokes << " spokes, " << c.missing.size() << " rim edges missing");
        const wheel_t wheel = Wheel(c.spokes, zkVec3(0, 0, 0), c.missing);
        const zkVertexLinks links = Links(wheel);
        zkVertexFans fans;
        fans.Start(wheel.pos.size());
        EXPECT_FALSE(fans.Built(0));
        EXPECT_EQ(fans.Build(0, wheel.pos, links), c.closed);
        EXPECT_TRUE(fans.Built(0));
        EXPECT_FLOAT_EQ(fans.RefusedBeyond(0), zkVertexFans::MARGIN * RIM_RADIUS);
    }
}

TEST(VertexFans, RefusesOnlyCandidatesLeavingAClosedTriangle) {
    // A hexagon wheel whose rim edge from spoke 3 (180 degrees) to spoke 4
    // (240 degrees) is missing: the sectors beside it are closed but have
    // an open neighbour.
    const wheel_t wheel = Wheel(6, zkVec3(100, 50, 0), {3});
    const zkVertexLinks links = Links(wheel);
    zkVertexFans fans;
    fans.Start(wheel.pos.size());
    fans.Build(0, wheel.pos, links);
    struct probe_t {
        double degrees;
        float distance;
        bool refused;
    };
    const probe_t probes[] = {
        {30, 5, false},    // inside the triangle
        {30, 11, true},    // out through its far side
        {30, 40, true},    // far beyond every nearby reach
        {90, 11, true},    // another closed triangle's far side
        {210, 40, false},  // through the open sector
        {150, 40, true},   // a closed sector beside the open one: its far side
        {270, 5, false},   // inside the triangle beside the open sector
    };
    for (const probe_t& p : probes) {
        SCOPED_TRACE(testing::Message() << p.degrees << " degrees, " << p.distance << " away");
        EXPECT_EQ(HubRefuses(fans, wheel, p.degrees, p.distance), p.refused);
    }
}

// Fans of several wheels built in turn, one rebuilt after gaining spokes,
// answer as each does when built alone in a pool of its own.
TEST(VertexFans, FansBuiltAndRebuiltInOnePoolAnswerAsAlone) {
    wheel_t all;
    std::vector<int> hubs;
    const int spokeCounts[] = {3, 7, 5};
    for (int w = 0; w < 3; w++) {
        const wheel_t wheel = Wheel(spokeCounts[w], zkVec3(100.0f * static_cast<float>(w), 0, 0), {1});
        const int base = static_cast<int>(all.pos.size());
        hubs.push_back(base);
        all.pos.insert(all.pos.end(), wheel.pos.begin(), wheel.pos.end());
        for (const auto& [a, b] : wheel.edges) {
            all.edges.push_back({base + a, base + b});
        }
    }
    zkVertexLinks links = Links(all);
    zkVertexFans shared;
    shared.Start(all.pos.size());
    for (const int hub : hubs) {
        shared.Build(hub, all.pos, links);
    }
    // The first wheel gains two spokes after the others were built: its fan
    // outgrows its run.
    for (const zkVec3& extra : {zkVec3(-8, 6, 0), zkVec3(-8, -6, 0)}) {
        all.pos.push_back(extra);
        links.AppendVertex({});
        const int v = static_cast<int>(all.pos.size()) - 1;
        const int edge = static_cast<int>(all.edges.size());
        all.edges.push_back({hubs[0], v});
        links.Add(hubs[0], {v, false, edge});
        links.Add(v, {hubs[0], true, edge});
    }
    shared.Build(hubs[0], all.pos, links);
    for (const int hub : hubs) {
        SCOPED_TRACE(hub);
        zkVertexFans alone;
        alone.Start(all.pos.size());
        alone.Build(hub, all.pos, links);
        EXPECT_EQ(shared.RefusedBeyond(hub), alone.RefusedBeyond(hub));
        const zkVec3& centre = all.pos[static_cast<size_t>(hub)];
        for (int degrees = 0; degrees < 360; degrees += 15) {
            for (const float distance : {4.0f, 9.5f, 11.0f, 30.0f}) {
                const double angle = degrees * PI / 180.0;
                const zkVec3 to = centre + zkVec3(static_cast<float>(distance * std::cos(angle)),
                                                  static_cast<float>(distance * std::sin(angle)), 0.0f);
                const optPoint_t a{centre.x, centre.y};
                const optPoint_t b{to.x, to.y};
                EXPECT_EQ(shared.Refuses(hub, centre, to, distance, a, b), alone.Refuses(hub, centre, to, distance, a, b))
                    << degrees << " degrees, " << distance << " away";
            }
        }
    }
}

// A vertex on the outline: spokes to (10, 0) and (0, 10) joined by a rim
// edge, the three quarters from (0, 10) round to (10, 0) outside the shapes.
TEST(VertexFans, AnOutsideSectorClosesTheFanAndRefusesWhatEntersIt) {
    const std::vector<zkVec3> pos = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "outside marked" : "nothing marked");
        zkVertexLinks links;
        links.AppendVertex(std::vector<zkVertexLink>{{1, false, 0, false, marked}, {2, false, 1, marked, false}});
        links.AppendVertex(std::vector<zkVertexLink>{{0, true, 0}, {2, false, 2}});
        links.AppendVertex(std::vector<zkVertexLink>{{0, true, 1}, {1, true, 2}});
        zkVertexFans fans;
        fans.Start(pos.size());
        EXPECT_EQ(fans.Build(0, pos, links), marked) << "two spokes close a fan only beside the outside";
        EXPECT_FLOAT_EQ(fans.RefusedBeyond(0), zkVertexFans::MARGIN * 10.0f) << "the outside reaches nowhere";
        struct probe_t {
            double degrees;
            float distance;
            bool refusedWhenMarked;
        };
        const probe_t probes[] = {
            {45, 3, false},   // inside the rim triangle
            {45, 9, true},    // out through the rim
            {180, 3, true},   // into the outside
            {300, 30, true},  // far into the outside
        };
        for (const probe_t& p : probes) {
            SCOPED_TRACE(testing::Message() << p.degrees << " degrees, " << p.distance << " away");
            const double angle = p.degrees * PI / 180.0;
            const zkVec3 to(static_cast<float>(p.distance * std::cos(angle)),
                            static_cast<float>(p.distance * std::sin(angle)), 0.0f);
            const bool refused = fans.Refuses(0, pos[0], to, p.distance, {0, 0}, {to.x, to.y});
            EXPECT_EQ(refused, marked ? p.refusedWhenMarked : p.degrees == 45 && p.distance == 9);
        }
    }
}

}  // namespace
