// The set-ups of the shapes other than the box: fixed topologies scaled to
// bounds, rings of a side count, and flat polygons with their prisms.

#include <cmath>
#include <cstdlib>

#include "baselib/core/Lib.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/geometry/Winding.h"
#include "baselib/math/Math.h"
#include "framework/Common.h"

namespace {


// Dodecahedron: the bounds' size per axis scales to the vertex radius, and
// the three coordinates that place its vertices on the unit circumsphere.
constexpr float DODECAHEDRON_SCALE = 0.53523314f;
constexpr float DODECAHEDRON_A = 0.57735026f;
// Times DODECAHEDRON_SCALE this gives 0.5, so the vertices placed with it lie half the size of the
// bounds from the centre and touch its sides.
constexpr float DODECAHEDRON_B = 0.93417233f;
constexpr float DODECAHEDRON_C = 0.3568221f;

// A cylinder has 2n vertices and 3n edges; a cone n + 1 vertices and 2n edges.
constexpr int CYLINDER_MAX_VERT_SIDES = MAX_TRACEMODEL_VERTS / 2;
// Three edges per side: 10 sides use 30 of the 32 edges, 11 would need 33. This is the tightest of
// the three cylinder limits.
constexpr int CYLINDER_MAX_EDGE_SIDES = 10;
constexpr int CYLINDER_MAX_POLY_SIDES = MAX_TRACEMODEL_POLYS - 2;
constexpr int CONE_MAX_VERT_SIDES = MAX_TRACEMODEL_VERTS - 1;
constexpr int CONE_MAX_EDGE_SIDES = MAX_TRACEMODEL_EDGES / 2;
// The tightest cone limit: 15 sides and the base use up all 16 polygons.
constexpr int CONE_MAX_POLY_SIDES = MAX_TRACEMODEL_POLYS - 1;
// A polygon keeps room for the 3n edges of its prism.
constexpr int POLYGON_MAX_POINTS = 10;
constexpr int MIN_SIDES = 3;

struct EdgeDef {
    int v0, v1;
};

// The polygon tables number these entries from 1, so the first one, {4, 0}, is edge 1.
constexpr EdgeDef OCTAHEDRON_EDGES[12] = {{4, 0}, {0, 2}, {2, 4}, {2, 1}, {1, 4}, {1, 3},
                                          {3, 4}, {3, 0}, {5, 2}, {0, 5}, {5, 1}, {5, 3}};
// A negative number walks the edge backwards. The first face, 1, 2, 3, visits vertices 4, 0, 2 and
// returns to 4; its neighbour uses edge 3 as -3. Each edge must appear once with either sign, so
// that its two faces walk it in opposite directions.
constexpr int OCTAHEDRON_POLYS[8][3] = {{1, 2, 3},   {-3, 4, 5},   {-5, 6, 7},    {-7, 8, -1},
                                        {9, -2, 10}, {11, -4, -9}, {12, -6, -11}, {-10, -8, -12}};

// The vertex numbers rely on the order in which SetupDodecahedron places its groups: 0 to 7, 8 to
// 11, 12 to 15 and 16 to 19.
constexpr EdgeDef DODECAHEDRON_EDGES[30] = {
    {0, 8},   {8, 9},   {9, 4},   {4, 16},  {16, 0},  {16, 17}, {17, 2}, {2, 12},  {12, 0},  {2, 10},
    {10, 3},  {3, 13},  {13, 12}, {9, 5},   {5, 15},  {15, 14}, {14, 4}, {3, 19},  {19, 18}, {18, 1},
    {1, 13},  {7, 11},  {11, 6},  {6, 14},  {15, 7},  {1, 8},   {18, 5}, {6, 17},  {11, 10}, {19, 7}};
constexpr int DODECAHEDRON_POLYS[12][5] = {
    {1, 2, 3, 4, 5},         {-5, 6, 7, 8, 9},        {-8, 10, 11, 12, 13},    {14, 15, 16, 17, -3},
    {18, 19, 20, 21, -12},   {22, 23, 24, -16, 25},   {-9, -13, -21, 26, -1},  {-26, -20, 27, -14, -2},
    {-4, -17, -24, 28, -6},  {-23, 29, -10, -7, -28}, {-25, -15, -27, -19, 30}, {-30, -18, -11, -29, -22}};

// Vertices 0 and 4 are the two tips; 1, 2 and 3 form the triangle around the middle.
constexpr EdgeDef BONE_EDGES[9] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
constexpr int BONE_POLYS[6][3] = {{2, -4, -1}, {3, -5, -2}, {1, -6, -3}, {4, 8, -7}, {5, 9, -8}, {6, 7, -9}};

// Scales by the inverse length; a zero vector stays zero.
zkVec3 Normalized(zkVec3 v) {
    const float lengthSqr = v * v;
    if (lengthSqr != 0.0f) {
        v *= 1.0f / std::sqrt(lengthSqr);
    }
    return v;
}

// Points that run counter-clockwise as seen from outside give an outward normal: (0,0,0), (1,0,0),
// (0,1,0) yield (0,0,1). Three points on a line yield zero.
zkVec3 FaceNormal(const zkVec3& p0, const zkVec3& p1, const zkVec3& p2) {
    return Normalized((p1 - p0).Cross(p2 - p0));
}

// Copies one of the tables into the record, with N edges for each polygon. Positions, planes,
// bounds and edge normals are left as they were, so the caller has to fill them in afterwards.
template <int N>
void SetTopology(zkTraceModel& trm, int type, int numVerts, const EdgeDef* edgeDefs, int numEdges,
                 const int (*polyDefs)[N], int numPolys) {
    trm.type = type;
    trm.numVerts = numVerts;
    trm.numEdges = numEdges;
    trm.numPolys = numPolys;
    for (int i = 0; i < numEdges; i++) {
        // Shifted by one because edge 0 could not carry a sign.
        trm.edges[i + 1].v[0] = edgeDefs[i].v0;
        trm.edges[i + 1].v[1] = edgeDefs[i].v1;
    }
    for (int i = 0; i < numPolys; i++) {
        trm.polys[i].numEdges = N;
        for (int j = 0; j < N; j++) {
            trm.polys[i].edges[j] = polyDefs[i][j];
        }
    }
    trm.isConvex = true;
}

// Plane from the first two edges of the polygon, bounds from the start
// vertices of its edges.
void SetPolygonPlaneAndBounds(zkTraceModel& trm, zkTraceModelPolygon& poly) {
    const zkVec3& p0 = trm.verts[trm.StartVertex(poly.edges[0])];
    // The start and end of the first edge and the end of the second are three successive corners
    // of the face. The vertices must therefore be in place before this is called.
    poly.normal = FaceNormal(p0, trm.verts[trm.EndVertex(poly.edges[0])], trm.verts[trm.EndVertex(poly.edges[1])]);
    poly.dist = poly.normal * p0;
    // The record may be set up again with other bounds, so the old extent has to go first.
    poly.bounds.Clear();
    for (int j = 0; j < poly.numEdges; j++) {
        poly.bounds.AddPoint(trm.verts[trm.StartVertex(poly.edges[j])]);
    }
}

// Clamps count to limit with the warning when it is above.
int ClampSides(int count, int limit, const char* warning) {
    if (count > limit) {
        zkLib::common->Printf("%s", warning);
        return limit;
    }
    return count;
}

// The ring of n points on the bottom of the bounds, at z.
zkVec3 RingPoint(const zkBounds& b, const zkVec3& center, float angle, float z) {
    // An ellipse that touches the bounds at angle 0, on the +x side, and runs counter-clockwise
    // seen from above as the angle grows.
    return zkVec3(std::cos(angle) * (b.max.x - center.x) + center.x,
                  std::sin(angle) * (b.max.y - center.y) + center.y, z);
}

// The extent of a cap: the whole rectangle of the bounds with no height, even where the ring does
// not reach its edges.
zkBounds FlattenedTo(const zkBounds& b, bool top) {
    zkBounds face = b;
    if (top) {
        face.min.z = b.max.z;
    } else {
        face.max.z = b.min.z;
    }
    return face;
}

}  // namespace

