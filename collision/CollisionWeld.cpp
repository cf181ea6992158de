// Welding while models are built: vertices within 0.1 of each other become
// one, and an edge already used once in the opposite direction is shared.
// The hashes are work tables that exist only while a build runs.

#include <cmath>
#include <cstdint>

#include "collision/CollisionModelManagerLocal.h"

namespace {

constexpr int VERTEX_HASH_SIZE = 4096;
constexpr int EDGE_HASH_SIZE = 16384;
constexpr int HASH_GRANULARITY = 1024;
// Coordinates this close to a whole number are snapped to it.
constexpr float INTEGRAL_EPSILON = 0.01f;
constexpr float VERTEX_EPSILON = 0.1f;
// The vertex hash cell is 4 units on each axis; the key keeps 12 bits.
constexpr int VERTEX_HASH_SHIFT = 2;
constexpr int VERTEX_HASH_MASK = VERTEX_HASH_SIZE - 1;

// Degenerate brushes (zero thickness, repeated or all-zero planes) give
// points far outside the world or no numbers at all; they only need some
// cell, so every offset beyond this limit shares the cell of the limit.
constexpr float HASH_OFFSET_LIMIT = 1 << 30;

int HashCoordinate(float c, float origin) {
    float offset = c - origin + 0.5f;
    if (!(std::fabs(offset) < HASH_OFFSET_LIMIT)) {
        offset = HASH_OFFSET_LIMIT;
    }
    return (static_cast<int>(offset) + 2) >> VERTEX_HASH_SHIFT;
}

// The key in wrapping arithmetic: the same low bits as the plain sum.
int VertexHashKey(int kx, int ky, int kz) {
    const uint32_t sum = static_cast<uint32_t>(ky) * 64u + static_cast<uint32_t>(kz) + static_cast<uint32_t>(kx);
    return static_cast<int>(sum & VERTEX_HASH_MASK);
}

int GrownCapacity(int capacity) {
    return static_cast<int>(capacity * 1.5f) + 1;
}

}  // namespace

void zkCollisionModelManagerLocal::AllocateWorkspace() {
    if (workspaceAllocated) {
        return;
    }
    vertexHash.Clear(VERTEX_HASH_SIZE, HASH_GRANULARITY);
    vertexHash.SetGranularity(HASH_GRANULARITY);
    edgeHash.Clear(EDGE_HASH_SIZE, HASH_GRANULARITY);
    edgeHash.SetGranularity(HASH_GRANULARITY);
    windingLists.resize(3);
    workspaceAllocated = true;
}

void zkCollisionModelManagerLocal::FreeWorkspace() {
    vertexHash.Free();
    edgeHash.Free();
    windingLists.clear();
    windingLists.shrink_to_fit();
    workspaceAllocated = false;
}

void zkCollisionModelManagerLocal::ResetWeldHashes(const zkBounds& bounds) {
    vertexHash.Clear(VERTEX_HASH_SIZE, HASH_GRANULARITY);
    edgeHash.Clear(EDGE_HASH_SIZE, HASH_GRANULARITY);
    hashOrigin = bounds.min;
}

int zkCollisionModelManagerLocal::FindOrAddVertex(zkCollisionModelLocal* model, const zkVec3& point, bool& found) {
    zkVec3 snapped;
    for (int i = 0; i < 3; i++) {
        const float rounded = std::floor(point[i] + 0.5f);
        snapped[i] = std::fabs(point[i] - rounded) < INTEGRAL_EPSILON ? rounded : point[i];
    }
    const int kx = HashCoordinate(snapped.x, hashOrigin.x);
    const int ky = HashCoordinate(snapped.y, hashOrigin.y);
    const int kz = HashCoordinate(snapped.z, hashOrigin.z);
    const int key = VertexHashKey(kx, ky, kz);
    for (int v = vertexHash.First(key); v >= 0; v = vertexHash.Next(v)) {
        const zkVec3& p = model->vertices[v].p;
        if (std::fabs(p.x - snapped.x) < VERTEX_EPSILON && std::fabs(p.y - snapped.y) < VERTEX_EPSILON &&
            std::fabs(p.z - snapped.z) < VERTEX_EPSILON) {
            found = true;
            return v;
        }
    }
    if (model->numVertices >= model->maxVertices) {
        model->SetVertexCapacity(GrownCapacity(model->maxVertices));
    }
    const int index = model->numVertices++;
    cmVertex_t& vertex = model->vertices[index];
    vertex = cmVertex_t{};
    vertex.p = snapped;
    vertexHash.Add(key, index);
    found = false;
    return index;
}

int zkCollisionModelManagerLocal::FindOrAddEdge(zkCollisionModelLocal* model, const zkVec3& p1, const zkVec3& p2,
                                                int knownStart, int* endVertex) {
    if (model->numEdges == 0) {
        if (model->maxEdges < 1) {
            model->SetEdgeCapacity(1);
        }
        model->edges[0] = cmEdge_t{};
        model->numEdges = 1;
    }
    bool startFound = true;
    const int start = knownStart >= 0 ? knownStart : FindOrAddVertex(model, p1, startFound);
    bool endFound = false;
    const int end = FindOrAddVertex(model, p2, endFound);
    if (endVertex != nullptr) {
        *endVertex = end;
    }
    if (start == end) {
        return 0;
    }
    const int key = start + end;
    if (startFound && endFound) {
        for (int e = edgeHash.First(key); e >= 0; e = edgeHash.Next(e)) {
            cmEdge_t& edge = model->edges[e];
            if (edge.useCount == 1 && edge.vertexNum[0] == end && edge.vertexNum[1] == start) {
                edge.useCount = 2;
                return -e;
            }
        }
    }
    if (model->numEdges >= model->maxEdges) {
        model->SetEdgeCapacity(GrownCapacity(model->maxEdges));
    }
    const int index = model->numEdges++;
    cmEdge_t& edge = model->edges[index];
    edge = cmEdge_t{};
    edge.vertexNum[0] = start;
    edge.vertexNum[1] = end;
    edge.useCount = 1;
    edgeHash.Add(key, index);
    return index;
}
