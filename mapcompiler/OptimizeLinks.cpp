#include "mapcompiler/OptimizeLinks.h"

const zkVertexLink* FindVertexLink(const zkVertexLinks& links, int a, int b) {
    for (const zkVertexLink& link : links[static_cast<std::size_t>(a)]) {
        if (link.other == b) {
            return &link;
        }
    }
    return nullptr;
}

// Each edge between two neighbours of o is met from both its ends.
zkNeighbourSides::zkNeighbourSides(const zkVertexLinks& links, int numVerts)
    : sides(static_cast<std::size_t>(numVerts), 0), markedBy(static_cast<std::size_t>(numVerts), -1) {
    for (int o = 0; o < numVerts; o++) {
        MarkNeighbours(o, links);
        int twice = 0;
        for (const zkVertexLink& p : links[static_cast<std::size_t>(o)]) {
            for (const zkVertexLink& q : links[static_cast<std::size_t>(p.other)]) {
                twice += markedBy[static_cast<std::size_t>(q.other)] == mark ? 1 : 0;
            }
        }
        sides[static_cast<std::size_t>(o)] = twice / 2;
    }
}

// Every common neighbour w of u and v gains u-v between two of its
// neighbours, and u and v each gain w-v and w-u.
void zkNeighbourSides::AddEdge(int u, int v, const zkVertexLinks& links) {
    MarkNeighbours(u, links);
    int common = 0;
    for (const zkVertexLink& w : links[static_cast<std::size_t>(v)]) {
        if (markedBy[static_cast<std::size_t>(w.other)] == mark) {
            sides[static_cast<std::size_t>(w.other)]++;
            common++;
        }
    }
    sides[static_cast<std::size_t>(u)] += common;
    sides[static_cast<std::size_t>(v)] += common;
}

bool zkNeighbourSides::MayClose(int o, const zkVertexLinks& links) const {
    const std::size_t spokes = links[static_cast<std::size_t>(o)].size();
    return spokes >= 3 && static_cast<std::size_t>(Sides(o)) >= spokes;
}

void zkNeighbourSides::MarkNeighbours(int o, const zkVertexLinks& links) {
    mark++;
    for (const zkVertexLink& p : links[static_cast<std::size_t>(o)]) {
        markedBy[static_cast<std::size_t>(p.other)] = mark;
    }
}