void zkTraceModel::InitBoneTopology() {
    SetTopology(*this, TRM_BONE, 5, BONE_EDGES, 9, BONE_POLYS, 6);
}

void zkTraceModel::InitDodecahedronTopology() {
    SetTopology(*this, TRM_DODECAHEDRON, 20, DODECAHEDRON_EDGES, 30, DODECAHEDRON_POLYS, 12);
}

void zkTraceModel::SetupOctahedron(const zkBounds& b) {
    if (type != TRM_OCTAHEDRON) {
        SetTopology(*this, TRM_OCTAHEDRON, 6, OCTAHEDRON_EDGES, 12, OCTAHEDRON_POLYS, 8);
    }
    const zkVec3 c = (b.min + b.max) * 0.5f;
    const zkVec3 h = b.max - c;
    // Even numbers take the plus side and odd numbers the minus side of x, y and z in turn;
    // OCTAHEDRON_EDGES depends on this order.
    verts[0] = c + zkVec3(h.x, 0, 0);
    verts[1] = c - zkVec3(h.x, 0, 0);
    verts[2] = c + zkVec3(0, h.y, 0);
    verts[3] = c - zkVec3(0, h.y, 0);
    verts[4] = c + zkVec3(0, 0, h.z);
    verts[5] = c - zkVec3(0, 0, h.z);
    offset = c;
    for (int i = 0; i < numPolys; i++) {
        SetPolygonPlaneAndBounds(*this, polys[i]);
    }
    bounds = b;
    // Comes last because the edge normals are built from the polygon normals set in the loop
    // above.
    ComputeEdgeNormals();
}

