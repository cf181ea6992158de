#ifndef GAME_AI_AASLOCAL_H
#define GAME_AI_AASLOCAL_H

// The navigation object over one loaded navigation file. Routing is
// hierarchical and on demand: inside a cluster one backward flood per goal
// area (an area cache), across clusters one flood per goal area over the
// cluster portals (a portal cache). Caches live in one recency list and are
// dropped least recently used first once they pass 2 MiB, and whenever an
// area or reachability changes state. An all-pairs table was rejected: it
// grows with the square of the map and is invalidated by every door.
//
// All travel times are unsigned 16-bit values where 0 means unreachable;
// sums saturate at 0xFFFF instead of wrapping, so a long route never turns
// into a short one.

#include <cstdint>
#include <vector>

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "game/ai/AAS.h"

class zkAASFile;
struct aasAreaRecord_t;

constexpr int AAS_MAX_REACH_PER_AREA = 256;
constexpr int AAS_CACHE_MEMORY_LIMIT = 0x200000;  // 2 MiB of accounted cache memory
constexpr int AAS_CACHE_HEADER_BYTES = 80;          // accounted per cache, plus 3 bytes per entry
constexpr int AAS_LEDGE_PENALTY = 250;              // added to flood times leaving a ledge area without flying
// Files whose in-area time pool and area-cache index would need more are refused: both grow with what the
// file claims (reachabilities squared per area, clusters times areas), not with the map.
constexpr long long AAS_MAX_ROUTING_TABLE_BYTES = 64LL << 20;

enum aasCacheKind_t { CACHETYPE_AREA = 1, CACHETYPE_PORTAL = 2 };

struct aasRouteCache_t {
    int type;                          // aasCacheKind_t
    int size;                          // entries
    int cluster;                       // covered cluster (area cache) or the goal's cluster (portal cache)
    int areaNum;                       // goal area
    int travelFlags;                   // never shared between different sets
    aasRouteCache_t* next;             // index chain
    aasRouteCache_t* prev;
    aasRouteCache_t* time_next;        // recency list, towards newer
    aasRouteCache_t* time_prev;        // towards older
    uint16_t startTravelTime;          // 1: the time at the goal itself
    uint8_t* reachabilities;           // per entry: position of the first reachability in its area's chain
    uint16_t* travelTimes;             // per entry: time to the goal, 0 unreachable
};

struct aasRouteUpdate_t {
    int cluster;
    int areaNum;
    uint16_t tmpTravelTime;
    const uint16_t* areaTravelTimes;   // in-area times when leaving; null reads as zeros
    zkVec3 start;                      // where the area was entered (goal search)
    aasRouteUpdate_t* next;
    aasRouteUpdate_t* prev;
    bool isInList;
};

// The area cache flood's copy of an area: its travel flags, refreshed with
// every change of its state, and where the reachabilities entering it lie
// in the flood's link table (up to the next area's firstLink).
struct aasFloodArea_t {
    int travelFlags;
    int firstLink;
};

// A reachability entering an area, as the flood reads it, with what the
// flood needs of the area it leaves but its travel flags; an area's entering
// reachabilities lie together, in the order of its incoming chain.
struct aasFloodLink_t {
    int travelType;
    uint32_t inAreaTimes;  // leaving fromAreaNum through it: its in-area times, an offset in the pool
    short fromAreaNum;
    short fromCluster;
    short fromClusterAreaNum;
    uint16_t travelTime;
    uint8_t number;
    bool fromLedge;
};

// The flood's state of one area of the cluster, by its index there; the
// area's best time so far is the cache's own entry.
struct aasFloodState_t {
    int areaNum;
    uint32_t inAreaTimes;    // of the exit the latest improvement chose, an offset in the pool
    uint16_t tmpTravelTime;  // handed on to the areas entering this one
    bool isInList;
};

struct aasObstacleRecord_t {
    zkBounds bounds;                   // expanded by the file's first bounding box
    zkList<int> areas;
};

class zkAASLocal : public zkAAS {
public:
    zkAASLocal();
    ~zkAASLocal() override;

