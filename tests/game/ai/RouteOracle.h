#ifndef TESTS_GAME_AI_ROUTEORACLE_H
#define TESTS_GAME_AI_ROUTEORACLE_H

// A plain Dijkstra over (incoming, outgoing) reachability pairs of a loaded
// navigation file, to check the router's times against. A state is a
// reachability just taken (or the start point); leaving its area through
// another reachability costs the in-area time from where the area was
// entered to where the next reachability starts, plus its travel time.
// Reaching the goal adds the goal's own time of 1. Entering a cluster-portal
// area on the way adds 1 more: each cluster's flood starts its own count
// at 1, so every portal passed (a start in a portal too) carries that start.

#include <cstdlib>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "collision/AASFile.h"

inline int OracleTimeThroughArea(const zkAASFile& file, int areaNum, const zkVec3& start, const zkVec3& end) {
    float d = (end - start).Length();
    const int travelFlags = file.areas[areaNum].travelFlags;
    if ((travelFlags & 0x4) == 0) {
        d *= (travelFlags & 0x200000) != 0 ? 0.6666667f : 0.33333334f;
    }
    return d < 1.0f ? 1 : static_cast<int>(d);
}

// The cheapest time from the origin in area `from` to `goal`; 0 when unreachable.
// `firstStep` gets the cheapest time when the route must begin with that reachability.
// No step costs less than nothing, so the first state taken from the queue that enters
// the goal is the cheapest.
inline int OracleRouteTime(const zkAASFile& file, int from, const zkVec3& origin, int goal,
                           const aasReachLink_t* firstStep = nullptr) {
    using state_t = std::pair<long long, const aasReachLink_t*>;
    std::unordered_map<const aasReachLink_t*, long long> best;
    std::priority_queue<state_t, std::vector<state_t>, std::greater<state_t>> queue;
    auto relax = [&](long long base, int area, const zkVec3& at, bool isStart) {
        for (const aasReachLink_t* r = file.areas[area].reach; r != nullptr; r = r->next) {
            if ((r->travelType & 0x1) != 0 || (isStart && firstStep != nullptr && r != firstStep)) {
                continue;
            }
            long long t = base + OracleTimeThroughArea(file, area, at, r->start) + r->travelTime;
            if (r->toAreaNum != goal && file.areas[r->toAreaNum].cluster < 0) {
                t += 1;
            }
            const auto found = best.find(r);
            if (found == best.end() || t < found->second) {
                best[r] = t;
                queue.push({t, r});
            }
        }
    };
    relax(file.areas[from].cluster < 0 ? 1 : 0, from, origin, true);
    while (!queue.empty()) {
        const auto [t, r] = queue.top();
        queue.pop();
        if (t != best[r]) {
            continue;
        }
        if (r->toAreaNum == goal) {
            return static_cast<int>(t + 1);
        }
        relax(t, r->toAreaNum, r->end, false);
    }
    return 0;
}

#endif
