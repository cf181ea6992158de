#ifndef GAME_AI_OBSTACLEAVOIDANCE_H
#define GAME_AI_OBSTACLEAVOIDANCE_H

// Steering around creatures, moveables and vehicles that routing does not
// know: a local search in the horizontal plane. Nearby obstacles become 2D
// polygons grown by the mover's box; the start and seek points are pushed
// out of them; a tree of paths following obstacle outlines to the left and
// to the right grows breadth first (at most 256 nodes), is trimmed, and the
// best path's first corner becomes where to steer now.

#include "baselib/geometry/Winding2D.h"
#include "baselib/math/Vector.h"

class zkAAS;
class zkEntity;
class zkPhysics;

constexpr int MAX_AVOID_OBSTACLES = 256;
constexpr int MAX_OBSTACLE_PATH_NODES = 256;

struct avoidanceObstacle_t {
    zkVec2 bounds[2];            // min, max of the polygon
    zkWinding2D winding;         // at most 16 points
    zkEntity* entity = nullptr;  // null for a wall built from navigation edges
};

struct avoidancePath_t {
    zkVec3 seekPos;                          // where to steer now
    zkEntity* firstObstacle = nullptr;       // the first entity that blocked a straight path
    zkVec3 startPosOutsideObstacles;
    zkEntity* startPosObstacle = nullptr;    // whose polygon held the start
    zkVec3 seekPosOutsideObstacles;
    zkEntity* seekPosObstacle = nullptr;     // whose polygon held the seek position
};

// True when a path to the seek position exists (also without a navigation object).
bool FindPathAroundObstacles(const zkPhysics* physics, const zkAAS* aas, const zkEntity* ignore,
                             const zkVec3& startPos, const zkVec3& seekPos, avoidancePath_t& path);

// The creatures, moveables and vehicles around the move from start to seek that the mover can neither step
// over nor walk under, as polygons grown by its box, then (only when one of them is in the way) the
// navigation walls around the area; at most maxObstacles. The search box comes back in searchBounds.
int GatherObstacles(const zkPhysics* physics, const zkAAS* aas, const zkEntity* ignore, int areaNum,
                    const zkVec3& start, const zkVec3& seek, avoidanceObstacle_t* obstacles, int maxObstacles,
                    zkVec2 searchBounds[2]);
// Pushes the point out of the obstacle holding it. False (the point unchanged) when no point outside all
// of them is found: the mover is boxed in.
bool GetPointOutsideObstacles(const avoidanceObstacle_t* obstacles, int numObstacles, zkVec2& point,
                              int* obstacle, int* edgeNum);
// The first obstacle holding the point, -1 for none.
int ObstacleAtPoint(const avoidanceObstacle_t* obstacles, int numObstacles, const zkVec2& point);
// True when the move hits an obstacle before its end: scale, obstacle and entry edge of the first one.
bool TraceAmongObstacles(const avoidanceObstacle_t* obstacles, int numObstacles, int skip, const zkVec2& start,
                         const zkVec2& delta, float& scale, int& obstacle, int& edgeNum);
// The path search among given obstacles, from where the mover stands to where it seeks; the steering point
// comes back in `seek`. True when a path reaches the seek position.
bool FindPathAmongObstacles(const avoidanceObstacle_t* obstacles, int numObstacles, const zkVec2 searchBounds[2],
                            const zkVec2& start, const zkVec2& seekPos, float height, const zkVec3& velocity,
                            zkVec3& seek, zkEntity** firstObstacle);
// Nodes the allocator holds in use (0 between searches) and its blocks of 128.
int PathNodesInUse();
int PathNodeBlocks();
void FreePathNodeBlocks();

#endif