    bool Init(const char* fileName, unsigned int mapFileCRC) override;
    void PrintStats() const override;
    void ShowDebugInfo(const zkVec3& origin) override;
    const aasFileParams_t* GetSettings() const override;
    int AreaAtPoint(const zkVec3& origin) const override;
    int ReachableAreaNearPoint(const zkVec3& origin, const zkBounds& searchBounds, int areaFlags,
                               int excludeTravelFlags) const override;
    int ReachableAreaInBounds(const zkBounds& bounds, int areaFlags, int excludeTravelFlags) const override;
    void PushPointIntoArea(int areaNum, zkVec3& origin) const override;
    zkVec3 AreaCenter(int areaNum) const override;
    int AreaFlags(int areaNum) const override;
    int AreaTravelFlags(int areaNum) const override;
    bool Trace(aasTraceResult_t& trace, const zkVec3& start, const zkVec3& end) const override;
    zkPlane GetPlane(int planeNum) const override;
    int CollectWallEdges(int areaNum, const zkBounds& bounds, int travelFlags, int* edges,
                         int maxEdges) const override;
    void SortWallEdges(int* edges, int numEdges) const override;
    void EdgeVertexNums(int edgeNum, int verts[2]) const override;
    void EdgeEndpoints(int edgeNum, zkVec3& start, zkVec3& end) const override;
    bool SetAreasInBounds(const zkBounds& bounds, int areaContents, bool disabled) override;
    int AddObstacle(const zkBounds& bounds) override;
    void RemoveObstacle(int handle) override;
    void RemoveAllObstacles() override;
    int TravelTimeToGoalArea(int areaNum, const zkVec3& origin, int goalAreaNum, int travelFlags) override;
    bool RouteToGoalArea(int areaNum, const zkVec3& origin, int goalAreaNum, int travelFlags, int& travelTime,
                         const aasReachLink_t** reach) override;
    bool WalkPathToGoal(aasPathResult_t& path, int areaNum, const zkVec3& origin, int goalAreaNum,
                        const zkVec3& goalOrigin, int travelFlags) override;
    bool WalkPathValid(int areaNum, const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin, int travelFlags,
                       zkVec3& endPos, int& endAreaNum) override;
    bool FlyPathToGoal(aasPathResult_t& path, int areaNum, const zkVec3& origin, int goalAreaNum,
                       const zkVec3& goalOrigin, int travelFlags) override;
    bool FlyPathValid(int areaNum, const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin, int travelFlags,
                      zkVec3& endPos, int& endAreaNum) override;
    void ShowWalkPath(const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin) override;
    void ShowFlyPath(const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin) override;
    bool FindNearestGoal(aasGoalResult_t& goal, int areaNum, const zkVec3& origin, const zkVec3& target,
                         int travelFlags, aasObstacleShape_t* obstacles, int numObstacles,
                         zkAASCallback& callback) override;
    // Frees routing data and obstacles and gives the file back.
    virtual void ReleaseFile();

    // The loaded file's name, "" without one.
    const char* GetFileName() const;
    const zkAASFile* GetFile() const { return file; }
    int NumObstacles() const { return obstacleList.Num(); }
    // Accounted bytes of the live caches.
    int TotalCacheMemory() const { return totalCacheMemory; }
    int NumCaches(int kind) const;

