#ifndef MAPCOMPILER_OPTIMIZELINKS_H
#define MAPCOMPILER_OPTIMIZELINKS_H

// The group optimiser's candidate pass keeps each vertex's neighbours in a
// packed array of its own instead of walking the vertex's list of edge
// records: the fans and repeat checks read a vertex's edges many times, and
// the records lie scattered.

#include <cstddef>
#include <vector>

// A neighbour of a vertex (by number) and which end of the edge between them
// it is.
struct zkVertexLink {
    int other;
    bool otherFirst;  // other is the edge's first end
};

// Per vertex, its links, oldest first.
using zkVertexLinks = std::vector<std::vector<zkVertexLink>>;

// a's link to b, or null when they have no edge.
const zkVertexLink* FindVertexLink(const zkVertexLinks& links, int a, int b);

// Per vertex: how many edges join two of its neighbours. A closed fan (every
// two neighbouring spokes joined by an edge) has at least as many as it has
// spokes, and at least three spokes, so a vertex with fewer cannot close its
// fan yet. Edges are only added while it counts.
class zkNeighbourSides {
public:
    zkNeighbourSides(const zkVertexLinks& links, int numVerts);

    // Counts the edge u-v, not yet among the links.
    void AddEdge(int u, int v, const zkVertexLinks& links);

    int Sides(int o) const { return sides[static_cast<std::size_t>(o)]; }
    bool MayClose(int o, const zkVertexLinks& links) const;

private:
    void MarkNeighbours(int o, const zkVertexLinks& links);

    std::vector<int> sides;
    std::vector<int> markedBy;  // the last mark that reached each vertex
    int mark = 0;
};

#endif
