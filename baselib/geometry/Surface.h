#ifndef BASELIB_GEOMETRY_SURFACE_H
#define BASELIB_GEOMETRY_SURFACE_H

// zkSurface: a triangle surface (vertices and three indexes per triangle)
// with the edge data derived from the indexes. The collision-model builder
// and the map compiler copy map patches into surfaces, so both deliverables
// carry the copy and destroy operations, and the layout of the four lists is
// binding (checked below).
//
// Edge 0 is a dummy with all numbers 0: every real edge then has a non-zero
// number, and the sign of an edge index can tell the direction in which a
// triangle runs along the edge.

#include <cstddef>

#include "baselib/containers/List.h"
#include "baselib/math/DrawVert.h"

struct zkSurfaceEdge {
    int vertices[2];   // 8 bytes: the two vertex numbers, the smaller first
    int triangles[2];  // 8 bytes: index position of the first index of the triangle that runs
                       // from vertices[0] to vertices[1], then of the one running the other way;
                       // -1 for none
};
static_assert(sizeof(zkSurfaceEdge) == 16);

class zkSurface {
public:
    zkSurface();
    // Copies the four lists: count, capacity, growth step and every element.
    zkSurface(const zkSurface& other);
    // Frees the four lists.
    ~zkSurface();

    // Frees this surface's four lists and copies the other's.
    zkSurface& operator=(const zkSurface& other);

    int GetNumVertices() const { return vertices.Num(); }
    const zkDrawVert& operator[](int index) const { return vertices[index]; }
    zkDrawVert& operator[](int index) { return vertices[index]; }
    int GetNumIndexes() const { return indexes.Num(); }
    int GetIndex(int position) const { return indexes[position]; }
    int GetNumEdges() const { return edges.Num(); }
    const zkSurfaceEdge& GetEdge(int edge) const { return edges[edge]; }
    int GetEdgeIndex(int position) const { return edgeIndexes[position]; }

    // Rebuilds the edges and edge indexes from the indexes. Every index must
    // name one of the vertices.
    void BuildEdges();

protected:
    // Sets the element count, keeping the elements below it. The storage only
    // grows (to exactly count when it must); new elements are zeroed.
    template <class T>
    static void SetListCount(zkList<T>& list, int count);

    zkList<zkDrawVert> vertices;     // 24 bytes
    zkList<int> indexes;             // 24 bytes: three per triangle
    zkList<zkSurfaceEdge> edges;     // 24 bytes: entry 0 is the dummy edge
    zkList<int> edgeIndexes;         // 24 bytes: one per index: +edge or -edge

private:
    friend struct zkSurfaceLayout;
};

template <class T>
void zkSurface::SetListCount(zkList<T>& list, int count) {
    // Removing the last element moves nothing, so shrinking keeps the storage.
    while (list.Num() > count) {
        list.RemoveIndex(list.Num() - 1);
    }
    if (count > list.Allocated()) {
        list.Resize(count);
    }
    while (list.Num() < count) {
        list.Append(T{});
    }
}

struct zkSurfaceLayout {
    static_assert(offsetof(zkSurface, vertices) == 0);
    static_assert(offsetof(zkSurface, indexes) == 24);
    static_assert(offsetof(zkSurface, edges) == 48);
    static_assert(offsetof(zkSurface, edgeIndexes) == 72);
    static_assert(sizeof(zkSurface) == 96);
};

#endif