    uint16_t TimeThroughArea(int areaNum, const zkVec3& start, const zkVec3& end) const;
    const aasReachLink_t* NthReachOfArea(int areaNum, int n) const;
    // Takes in a change of an area's state (its travel flags, the travel types of the reachabilities entering
    // it): the flood reads the new state, and the caches it invalidates are dropped.
    void DropCachesOfArea(int areaNum);
    void PrintCacheStats() const;

private:
    bool IsAreaNum(int areaNum) const;
    // routing set-up and teardown
    bool BuildRouting();
    bool CheckClusters() const;
    long long NumInAreaTimes() const;
    long long RoutingTableBytes() const;
    void ComputeReachTravelTimes();
    void BuildFloodTables();
    void SyncFloodArea(int areaNum);
    void AllocateRouteCaches();
    void FreeRouting();
    // caches
    int AreaIndexInCluster(int cluster, int areaNum) const;
    aasRouteCache_t** AreaCacheHead(int cluster, int areaNum);
    aasRouteCache_t* FindAreaCache(int cluster, int areaNum, int travelFlags);
    aasRouteCache_t* FindPortalCache(int cluster, int areaNum, int travelFlags);
    void FillAreaCache(aasRouteCache_t* cache);
    void FillPortalCache(aasRouteCache_t* cache);
    aasRouteCache_t* NewRouteCache(int size) const;
    void FreeRouteCache(aasRouteCache_t* cache);
    void TouchCache(aasRouteCache_t* cache);
    void UnlinkCache(aasRouteCache_t* cache);
    void DropCache(aasRouteCache_t* cache);
    void DropOldestCache();
    void DropClusterCaches(int cluster);
    void DropPortalCaches();
    // routing steps
    bool RouteFromPortal(int areaNum, const zkVec3& origin, int goalAreaNum, int travelFlags, int& travelTime,
                         const aasReachLink_t** reach);
    bool ValidArea(int areaNum) const;
    int PortalFirstCluster(int areaNum) const;
    // paths
    bool StartPath(aasPathResult_t& path, int areaNum, const zkVec3& origin, int goalAreaNum,
                   const zkVec3& goalOrigin) const;
    bool PathFloorCrossing(zkVec3& split, int areaNum, const zkPlane& pathPlane, const zkPlane& frontPlane,
                           bool nearest) const;
    zkVec3 WalkPathSample(int areaNum, const zkVec3& origin, const zkVec3& start, const zkVec3& end, int travelFlags,
                          int& endAreaNum);
    bool FlyTraceClear(const zkVec3& start, const zkVec3& end) const;
    // state changes
    void CollectBoundsAreas(int nodeNum, const zkBounds& bounds, zkList<int>& areas) const;
    void ApplyObstacle(aasObstacleRecord_t& obstacle, bool blocked);
    bool SetAreasInNode(int nodeNum, const zkBounds& bounds, int areaContents, bool disabled);
    zkBounds ExpandedByBox(const zkBounds& bounds) const;
    bool EdgeIsWall(int areaNum, int faceNum, int edgeNum, int travelFlags) const;
    // debugging
    void ShowAreaAtPoint(const zkVec3& origin);
    void DrawAreaOutline(int areaNum) const;
    void DrawAreaFace(int faceNum, bool backSide, const zkVec4& colour) const;
    void DrawReachArrow(const aasReachLink_t* reach) const;
    void DrawAreaBox(const zkVec3& mins, const zkVec3& maxs) const;
    void ShowPath(const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin, bool fly);
    bool DragPlayerAlongPath(const zkVec3& origin, int areaNum);
    void PickRandomPullArea();
    void DrawWallEdges(const zkVec3& origin, bool numbered) const;
    void ShowHideArea(const zkVec3& origin, int hideAreaNum);

    zkAASFile* file = nullptr;
    aasRouteCache_t*** areaCacheIndex = nullptr;   // per cluster, its run of areaCacheHeads
    aasRouteCache_t** areaCacheHeads = nullptr;    // one chain head per reachable area of every cluster
    int areaCacheIndexSize = 0;
    aasRouteCache_t** portalCacheIndex = nullptr;  // per area, chain of portal caches with that goal
    int portalCacheIndexSize = 0;
    aasRouteUpdate_t* areaUpdate = nullptr;
    aasRouteUpdate_t* portalUpdate = nullptr;      // one per portal plus the flood's starting record
    uint16_t* goalAreaTravelTimes = nullptr;
    uint16_t* areaTravelTimes = nullptr;           // the in-area time pool, then a run of zeros
    int numAreaTravelTimes = 0;                    // entries before the zeros
    aasFloodArea_t* floodAreas = nullptr;          // per area, and one past the last for its link range
    aasFloodLink_t* floodLinks = nullptr;
    aasFloodState_t* floodState = nullptr;         // per area of the largest cluster
    int* floodQueue = nullptr;                     // ring of cluster indices, as many as floodState
    uint16_t* portalMaxTravelTimes = nullptr;      // per portal: its largest in-area time
    aasRouteCache_t* cacheListStart = nullptr;     // least recently used
    aasRouteCache_t* cacheListEnd = nullptr;       // most recently used
    int totalCacheMemory = 0;
    zkList<aasObstacleRecord_t*> obstacleList;
    int lastAreaShown = -1;
    // The wall-edge search's scratch: per area the stamp of the last search that reached it, and its queue.
    mutable std::vector<int> wallSearchMarks;
    mutable int wallSearchStamp = 0;
    mutable std::vector<int> wallSearchQueue;
};

#endif