void zkTraceModel::SetupDodecahedron(const zkBounds& b) {
    if (type != TRM_DODECAHEDRON) {
        InitDodecahedronTopology();
    }
    const zkVec3 c = (b.min + b.max) * 0.5f;
    const zkVec3 s = (b.max - b.min) * DODECAHEDRON_SCALE;
    const zkVec3 a(DODECAHEDRON_A * s.x, DODECAHEDRON_A * s.y, DODECAHEDRON_A * s.z);
    const zkVec3 bb(DODECAHEDRON_B * s.x, DODECAHEDRON_B * s.y, DODECAHEDRON_B * s.z);
    const zkVec3 cc(DODECAHEDRON_C * s.x, DODECAHEDRON_C * s.y, DODECAHEDRON_C * s.z);
    // Within each group of vertices the plus sign of an axis comes first.
    for (int i = 0; i < 8; i++) {
        // The bits of i pick the signs: i = 5 (binary 101) gives -x, +y, -z.
        const float sx = (i & 4) ? -1.0f : 1.0f;
        const float sy = (i & 2) ? -1.0f : 1.0f;
        const float sz = (i & 1) ? -1.0f : 1.0f;
        verts[i] = c + zkVec3(sx * a.x, sy * a.y, sz * a.z);
    }
    for (int i = 0; i < 4; i++) {
        // The other twelve vertices each lie in a plane through the centre, with one axis at zero.
        // "first" signs the short coordinate (cc) and "second" the long one (bb), so vertex 9 is
        // at (-cc.x, +bb.y, 0) from the centre.
        const float first = (i & 1) ? -1.0f : 1.0f;
        const float second = (i & 2) ? -1.0f : 1.0f;
        verts[8 + i] = zkVec3(c.x + first * cc.x, c.y + second * bb.y, c.z);
        verts[12 + i] = zkVec3(c.x + second * bb.x, c.y, c.z + first * cc.z);
        verts[16 + i] = zkVec3(c.x, c.y + first * cc.y, c.z + second * bb.z);
    }
    offset = c;
    for (int i = 0; i < numPolys; i++) {
        SetPolygonPlaneAndBounds(*this, polys[i]);
    }
    bounds = b;
    ComputeEdgeNormals();
}

