#ifndef GAME_AI_AAS_H
#define GAME_AI_AAS_H

// The game's view of one navigation file: routing between areas, move
// goals along routes, geometric queries, obstacles and goal searches. One
// object exists per navigation type (bounding-box size of a creature); the
// game creates them at start and loads each one's file at every map start.
// The interface has a fixed slot order because the AI code of the game
// reaches it only through this class.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"

struct aasFileParams_t;
struct aasReachLink_t;
struct aasTraceResult_t;

// Reachability travel types and area travel flags the router gives a meaning.
constexpr int AAS_TFL_INVALID = 0x1;       // unusable: set by obstacles and switched-off areas
constexpr int AAS_TFL_WALK = 0x2;          // walking; paths follow only this type
constexpr int AAS_TFL_WALK_OFF_LEDGE = 0x8;   // path type 1
constexpr int AAS_TFL_BARRIER_JUMP = 0x10;    // path type 2
constexpr int AAS_TFL_JUMP = 0x20;            // path type 3
constexpr int AAS_TFL_FLY = 0x800;         // flying: ledge areas cost nothing extra
constexpr int AAS_TFL_AREA_FULL = 0x4;     // area travel flag: full-length in-area times
// What creatures pass: walkers and fliers.
constexpr int AAS_TRAVEL_WALKER = 0x400002;
constexpr int AAS_TRAVEL_FLIER = 0x400802;

// Area flags and contents the router reads.
constexpr int AAS_AREA_LEDGE = 0x4;
constexpr int AAS_AREA_REACHABLE_WALK = 0x40;
constexpr int AAS_AREA_REACHABLE_FLY = 0x80;
constexpr int AAS_AREACONTENTS_CLUSTERPORTAL = 0x4;
constexpr int AAS_AREACONTENTS_OBSTACLE = 0x8;
// The contents a shut door closes: its cluster portals and obstacles.
constexpr int AAS_AREACONTENTS_DOOR = AAS_AREACONTENTS_CLUSTERPORTAL | AAS_AREACONTENTS_OBSTACLE;

// Where to steer now on the way to a goal.
struct aasPathResult_t {
    int type = 0;                                  // 0 plain move; 1-3 a special move at the move goal
    zkVec3 moveGoal;                               // where to steer now
    int moveAreaNum = 0;                           // the area the move goal lies in
    zkVec3 secondaryGoal;                          // end of the special move, else the start position
    const aasReachLink_t* reachability = nullptr;  // the special move, else null
};

struct aasGoalResult_t {
    int areaNum = 0;
    zkVec3 origin;
};

// A shape a goal search must not route through; the search fills the expanded bounds.
struct aasObstacleShape_t {
    zkBounds absBounds;
    zkBounds expAASBounds;
};

class zkAAS;

// Decides what a goal search accepts.
class zkAASCallback {
public:
    virtual ~zkAASCallback() = default;
    virtual bool IsGoalArea(const zkAAS* aas, int areaNum) = 0;
};

class zkAAS {
public:
    virtual ~zkAAS() = default;
    // Loads the map's navigation file of this type; false when there is none.
    virtual bool Init(const char* fileName, unsigned int mapFileCRC) = 0;
    virtual void PrintStats() const = 0;
    virtual void ShowDebugInfo(const zkVec3& origin) = 0;
    // Every query answers a neutral value while no file is loaded.
    virtual const aasFileParams_t* GetSettings() const = 0;
    virtual int AreaAtPoint(const zkVec3& origin) const = 0;
    virtual int ReachableAreaNearPoint(const zkVec3& origin, const zkBounds& searchBounds, int areaFlags,
                                       int excludeTravelFlags) const = 0;
    virtual int ReachableAreaInBounds(const zkBounds& bounds, int areaFlags, int excludeTravelFlags) const = 0;
    virtual void PushPointIntoArea(int areaNum, zkVec3& origin) const = 0;
    virtual zkVec3 AreaCenter(int areaNum) const = 0;
    virtual int AreaFlags(int areaNum) const = 0;
    virtual int AreaTravelFlags(int areaNum) const = 0;
    virtual bool Trace(aasTraceResult_t& trace, const zkVec3& start, const zkVec3& end) const = 0;
    virtual zkPlane GetPlane(int planeNum) const = 0;
    virtual int CollectWallEdges(int areaNum, const zkBounds& bounds, int travelFlags, int* edges,
                                 int maxEdges) const = 0;
    virtual void SortWallEdges(int* edges, int numEdges) const = 0;
    virtual void EdgeVertexNums(int edgeNum, int verts[2]) const = 0;
    virtual void EdgeEndpoints(int edgeNum, zkVec3& start, zkVec3& end) const = 0;
    // Switches areas with matching contents on or off; true when any lies in the bounds.
    virtual bool SetAreasInBounds(const zkBounds& bounds, int areaContents, bool disabled) = 0;
    // The handle is the obstacle's position in the list: removing one renumbers the later ones.
    virtual int AddObstacle(const zkBounds& bounds) = 0;
    virtual void RemoveObstacle(int handle) = 0;
    virtual void RemoveAllObstacles() = 0;
    virtual int TravelTimeToGoalArea(int areaNum, const zkVec3& origin, int goalAreaNum, int travelFlags) = 0;
    virtual bool RouteToGoalArea(int areaNum, const zkVec3& origin, int goalAreaNum, int travelFlags,
                                 int& travelTime, const aasReachLink_t** reach) = 0;
    virtual bool WalkPathToGoal(aasPathResult_t& path, int areaNum, const zkVec3& origin, int goalAreaNum,
                                const zkVec3& goalOrigin, int travelFlags) = 0;
    virtual bool WalkPathValid(int areaNum, const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin,
                               int travelFlags, zkVec3& endPos, int& endAreaNum) = 0;
    virtual bool FlyPathToGoal(aasPathResult_t& path, int areaNum, const zkVec3& origin, int goalAreaNum,
                               const zkVec3& goalOrigin, int travelFlags) = 0;
    virtual bool FlyPathValid(int areaNum, const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin,
                              int travelFlags, zkVec3& endPos, int& endAreaNum) = 0;
    virtual void ShowWalkPath(const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin) = 0;
    virtual void ShowFlyPath(const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin) = 0;
    virtual bool FindNearestGoal(aasGoalResult_t& goal, int areaNum, const zkVec3& origin, const zkVec3& target,
                                 int travelFlags, aasObstacleShape_t* obstacles, int numObstacles,
                                 zkAASCallback& callback) = 0;
};

// The vector scaled to unit length; a zero vector stays zero.
zkVec3 NormalizeVector(const zkVec3& v);

// True for 0 (no area) and for the areas of the object's loaded file: area
// numbers read back from a save are checked with it before anything indexes
// the file with them.
bool IsAreaOrNone(const zkAAS& aas, int areaNum);

// The walkable area near a point where a creature of the file's first size
// could stand: searched in that size's box, from its depth below the point
// to 32 above it, through usable travel only. 0 when there is none or the
// object has no settings.
int WalkableAreaNearPoint(const zkAAS& aas, const zkVec3& point);

#endif
