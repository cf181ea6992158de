#include "baselib/geometry/TraceModel.h"

#include <cmath>

namespace {

// Length an edge normal between nearly opposite faces is scaled to:
// 0.5 / (0.5 + 0.5 * SHARP_EDGE_DOT).
constexpr float SHARP_EDGE_DOT = -0.7f;
constexpr float SHARP_EDGE_LENGTH = 3.3333333f;

struct BoxEdge {
    int v0, v1;
};
constexpr BoxEdge BOX_EDGES[12] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                   {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

struct BoxPolygon {
    float nx, ny, nz;
    int edges[4];
};
constexpr BoxPolygon BOX_POLYGONS[6] = {
    {0, 0, -1, {-4, -3, -2, -1}}, {0, 0, 1, {5, 6, 7, 8}},    {0, -1, 0, {1, 10, -5, -9}},
    {1, 0, 0, {2, 11, -6, -10}},  {0, 1, 0, {3, 12, -7, -11}}, {-1, 0, 0, {4, 9, -8, -12}},
};

}  // namespace

zkTraceModel::zkTraceModel() : verts(), edges(), polys(), offset(0, 0, 0), bounds(boundsZero) {}

zkTraceModel::zkTraceModel(const zkBounds& boxBounds) : zkTraceModel() {
    InitBoxTopology();
    SetupBox(boxBounds);
}

void zkTraceModel::InitBoxTopology() {
    type = TRM_BOX;
    numVerts = 8;
    numEdges = 12;
    numPolys = 6;
    for (int i = 0; i < 12; i++) {
        edges[i + 1].v[0] = BOX_EDGES[i].v0;
        edges[i + 1].v[1] = BOX_EDGES[i].v1;
    }
    for (int i = 0; i < 6; i++) {
        polys[i].normal.Set(BOX_POLYGONS[i].nx, BOX_POLYGONS[i].ny, BOX_POLYGONS[i].nz);
        polys[i].numEdges = 4;
        for (int j = 0; j < 4; j++) {
            polys[i].edges[j] = BOX_POLYGONS[i].edges[j];
        }
    }
    isConvex = true;
    ComputeEdgeNormals();
}

void zkTraceModel::SetupBox(const zkBounds& b) {
    if (type != TRM_BOX) {
        InitBoxTopology();
    }
    const zkVec3* corners[2] = {&b.min, &b.max};
    offset = (b.min + b.max) * 0.5f;
    for (int i = 0; i < 8; i++) {
        verts[i].Set(corners[(i ^ (i >> 1)) & 1]->x, corners[(i >> 1) & 1]->y, corners[(i >> 2) & 1]->z);
    }
    polys[0].dist = -b.min.z;
    polys[1].dist = b.max.z;
    polys[2].dist = -b.min.y;
    polys[3].dist = b.max.x;
    polys[4].dist = b.max.y;
    polys[5].dist = -b.min.x;
    for (int i = 0; i < 6; i++) {
        polys[i].bounds = b;
    }
    polys[0].bounds.max.z = b.min.z;
    polys[1].bounds.min.z = b.max.z;
    polys[2].bounds.max.y = b.min.y;
    polys[3].bounds.min.x = b.max.x;
    polys[4].bounds.min.y = b.max.y;
    polys[5].bounds.max.x = b.min.x;
    bounds = b;
}

int zkTraceModel::ComputeEdgeNormals() {
    for (int i = 0; i <= numEdges; i++) {
        edges[i].normal.Zero();
    }
    int sharpEdges = 0;
    for (int i = 0; i < numPolys; i++) {
        const zkTraceModelPolygon& poly = polys[i];
        for (int j = 0; j < poly.numEdges; j++) {
            const int edgeNum = poly.edges[j];
            zkTraceModelEdge& edge = edges[std::abs(edgeNum)];
            if (edge.normal.x == 0.0f && edge.normal.y == 0.0f && edge.normal.z == 0.0f) {
                edge.normal = poly.normal;
                continue;
            }
            const float dot = poly.normal * edge.normal;
            if (dot < SHARP_EDGE_DOT) {
                const int first = edgeNum < 0 ? 1 : 0;
                const zkVec3 dir = verts[edge.v[first ^ 1]] - verts[edge.v[first]];
                edge.normal = edge.normal.Cross(dir) + poly.normal.Cross(-dir);
                edge.normal *= SHARP_EDGE_LENGTH / edge.normal.Length();
                sharpEdges++;
            } else {
                edge.normal = (edge.normal + poly.normal) / (1.0f + dot);
            }
        }
    }
    return sharpEdges;
}

bool zkTraceModel::IsEmpty() const {
    return bounds.max.x - bounds.min.x <= 0.0f && bounds.max.y - bounds.min.y <= 0.0f &&
           bounds.max.z - bounds.min.z <= 0.0f;
}
