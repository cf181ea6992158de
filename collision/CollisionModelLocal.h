#ifndef COLLISION_COLLISIONMODELLOCAL_H
#define COLLISION_COLLISIONMODELLOCAL_H

// The records of a collision model: vertices, edges, polygons and brushes
// sorted into an axial tree. Every walk marks what it visited with the
// manager's running visit stamp (checkCount) instead of clearing flags.
//
// Polygon and brush records carry their edges and planes inline, so each is
// one allocation of a size that depends on its count. Nodes and refs come
// from small pools (8 entries while a model holds fewer than 8, then 256),
// so building a large map does not allocate per ref.

#include <cstddef>
#include <vector>

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Plane.h"
#include "baselib/text/Str.h"
#include "collision/CollisionModel.h"

class zkMaterial;

constexpr int MAX_POLYGON_EDGES = 64;

struct cmVertex_t {
    zkVec3 p;
    int checkCount;
    int sideBits;
    int sideBitsValid;
};

struct cmEdge_t {
    int checkCount;
    unsigned short isInternal;  // inside a flat area of polygons of equal contents
    unsigned short useCount;    // polygons that use the edge
    int sideBits;
    int sideBitsValid;
    int vertexNum[2];
    zkVec3 normal;              // recomputed on load, never stored
};

struct cmPolygon_t {
    zkBounds bounds;
    int checkCount;
    int contents;
    const zkMaterial* material;
    zkPlane plane;
    int featureIndex;           // what contacts report as modelFeature (GetModelPolygon)
    int numEdges;
    int edges[1];               // numEdges signed edge numbers follow

    static size_t SizeFor(int numEdges) { return offsetof(cmPolygon_t, edges) + sizeof(int) * numEdges; }
};

struct cmBrush_t {
    int checkCount;
    zkBounds bounds;
    int contents;
    const zkMaterial* material;
    int primitiveIndex;
    int numPlanes;
    zkPlane planes[1];          // numPlanes planes follow

    static size_t SizeFor(int numPlanes) { return offsetof(cmBrush_t, planes) + sizeof(zkPlane) * numPlanes; }
};

struct cmPolygonRef_t {
    cmPolygon_t* p;  // null: skipped by every walk
    cmPolygonRef_t* next;
};

struct cmBrushRef_t {
    cmBrush_t* b;
    cmBrushRef_t* next;
};

struct cmNode_t {
    int splitAxis;  // -1 for a leaf
    float splitDist;
    cmPolygonRef_t* polygons;
    cmBrushRef_t* brushes;
    cmNode_t* parent;
    cmNode_t* children[2];  // 0: at or above splitDist, 1: at or below
};

// Sizes the memory figures use: what the file stores for each record.
constexpr int CM_FILE_POLYGON_BASE = 60;
constexpr int CM_FILE_POLYGON_PER_EDGE = 4;
constexpr int CM_FILE_BRUSH_BASE = 48;
constexpr int CM_FILE_BRUSH_PER_PLANE = 16;

// A free-list pool of one record kind. New blocks hold 8 entries while the
// owner counts fewer than 8 of them, 256 afterwards, or what the caller asks.
template <class T>
class cmPool {
public:
    cmPool() = default;
    cmPool(const cmPool&) = delete;
    cmPool& operator=(const cmPool&) = delete;
    ~cmPool() { FreeAll(); }

    T* Alloc(int blockSize) {
        if (freeList.empty()) {
            T* block = new T[blockSize]();
            blocks.push_back(block);
            for (int i = blockSize - 1; i >= 0; i--) {
                freeList.push_back(&block[i]);
            }
        }
        T* item = freeList.back();
        freeList.pop_back();
        *item = T();
        return item;
    }
    void Free(T* item) { freeList.push_back(item); }
    void FreeAll() {
        for (T* block : blocks) {
            delete[] block;
        }
        blocks.clear();
        freeList.clear();
    }

private:
    std::vector<T*> blocks;
    std::vector<T*> freeList;
};

