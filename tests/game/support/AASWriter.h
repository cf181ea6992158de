#ifndef TESTS_GAME_SUPPORT_AASWRITER_H
#define TESTS_GAME_SUPPORT_AASWRITER_H

// Writes navigation files (the engine's "VornAAS" text) for tests and the
// demo data: areas are axis-aligned boxes whose floor is their lowest face,
// joined by reachabilities. The writer derives the rest: one floor face per
// area over shared vertices and edges, a BSP tree that finds each box and
// treats everything between boxes as solid, cluster numbering and the
// portal records. No navigation compiler exists; this is what stands in
// for one wherever a file is needed.

#include <string>
#include <vector>

#include "baselib/math/Vector.h"

// A navigation type of the data set's "aas_types": its files' extension and its walker's half width and height.
struct navigationType_t {
    const char* extension;
    float halfWidth;
    float height;
};

// The data set's navigation types, small first.
inline constexpr navigationType_t NAVIGATION_TYPES[] = {{"aas48", 16, 72}, {"aas96", 32, 96}};

struct aasWriterArea_t {
    zkVec3 min;               // floor corner
    zkVec3 max;               // ceiling corner
    int flags;
    int contents;
    int cluster;              // 0 for a cluster portal
    int portalClusters[2];    // the two clusters a portal joins
};

struct aasWriterReach_t {
    int from;
    int to;
    int travelType;
    zkVec3 start;
    zkVec3 end;
    int edgeNum;              // 0: the writer finds the from-floor edge on the shared side
    int travelTime;
};

class zkAASWriter {
public:
    // Default area flags: reachable by walking.
    static constexpr int WALK_AREA = 0x40;

    // Returns the new area's number (areas start at 1).
    int AddArea(const zkVec3& min, const zkVec3& max, int flags = WALK_AREA, int contents = 0, int cluster = 1);
    // A cluster-portal area between two clusters.
    int AddPortalArea(const zkVec3& min, const zkVec3& max, int clusterA, int clusterB, int flags = WALK_AREA);
    // A reachability across the side the two boxes share, at the middle of that side: it starts on the from
    // floor and ends on the to floor. Returns its index in the writer.
    int AddReach(int from, int to, int travelTime = 1, int travelType = 2);
    // Reachabilities both ways.
    void Connect(int a, int b, int travelTime = 1, int travelType = 2);
    // A reachability with explicit points (edge 0: none).
    int AddReachAt(int from, int to, const zkVec3& start, const zkVec3& end, int travelTime, int travelType,
                   int edgeNum = 0);
    aasWriterArea_t& Area(int areaNum) { return areas[areaNum - 1]; }
    const std::vector<aasWriterReach_t>& Reaches() const { return reaches; }
    int NumAreas() const { return static_cast<int>(areas.size()); }

    float maxStepHeight = 14.0f;
    // The walker's box the file is for.
    zkVec3 boxMin = zkVec3(-16.0f, -16.0f, 0.0f);
    zkVec3 boxMax = zkVec3(16.0f, 16.0f, 72.0f);

    // The whole file; the map checksum goes into its header.
    std::string Text(unsigned int mapFileCRC) const;

    // A W x H grid of square cells (cell size, floor at z 0, 4-neighbours joined both ways with travel time
    // `time`), area number 1 + x + y * W.
    static zkAASWriter Grid(int width, int height, float cell = 64.0f, int time = 10);

private:
    std::vector<aasWriterArea_t> areas;
    std::vector<aasWriterReach_t> reaches;
};

#endif
