/*
 * Tests zkTraceModel from setup to use: the shape builders, edge normals, mass properties,
 * translation, shrinking and equality. Models store polygons as lists of signed edge numbers
 * starting at 1, where a negative number means the edge is walked from its second vertex to its
 * first. Most shape tests run a builder and then pass the result to shared helpers, which check
 * that the surface is closed and convex or compare its mass and inertia with analytic values.
 * Warnings are read from the shared test host, so tests that check them clear its output just
 * before the call under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "baselib/geometry/TraceModel.h"
#include "baselib/geometry/Winding.h"
#include "tests/support/TestHost.h"

namespace {

// Each of the six sides lies at a different distance from the origin, so a mix-up between two
// faces shows in the plane distances.
const zkBounds BOX(zkVec3(-1, -2, -3), zkVec3(4, 5, 6));

TEST(TraceModel, StartsEmptyWithZeroBounds) {
    zkTraceModel trm;
    EXPECT_EQ(trm.type, TRM_INVALID);
    EXPECT_EQ(trm.numVerts + trm.numEdges + trm.numPolys, 0);
    EXPECT_EQ(trm.bounds.min, zkVec3(0, 0, 0));
    EXPECT_TRUE(trm.IsEmpty());
}

TEST(TraceModel, TheBoxConstructorFitsTheBoxToTheBounds) {
    zkTraceModel trm(BOX);
    EXPECT_EQ(trm.type, TRM_BOX);
    EXPECT_EQ(trm.numVerts, 8);
    EXPECT_EQ(trm.numEdges, 12);
    EXPECT_EQ(trm.numPolys, 6);
    EXPECT_TRUE(trm.isConvex);
    EXPECT_FALSE(trm.IsEmpty());
    // The midpoint of the bounds: (-1 + 4) / 2 = 1.5 on x, and likewise (-2 + 5) / 2 and (-3 + 6)
    // / 2 on y and z.
    EXPECT_EQ(trm.offset, zkVec3(1.5f, 1.5f, 1.5f));
    EXPECT_EQ(trm.verts[0], zkVec3(-1, -2, -3));
    EXPECT_EQ(trm.verts[1], zkVec3(4, -2, -3));
    EXPECT_EQ(trm.verts[2], zkVec3(4, 5, -3));
    EXPECT_EQ(trm.verts[3], zkVec3(-1, 5, -3));
    EXPECT_EQ(trm.verts[6], zkVec3(4, 5, 6));
    // Faces come in the order -z, +z, -y, +x, +y, -x. A face on the minimum side has a negative
    // normal, so its distance is the negated minimum: -z at z = -3 gives 3.
    const float dists[6] = {3, 6, 2, 4, 5, 1};
    for (int i = 0; i < 6; i++) {
        const zkTraceModelPolygon& poly = trm.polys[i];
        EXPECT_EQ(poly.dist, dists[i]) << i;
        // Every corner of the face lies on its plane.
        for (int j = 0; j < poly.numEdges; j++) {
            const int e = poly.edges[j];
            // A negative edge number is walked backwards, so its start is v[1]. For example, -4
            // starts at edges[4].v[1].
            const zkVec3& start = trm.verts[trm.edges[std::abs(e)].v[e < 0 ? 1 : 0]];
            EXPECT_FLOAT_EQ(poly.normal * start, poly.dist) << i << " " << j;
        }
    }
    EXPECT_EQ(trm.polys[0].bounds.max.z, -3.0f);
    EXPECT_EQ(trm.polys[3].bounds.min.x, 4.0f);
    EXPECT_EQ(trm.polys[5].bounds.max.x, -1.0f);
}

TEST(TraceModel, BoxEdgesJoinTwoPerpendicularFacesWithoutSharpEdges) {
    zkTraceModel trm;
    trm.InitBoxTopology();
    EXPECT_EQ(trm.ComputeEdgeNormals(), 0);
    // Faces -z and -y meet at edge 1: the normal is their sum.
    EXPECT_EQ(trm.edges[1].normal, zkVec3(0, -1, -1));
    for (int i = 1; i <= 12; i++) {
        // Two perpendicular unit normals add up to a vector of length sqrt(1 + 1). Edge 0 is left
        // out because real edges start at 1.
        EXPECT_FLOAT_EQ(trm.edges[i].normal.Length(), std::sqrt(2.0f)) << i;
    }
}

TEST(TraceModel, OppositeFacesMakeSharpEdgesOfLengthTenThirds) {
    // A triangle and its back face share all three edges.
    zkTraceModel trm;
    // Built by hand, so the test fills in the counts, edges, normals and polygon lists that the
    // edge normals are derived from.
    trm.type = TRM_CUSTOM;
    trm.numVerts = 3;
    trm.verts[0] = zkVec3(0, 0, 0);
    trm.verts[1] = zkVec3(1, 0, 0);
    trm.verts[2] = zkVec3(0, 1, 0);
    trm.numEdges = 3;
    for (int i = 0; i < 3; i++) {
        trm.edges[i + 1].v[0] = i;
        trm.edges[i + 1].v[1] = (i + 1) % 3;
    }
    trm.numPolys = 2;
    trm.polys[0].normal = zkVec3(0, 0, 1);
    trm.polys[0].numEdges = 3;
    trm.polys[1].normal = zkVec3(0, 0, -1);
    trm.polys[1].numEdges = 3;
    for (int i = 0; i < 3; i++) {
        trm.polys[0].edges[i] = i + 1;
        // The back face lists -3, -2, -1: the same edges in reverse order and direction, which
        // walks 0 -> 2 -> 1 -> 0 and keeps the loop chained.
        trm.polys[1].edges[i] = -(3 - i);
    }
    // Returns the number of sharp edges. The two face normals cancel to zero when added, so the
    // sum used for box edges would give no direction here.
    EXPECT_EQ(trm.GenerateEdgeNormals(), 3);
    for (int i = 1; i <= 3; i++) {
        EXPECT_NEAR(trm.edges[i].normal.Length(), 10.0f / 3.0f, 1e-5f);
        EXPECT_NEAR(trm.edges[i].normal.z, 0.0f, 1e-6f);
    }
    // Edge 1 runs along +x at y = 0: its normal points away from the triangle.
    EXPECT_LT(trm.edges[1].normal.y, 0.0f);
}

TEST(TraceModel, SetupBoxKeepsTheTopologyAndMovesTheShape) {
    zkTraceModel trm(BOX);
    const zkVec3 normal = trm.edges[5].normal;
    trm.SetupBox(zkBounds(zkVec3(0, 0, 0), zkVec3(1, 1, 1)));
    EXPECT_EQ(trm.edges[5].normal, normal);
    // Vertices 4 to 7 repeat the order of 0 to 3 at the upper z, so 7 lies above 3, at minimum x
    // and maximum y.
    EXPECT_EQ(trm.verts[7], zkVec3(0, 1, 1));
    EXPECT_EQ(trm.polys[1].dist, 1.0f);
    zkTraceModel copy = trm;
    EXPECT_EQ(copy.verts[7], trm.verts[7]);
}

TEST(TraceModel, EmptyMeansNoExtentOnAnyAxis) {
    zkTraceModel trm;
    // The point is away from the origin, so emptiness has to come from equal minimum and maximum,
    // not from zero bounds.
    trm.bounds = zkBounds(zkVec3(1, 1, 1), zkVec3(1, 1, 1));
    EXPECT_TRUE(trm.IsEmpty());
    trm.bounds.max.z = 2;
    EXPECT_FALSE(trm.IsEmpty());
}

// ---- Closed shapes: topology, planes and volume ----

constexpr float PI_F = 3.14159265f;
const zkBounds CENTRED(zkVec3(-2, -3, -4), zkVec3(2, 3, 4));

// Returns a copy of the lines the host has captured so far. They pile up across calls until
// common.Clear() is called.
std::vector<std::string> PrintedLines() {
    return TestHost().common.lines;
}

bool Holds(const zkBounds& b, const zkVec3& v) {
    constexpr float EPSILON = 1e-5f;
    for (int i = 0; i < 3; i++) {
        if (v[i] < b.min[i] - EPSILON || v[i] > b.max[i] + EPSILON) {
            return false;
        }
    }
    return true;
}

// With density 1 the mass equals the volume. This holds only for solids that have volume: flat
// solids report a default mass of 1, and a plain polygon is weighed as a prism of unit thickness.
double Volume(const zkTraceModel& trm) {
    float mass = 0;
    zkVec3 center;
    zkMat3 inertia;
    trm.GetMassProperties(1.0f, mass, center, inertia);
    return mass;
}

// Every edge used once each way, polygon edges chained, every vertex on its
// polygons' planes and behind all the others, bounds holding the vertices
// (Shrink leaves the bounds as they were).
void ExpectClosedConvex(const zkTraceModel& trm, float epsilon, bool checkBounds = true) {
    // One extra slot, because edge numbers run from 1 to numEdges and slot 0 stays unused.
    std::vector<int> forward(trm.numEdges + 1, 0), backward(trm.numEdges + 1, 0);
    for (int i = 0; i < trm.numPolys; i++) {
        const zkTraceModelPolygon& poly = trm.polys[i];
        EXPECT_NEAR(poly.normal.Length(), 1.0f, 1e-5f) << "polygon " << i;
        for (int j = 0; j < poly.numEdges; j++) {
            const int e = poly.edges[j];
            // Guards the counters indexed on the next line. A failure leaves only this helper; the
            // calling test goes on.
            ASSERT_TRUE(e != 0 && std::abs(e) <= trm.numEdges) << i << " " << j;
            (e > 0 ? forward : backward)[std::abs(e)]++;
            // The modulo joins the last edge of the polygon back to its first, so the list has to
            // form a loop.
            EXPECT_EQ(trm.EndVertex(e), trm.StartVertex(poly.edges[(j + 1) % poly.numEdges])) << i << " " << j;
            const zkVec3& v = trm.verts[trm.StartVertex(e)];
            EXPECT_NEAR(poly.normal * v, poly.dist, epsilon) << i << " " << j;
            EXPECT_TRUE(!checkBounds || Holds(poly.bounds, v)) << i << " " << j;
        }
        for (int k = 0; k < trm.numVerts; k++) {
            // No vertex may lie in front of a face plane by more than epsilon, which is what makes
            // the solid convex.
            EXPECT_LE(poly.normal * trm.verts[k] - poly.dist, epsilon) << "polygon " << i << " vertex " << k;
        }
    }
    for (int e = 1; e <= trm.numEdges; e++) {
        // One use in each direction means that exactly two polygons meet at the edge with matching
        // orientation. A hole would leave a count at 0, and a flipped face would give 2 and 0.
        EXPECT_EQ(forward[e], 1) << "edge " << e;
        EXPECT_EQ(backward[e], 1) << "edge " << e;
    }
    EXPECT_TRUE(trm.isConvex);
}

// Converts the circumradius R to the edge length a = 4R / (sqrt(3) (1 + sqrt(5))), then applies V
// = (15 + 7 sqrt(5)) / 4 * a^3. For R = 1.0705, a is about 0.764 and V about 3.416.
double RegularDodecahedronVolume(double circumradius) {
    const double edge = circumradius * 4.0 / (std::sqrt(3.0) * (1.0 + std::sqrt(5.0)));
    return (15.0 + 7.0 * std::sqrt(5.0)) / 4.0 * edge * edge * edge;
}

struct ShapeCase {
    const char* name;
    std::function<void(zkTraceModel&)> setup;
    int type, numVerts, numEdges, numPolys;
    double volume;
};

TEST(TraceModel, SetupShapesAreClosedConvexSolidsOfTheExpectedVolume) {
    // Area of a hexagon inscribed in an ellipse with half axes 2 and 3: 6 / 2 * sin(60 degrees) *
    // 2 * 3, about 15.59. Over the height of 8 the cylinder holds about 124.7 and the cone a third
    // of that. Turning the ring by half a step keeps the area, so both cylinders expect the same
    // volume.
    const double ringArea6 = 3.0 * std::sin(2.0 * PI_F / 6.0) * 2.0 * 3.0;
    const ShapeCase cases[] = {
        {"box", [](zkTraceModel& t) { t.SetupBox(CENTRED); }, TRM_BOX, 8, 12, 6, 4.0 * 6 * 8},
        {"octahedron", [](zkTraceModel& t) { t.SetupOctahedron(CENTRED); }, TRM_OCTAHEDRON, 6, 12, 8,
         4.0 / 3.0 * 2 * 3 * 4},
        {"dodecahedron", [](zkTraceModel& t) { t.SetupDodecahedron(zkBounds(zkVec3(1, 1, 1), zkVec3(3, 3, 3))); },
         TRM_DODECAHEDRON, 20, 30, 12, RegularDodecahedronVolume(2.0 * 0.53523314 * 0.57735026 * std::sqrt(3.0))},
        {"cylinder", [](zkTraceModel& t) { t.SetupCylinder(CENTRED, 6, false); }, TRM_CYLINDER, 12, 18, 8,
         ringArea6 * 8},
        {"cylinder half step", [](zkTraceModel& t) { t.SetupCylinder(CENTRED, 6, true); }, TRM_CYLINDER, 12, 18, 8,
         ringArea6 * 8},
        {"cone", [](zkTraceModel& t) { t.SetupCone(CENTRED, 6); }, TRM_CONE, 7, 12, 7, ringArea6 * 8 / 3},
        {"bone", [](zkTraceModel& t) { t.SetupBone(10, 4); }, TRM_BONE, 5, 9, 6, 3.0 * 4 * 4 / 8 * 10 / 3},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        zkTraceModel trm;
        c.setup(trm);
        EXPECT_EQ(trm.type, c.type);
        EXPECT_EQ(trm.numVerts, c.numVerts);
        EXPECT_EQ(trm.numEdges, c.numEdges);
        EXPECT_EQ(trm.numPolys, c.numPolys);
        ExpectClosedConvex(trm, 1e-4f);
        // The tolerance grows with the volume, so the box of 192 and the dodecahedron of about 3.4
        // are held to the same relative accuracy.
        EXPECT_NEAR(Volume(trm), c.volume, c.volume * 1e-4);
        for (int i = 0; i < trm.numVerts; i++) {
            EXPECT_TRUE(Holds(trm.bounds, trm.verts[i])) << i;
        }
        // No two faces of these shapes are nearly opposite.
        EXPECT_EQ(trm.ComputeEdgeNormals(), 0);
    }
}

TEST(TraceModel, TheHalfStepTurnsTheCylinderRingByHalfASide) {
    zkTraceModel trm;
    trm.SetupCylinder(CENTRED, 4, true);
    // A quarter turn per side makes half a step 45 degrees, so the first corner is at (2 cos 45, 3
    // sin 45) instead of (2, 0).
    EXPECT_NEAR(trm.verts[0].x, 2.0f * std::cos(PI_F / 4), 1e-5f);
    EXPECT_NEAR(trm.verts[0].y, 3.0f * std::sin(PI_F / 4), 1e-5f);
    EXPECT_EQ(trm.verts[0].z, -4.0f);
    // The bottom ring comes first, so with 4 sides vertex 4 starts the top ring. Polygons follow a
    // similar pattern: the sides are 0 to 3, the bottom cap is 4 and the top cap is 5.
    EXPECT_EQ(trm.verts[4].z, 4.0f);
    EXPECT_EQ(trm.polys[5].dist, 4.0f);
    EXPECT_EQ(trm.polys[4].bounds.max.z, -4.0f);
}

TEST(TraceModel, AConeKeepsItsApexOnTheZAxisForOffCentreBounds) {
    zkTraceModel trm;
    trm.SetupCone(zkBounds(zkVec3(10, 20, 0), zkVec3(12, 24, 2)), 4);
    // The apex follows the 4 base vertices. The base ring is centred on the bounds, at (11, 22)
    // with half axes 1 and 2, so its corners reach x = 12 and y = 24 while the apex stays at x = y
    // = 0.
    EXPECT_EQ(trm.verts[4], zkVec3(0, 0, 2));
    EXPECT_EQ(trm.offset, zkVec3(11, 22, 1));
    EXPECT_NEAR(trm.verts[0].x, 12.0f, 1e-5f);
    EXPECT_NEAR(trm.verts[1].y, 24.0f, 1e-5f);
}

struct ClampCase {
    bool cone;
    int requested;
    int sides;
    std::vector<std::string> warnings;
};

TEST(TraceModel, SideCountsAreClampedWithOneWarningPerExceededLimit) {
    const std::string cyl = "WARNING: zkTraceModel::SetupCylinder: too many ";
    const std::string cone = "WARNING: zkTraceModel::SetupCone: too many ";
    // A cone of n sides needs n + 1 vertices, 2n edges and n + 1 polygons; a cylinder needs 2n, 3n
    // and n + 2. So a cone of 16 sides exceeds only the polygon limit, with 17, while one of 40
    // exceeds all three. Counts below 3 are raised to 3 without a warning.
    const ClampCase cases[] = {
        {true, 20, 15, {cone + "edges", cone + "polygons"}},
        {true, 40, 15, {cone + "vertices", cone + "edges", cone + "polygons"}},
        {true, 16, 15, {cone + "polygons"}},
        {true, 15, 15, {}},
        {true, 2, 3, {}},
        {false, 11, 10, {cyl + "sides"}},
        {false, 20, 10, {cyl + "vertices", cyl + "sides"}},
        {false, 10, 10, {}},
        {false, -1, 3, {}},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE((c.cone ? "cone " : "cylinder ") + std::to_string(c.requested));
        // The host is shared, so lines left by the previous case would otherwise count towards
        // this one.
        TestHost().common.Clear();
        zkTraceModel trm;
        if (c.cone) {
            trm.SetupCone(CENTRED, c.requested);
            EXPECT_EQ(trm.numVerts, c.sides + 1);
            EXPECT_EQ(trm.numPolys, c.sides + 1);
        } else {
            trm.SetupCylinder(CENTRED, c.requested, false);
            EXPECT_EQ(trm.numVerts, 2 * c.sides);
            EXPECT_EQ(trm.numPolys, c.sides + 2);
        }
        // Compares whole lists, so the order of the warnings matters as well as their text.
        EXPECT_EQ(PrintedLines(), c.warnings);
        ExpectClosedConvex(trm, 1e-4f);
    }
}

TEST(TraceModel, SetupsOfTheSameTypeKeepTheirTables) {
    zkTraceModel trm;
    trm.SetupOctahedron(CENTRED);
    // The same triangle walked from another corner.
    const int rotated[3] = {-8, -12, -10};
    for (int j = 0; j < 3; j++) {
        trm.polys[7].edges[j] = rotated[j];
    }
    trm.SetupOctahedron(zkBounds(zkVec3(0, 0, 0), zkVec3(2, 2, 2)));
    EXPECT_EQ(trm.polys[7].edges[0], -8);
    EXPECT_EQ(trm.offset, zkVec3(1, 1, 1));
    ExpectClosedConvex(trm, 1e-5f);
    // Passing through another type replaces the tables, so the next octahedron has to build its
    // own again and the planted order is gone.
    trm.SetupDodecahedron(CENTRED);
    trm.SetupOctahedron(CENTRED);
    EXPECT_EQ(trm.polys[7].edges[0], -10);
}

// ---- Polygons ----

const zkVec3 SQUARE[4] = {zkVec3(0, 0, 0), zkVec3(2, 0, 0), zkVec3(2, 2, 0), zkVec3(0, 2, 0)};

TEST(TraceModel, APolygonIsTwoSidedWithOutwardInPlaneEdgeNormals) {
    zkTraceModel trm;
    trm.SetupPolygon(SQUARE, 4);
    EXPECT_EQ(trm.type, TRM_POLYGON);
    EXPECT_FALSE(trm.isConvex);
    EXPECT_EQ(trm.numPolys, 2);
    EXPECT_EQ(trm.polys[0].normal, zkVec3(0, 0, 1));
    EXPECT_EQ(trm.polys[1].normal, zkVec3(0, 0, -1));
    EXPECT_EQ(trm.offset, zkVec3(1, 1, 0));
    EXPECT_EQ(trm.bounds.max, zkVec3(2, 2, 0));
    EXPECT_EQ(trm.polys[1].bounds.min, zkVec3(0, 0, 0));
    // Edge 1 runs along y = 0: outward is -y.
    EXPECT_EQ(trm.edges[1].normal, zkVec3(0, -1, 0));
    EXPECT_EQ(trm.edges[2].normal, zkVec3(1, 0, 0));
    // The back face walks the front face's edges in reverse order and direction, so each edge is
    // used once each way although the model is flat.
    const int back[4] = {-4, -3, -2, -1};
    for (int j = 0; j < 4; j++) {
        EXPECT_EQ(trm.polys[0].edges[j], j + 1);
        EXPECT_EQ(trm.polys[1].edges[j], back[j]);
    }
}

TEST(TraceModel, APolygonOfElevenPointsKeepsTheFirstTen) {
    zkVec3 points[11];
    for (int i = 0; i < 11; i++) {
        const float angle = 2.0f * PI_F * i / 11;
        points[i].Set(std::cos(angle), std::sin(angle), 0);
    }
    TestHost().common.Clear();
    zkTraceModel trm;
    trm.SetupPolygon(points, 11);
    EXPECT_EQ(PrintedLines(), std::vector<std::string>{"WARNING: zkTraceModel::SetupPolygon: too many vertices"});
    EXPECT_EQ(trm.numVerts, 10);
    EXPECT_EQ(trm.numEdges, 10);
    EXPECT_EQ(trm.verts[9], points[9]);
    // The tenth edge has to close the loop at vertex 0 rather than lead to the dropped eleventh
    // point.
    EXPECT_EQ(trm.edges[10].v[1], 0);
}

// Builds n points on a unit circle at z = 1. The s and t values are unlike any position, so they
// would show up if they were taken for coordinates. Room for the points is reserved before
// numPoints is set and the points are written.
zkWinding CircleWinding(int n) {
    zkWinding w;
    w.Reallocate(n, false);
    w.numPoints = n;
    for (int i = 0; i < n; i++) {
        const float angle = 2.0f * PI_F * i / n;
        w.p[i].x = std::cos(angle);
        w.p[i].y = std::sin(angle);
        w.p[i].z = 1.0f;
        w.p[i].s = 9.0f;
        w.p[i].t = 9.0f;
    }
    return w;
}

TEST(TraceModel, AWindingGivesThePolygonOfItsPositions) {
    // Four points fit, while 11 exceed the limit of 10, so the second case also checks that both
    // routes cut the polygon in the same way.
    for (const int n : {4, 11}) {
        SCOPED_TRACE(n);
        const zkWinding w = CircleWinding(n);
        zkVec3 points[11];
        for (int i = 0; i < n; i++) {
            points[i].Set(w.p[i].x, w.p[i].y, w.p[i].z);
        }
        zkTraceModel direct;
        direct.SetupPolygon(points, n);
        // Cleared after the direct setup, which gives its own warning for 11 points; only the
        // winding's warning is counted.
        TestHost().common.Clear();
        zkTraceModel fromWinding;
        fromWinding.SetupPolygonFromWinding(w);
        EXPECT_EQ(PrintedLines().size(), n > 10 ? 1u : 0u);
        EXPECT_TRUE(fromWinding == direct);
        EXPECT_EQ(fromWinding.polys[0].normal, direct.polys[0].normal);
    }
}

TEST(TraceModel, APolygonOfFewerThanThreePointsKeepsAZeroNormal) {
    zkTraceModel trm;
    trm.SetupPolygon(SQUARE, 2);
    EXPECT_EQ(trm.numVerts, 2);
    EXPECT_EQ(trm.polys[0].normal, zkVec3(0, 0, 0));
    // The centre of the two points (0, 0, 0) and (2, 0, 0). The model is then set up again with no
    // points, where this offset must not survive.
    EXPECT_EQ(trm.offset, zkVec3(1, 0, 0));
    trm.SetupPolygon(SQUARE, 0);
    EXPECT_EQ(trm.numVerts, 0);
    EXPECT_EQ(trm.offset, zkVec3(0, 0, 0));
}

TEST(TraceModel, APolygonVolumeIsAClosedPrismBehindThePolygon) {
    zkTraceModel polygon;
    polygon.SetupPolygon(SQUARE, 4);
    zkTraceModel volume;
    polygon.MakePolygonVolume(volume, 3.0f);
    EXPECT_EQ(volume.type, TRM_POLYGONVOLUME);
    EXPECT_EQ(volume.numVerts, 8);
    EXPECT_EQ(volume.numEdges, 12);
    EXPECT_EQ(volume.numPolys, 6);
    // Vertices 4 to 7 are the polygon's corners moved 3 units against its +z normal, so 6 is
    // corner 2 at z = -3. The back cap faces -z there, which gives it a distance of 3.
    EXPECT_EQ(volume.verts[6], zkVec3(2, 2, -3));
    EXPECT_EQ(volume.polys[1].dist, 3.0f);
    // Copied from the polygon, not recomputed.
    EXPECT_EQ(volume.bounds.min.z, 0.0f);
    volume.isConvex = true;
    std::vector<int> uses(13, 0);
    for (int i = 0; i < volume.numPolys; i++) {
        for (int j = 0; j < volume.polys[i].numEdges; j++) {
            const int e = volume.polys[i].edges[j];
            // Packs both directions into one number: forward uses add 1 and backward uses add 100.
            // Only one use of each kind gives the 101 expected below; two forward uses would give
            // 2.
            uses[std::abs(e)] += e > 0 ? 1 : 100;
            const zkVec3& v = volume.verts[volume.StartVertex(e)];
            EXPECT_NEAR(volume.polys[i].normal * v, volume.polys[i].dist, 1e-5f) << i;
        }
    }
    for (int e = 1; e <= 12; e++) {
        EXPECT_EQ(uses[e], 101) << "edge " << e;
    }
    // A 2 x 2 square with a depth of 3.
    EXPECT_NEAR(Volume(volume), 12.0, 1e-4);
}

// ---- Mass properties ----

void ExpectTensor(const zkMat3& actual, const float (&expected)[3][3]) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            EXPECT_NEAR(actual[i][j], expected[i][j], 1e-5f) << i << "," << j;
        }
    }
}

TEST(TraceModel, AUnitCubeHasUnitMassAndASixthOnTheDiagonal) {
    zkTraceModel trm(zkBounds(zkVec3(0, 0, 0), zkVec3(1, 1, 1)));
    float mass = 0;
    zkVec3 center;
    zkMat3 inertia;
    trm.GetMassProperties(1.0f, mass, center, inertia);
    EXPECT_NEAR(mass, 1.0f, 1e-6f);
    EXPECT_NEAR(center.x, 0.5f, 1e-6f);
    EXPECT_NEAR(center.y, 0.5f, 1e-6f);
    EXPECT_NEAR(center.z, 0.5f, 1e-6f);
    // m / 12 * (1 + 1) with m = 1. The zeros off the diagonal show that the tensor is taken about
    // the centre of mass: about the corner at the origin, the cube would have products of inertia.
    const float sixth = 1.0f / 6.0f;
    ExpectTensor(inertia, {{sixth, 0, 0}, {0, sixth, 0}, {0, 0, sixth}});
}

TEST(TraceModel, ABoxInertiaMatchesTheAnalyticTensorAboutItsCentre) {
    // 2 x 1 x 1 away from the origin, density 3: m = 6, I = m/12 (b^2 + c^2).
    zkTraceModel trm(zkBounds(zkVec3(1, 2, 3), zkVec3(3, 3, 4)));
    float mass = 0;
    zkVec3 center;
    zkMat3 inertia;
    trm.GetMassProperties(3.0f, mass, center, inertia);
    EXPECT_NEAR(mass, 6.0f, 1e-5f);
    EXPECT_NEAR((center - zkVec3(2, 2.5f, 3.5f)).Length(), 0.0f, 1e-5f);
    // With m / 12 = 0.5, the long x axis gets 0.5 * (1 + 1) = 1, and y and z get 0.5 * (1 + 4) =
    // 2.5.
    ExpectTensor(inertia, {{1.0f, 0, 0}, {0, 2.5f, 0}, {0, 0, 2.5f}});
}

TEST(TraceModel, APolygonWeighsAsAUnitThickPrismWithTheRotatedTensor) {
    // A 2 x 1 rectangle turned 45 degrees in xy: the 2 x 1 x 1 prism has
    // products of inertia.
    const float s = std::sqrt(0.5f);
    const zkVec3 points[4] = {zkVec3(0, 0, 0), zkVec3(2 * s, 2 * s, 0), zkVec3(s, 3 * s, 0), zkVec3(-s, s, 0)};
    zkTraceModel trm;
    trm.SetupPolygon(points, 4);
    float mass = 0;
    zkVec3 center;
    zkMat3 inertia;
    trm.GetMassProperties(1.0f, mass, center, inertia);
    EXPECT_NEAR(mass, 2.0f, 1e-5f);
    // Extruded against the +z normal: the prism spans z from -1 to 0.
    EXPECT_NEAR(center.z, -0.5f, 1e-5f);
    EXPECT_NEAR(center.x, 0.5f * s, 1e-5f);
    EXPECT_NEAR(center.y, 1.5f * s, 1e-5f);
    // Principal moments m/12 (a^2 + b^2): 1/3 along the long axis (1, 1)/sqrt2,
    // 5/6 across it and about z.
    const float lengthwise = 2.0f / 12 * 2, across = 2.0f / 12 * 5;
    // Turning the tensor by 45 degrees puts the mean of the two in-plane moments on the diagonal
    // and half their difference off it: (1/3 + 5/6) / 2 = 7/12 and (1/3 - 5/6) / 2 = -1/4. The z
    // moment is unchanged because the turn is about z.
    const float diag = (lengthwise + across) / 2, product = (lengthwise - across) / 2;
    ExpectTensor(inertia, {{diag, product, 0}, {product, diag, 0}, {0, 0, across}});
}

// A solid without volume: unit mass at the origin with the identity tensor.
void ExpectUnitDefaults(const zkTraceModel& trm) {
    float mass = 0;
    // The outputs start at other values, so leaving them untouched fails the test. The density of
    // 2 shows that the default mass does not scale with it.
    zkVec3 center(5, 5, 5);
    zkMat3 inertia;
    trm.GetMassProperties(2.0f, mass, center, inertia);
    EXPECT_EQ(mass, 1.0f);
    EXPECT_EQ(center, zkVec3(0, 0, 0));
    EXPECT_EQ(inertia, mat3Identity);
}

TEST(TraceModel, AFlatSolidGetsUnitDefaults) {
    ExpectUnitDefaults(zkTraceModel(zkBounds(zkVec3(0, 0, 0), zkVec3(1, 1, 0))));
}

// Shapes fitted to bounds without extent on some axis: their degenerate
// faces keep zero normals.
const std::function<void(zkTraceModel&)> FLATTENED_SHAPES[] = {
    [](zkTraceModel& t) { t.SetupOctahedron(zkBounds(zkVec3(0, 0, 0), zkVec3(0, 0, 0))); },
    [](zkTraceModel& t) { t.SetupDodecahedron(zkBounds(zkVec3(-1, -1, 0), zkVec3(1, 1, 0))); },
    [](zkTraceModel& t) { t.SetupDodecahedron(zkBounds(zkVec3(0, -1, -1), zkVec3(0, 1, 1))); },
    [](zkTraceModel& t) { t.SetupCylinder(zkBounds(zkVec3(-1, -1, 0), zkVec3(1, 1, 0)), 8, false); },
    [](zkTraceModel& t) { t.SetupCone(zkBounds(zkVec3(0, 0, 0), zkVec3(0, 0, 0)), 8); },
    [](zkTraceModel& t) { t.SetupBone(0.0f, 0.0f); },
    [](zkTraceModel& t) {
        // The first three points are in line: the polygon's normal is zero.
        const zkVec3 points[4] = {zkVec3(0, 0, 0), zkVec3(1, 0, 0), zkVec3(2, 0, 0), zkVec3(2, 1, 0)};
        // The fourth point is off the line, so the polygon has area, yet its normal is still zero.
        // This entry has to stay last, because the shrink test leaves out the final entry.
        t.SetupPolygon(points, 4);
    },
};

TEST(TraceModel, SolidsWithDegenerateFacesGetUnitDefaults) {
    for (size_t k = 0; k < std::size(FLATTENED_SHAPES); k++) {
        SCOPED_TRACE(k);
        zkTraceModel trm;
        FLATTENED_SHAPES[k](trm);
        ExpectUnitDefaults(trm);
    }
}

// ---- Translate, Shrink, equality ----

TEST(TraceModel, TranslateMovesVerticesPlanesAndBounds) {
    zkTraceModel trm;
    trm.SetupCone(CENTRED, 5);
    const zkVec3 t(1, -2, 3);
    const zkVec3 normal = trm.edges[3].normal;
    trm.Translate(t);
    // The cone's bounds are centred on the origin, so its offset starts at zero and ends up equal
    // to t.
    EXPECT_EQ(trm.offset, t);
    EXPECT_EQ(trm.bounds.min, CENTRED.min + t);
    // Polygon 5 is the base, after the 5 sides; it moves from z = -4 to -4 + 3 = -1.
    EXPECT_EQ(trm.polys[5].bounds.max.z, -1.0f);
    EXPECT_EQ(trm.edges[3].normal, normal);
    ExpectClosedConvex(trm, 1e-4f);
}

TEST(TraceModel, ShrinkMovesEveryFaceOfAClosedShapeInward) {
    const std::function<void(zkTraceModel&)> setups[] = {
        [](zkTraceModel& t) { t.SetupBox(CENTRED); },
        [](zkTraceModel& t) { t.SetupOctahedron(CENTRED); },
        [](zkTraceModel& t) { t.SetupCylinder(CENTRED, 7, false); },
        [](zkTraceModel& t) { t.SetupDodecahedron(CENTRED); },
    };
    for (int k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        zkTraceModel original;
        setups[k](original);
        // Shrinks a copy, so the distances before the move remain available for comparison.
        zkTraceModel shrunk = original;
        shrunk.Shrink(0.25f);
        for (int i = 0; i < shrunk.numPolys; i++) {
            EXPECT_FLOAT_EQ(shrunk.polys[i].dist, original.polys[i].dist - 0.25f) << i;
        }
        // Each vertex now lies on the moved planes of all its faces.
        ExpectClosedConvex(shrunk, 1e-4f, false);
    }
    zkTraceModel box(zkBounds(zkVec3(0, 0, 0), zkVec3(1, 2, 3)));
    // Corner 6 goes from (1, 2, 3) to (0.5, 1.5, 2.5). On x the two faces meet at 0.5, so this
    // also covers a box shrunk to zero thickness.
    box.Shrink(0.5f);
    EXPECT_NEAR((box.verts[6] - zkVec3(0.5f, 1.5f, 2.5f)).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((box.verts[0] - zkVec3(0.5f, 0.5f, 0.5f)).Length(), 0.0f, 1e-5f);
    EXPECT_EQ(box.bounds.max, zkVec3(1, 2, 3));
}

TEST(TraceModel, ShrinkLeavesCornersWhosePlanesDoNotMeetInAPoint) {
    // Leaves out the polygon at the end of the table, as polygons shrink along their edges instead
    // of by moving planes.
    for (size_t k = 0; k < std::size(FLATTENED_SHAPES) - 1; k++) {
        SCOPED_TRACE(k);
        zkTraceModel original;
        FLATTENED_SHAPES[k](original);
        zkTraceModel shrunk = original;
        shrunk.Shrink(0.1f);
        // Solving for the meeting point of parallel or zero planes could divide by zero, so each
        // vertex must remain finite and move no more than twice the margin, here 0.2.
        for (int i = 0; i < shrunk.numVerts; i++) {
            const zkVec3& v = shrunk.verts[i];
            ASSERT_TRUE(v.IsFinite()) << i;
            // A flattened shape has no inside to move towards.
            EXPECT_LE((v - original.verts[i]).Length(), 0.1f * 2.0f) << i;
        }
    }
    // The flat cylinder's ring: each rim corner keeps its place on the ring.
    zkTraceModel cylinder;
    // With no extent on x, the side faces all lie in the plane x = 0. The two sides at a corner
    // therefore share a plane and fix no single point, and the corner must stay exactly where it
    // was.
    cylinder.SetupCylinder(zkBounds(zkVec3(0, -1, -1), zkVec3(0, 1, 1)), 4, false);
    zkTraceModel shrunk = cylinder;
    shrunk.Shrink(0.1f);
    for (int i = 0; i < shrunk.numVerts; i++) {
        EXPECT_EQ(shrunk.verts[i], cylinder.verts[i]) << i;
    }
}

TEST(TraceModel, ShrinkPullsInPolygonEdgeEndsButLeavesShortEdges) {
    const zkVec3 points[4] = {zkVec3(0, 0, 0), zkVec3(4, 0, 0), zkVec3(4, 1, 0), zkVec3(0, 1, 0)};
    zkTraceModel trm;
    trm.SetupPolygon(points, 4);
    // Taking 1 off both ends of a unit-long edge would swap its ends, which is why such edges have
    // to stay as they are.
    trm.Shrink(1.0f);
    // Edges 1 and 3 (length 4) lose 1 at each end; the unit-long edges 2 and
    // 4 are shorter than twice the margin and stay.
    EXPECT_EQ(trm.verts[0], zkVec3(1, 0, 0));
    EXPECT_EQ(trm.verts[1], zkVec3(3, 0, 0));
    EXPECT_EQ(trm.verts[2], zkVec3(3, 1, 0));
    EXPECT_EQ(trm.verts[3], zkVec3(1, 1, 0));
}

TEST(TraceModel, EqualityComparesVerticesOnlyForShapesTheBoundsDoNotDetermine) {
    struct Case {
        int type;
        bool verticesCompared;
    };
    const Case cases[] = {{TRM_INVALID, false}, {TRM_BOX, false},  {TRM_OCTAHEDRON, false},
                          {TRM_DODECAHEDRON, false}, {TRM_CYLINDER, false}, {TRM_CONE, false},
                          {TRM_BONE, true},     {TRM_POLYGON, true}, {TRM_POLYGONVOLUME, true},
                          {TRM_CUSTOM, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        zkTraceModel a;
        a.SetupPolygon(SQUARE, 4);
        // Only the type differs between cases; the rest of the model remains the same polygon, so
        // a different result comes from how the type is treated.
        a.type = c.type;
        zkTraceModel b = a;
        EXPECT_TRUE(a == b);
        b.verts[2].z = 1.0f;
        b.edges[1].normal.Zero();
        b.polys[0].dist = 7.0f;
        b.isConvex = !a.isConvex;
        // Changes to the vertices, an edge normal, a plane distance and the convex flag together
        // must go unnoticed for types whose shape follows from the bounds.
        EXPECT_EQ(a == b, !c.verticesCompared);
        b = a;
        // From here on, each change has to break equality whatever the type, and b is reset from a
        // so that only one difference is tested at a time.
        b.offset.y = 0.5f;
        EXPECT_FALSE(a == b);
        b = a;
        b.bounds.max.z = 0.5f;
        EXPECT_FALSE(a == b);
        b = a;
        b.numEdges = 3;
        EXPECT_TRUE(a != b);
        b = a;
        b.bounds.min.x = NAN;
        a.bounds.min.x = NAN;
        // NaN does not compare equal to itself, so two models holding the same NaN bound are
        // unequal. Changing a is harmless, as it is built anew for the next case.
        EXPECT_FALSE(a == b);
    }
}

}  // namespace

