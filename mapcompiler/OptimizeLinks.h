#ifndef MAPCOMPILER_OPTIMIZELINKS_H
#define MAPCOMPILER_OPTIMIZELINKS_H

// The group optimiser's candidate pass keeps each vertex's neighbours in a
// packed array instead of walking the vertex's list of edge records: the
// fans, repeat checks and triangle search read a vertex's edges many times,
// and the records lie scattered.

#include <cstddef>
#include <span>
#include <vector>

// A neighbour of a vertex (by number), which end of the edge between them
// it is, and that edge. Seen from the vertex toward the neighbour, the
// region on either side of the edge may be known to lie outside the shapes
// being triangulated: no candidate edge is made there.
struct zkVertexLink {
    int other;
    bool otherFirst;  // other is the edge's first end
    int edge;         // the edge's number
    bool outsideLeft = false;   // anticlockwise of the edge
    bool outsideRight = false;  // clockwise of it
};

// Per vertex, its links, oldest first. Every vertex's links lie in one run
// of a shared array, runs in the order the vertices were appended, so
// vertices numbered near each other keep their links near each other. Each
// run has room to grow; one that outgrows it moves to the end of the array
// with twice the room.
class zkVertexLinks {
public:
    // No vertices.
    void Clear();
    // Appends the next vertex, with these links.
    void AppendVertex(std::span<const zkVertexLink> oldestFirst);
    void Add(int v, const zkVertexLink& link);

    int NumVerts() const { return static_cast<int>(runs.size()); }
    // Valid until the next Add.
    std::span<const zkVertexLink> operator[](int v) const {
        const run_t& run = runs[static_cast<std::size_t>(v)];
        return {store.data() + run.start, static_cast<std::size_t>(run.count)};
    }

private:
    // Room a run is given beyond the links it starts with.
    static constexpr int SPARE_ROOM = 6;

    struct run_t {
        int start;
        int count;
        int room;
    };
    std::vector<run_t> runs;
    std::vector<zkVertexLink> store;
};

// a's link to b, or null when they have no edge.
const zkVertexLink* FindVertexLink(const zkVertexLinks& links, int a, int b);

// Per vertex: how many edges join two of its neighbours. A closed fan (every
// two neighbouring spokes joined by an edge, or enclosing a sector outside
// the shapes) has at least as many as it has spokes less its outside
// sectors, and at least three spokes unless a sector is outside, so a vertex
// with fewer cannot close its fan yet. Edges are only added while it counts.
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
