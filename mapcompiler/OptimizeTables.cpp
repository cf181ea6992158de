/*
 * Hands out the group optimiser's vertices and edges from fixed arrays, so a record's number is
 * its distance from the array's start and its address holds until the next Reset. An edge sits in
 * up to three lists at once: one for each end vertex, singly linked through linkA or linkB, and
 * the island's, doubly linked. AllocEdge only fills a record, the two link functions enter it, and
 * UnlinkEdge takes it out again without giving the record back. The state lives in the one global
 * opt, whose Reset must run before anything is taken.
 */
#include "mapcompiler/OptimizeTables.h"

#include <algorithm>
#include <cstring>

#include "framework/Common.h"

namespace groupopt {

optimizerTables_t opt;

namespace {

// The key is made of bits, so only exactly equal coordinates match; two positions one rounding
// step apart become two vertices.
uint32_t FloatKey(float f) {
    const float normalised = f + 0.0f;  // -0 and 0 are one position
    uint32_t bits;
    std::memcpy(&bits, &normalised, sizeof(bits));
    return bits;
}

void RemoveEdgeFromVert(optEdge_t* e, optVertex_t* v) {
    // link addresses the pointer that led to the current edge, so the list's head and a link
    // inside another edge are replaced in the same way. Which of linkA and linkB leads on depends
    // on which end of the walked edge v is, and may change at each step.
    optEdge_t** link = &v->edges;
    while (*link != nullptr) {
        optEdge_t* walk = *link;
        if (walk == e) {
            *link = walk->vertA == v ? walk->linkA : walk->linkB;
            return;
        }
        if (walk->vertA == v) {
            link = &walk->linkA;
        } else if (walk->vertB == v) {
            link = &walk->linkB;
        } else {
            common->Error("RemoveEdgeFromVert: vert not found");
        }
    }
    common->Error("RemoveEdgeFromVert: vert not found");
}

void RemoveEdgeFromIsland(optIsland_t& island, optEdge_t* e) {
    if (!opt.inIsland[EdgeNum(e)]) {
        common->Error("RemoveEdgeFromIsland: couldn't free edge");
    }
    // Without a previous edge e is the head, so the island's own pointer has to move on instead.
    if (e->islandPrev != nullptr) {
        e->islandPrev->islandLink = e->islandLink;
    } else {
        island.edges = e->islandLink;
    }
    if (e->islandLink != nullptr) {
        e->islandLink->islandPrev = e->islandPrev;
    }
    // The edge's entry in edgeGrid stays behind, so this flag is what tells a lookup that the edge
    // has left.
    opt.inIsland[EdgeNum(e)] = false;
}

}  // namespace

void optimizerTables_t::Reset() {
    if (!verts) {
        // Left unwritten: a record is filled as it is taken, and only
        // taken ones are read, so a small group touches little of them.
        verts = std::make_unique_for_overwrite<optVertex_t[]>(MAX_OPT_VERTEXES);
        drawVerts = std::make_unique_for_overwrite<zkDrawVert[]>(MAX_OPT_VERTEXES);
        edges = std::make_unique_for_overwrite<optEdge_t[]>(MAX_OPT_EDGES);
        inIsland = std::make_unique_for_overwrite<bool[]>(MAX_OPT_EDGES);
    }
    // Setting the counts back gives all records back at once; pointers kept from the group before
    // now lead to records that will be overwritten.
    numVerts = 0;
    numEdges = 0;
    vertIndex.clear();
    sourceEdges.clear();
    sourceEdgeKeys.clear();
    sourceTris.clear();
    trisTaken = 0;
    bounds2D.Clear();
}

float Cross2D(const zkVec3& a, const zkVec3& b) {
    return a.x * b.y - a.y * b.x;
}

float Dot2D(const zkVec3& a, const zkVec3& b) {
    return a.x * b.x + a.y * b.y;
}

// The larger number takes the high half, so (5, 2) and (2, 5) both give 5 * 2^32 + 2.
uint64_t PairKey(int a, int b) {
    const auto lo = static_cast<uint64_t>(std::min(a, b));
    const auto hi = static_cast<uint64_t>(std::max(a, b));
    return (hi << 32) | lo;
}

int VertNum(const optVertex_t* v) {
    return static_cast<int>(v - opt.verts.get());
}

const zkDrawVert& DrawVertOf(const optVertex_t* v) {
    return opt.drawVerts[VertNum(v)];
}

int EdgeNum(const optEdge_t* e) {
    return static_cast<int>(e - opt.edges.get());
}

optPoint_t PointOf(const optVertex_t* v) {
    return {v->pv.x, v->pv.y};
}

bool IsTriangleValid(const optVertex_t* a, const optVertex_t* b, const optVertex_t* c) {
    return IsTriangleValid(PointOf(a), PointOf(b), PointOf(c));
}

// The projected x fills the key's high half and y its low half. The first draw vertex at a
// position supplies the render data; a later one there gets the same vertex back and its own data
// is not stored.
optVertex_t* FindOptVertex(const zkDrawVert& v, const zkVec3 axis[2]) {
    const zkVec3 pv(v.xyz * axis[0], v.xyz * axis[1], 0.0f);
    const uint64_t key = (static_cast<uint64_t>(FloatKey(pv.x)) << 32) | FloatKey(pv.y);
    const auto found = opt.vertIndex.find(key);
    if (found != opt.vertIndex.end()) {
        return &opt.verts[found->second];
    }
    if (opt.numVerts == MAX_OPT_VERTEXES) {
        common->Error("MAX_OPT_VERTEXES");
    }
    optVertex_t* vert = &opt.verts[opt.numVerts];
    *vert = optVertex_t{};
    opt.drawVerts[opt.numVerts] = v;
    vert->pv = pv;
    opt.vertIndex.emplace(key, opt.numVerts);
    opt.numVerts++;
    opt.bounds2D.AddPoint(pv);
    return vert;
}

// v must be one of e's ends, which is not checked here.
optVertex_t* OtherEnd(const optEdge_t* e, const optVertex_t* v) {
    return e->vertA == v ? e->vertB : e->vertA;
}

optEdge_t* NextEdgeOf(const optEdge_t* e, const optVertex_t* v, const char* mislinked) {
    if (e->vertA == v) {
        return e->linkA;
    }
    if (e->vertB != v) {
        common->Error("%s", mislinked);
    }
    return e->linkB;
}

const optEdge_t* EdgeTo(const optVertex_t* a, const optVertex_t* b, const char* mislinked) {
    for (const optEdge_t* e = a->edges; e != nullptr; e = NextEdgeOf(e, a, mislinked)) {
        if (OtherEnd(e, a) == b) {
            return e;
        }
    }
    return nullptr;
}

bool HasEdgeTo(const optVertex_t* a, const optVertex_t* b, const char* mislinked) {
    return EdgeTo(a, b, mislinked) != nullptr;
}

optEdge_t* FindEdge(const optVertex_t* a, const optVertex_t* b) {
    for (optEdge_t* e = a->edges; e != nullptr; e = NextEdgeOf(e, a, "RemoveIfColinear: mislinked edge")) {
        if (OtherEnd(e, a) == b) {
            return e;
        }
    }
    return nullptr;
}

// Each end's old head is saved in e before e replaces it, or the rest of that list would be lost.
void LinkEdgeToVerts(optEdge_t* e) {
    e->linkA = e->vertA->edges;
    e->vertA->edges = e;
    e->linkB = e->vertB->edges;
    e->vertB->edges = e;
}

void LinkEdgeToIsland(optIsland_t& island, optEdge_t* e) {
    e->islandPrev = nullptr;
    e->islandLink = island.edges;
    if (island.edges != nullptr) {
        island.edges->islandPrev = e;
    }
    island.edges = e;
    opt.inIsland[EdgeNum(e)] = true;
    // An edge that left the island and comes back still has its grid entry, and its ends have
    // their old places, so entering it again would only make lookups meet it twice.
    if (!e->inGrid) {
        opt.edgeGrid.AddSegment(EdgeNum(e), e->vertA->pv, e->vertB->pv);
        e->inGrid = true;
    }
}

optEdge_t* AllocEdge(optVertex_t* a, optVertex_t* b) {
    if (opt.numEdges == MAX_OPT_EDGES) {
        common->Error("MAX_OPT_EDGES");
    }
    // The array is allocated unwritten and outlives a group, so the flag must be cleared before
    // RemoveEdgeFromIsland or a lookup reads it.
    opt.inIsland[opt.numEdges] = false;
    optEdge_t* e = &opt.edges[opt.numEdges++];
    *e = optEdge_t{};
    e->vertA = a;
    e->vertB = b;
    return e;
}

// The edge must be in all three lists, as each removal stops the compile when it is not.
void UnlinkEdge(optIsland_t& island, optEdge_t* e) {
    RemoveEdgeFromVert(e, e->vertA);
    RemoveEdgeFromVert(e, e->vertB);
    RemoveEdgeFromIsland(island, e);
}

}  // namespace groupopt