// Bounds that share at least a face (touching counts as overlapping). Every
// polygon and brush a query reaches is tested so, and the sanitizer build
// would not inline it by itself.
[[gnu::always_inline]] inline bool BoundsOverlap(const zkBounds& a, const zkBounds& b) {
    for (int i = 0; i < 3; i++) {
        if (a.min[i] > b.max[i] || a.max[i] < b.min[i]) {
            return false;
        }
    }
    return true;
}

// Pool growth while a model holds few of a kind, and afterwards.
constexpr int CM_SMALL_BLOCK = 8;
constexpr int CM_LARGE_BLOCK = 256;

class zkCollisionModelLocal : public zkCollisionModel {
public:
    zkCollisionModelLocal();
    ~zkCollisionModelLocal() override;

    const char* GetName() const override { return name.c_str(); }
    bool GetBounds(zkBounds& out) const override;
    bool GetContents(int& out) const override;
    bool GetModelVertex(int vertexNum, zkVec3& vertex) const override;
    bool GetModelEdge(int edgeNum, zkVec3& start, zkVec3& end) const override;
    bool GetModelPolygon(int polygonFeature, zkFixedWinding& winding) const override;
    void DrawModel(const zkVec3& origin, const zkMat3& axis, const zkVec3& viewOrigin, float radius) override;

    // Records and refs; the counters follow.
    cmNode_t* AllocNode(int blockSize);
    cmNode_t* AllocNode() { return AllocNode(numNodes < CM_SMALL_BLOCK ? CM_SMALL_BLOCK : CM_LARGE_BLOCK); }
    cmPolygonRef_t* AllocPolygonRef();
    cmBrushRef_t* AllocBrushRef();
    void FreePolygonRef(cmPolygonRef_t* ref) { polygonRefPool.Free(ref); }
    void FreeBrushRef(cmBrushRef_t* ref) { brushRefPool.Free(ref); }
    cmPolygon_t* AllocPolygon(int numEdges);
    cmBrush_t* AllocBrush(int numPlanes);
    void FreePolygon(cmPolygon_t* polygon);
    void FreeBrush(cmBrush_t* brush);
    // Debug drawing of the tree below start (viewOrigin in model space).
    void DrawNodePolygons(cmNode_t* start, const zkVec3& origin, const zkMat3& axis, const zkVec3& viewOrigin,
                          float radius);
    void DrawPolygon(cmPolygon_t* p, const zkVec3& origin, const zkMat3& axis, const zkVec3& viewOrigin);
    void DrawEdge(int edgeNum, const zkVec3& origin, const zkMat3& axis);
    // The polygon a feature value names, or null.
    cmPolygon_t* PolygonForFeature(int feature) const;

    // Vertex and edge arrays keep their capacity in maxVertices and maxEdges.
    void SetVertexCapacity(int capacity);
    void SetEdgeCapacity(int capacity);

    zkStr name;
    zkBounds bounds;
    int contents = 0;
    bool convex = false;
    int maxVertices = 0;
    int numVertices = 0;
    cmVertex_t* vertices = nullptr;
    int maxEdges = 0;
    int numEdges = 0;
    cmEdge_t* edges = nullptr;
    cmNode_t* node = nullptr;  // the root

    int numPolygons = 0;
    int polygonMemory = 0;
    int numBrushes = 0;
    int brushMemory = 0;
    int numNodes = 0;
    int numBrushRefs = 0;
    int numPolygonRefs = 0;
    int numInternalEdges = 0;
    int numSharpEdges = 0;
    int numRemovedPolygons = 0;
    int numMergedPolygons = 0;
    int totalMemory = 0;
    bool isTraceModel = false;

private:
    cmPool<cmNode_t> nodePool;
    cmPool<cmPolygonRef_t> polygonRefPool;
    cmPool<cmBrushRef_t> brushRefPool;
    // Feature value -> polygon; freed polygons leave a null slot.
    std::vector<cmPolygon_t*> polygonTable;
};

#endif
