/*
 * Builds and edits a small solid whose polygons refer to shared edges by signed number, and whose
 * edges refer to shared vertices. Edge numbers start at 1 so that the sign can carry direction:
 * positive runs from v[0] to v[1], negative runs back. A box gets its connectivity first and its
 * positions afterwards, so resizing an existing box rewrites only positions, planes and bounds.
 * Shrinking keeps the connectivity and recomputes vertices from it.
 */
#include "baselib/geometry/TraceModel.h"

#include <cmath>

namespace {


struct BoxEdge {
    int v0, v1;
};
// Vertices 0 to 3 go round the bottom and 4 to 7 lie above them, so the last four entries are the
// uprights. Entry n becomes edge n + 1.
constexpr BoxEdge BOX_EDGES[12] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                   {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

struct BoxPolygon {
    float nx, ny, nz;
    int edges[4];
};
// Each edge occurs once with either sign, as its two faces run along it in opposite directions.
// The first face, -4 -3 -2 -1, visits vertices 0, 3, 2, 1, counterclockwise seen from outside.
// SetupBox fills distances and bounds by index, so the face order must match it.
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
        // x goes min, max, max, min while y goes min, min, max, max, so successive corners share
        // an edge. Vertex 2 is (max.x, max.y, min.z).
        verts[i].Set(corners[(i ^ (i >> 1)) & 1]->x, corners[(i >> 1) & 1]->y, corners[(i >> 2) & 1]->z);
    }
    // Points on a face satisfy normal * point = dist, so faces with a negative normal take the
    // negated minimum: min.z = -8 gives 8.
    polys[0].dist = -b.min.z;
    polys[1].dist = b.max.z;
    polys[2].dist = -b.min.y;
    polys[3].dist = b.max.x;
    polys[4].dist = b.max.y;
    polys[5].dist = -b.min.x;
    for (int i = 0; i < 6; i++) {
        polys[i].bounds = b;
    }
    // Each face's bounds collapse to zero thickness along its normal.
    polys[0].bounds.max.z = b.min.z;
    polys[1].bounds.min.z = b.max.z;
    polys[2].bounds.max.y = b.min.y;
    polys[3].bounds.min.x = b.max.x;
    polys[4].bounds.min.y = b.max.y;
    polys[5].bounds.max.x = b.min.x;
    bounds = b;
}

int zkTraceModel::ComputeEdgeNormals() {
    // Slot 0 is unused, hence the inclusive limit. Zero also marks an edge that no polygon has
    // reached yet.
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
            if (dot < zkTraceModel::SHARP_EDGE_DOT) {
                const int first = edgeNum < 0 ? 1 : 0;
                const zkVec3 dir = verts[edge.v[first ^ 1]] - verts[edge.v[first]];
                // With dir the way this polygon runs along the edge, and the first polygon running
                // the other way, the two products point out of the edge within each polygon's
                // plane. Only this branch reads vertex positions.
                edge.normal = edge.normal.Cross(dir) + poly.normal.Cross(-dir);
                edge.normal *= zkTraceModel::SHARP_EDGE_LENGTH / edge.normal.Length();
                sharpEdges++;
            } else {
                // The division makes the result's dot product with either polygon normal 1. For
                // perpendicular normals (0, 0, -1) and (0, -1, 0) it gives (0, -1, -1).
                edge.normal = (edge.normal + poly.normal) / (1.0f + dot);
            }
        }
    }
    return sharpEdges;
}

bool zkTraceModel::IsEmpty() const {
    // All three extents must vanish, so a flat 16 x 16 x 0 model is not empty.
    return bounds.max.x - bounds.min.x <= 0.0f && bounds.max.y - bounds.min.y <= 0.0f &&
           bounds.max.z - bounds.min.z <= 0.0f;
}

void zkTraceModel::Translate(const zkVec3& t) {
    for (int i = 0; i < numVerts; i++) {
        verts[i] += t;
    }
    for (int i = 0; i < numPolys; i++) {
        polys[i].dist += polys[i].normal * t;
        polys[i].bounds.min += t;
        polys[i].bounds.max += t;
    }
    offset += t;
    bounds.min += t;
    bounds.max += t;
}

