#ifndef MAPCOMPILER_OPTIMIZETABLES_H
#define MAPCOMPILER_OPTIMIZETABLES_H

// The group optimiser's tables: the vertices and edges of the group being
// optimised (taken in order from fixed-size tables allocated once), the
// lists that link them to their islands and to each other, and the room
// the optimiser's steps keep from group to group. Lists keep the order the
// optimiser relies on: island lists run newest first, vertex edge lists
// newest first.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "baselib/geometry/Bounds.h"
#include "mapcompiler/DmapTypes.h"
#include "mapcompiler/OptimizeLinks.h"
#include "mapcompiler/OptimizeOutside.h"
#include "mapcompiler/OptimizeTurns.h"
#include "mapcompiler/PlaneCellGrid.h"

namespace groupopt {

constexpr int MAX_OPT_VERTEXES = 0x10000;
constexpr int MAX_OPT_EDGES = 0x40000;

struct optEdge_t;
struct optTri_t;

// What walks of edge lists read comes first, so that it shares a cache line;
// the vertex's render data is kept apart (drawVerts), as only making
// crossings, straight runs and the output read it.
struct optVertex_t {
    zkVec3 pv;  // the 2D coordinates in the group's axes, z = 0
    optEdge_t* edges;
    optVertex_t* islandLink;
};

struct optEdge_t {
    optVertex_t* vertA;
    optVertex_t* vertB;
    optEdge_t* linkA;
    optEdge_t* linkB;
    optEdge_t* islandLink;
    optEdge_t* islandPrev;  // lets an edge leave the island without walking it
    bool inGrid;  // entered in the island's edge grid (taken out only when it is rebuilt)
    bool created;
    // The sides (SIDE_LEFT, SIDE_RIGHT) known to lie outside the shapes, for
    // the candidate pass about to run or last run: no edge is made there.
    uint8_t outside;
    optTri_t* frontTri;
    optTri_t* backTri;
};

struct optTri_t {
    optTri_t* next;
    zkVec3 midpoint;
    optVertex_t* v[3];
    bool filled;
};

struct optIsland_t {
    areaGroup_t* group;
    optVertex_t* verts;
    optEdge_t* edges;
    optTri_t* tris;
};

struct sourceEdge_t {
    optVertex_t* v[2];
    std::vector<optVertex_t*> crossings;
};

struct optimizerTables_t {
    std::unique_ptr<optVertex_t[]> verts;
    std::unique_ptr<zkDrawVert[]> drawVerts;  // by vertex number
    int numVerts = 0;
    std::unique_ptr<optEdge_t[]> edges;
    // By edge number, apart from the records: crossing lookups read it for
    // every edge they meet that crosses.
    std::unique_ptr<bool[]> inIsland;
    int numEdges = 0;
    // Exact 2D position -> first vertex there.
    std::unordered_map<uint64_t, int> vertIndex;
    std::vector<sourceEdge_t> sourceEdges;
    std::unordered_set<uint64_t> sourceEdgeKeys;
    std::vector<zkVec3> sourceTris;  // corners' 2D points, three per source triangle
    // Triangles are taken in order and all given back at once; the pool
    // keeps them for the next group (a deque, so none moves as it grows).
    std::deque<optTri_t> triPool;
    size_t trisTaken = 0;
    std::vector<const optTri_t*> filledTris;  // while the output is made
    zkBounds bounds2D;
    // Island edges by the cells they pass; edges that left the island stay
    // in it, and are passed over, until it is rebuilt.
    zkPlaneCellGrid edgeGrid;
    // Source triangles by the cells their bounds cover.
    zkPlaneCellGrid sourceTriGrid;
    // Source edges, while they are cut at their crossings.
    zkPlaneCellGrid sourceEdgeGrid;
    // The edges added in the current band of the candidate pass.
    zkPlaneCellGrid bandEdgeGrid;
    // Per spatial number of the candidate pass; arrays keep their room.
    zkVertexLinks links;
    // While telling the sides of the island's edges, in the island's order.
    std::vector<optEdge_t*> sidedEdges;
    std::vector<std::pair<int, int>> sidedEnds;  // vertex numbers
    std::vector<zkEdgeSides> sides;
    std::vector<zkVec3> vertPoints;  // by vertex number

    // Empties the tables for the next group; room taken once is kept.
    void Reset();
};
extern optimizerTables_t opt;

// 2D products of points in the group's axes.
float Cross2D(const zkVec3& a, const zkVec3& b);
float Dot2D(const zkVec3& a, const zkVec3& b);
// One number for the unordered pair of vertex numbers.
uint64_t PairKey(int a, int b);

int VertNum(const optVertex_t* v);
const zkDrawVert& DrawVertOf(const optVertex_t* v);
int EdgeNum(const optEdge_t* e);
optPoint_t PointOf(const optVertex_t* v);
bool IsTriangleValid(const optVertex_t* a, const optVertex_t* b, const optVertex_t* c);

// The vertex at v's exact 2D position in the group's axes, taken new when
// there is none; a full table stops the compile.
optVertex_t* FindOptVertex(const zkDrawVert& v, const zkVec3 axis[2]);

optVertex_t* OtherEnd(const optEdge_t* e, const optVertex_t* v);
// The edge after e in v's list; an edge that does not touch v stops the
// compile with the given message.
optEdge_t* NextEdgeOf(const optEdge_t* e, const optVertex_t* v, const char* mislinked);
const optEdge_t* EdgeTo(const optVertex_t* a, const optVertex_t* b, const char* mislinked);
bool HasEdgeTo(const optVertex_t* a, const optVertex_t* b, const char* mislinked);
optEdge_t* FindEdge(const optVertex_t* a, const optVertex_t* b);

// A new edge a-b, in no list yet; a full table stops the compile.
optEdge_t* AllocEdge(optVertex_t* a, optVertex_t* b);
// Puts e at the head of both its vertices' lists.
void LinkEdgeToVerts(optEdge_t* e);
// Puts e at the head of the island's list, and in the island's edge grid.
void LinkEdgeToIsland(optIsland_t& island, optEdge_t* e);
// Takes e out of its vertices' lists and the island's.
void UnlinkEdge(optIsland_t& island, optEdge_t* e);

}  // namespace groupopt

#endif
