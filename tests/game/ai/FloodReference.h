#ifndef TESTS_GAME_AI_FLOODREFERENCE_H
#define TESTS_GAME_AI_FLOODREFERENCE_H

// The router written plainly from its rules, to hold the navigation
// object's answers against, route by route.
//
// An area flood runs backwards from the goal over the entering
// reachabilities, first in first out; an area is queued again whenever its
// time improves (once at a time: an area already queued only takes the new
// state), and among equal times the reachability found first stays. An
// area's state is the one its latest improvement gave it: the running time
// (its time, plus the ledge penalty for a walker) and the in-area times of
// the exit it chose. The portal flood runs the same way over the portals,
// from the area floods; a route takes the same-cluster answer and then any
// strictly cheaper portal route.
//
// It reads only the loaded file and the in-area tables the router wrote into
// its reachabilities. Build one for each state of the map: it keeps its floods.

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "collision/AASFile.h"
#include "game/ai/AASLocal.h"

struct floodReference_t {
    std::vector<int> times;  // 0 = unreachable
    std::vector<int> reachNumbers;
};

struct routeReference_t {
    bool found = false;
    int time = 0;
    const aasReachLink_t* reach = nullptr;
};

inline int ReferenceSum(int a, int b) { return std::min(a + b, 0xFFFF); }

inline int ReferenceIndexInCluster(const zkAASFile& file, int cluster, int areaNum) {
    const aasAreaRecord_t& area = file.areas[areaNum];
    if (area.cluster > 0) {
        return area.clusterAreaNum >= 0 ? area.clusterAreaNum : INT_MAX;
    }
    if (-area.cluster >= file.portals.Num()) {
        return INT_MAX;
    }
    const aasClusterPortal_t& portal = file.portals[-area.cluster];
    const int index = portal.clusters[0] == cluster ? portal.clusterAreaNum[0] : portal.clusterAreaNum[1];
    return index >= 0 ? index : INT_MAX;
}

// False when the goal has no entry in the cluster: the router keeps no cache for it.
inline bool ReferenceAreaFlood(const zkAASFile& file, int cluster, int goal, int travelFlags,
                               floodReference_t& flood) {
    if (cluster < 0 || cluster >= file.clusters.Num()) {
        return false;
    }
    const int n = file.clusters[cluster].numReachableAreas;
    const int goalIndex = ReferenceIndexInCluster(file, cluster, goal);
    if (goalIndex >= n) {
        return false;
    }
    flood = {std::vector<int>(n, 0), std::vector<int>(n, 0)};
    struct state_t {
        int areaNum = 0;
        const uint16_t* inAreaTimes = nullptr;  // null: the goal's, all zero
        int running = 0;
        bool queued = false;
    };
    std::vector<state_t> states(n);
    std::deque<int> queue;
    const int bad = ~travelFlags;
    flood.times[goalIndex] = 1;
    states[goalIndex] = {goal, nullptr, 1, true};
    queue.push_back(goalIndex);
    while (!queue.empty()) {
        state_t& u = states[queue.front()];
        queue.pop_front();
        u.queued = false;
        int j = 0;
        for (const aasReachLink_t* in = file.areas[u.areaNum].rev_reach; in != nullptr; in = in->rev_next, j++) {
            const int next = in->fromAreaNum;
            const aasAreaRecord_t& from = file.areas[next];
            if ((in->travelType & bad) != 0 || (from.travelFlags & bad) != 0 ||
                (from.cluster > 0 && from.cluster != cluster)) {
                continue;
            }
            const int k = ReferenceIndexInCluster(file, cluster, next);
            if (k >= n) {
                continue;
            }
            const int inArea = u.inAreaTimes != nullptr ? u.inAreaTimes[j] : 0;
            const int t = ReferenceSum(ReferenceSum(u.running, inArea), in->travelTime);
            if (flood.times[k] != 0 && t >= flood.times[k]) {
                continue;
            }
            flood.times[k] = t;
            flood.reachNumbers[k] = in->number;
            const bool ledge = (travelFlags & AAS_TFL_FLY) == 0 && (from.flags & AAS_AREA_LEDGE) != 0;
            states[k].areaNum = next;
            states[k].inAreaTimes = in->areaTravelTimes;
            states[k].running = ledge ? ReferenceSum(t, AAS_LEDGE_PENALTY) : t;
            if (!states[k].queued) {
                states[k].queued = true;
                queue.push_back(k);
            }
        }
    }
    return true;
}