void zkTraceModel::Shrink(float margin) {
    if (type == TRM_POLYGON) {
        ShrinkPolygonEdges(margin);
        return;
    }
    for (int i = 0; i < numPolys; i++) {
        polys[i].dist -= margin;
    }
    // The polygons each vertex starts an edge of, in polygon order.
    int vertexPolys[MAX_TRACEMODEL_VERTS][MAX_TRACEMODEL_POLYS];
    int vertexPolyCount[MAX_TRACEMODEL_VERTS] = {};
    for (int i = 0; i < numPolys; i++) {
        for (int j = 0; j < polys[i].numEdges; j++) {
            const int v = StartVertex(polys[i].edges[j]);
            if (vertexPolyCount[v] < MAX_TRACEMODEL_POLYS) {
                vertexPolys[v][vertexPolyCount[v]++] = i;
            }
        }
    }
    for (int v = 0; v < numVerts; v++) {
        // Other vertices stay put, as does one for which PlanesCorner finds no corner.
        if (vertexPolyCount[v] >= MIN_POLYS_AT_VERTEX) {
            PlanesCorner(vertexPolys[v], vertexPolyCount[v], verts[v]);
        }
    }
}

void zkTraceModel::ShrinkPolygonEdges(float margin) {
    // Polygon 0 must list every edge of the model, since numEdges bounds its edge list here.
    for (int i = 0; i < numEdges; i++) {
        const int edgeNum = polys[0].edges[i];
        zkTraceModelEdge& edge = edges[std::abs(edgeNum)];
        zkVec3 dir = verts[StartVertex(edgeNum)] - verts[EndVertex(edgeNum)];
        const float length = dir.Length();
        // The zero test matters when margin is 0, where the second test lets a zero length through
        // to the division.
        if (length == 0.0f || length < 2.0f * margin) {
            continue;
        }
        dir *= 1.0f / length;
        verts[edge.v[0]] -= dir * margin;
        verts[edge.v[1]] += dir * margin;
    }
}

bool zkTraceModel::PlanesCorner(const int* polyNums, int count, zkVec3& corner) const {
    const zkTraceModelPolygon& f0 = polys[polyNums[0]];
    // The second plane is the one most nearly perpendicular to the first.
    int second = -1;
    // Starting at 1 with a strict comparison rejects parallel planes, which keeps 1 - t * t above
    // zero below.
    float bestDot = 1.0f;
    for (int k = 1; k < count; k++) {
        const float dot = std::fabs(f0.normal * polys[polyNums[k]].normal);
        if (dot < bestDot) {
            bestDot = dot;
            second = k;
        }
    }
    if (second < 0) {
        return false;
    }
    const zkTraceModelPolygon& f1 = polys[polyNums[second]];
    const float t = f1.normal * f0.normal;
    const float u = 1.0f / (1.0f - t * t);
    const float a = (f1.dist - f0.dist * t) * u;
    const float b = (f0.dist - f1.dist * t) * u;
    // This point lies on both planes. In a box with all distances 7, vertex 0 gets (0, -7, -7)
    // from its bottom and -y faces, and the -x face then moves it to (-7, -7, -7).
    const zkVec3 point = f1.normal * a + f0.normal * b;
    const zkVec3 dir = f0.normal.Cross(f1.normal);
    // The third plane is the one the line crosses most steeply.
    int third = -1;
    // A plane parallel to the line scores 0 and is never chosen, so the final division has a
    // nonzero divisor.
    float bestCross = 0.0f;
    for (int k = 1; k < count; k++) {
        if (k == second) {
            continue;
        }
        const float cross = std::fabs(dir * polys[polyNums[k]].normal);
        if (cross > bestCross) {
            bestCross = cross;
            third = k;
        }
    }
    if (third < 0) {
        return false;
    }
    const zkTraceModelPolygon& f2 = polys[polyNums[third]];
    corner = point - dir * ((point * f2.normal - f2.dist) / (dir * f2.normal));
    return true;
}

bool zkTraceModel::operator==(const zkTraceModel& other) const {
    if (type != other.type || numVerts != other.numVerts || numEdges != other.numEdges ||
        numPolys != other.numPolys) {
        return false;
    }
    for (int i = 0; i < 3; i++) {
        if (bounds.min[i] != other.bounds.min[i] || bounds.max[i] != other.bounds.max[i] ||
            offset[i] != other.offset[i]) {
            return false;
        }
    }
    // Types ordered before TRM_BONE match on type, counts, bounds and offset alone, so a type's
    // place in the enum decides whether its vertices are compared.
    if (type < TRM_BONE) {
        return true;
    }
    for (int i = 0; i < other.numVerts; i++) {
        if (verts[i].x != other.verts[i].x || verts[i].y != other.verts[i].y || verts[i].z != other.verts[i].z) {
            return false;
        }
    }
    return true;
}