void zkTraceModel::SetupCylinder(const zkBounds& b, int numSides, bool halfStep) {
    int n = numSides < MIN_SIDES ? MIN_SIDES : numSides;
    // Each call passes its result on to the next, so several warnings can appear: 20 sides become
    // 16, then 10, and the last limit of 14 no longer matters.
    n = ClampSides(n, CYLINDER_MAX_VERT_SIDES, "WARNING: zkTraceModel::SetupCylinder: too many vertices\n");
    n = ClampSides(n, CYLINDER_MAX_EDGE_SIDES, "WARNING: zkTraceModel::SetupCylinder: too many sides\n");
    n = ClampSides(n, CYLINDER_MAX_POLY_SIDES, "WARNING: zkTraceModel::SetupCylinder: too many polygons\n");
    type = TRM_CYLINDER;
    numVerts = 2 * n;
    numEdges = 3 * n;
    numPolys = n + 2;
    const zkVec3 c = (b.min + b.max) * 0.5f;
    const float hz = b.max.z - c.z;
    offset = c;
    for (int i = 0; i < n; i++) {
        // With 4 sides the ring points sit at 0, 90, 180 and 270 degrees, on the axes. The half
        // step adds 45 degrees, which makes the sides parallel to the axes but keeps the corners
        // inside the bounds.
        const float angle = i * zkMath::TWO_PI / n + (halfStep ? zkMath::PI / n : 0.0f);
        verts[i] = RingPoint(b, c, angle, c.z - hz);
        verts[n + i] = RingPoint(b, c, angle, c.z + hz);
        const int next = (i + 1) % n;
        // Edge numbers come in three runs of n: bottom ring, top ring, uprights. For n = 4 these
        // are 1 to 4, 5 to 8 and 9 to 12. The zero normals are replaced by ComputeEdgeNormals at
        // the end.
        edges[i + 1] = {{i, next}, zkVec3(0, 0, 0)};
        edges[n + 1 + i] = {{n + i, n + next}, zkVec3(0, 0, 0)};
        edges[2 * n + 1 + i] = {{i, n + i}, zkVec3(0, 0, 0)};
        zkTraceModelPolygon& side = polys[i];
        side.numEdges = 4;
        // Along the bottom, up at the next corner, back along the top and down again. For n = 4
        // and i = 0 the edges 1, 10, -5, -9 visit vertices 0, 1, 5, 4.
        side.edges[0] = i + 1;
        side.edges[1] = 2 * n + 1 + next;
        side.edges[2] = -(n + 1 + i);
        side.edges[3] = -(2 * n + 1 + i);
    }
    // A second loop, because the plane of a side needs the next vertex, which the first loop may
    // not have placed yet.
    for (int i = 0; i < n; i++) {
        zkTraceModelPolygon& side = polys[i];
        const int next = (i + 1) % n;
        side.normal = FaceNormal(verts[i], verts[next], verts[n + i]);
        side.dist = side.normal * verts[i];
        side.bounds.Clear();
        side.bounds.AddPoint(verts[i]);
        side.bounds.AddPoint(verts[next]);
        side.bounds.min.z = c.z - hz;
        side.bounds.max.z = c.z + hz;
        // The bottom ring is walked backwards, so that the face looks down: for n = 4 the list is
        // -4, -3, -2, -1, visiting vertices 0, 3, 2, 1. The top ring runs forwards and looks up.
        polys[n].edges[i] = -(n - i);
        polys[n + 1].edges[i] = n + 1 + i;
    }
    polys[n].numEdges = n;
    polys[n].normal.Set(0, 0, -1);
    // The normal points down, which negates the height: a bottom at z = -2 has distance 2.
    polys[n].dist = -b.min.z;
    polys[n].bounds = FlattenedTo(b, false);
    polys[n + 1].numEdges = n;
    polys[n + 1].normal.Set(0, 0, 1);
    polys[n + 1].dist = b.max.z;
    polys[n + 1].bounds = FlattenedTo(b, true);
    // The bounds as given, not the extent of the ring, which can be smaller: with 3 sides and no
    // half step it reaches only halfway to the -x side.
    bounds = b;
    isConvex = true;
    ComputeEdgeNormals();
}