// The largest time through a portal's area, over every pair of its entering and leaving reachabilities.
inline int ReferencePortalMaxTime(const zkAASFile& file, int portalNum) {
    const aasAreaRecord_t& area = file.areas[file.portals[portalNum].areaNum];
    int entering = 0;
    for (const aasReachLink_t* in = area.rev_reach; in != nullptr; in = in->rev_next) {
        entering++;
    }
    int most = 0;
    for (const aasReachLink_t* out = area.reach; out != nullptr; out = out->next) {
        for (int j = 0; j < entering && out->areaTravelTimes != nullptr; j++) {
            most = std::max(most, static_cast<int>(out->areaTravelTimes[j]));
        }
    }
    return most;
}

inline int ReferenceFirstCluster(const zkAASFile& file, int areaNum) {
    const int cluster = file.areas[areaNum].cluster;
    return cluster < 0 ? file.portals[-cluster].clusters[0] : cluster;
}

// Answers routes of one travel flag set on the file as it stands; each flood is computed once.
class zkReferenceRouter {
public:
    zkReferenceRouter(const zkAASLocal& aas, int travelFlags) : aas(aas), file(*aas.GetFile()), flags(travelFlags) {}

    // Null when the goal has no entry in the cluster.
    const floodReference_t* AreaFlood(int cluster, int goal) {
        const auto key = std::make_pair(cluster, goal);
        auto found = areaFloods.find(key);
        if (found == areaFloods.end()) {
            floodReference_t flood;
            const bool filled = ReferenceAreaFlood(file, cluster, goal, flags, flood);
            found = areaFloods.emplace(key, std::make_pair(filled, flood)).first;
        }
        return found->second.first ? &found->second.second : nullptr;
    }

    const floodReference_t& PortalFlood(int goal) {
        auto found = portalFloods.find(goal);
        if (found == portalFloods.end()) {
            found = portalFloods.emplace(goal, FillPortalFlood(goal)).first;
        }
        return found->second;
    }

