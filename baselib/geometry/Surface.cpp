#include "baselib/geometry/Surface.h"

#include <vector>

zkSurface::zkSurface() = default;

zkSurface::zkSurface(const zkSurface& other) {
    *this = other;
}

zkSurface::~zkSurface() {
    edgeIndexes.Clear();
    edges.Clear();
    indexes.Clear();
    vertices.Clear();
}

zkSurface& zkSurface::operator=(const zkSurface& other) {
    if (this == &other) {
        return *this;
    }
    edgeIndexes.Clear();
    edges.Clear();
    indexes.Clear();
    vertices.Clear();
    // The list assignment copies count, capacity, growth step and elements.
    vertices = other.vertices;
    indexes = other.indexes;
    edges = other.edges;
    edgeIndexes = other.edgeIndexes;
    return *this;
}

void zkSurface::BuildEdges() {
    const int numIndexes = indexes.Num();
    constexpr int NO_EDGE = -1;
    // Per vertex the first edge that starts there, per edge the next edge of
    // the same first vertex: the search for an existing edge walks only the
    // edges of the smaller vertex. Heap storage, because a large grid would
    // not fit on the stack.
    std::vector<int> firstEdgeOfVertex(static_cast<size_t>(vertices.Num()), NO_EDGE);
    std::vector<int> nextEdgeOfVertex(static_cast<size_t>(numIndexes) + 1, NO_EDGE);

    edgeIndexes.Resize(numIndexes);
    SetListCount(edgeIndexes, numIndexes);
    edges.Clear();
    edges.Append(zkSurfaceEdge{{0, 0}, {0, 0}});

    for (int t = 0; t + 2 < numIndexes; t += 3) {
        const int a = indexes[t];
        const int b = indexes[t + 1];
        const int c = indexes[t + 2];
        const int sides[3][2] = {{a, b}, {b, c}, {a, c}};
        for (int s = 0; s < 3; s++) {
            const int lo = sides[s][0] < sides[s][1] ? sides[s][0] : sides[s][1];
            const int hi = sides[s][0] < sides[s][1] ? sides[s][1] : sides[s][0];
            int edge = firstEdgeOfVertex[static_cast<size_t>(lo)];
            while (edge != NO_EDGE && edges[edge].vertices[1] != hi) {
                edge = nextEdgeOfVertex[static_cast<size_t>(edge)];
            }
            if (edge == NO_EDGE) {
                edge = edges.Append(zkSurfaceEdge{{lo, hi}, {-1, -1}});
                nextEdgeOfVertex[static_cast<size_t>(edge)] = firstEdgeOfVertex[static_cast<size_t>(lo)];
                firstEdgeOfVertex[static_cast<size_t>(lo)] = edge;
            }
            // A third triangle on the same edge overwrites the stored position.
            if (indexes[t + s] == lo) {
                edges[edge].triangles[0] = t;
                edgeIndexes[t + s] = edge;
            } else {
                edges[edge].triangles[1] = t;
                edgeIndexes[t + s] = -edge;
            }
        }
    }
}