void zkTraceModel::SetupCone(const zkBounds& b, int numSides) {
    int n = numSides < MIN_SIDES ? MIN_SIDES : numSides;
    n = ClampSides(n, CONE_MAX_VERT_SIDES, "WARNING: zkTraceModel::SetupCone: too many vertices\n");
    n = ClampSides(n, CONE_MAX_EDGE_SIDES, "WARNING: zkTraceModel::SetupCone: too many edges\n");
    n = ClampSides(n, CONE_MAX_POLY_SIDES, "WARNING: zkTraceModel::SetupCone: too many polygons\n");
    type = TRM_CONE;
    numVerts = n + 1;
    numEdges = 2 * n;
    numPolys = n + 1;
    const zkVec3 c = (b.min + b.max) * 0.5f;
    const float hz = b.max.z - c.z;
    offset = c;
    // The apex stays on the z axis, not above the centre: callers build
    // cones on bounds centred on the origin.
    verts[n].Set(0, 0, c.z + hz);
    for (int i = 0; i < n; i++) {
        verts[i] = RingPoint(b, c, i * zkMath::TWO_PI / n, c.z - hz);
        edges[i + 1] = {{i, (i + 1) % n}, zkVec3(0, 0, 0)};
        // Edges n + 1 to 2n run from the base ring to the apex, which is vertex n.
        edges[n + 1 + i] = {{i, n}, zkVec3(0, 0, 0)};
    }
    for (int i = 0; i < n; i++) {
        zkTraceModelPolygon& side = polys[i];
        const int next = (i + 1) % n;
        side.numEdges = 3;
        // Along the base, up to the apex and back down. For n = 4 and i = 0 the edges 1, 6, -5
        // visit vertices 0, 1, 4.
        side.edges[0] = i + 1;
        side.edges[1] = n + 1 + next;
        side.edges[2] = -(n + 1 + i);
        side.normal = FaceNormal(verts[i], verts[next], verts[n]);
        side.dist = side.normal * verts[i];
        side.bounds.Clear();
        side.bounds.AddPoint(verts[i]);
        side.bounds.AddPoint(verts[next]);
        side.bounds.AddPoint(verts[n]);
        // The base ring backwards, as for the bottom of a cylinder, so that the base faces down.
        polys[n].edges[i] = -(n - i);
    }
    polys[n].numEdges = n;
    polys[n].normal.Set(0, 0, -1);
    polys[n].dist = -b.min.z;
    polys[n].bounds = FlattenedTo(b, false);
    bounds = b;
    isConvex = true;
    ComputeEdgeNormals();
}

void zkTraceModel::SetupBone(float length, float width) {
    if (type != TRM_BONE) {
        InitBoneTopology();
    }
    offset.Zero();
    // The tips lie on the z axis and the middle triangle in the plane z = 0. The triangle is not
    // centred in y: a width of 8 spans y from -4 to 2, and the bounds below follow it.
    verts[0].Set(0, 0, -length * 0.5f);
    verts[1].Set(0, -width * 0.5f, 0);
    verts[2].Set(width * 0.5f, width * 0.25f, 0);
    verts[3].Set(-width * 0.5f, width * 0.25f, 0);
    verts[4].Set(0, 0, length * 0.5f);
    bounds.min.Set(-width * 0.5f, -width * 0.5f, -length * 0.5f);
    bounds.max.Set(width * 0.5f, width * 0.25f, length * 0.5f);
    // The shape is mirrored in x and z: two faces give all six normals.
    const zkVec3 n0 = FaceNormal(verts[0], verts[2], verts[1]);
    const zkVec3 n1 = FaceNormal(verts[0], verts[3], verts[2]);
    polys[0].normal = n0;
    polys[1].normal = n1;
    // The sign changes must match the order of BONE_POLYS: face 2 mirrors face 0 in x, face 3
    // mirrors it in z, face 4 mirrors face 1 in z, and face 5 mirrors face 0 in both.
    polys[2].normal.Set(-n0.x, n0.y, n0.z);
    polys[3].normal.Set(n0.x, n0.y, -n0.z);
    polys[4].normal.Set(n1.x, n1.y, -n1.z);
    polys[5].normal.Set(-n0.x, n0.y, -n0.z);
    for (int i = 0; i < numPolys; i++) {
        zkTraceModelPolygon& poly = polys[i];
        // Either end of the edge lies on the plane, so the sign of the edge number does not matter
        // here.
        poly.dist = poly.normal * verts[edges[std::abs(poly.edges[0])].v[0]];
        poly.bounds.Clear();
        for (int j = 0; j < poly.numEdges; j++) {
            poly.bounds.AddPoint(verts[StartVertex(poly.edges[j])]);
        }
    }
    ComputeEdgeNormals();
}