    // A route between two valid, different areas.
    routeReference_t Route(int start, const zkVec3& origin, int goal) {
        const int c = file.areas[start].cluster;
        if (c < 0) {
            return FromPortal(start, origin, goal);
        }
        routeReference_t best;
        int g = file.areas[goal].cluster;
        if (g < 0 && (file.portals[-g].clusters[0] == c || file.portals[-g].clusters[1] == c)) {
            g = c;
        }
        if (c >= file.clusters.Num()) {
            return best;
        }
        const int i = ReferenceIndexInCluster(file, c, start);
        bool sameCluster = false;
        if (c > 0 && g == c) {
            const floodReference_t* flood = AreaFlood(c, goal);
            if (flood != nullptr && i < static_cast<int>(flood->times.size()) && flood->times[i] != 0) {
                best.reach = aas.NthReachOfArea(start, flood->reachNumbers[i]);
                if (best.reach != nullptr) {
                    best.time = ReferenceSum(flood->times[i], aas.TimeThroughArea(start, origin, best.reach->start));
                    sameCluster = true;
                }
            }
        }
        const floodReference_t& portals = PortalFlood(goal);
        const aasAreaCluster_t& cluster = file.clusters[c];
        if (i >= cluster.numReachableAreas) {
            return {};
        }
        for (int n = 0; n < cluster.numPortals; n++) {
            const int p = file.portalIndex[cluster.firstPortal + n];
            const aasClusterPortal_t& portal = file.portals[p];
            const floodReference_t* flood = portals.times[p] != 0 ? AreaFlood(c, portal.areaNum) : nullptr;
            if (flood == nullptr || flood->times[i] == 0) {
                continue;
            }
            const aasReachLink_t* candidate = aas.NthReachOfArea(start, flood->reachNumbers[i]);
            if (candidate == nullptr || (sameCluster && LeadsBack(portal.areaNum, portals.reachNumbers[p], c))) {
                continue;
            }
            const int t =
                ReferenceSum(ReferenceSum(flood->times[i], portals.times[p]), ReferencePortalMaxTime(file, p));
            if (best.reach == nullptr || t < best.time) {
                best.reach = candidate;
                best.time = t;
            }
        }
        best.found = best.reach != nullptr;
        return best;
    }

private:
    routeReference_t FromPortal(int start, const zkVec3& origin, int goal) {
        const int p = -file.areas[start].cluster;
        const floodReference_t& portals = PortalFlood(goal);
        routeReference_t route;
        if (portals.times[p] == 0 || (route.reach = aas.NthReachOfArea(start, portals.reachNumbers[p])) == nullptr) {
            return {};
        }
        route.found = true;
        route.time = ReferenceSum(portals.times[p], aas.TimeThroughArea(start, origin, route.reach->start));
        return route;
    }

    // Whether the portal route's next step leads into a portal area or back into cluster c.
    bool LeadsBack(int portalArea, int reachNumber, int c) const {
        const aasReachLink_t* onward = aas.NthReachOfArea(portalArea, reachNumber);
        return onward == nullptr || file.areas[onward->toAreaNum].cluster < 0 ||
               file.areas[onward->toAreaNum].cluster == c;
    }

    floodReference_t FillPortalFlood(int goal) {
        const int numPortals = file.portals.Num();
        floodReference_t flood{std::vector<int>(numPortals, 0), std::vector<int>(numPortals, 0)};
        struct state_t {
            int cluster = 0;
            int areaNum = 0;
            int running = 0;
            bool queued = false;
        };
        std::vector<state_t> states(numPortals + 1);
        std::deque<int> queue;
        states[numPortals] = {ReferenceFirstCluster(file, goal), goal, 1, true};
        queue.push_back(numPortals);
        while (!queue.empty()) {
            state_t& u = states[queue.front()];
            queue.pop_front();
            u.queued = false;
            const floodReference_t* area = AreaFlood(u.cluster, u.areaNum);
            if (area == nullptr) {
                continue;
            }
            const aasAreaCluster_t& cluster = file.clusters[u.cluster];
            for (int i = 0; i < cluster.numPortals; i++) {
                const int p = file.portalIndex[cluster.firstPortal + i];
                const aasClusterPortal_t& portal = file.portals[p];
                const int k = ReferenceIndexInCluster(file, u.cluster, portal.areaNum);
                if (k >= cluster.numReachableAreas || area->times[k] == 0) {
                    continue;
                }
                const int t = ReferenceSum(area->times[k], u.running);
                if (flood.times[p] != 0 && t >= flood.times[p]) {
                    continue;
                }
                flood.times[p] = t;
                flood.reachNumbers[p] = area->reachNumbers[k];
                states[p].cluster = portal.clusters[0] == u.cluster ? portal.clusters[1] : portal.clusters[0];
                states[p].areaNum = portal.areaNum;
                states[p].running = ReferenceSum(t, ReferencePortalMaxTime(file, p));
                if (!states[p].queued) {
                    states[p].queued = true;
                    queue.push_back(p);
                }
            }
        }
        return flood;
    }

    const zkAASLocal& aas;
    const zkAASFile& file;
    int flags;
    std::map<std::pair<int, int>, std::pair<bool, floodReference_t>> areaFloods;
    std::map<int, floodReference_t> portalFloods;
};

#endif
