/*
 * Stores the records of one collision model and answers lookups by vertex, edge and feature
 * number. Polygons and brushes are single raw allocations that keep the counts and memory figures
 * up to date, while nodes and refs come from pools that die with the model. A polygon's slot in
 * polygonTable is the feature value GetModelPolygon resolves.
 */
#include "collision/CollisionModelLocal.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "baselib/geometry/Winding.h"
#include "framework/Common.h"

zkCollisionModelLocal::zkCollisionModelLocal() : bounds(boundsZero) {}

// Polygon and brush records are not released here; they must go through FreePolygon and FreeBrush
// first, as FreeModel does by walking the tree.
zkCollisionModelLocal::~zkCollisionModelLocal() {
    delete[] vertices;
    delete[] edges;
}

bool zkCollisionModelLocal::GetBounds(zkBounds& out) const {
    out = bounds;
    return true;
}

bool zkCollisionModelLocal::GetContents(int& out) const {
    out = contents;
    return true;
}

bool zkCollisionModelLocal::GetModelVertex(int vertexNum, zkVec3& vertex) const {
    if (vertexNum < 0 || vertexNum >= numVertices) {
        common->Printf("zkCollisionModelManagerLocal::GetModelVertex: invalid vertex number\n");
        return false;
    }
    vertex = vertices[vertexNum].p;
    return true;
}

bool zkCollisionModelLocal::GetModelEdge(int edgeNum, zkVec3& start, zkVec3& end) const {
    // The sign only gives a walking direction, so 5 and -5 return the same start and end, in
    // stored order.
    edgeNum = std::abs(edgeNum);
    if (edgeNum >= numEdges) {
        common->Printf("zkCollisionModelManagerLocal::GetModelEdge: invalid edge number\n");
        return false;
    }
    start = vertices[edges[edgeNum].vertexNum[0]].p;
    end = vertices[edges[edgeNum].vertexNum[1]].p;
    return true;
}

// A feature value that names no polygon (a stale or forged one) answers false
// with an empty winding instead of reading through it.
bool zkCollisionModelLocal::GetModelPolygon(int polygonFeature, zkFixedWinding& winding) const {
    winding.Clear();
    const cmPolygon_t* polygon = PolygonForFeature(polygonFeature);
    if (polygon == nullptr) {
        return false;
    }
    for (int i = 0; i < polygon->numEdges; i++) {
        const int edgeNum = polygon->edges[i];
        const cmEdge_t& edge = edges[std::abs(edgeNum)];
        // A negative number walks the edge backwards. With vertexNum {3, 7}, edge 12 adds vertex 3
        // and edge -12 adds vertex 7; the far end is left to the next edge.
        const zkVec3& p = vertices[edge.vertexNum[edgeNum < 0 ? 1 : 0]].p;
        if (winding.numPoints >= MAX_POINTS_ON_WINDING) {
            break;
        }
        zkVec5& point = winding.p[winding.numPoints++];
        point.x = p.x;
        point.y = p.y;
        point.z = p.z;
        point.s = 0.0f;
        point.t = 0.0f;
    }
    return true;
}

cmNode_t* zkCollisionModelLocal::AllocNode(int blockSize) {
    cmNode_t* node = nodePool.Alloc(blockSize);
    // The pool returns a zeroed node, and 0 would read as a split on axis 0 with null children.
    node->splitAxis = -1;
    return node;
}

cmPolygonRef_t* zkCollisionModelLocal::AllocPolygonRef() {
    return polygonRefPool.Alloc(numPolygonRefs < CM_SMALL_BLOCK ? CM_SMALL_BLOCK : CM_LARGE_BLOCK);
}

cmBrushRef_t* zkCollisionModelLocal::AllocBrushRef() {
    return brushRefPool.Alloc(numBrushRefs < CM_SMALL_BLOCK ? CM_SMALL_BLOCK : CM_LARGE_BLOCK);
}

cmPolygon_t* zkCollisionModelLocal::AllocPolygon(int edgeCount) {
    void* memory = ::operator new(cmPolygon_t::SizeFor(edgeCount > 0 ? edgeCount : 1));
    std::memset(memory, 0, cmPolygon_t::SizeFor(edgeCount > 0 ? edgeCount : 1));
    cmPolygon_t* polygon = static_cast<cmPolygon_t*>(memory);
    polygon->numEdges = edgeCount;
    // The table only grows, so a feature value kept after its polygon is freed can't come to name
    // a later polygon.
    polygon->featureIndex = static_cast<int>(polygonTable.size());
    polygonTable.push_back(polygon);
    numPolygons++;
    // Four edges add 60 + 4 * 4 = 76 bytes. FreePolygon subtracts by the same formula, so numEdges
    // must not change in between.
    polygonMemory += CM_FILE_POLYGON_BASE + CM_FILE_POLYGON_PER_EDGE * edgeCount;
    return polygon;
}

cmBrush_t* zkCollisionModelLocal::AllocBrush(int planeCount) {
    const size_t size = cmBrush_t::SizeFor(planeCount > 0 ? planeCount : 1);
    void* memory = ::operator new(size);
    std::memset(memory, 0, size);
    cmBrush_t* brush = static_cast<cmBrush_t*>(memory);
    brush->numPlanes = planeCount;
    numBrushes++;
    brushMemory += CM_FILE_BRUSH_BASE + CM_FILE_BRUSH_PER_PLANE * planeCount;
    return brush;
}

void zkCollisionModelLocal::FreePolygon(cmPolygon_t* polygon) {
    numPolygons--;
    polygonMemory -= CM_FILE_POLYGON_BASE + CM_FILE_POLYGON_PER_EDGE * polygon->numEdges;
    // Clearing the slot instead of erasing it keeps the other polygons' feature values valid. Refs
    // in the tree are not touched, so the caller must clear them.
    polygonTable[polygon->featureIndex] = nullptr;
    ::operator delete(polygon);
}

void zkCollisionModelLocal::FreeBrush(cmBrush_t* brush) {
    numBrushes--;
    brushMemory -= CM_FILE_BRUSH_BASE + CM_FILE_BRUSH_PER_PLANE * brush->numPlanes;
    ::operator delete(brush);
}

cmPolygon_t* zkCollisionModelLocal::PolygonForFeature(int feature) const {
    if (feature < 0 || static_cast<size_t>(feature) >= polygonTable.size()) {
        return nullptr;
    }
    return polygonTable[feature];
}

// All numVertices records are copied whatever the new capacity, so it must not be below that
// count. Pointers into the old array become invalid.
void zkCollisionModelLocal::SetVertexCapacity(int capacity) {
    cmVertex_t* grown = new cmVertex_t[capacity > 0 ? capacity : 1]();
    if (vertices != nullptr) {
        std::memcpy(grown, vertices, sizeof(cmVertex_t) * numVertices);
        delete[] vertices;
    }
    vertices = grown;
    maxVertices = capacity;
}

void zkCollisionModelLocal::SetEdgeCapacity(int capacity) {
    cmEdge_t* grown = new cmEdge_t[capacity > 0 ? capacity : 1]();
    if (edges != nullptr) {
        std::memcpy(grown, edges, sizeof(cmEdge_t) * numEdges);
        delete[] edges;
    }
    edges = grown;
    maxEdges = capacity;
}