void zkTraceModel::SetupPolygon(const zkVec3* points, int count) {
    // A negative count becomes 0. The limit of 10 lets MakePolygonVolume build its 30 edges from
    // any polygon made here.
    const int n = ClampSides(count < 0 ? 0 : count, POLYGON_MAX_POINTS,
                             "WARNING: zkTraceModel::SetupPolygon: too many vertices\n");
    type = TRM_POLYGON;
    numVerts = n;
    numEdges = n;
    numPolys = 2;
    polys[0].numEdges = n;
    polys[1].numEdges = n;
    polys[0].normal.Zero();
    if (n >= MIN_SIDES) {
        // The first three points alone set the plane; the others are taken to lie on it.
        polys[0].normal = FaceNormal(points[0], points[1], points[2]);
    }
    polys[0].dist = n > 0 ? polys[0].normal * points[0] : 0.0f;
    // The second face is the same outline seen from behind, with the plane negated.
    polys[1].normal = -polys[0].normal;
    polys[1].dist = -polys[0].dist;
    polys[0].bounds.Clear();
    zkVec3 sum(0, 0, 0);
    for (int j = 0; j < n; j++) {
        const int next = (j + 1) % n;
        verts[j] = points[j];
        edges[j + 1].v[0] = j;
        edges[j + 1].v[1] = next;
        // Points outward within the plane of the polygon: for a +z normal and an edge from (0,0)
        // to (1,0) it is (0,-1,0). Two points in the same place give a zero normal.
        edges[j + 1].normal = Normalized(polys[0].normal.Cross(points[j] - points[next]));
        polys[0].edges[j] = j + 1;
        // Backwards for the rear face: with 3 points the list is -3, -2, -1, visiting vertices 0,
        // 2, 1.
        polys[1].edges[j] = -(n - j);
        polys[0].bounds.AddPoint(points[j]);
        sum += points[j];
    }
    polys[1].bounds = polys[0].bounds;
    bounds = polys[0].bounds;
    // The average of the corners, which need not be the centre of the area. Without points the sum
    // stays zero and nothing is divided.
    offset = n > 0 ? sum / static_cast<float>(n) : sum;
    isConvex = false;
}

void zkTraceModel::SetupPolygonFromWinding(const zkWinding& winding) {
    // SetupPolygon reads no more than its limit of points; the count is
    // passed whole so that an over-long winding still warns.
    zkVec3 points[POLYGON_MAX_POINTS];
    const int copied = winding.numPoints < POLYGON_MAX_POINTS ? winding.numPoints : POLYGON_MAX_POINTS;
    for (int i = 0; i < copied; i++) {
        // Only the position is taken; the texture coordinates s and t are dropped.
        points[i].Set(winding.p[i].x, winding.p[i].y, winding.p[i].z);
    }
    SetupPolygon(points, winding.numPoints);
}

void zkTraceModel::MakePolygonVolume(zkTraceModel& dest, float thickness) const {
    const int n = numVerts;
    // The copy brings the front face, its n vertices and edges 1 to n. The loop adds the rear
    // vertices, the rear edges n + 1 to 2n, the connecting edges 2n + 1 to 3n and the side faces.
    dest = *this;
    dest.type = TRM_POLYGONVOLUME;
    dest.numVerts = 2 * n;
    dest.numEdges = 3 * n;
    dest.numPolys = n + 2;
    const zkVec3 normal = polys[0].normal;
    for (int a = 0; a < n; a++) {
        const int next = (a + 1) % n;
        dest.verts[n + a] = dest.verts[a] - normal * thickness;
        dest.edges[n + 1 + a].v[0] = n + a;
        dest.edges[n + 1 + a].v[1] = n + next;
        dest.edges[2 * n + 1 + a].v[0] = a;
        dest.edges[2 * n + 1 + a].v[1] = n + a;
        dest.polys[1].edges[a] = -(n + 1 + a);
        zkTraceModelPolygon& side = dest.polys[2 + a];
        side.numEdges = 4;
        // Runs against the front face along the shared edge, down to the rear and back up. For n =
        // 4 and a = 0 the edges -1, 9, 5, -10 visit vertices 1, 0, 4, 5.
        side.edges[0] = -(a + 1);
        side.edges[1] = 2 * n + 1 + a;
        side.edges[2] = n + 1 + a;
        side.edges[3] = -(2 * n + 1 + next);
        side.normal = Normalized((dest.verts[next] - dest.verts[a]).Cross(normal));
        side.dist = side.normal * dest.verts[a];
    }
    // The rear normal is still right, but its plane has moved: a front at distance 5 with
    // thickness 1 puts the rear at -4.
    dest.polys[1].dist = dest.polys[1].normal * dest.verts[n];
    dest.ComputeEdgeNormals();
}
