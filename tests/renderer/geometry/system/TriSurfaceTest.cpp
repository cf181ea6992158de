/*
 * Builds small surfaces by hand, runs the triangle surface functions on them and compares counts,
 * arrays, warnings and byte totals with values worked out beforehand. Silhouette tests build the
 * remap first, then edges, mirror copies, duplicate pairs and tangents, either one call at a time
 * or through R_CleanupTriangles. Two globals steer the results: r_useSilRemap, which a test that
 * turns it off sets back to true at its end, and frameData, whose presence decides whether a freed
 * surface is queued or released at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "baselib/core/Exception.h"
#include "tests/renderer/geometry/GeometryFixture.h"

namespace {

class TriSurfaces : public GeometryTest {};

// One fixture per row: what the cleanup leaves.
struct cleanupCase_t {
    const char* name;
    bool useSilRemap;
    // Called inside the loop rather than when the table is made, so the surface is built by the
    // running fixture after the row's remap setting is in force.
    std::function<triSurface_t*(TriSurfaces&)> build;
    int numIndexes;        // after degenerate removal
    int numSilEdges;
    // True when no edge is left without a second triangle, so a surface with no edges counts as
    // closed too.
    bool closedHull;
    int numMirrorCopies;
    // Pairs of a vertex and the earlier vertex it coincides with. The seamed cube has 24 vertices
    // at 8 positions, which gives 24 - 8 = 16 pairs.
    int numDuplicatePairs;
    int duplicatedDirections;
    const char* printed;   // a line the cleanup prints, or null
};

// Public builders for the rows. Their lambdas receive a TriSurfaces reference and cast it down,
// which is valid because the object passed in is the running CleanupTable test.
class CleanupTable : public TriSurfaces {
public:
    triSurface_t* Cube() { return SeamedCube(); }
    triSurface_t* Make(const std::vector<testVert_t>& v, const std::vector<int>& i) { return Surface(v, i); }
};

TEST_F(CleanupTable, EachFixtureEndsWithItsEdgesHullMirrorsAndDuplicates) {
    // The cube shows what the remap does. With it, 12 triangles * 3 sides / 2 = 18 shared edges
    // and a closed hull. Without it, the faces do not join: 6 faces with 4 borders and 1 diagonal
    // make 30 edges, and the 24 borders stay unmatched.
    const std::vector<cleanupCase_t> cases = {
        {"seamed cube, remap on", true, [](TriSurfaces& f) { return static_cast<CleanupTable&>(f).Cube(); }, 36, 18,
         true, 0, 16, 0, nullptr},
        {"seamed cube, remap off", false, [](TriSurfaces& f) { return static_cast<CleanupTable&>(f).Cube(); }, 36,
         30, false, 0, 0, 0, nullptr},
        {"no triangles", true, [](TriSurfaces& f) { return static_cast<CleanupTable&>(f).Make({}, {}); }, 0, 0, true,
         0, 0, 0, nullptr},
        {"two corners at one position", true,
         [](TriSurfaces& f) {
             // Vertex 3 lies on vertex 0, so the second triangle 3, 1, 0 becomes 0, 1, 0 after the
             // remap and is removed. The 3 indexes left give 3 open edges. Vertex 3 is then used
             // by no triangle, and no duplicate pair is expected for it.
             return static_cast<CleanupTable&>(f).Make(
                 {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {0, 0, 0, 0.5f, 0.5f}}, {0, 1, 2, 3, 1, 0});
         },
         3, 3, false, 0, 0, 0, "removed 1 degenerate triangles"},
        {"an edge twice in one direction", true,
         [](TriSurfaces& f) {
             // Both triangles run from 0 to 1 in the same direction. A shared edge must be met in
             // opposite directions to match, so the pair stays as two entries: 6 edges for 6
             // sides, and one duplicated direction.
             return static_cast<CleanupTable&>(f).Make(
                 {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {0, -1, 1, 0, 1}}, {0, 1, 2, 0, 1, 3});
         },
         6, 6, false, 0, 0, 1, nullptr},
        {"one vertex under both texture polarities", true,
         [](TriSurfaces& f) {
             // Both triangles wind the same way in space, but their texture areas have opposite
             // signs: 1*1 - 0*0 = 1 for the first and 0*0 - 1*1 = -1 for the second. Vertex 0 is
             // shared by both, so it gets one mirror copy, which also forms the one duplicate
             // pair.
             return static_cast<CleanupTable&>(f).Make(
                 {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {-1, 0, 0, 0, 1}, {0, -1, 0, 1, 0}},
                 {0, 1, 2, 0, 3, 4});
         },
         6, 6, false, 1, 1, 0, nullptr},
    };
    TestHost().common.developer = true;
    for (const cleanupCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what earlier rows printed, so that the search for c.printed can't be satisfied by
        // their output.
        TestHost().common.Clear();
        r_useSilRemap.SetBool(c.useSilRemap);
        triSurface_t* tri = c.build(*this);
        R_CleanupTriangles(tri, true, true, false);
        EXPECT_EQ(tri->numIndexes, c.numIndexes);
        EXPECT_EQ(tri->numSilEdges, c.numSilEdges);
        EXPECT_EQ(tri->closedHull, c.closedHull);
        EXPECT_EQ(tri->numMirrorCopies, c.numMirrorCopies);
        EXPECT_EQ(tri->numDuplicatePairs, c.numDuplicatePairs);
        // The statistics describe the latest edge search, so they are read before the next row
        // runs another one.
        EXPECT_EQ(R_LastSilEdgeStats().numDuplicatedEdges, c.duplicatedDirections);
        EXPECT_TRUE(tri->tangentsDone);
        if (c.printed != nullptr) {
            EXPECT_NE(TestHost().common.Output().find(c.printed), std::string::npos);
        }
        for (int e = 1; e < tri->numSilEdges; e++) {
            const silhouetteEdge_t& a = tri->silhouetteEdges[e - 1];
            const silhouetteEdge_t& b = tri->silhouetteEdges[e];
            // Ties in tri2 are allowed because two open edges of one triangle hold the same pair.
            // A lone triangle gives three entries of (0, 1).
            EXPECT_TRUE(a.tri1 < b.tri1 || (a.tri1 == b.tri1 && a.tri2 <= b.tri2)) << "edges sorted at " << e;
        }
    }
    // The setting is global and would otherwise carry over into later tests with the last row's
    // value.
    r_useSilRemap.SetBool(true);
}

TEST_F(TriSurfaces, SeamedCubeMatchesEveryEdgeAcrossTwoTriangles) {
    triSurface_t* tri = SeamedCube();
    R_CleanupTriangles(tri, true, true, false);
    for (int e = 0; e < tri->numSilEdges; e++) {
        const silhouetteEdge_t& edge = tri->silhouetteEdges[e];
        EXPECT_NE(edge.tri1, edge.tri2);
        // An open edge stores the triangle count as its tri2, which is 12 for the cube. A value
        // below 12 therefore means that a real second triangle was found.
        EXPECT_LT(edge.tri2, 12);
        // Silhouette vertices are the first of each position: the eight corners.
        EXPECT_EQ(tri->silRemap[std::find(tri->indexes, tri->indexes + 36, edge.vert1) - tri->indexes], edge.vert1);
    }
    EXPECT_EQ(tri->bounds.min, zkVec3(-1, -1, -1));
    EXPECT_EQ(tri->bounds.max, zkVec3(1, 1, 1));
}

TEST_F(TriSurfaces, AnEdgeInOneDirectionTwiceGivesTwoUnmatchedEntriesAndAWarning) {
    TestHost().common.developer = true;
    triSurface_t* tri = Surface({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {0, -1, 1, 0, 1}},
                                {0, 1, 2, 0, 1, 3});
    R_BuildSilRemap(tri);
    R_FindSilhouetteEdges(tri);
    int unmatchedZeroOne = 0;
    for (int e = 0; e < tri->numSilEdges; e++) {
        const silhouetteEdge_t& edge = tri->silhouetteEdges[e];
        // The surface has two triangles, so tri2 == 2 marks an entry that found no partner.
        unmatchedZeroOne += edge.vert1 == 0 && edge.vert2 == 1 && edge.tri2 == 2 ? 1 : 0;
    }
    EXPECT_EQ(unmatchedZeroOne, 2);
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], "1 duplicated edge directions, 0 tripled edges");
}

TEST_F(TriSurfaces, RangeChecksReportInTheirOrder) {
    struct Case {
        int numVerts;
        int numIndexes;
        std::vector<int> indexes;
        const char* message;
    };
    // The first row breaks two rules at once, and its message shows that numIndexes is checked
    // before numVerts. Its -3 is a multiple of 3, so the remainder check could not be what fires.
    // The last two rows cover both ends of the index range: 3 is one past the last of 3 vertices,
    // and -1 lies below the first.
    const std::vector<Case> cases = {
        {-1, -3, {}, "R_RangeCheckIndexes: numIndexes < 0"},
        {-1, 0, {}, "R_RangeCheckIndexes: numVerts < 0"},
        {3, 4, {0, 1, 2, 0}, "R_RangeCheckIndexes: numIndexes % 3"},
        {3, 3, {0, 1, 3}, "R_RangeCheckIndexes: index out of range"},
        {3, 3, {0, -1, 2}, "R_RangeCheckIndexes: index out of range"},
    };
    for (const Case& c : cases) {
        triSurface_t tri{};
        tri.numVerts = c.numVerts;
        tri.numIndexes = c.numIndexes;
        // A local copy, because the row is const and the surface needs a writable pointer. For the
        // first two rows the vector is empty and data() may be null, so the count checks have to
        // throw before an index is read.
        std::vector<int> indexes = c.indexes;
        tri.indexes = indexes.data();
        try {
            R_RangeCheckIndexes(&tri);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const zkException& error) {
            EXPECT_STREQ(error.error, c.message);
        }
    }
    triSurface_t valid{};
    int indexes[3] = {0, 1, 2};
    valid.numVerts = 3;
    valid.numIndexes = 3;
    valid.indexes = indexes;
    EXPECT_NO_THROW(R_RangeCheckIndexes(&valid));
}

TEST_F(TriSurfaces, The65537thEdgeIsWarnedAndDropped) {
    TestHost().common.developer = true;
    // The vertices below all lie at the origin. With the remap on, they would become one vertex
    // and no triangle would keep an edge with two different ends.
    r_useSilRemap.SetBool(false);
    // Separate triangles: three unmatched edges each.
    const int numTris = MAX_SIL_EDGES / 3 + 1;
    std::vector<testVert_t> verts(3 * numTris, testVert_t{0, 0, 0, 0, 0});
    std::vector<int> indexes(3 * numTris);
    for (int i = 0; i < 3 * numTris; i++) {
        indexes[i] = i;
    }
    triSurface_t* tri = Surface(verts, indexes);
    R_BuildSilRemap(tri);
    R_FindSilhouetteEdges(tri);
    EXPECT_EQ(tri->numSilEdges, MAX_SIL_EDGES);
    // One warning is expected per dropped edge, not one per search. Dividing by 3 and adding one
    // triangle passes the limit by 1 to 3 edges. With the limit of 65536 that the test's name
    // implies, 21846 triangles offer 65538 edges and two are dropped.
    EXPECT_EQ(std::count(TestHost().common.warnings.begin(), TestHost().common.warnings.end(), "MAX_SIL_EDGES"),
              3 * numTris - MAX_SIL_EDGES);
    EXPECT_FALSE(tri->closedHull);
    r_useSilRemap.SetBool(true);
}

TEST_F(TriSurfaces, EqualPositionsMatchByFloatEquality) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 3e38f;
    triSurface_t* tri = Surface({{0, 0, 0, 0, 0},
                                 {-0.0f, 0, -0.0f, 1, 1},
                                 {nan, 0, 0, 0, 0},
                                 {nan, 0, 0, 0, 0},
                                 {huge, -huge, 1e10f, 0, 0},
                                 {huge, -huge, 1e10f, 1, 0},
                                 {0.5f, 0, 0, 0, 0},
                                 {0.25f, 0, 0, 0, 0}},
                                {});
    int* remap = R_MapEqualPositions(tri);
    // Zero and minus zero compare equal, so vertex 1 maps to 0. NaN is unequal even to itself, so
    // vertices 2 and 3 keep their own numbers. The pair at 3e38 sits near the top of the float
    // range, where doubling a coordinate would give infinity, and must still match.
    const int expected[8] = {0, 0, 2, 3, 4, 4, 6, 7};
    for (int v = 0; v < 8; v++) {
        EXPECT_EQ(remap[v], expected[v]) << v;
    }
    // The map belongs to the caller, and both maps made here are released the same way.
    R_StaticFree(remap);
    r_useSilRemap.SetBool(false);
    remap = R_MapEqualPositions(tri);
    // With the remap off, vertex 1 keeps its own number although it equals vertex 0.
    EXPECT_EQ(remap[1], 1);
    R_StaticFree(remap);
    r_useSilRemap.SetBool(true);
}

TEST_F(TriSurfaces, AMirroredVertexIsCopiedAndTheNegativeTriangleUsesTheCopy) {
    triSurface_t* tri = Surface({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {-1, 0, 0, 0, 1}, {0, -1, 0, 1, 0}},
                                {0, 1, 2, 0, 3, 4});
    R_BuildSilRemap(tri);
    // The copy is appended as vertex 5, after the five originals. The second triangle has the
    // negative texture area, so its corner at index position 3 changes from 0 to 5, while the
    // first triangle keeps vertex 0.
    R_SplitMirroredVertices(tri);
    ASSERT_EQ(tri->numMirrorCopies, 1);
    EXPECT_EQ(tri->numVerts, 6);
    EXPECT_EQ(tri->mirrorSourceVerts[0], 0);
    EXPECT_EQ(0, std::memcmp(&tri->verts[5], &tri->verts[0], sizeof(zkDrawVert)));
    const int expected[6] = {0, 1, 2, 5, 3, 4};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(tri->indexes[i], expected[i]) << i;
    }
    // The silhouette remap still names the original.
    EXPECT_EQ(tri->silRemap[3], 0);
    // Runs after the split so that the copy is seen: at index position 3 the index is now 5 and
    // the remap still says 0. The pair is stored with the duplicate first and the original second.
    R_FindDuplicateVertices(tri);
    ASSERT_EQ(tri->numDuplicatePairs, 1);
    EXPECT_EQ(tri->duplicatePairs[0], 5);
    EXPECT_EQ(tri->duplicatePairs[1], 0);
}

TEST_F(TriSurfaces, ThreeEqualPositionsSumNormalsAsymmetrically) {
    // Three triangles meeting at the origin, each with its own vertex there.
    triSurface_t* tri = Surface({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1},
                                 {0, 0, 0, 0, 0}, {0, 2, 0, 1, 0}, {0, 0, 2, 0, 1},
                                 {0, 0, 0, 0, 0}, {0, 0, 3, 1, 0}, {3, 0, 0, 0, 1}},
                                {0, 1, 2, 3, 4, 5, 6, 7, 8});
    R_BuildSilRemap(tri);
    R_FindDuplicateVertices(tri);
    ASSERT_EQ(tri->numDuplicatePairs, 2);
    R_DeriveTriSurfTangents(tri, true);
    ASSERT_NE(tri->triPlanes, nullptr);
    // The three triangles lie in perpendicular planes, so a face missing from a sum, or added by
    // mistake, shows up on its own axis. They have different sizes, while the expected sums add
    // the plane normals without a weight for area.
    const zkVec3 face[3] = {tri->triPlanes[0].Normal(), tri->triPlanes[1].Normal(), tri->triPlanes[2].Normal()};
    auto unit = [](zkVec3 v) {
        v.Normalize();
        return v;
    };
    const zkVec3 firstDuplicate = unit(face[1] + face[0]);
    const zkVec3 secondDuplicate = unit(face[2] + face[0]);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(tri->verts[3].normal[k], firstDuplicate[k], 1e-3f);
        EXPECT_NEAR(tri->verts[6].normal[k], secondDuplicate[k], 1e-3f);
        // The pairs are (3, 0) and (6, 0), and vertex 0 takes part in both. It ends with the sum
        // of the later pair, without face 1, and vertex 6 does not pick up face 1 through vertex 0
        // either.
        EXPECT_NEAR(tri->verts[0].normal[k], secondDuplicate[k], 1e-3f);
    }
    EXPECT_TRUE(tri->tangentsDone);
    EXPECT_TRUE(tri->planesDone);
}

TEST_F(TriSurfaces, MergeAppendsTheSecondSurfaceAfterTheFirstsVertices) {
    triSurface_t* a = Surface({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}}, {0, 1, 2, 0, 2, 3});
    triSurface_t* b = Surface({{5, 0, 0, 0, 0}, {6, 0, 0, 0, 0}, {6, 1, 0, 0, 0}}, {0, 1, 2});
    triSurface_t* merged = R_MergeTriSurfs(a, b);
    surfaces.push_back(merged);
    EXPECT_EQ(merged->numVerts, 7);
    EXPECT_EQ(merged->numIndexes, 9);
    // The second surface's indexes are shifted by the 4 vertices of the first, so 0, 1, 2 become
    // 4, 5, 6.
    const int expected[9] = {0, 1, 2, 0, 2, 3, 4, 5, 6};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(merged->indexes[i], expected[i]);
    }
    EXPECT_EQ(merged->verts[4].xyz, zkVec3(5, 0, 0));
}

TEST_F(TriSurfaces, MergeAndCloneOfAnEmptySurfaceCopyNothing) {
    triSurface_t* empty = R_AllocStaticTriSurf();
    surfaces.push_back(empty);
    triSurface_t* b = Surface({{5, 0, 0, 0, 0}, {6, 0, 0, 0, 0}, {6, 1, 0, 0, 0}}, {0, 1, 2});
    triSurface_t* merged = R_MergeTriSurfs(empty, b);
    surfaces.push_back(merged);
    ASSERT_EQ(merged->numVerts, 3);
    EXPECT_EQ(merged->verts[0].xyz, zkVec3(5, 0, 0));
    // The empty surface has no vertices, so the second surface's indexes are shifted by 0 and stay
    // as they were.
    EXPECT_EQ(merged->indexes[2], 2);
    triSurface_t* copy = R_CloneTriSurf(empty);
    surfaces.push_back(copy);
    EXPECT_EQ(copy->numVerts, 0);
    EXPECT_EQ(copy->numIndexes, 0);
}

TEST_F(TriSurfaces, CloneCopiesOnlyVertsAndIndexesAndFlipReversesWinding) {
    triSurface_t* tri = SeamedCube();
    R_CleanupTriangles(tri, true, true, false);
    triSurface_t* copy = R_CloneTriSurf(tri);
    surfaces.push_back(copy);
    EXPECT_NE(copy->verts, tri->verts);
    EXPECT_EQ(copy->silRemap, nullptr);
    EXPECT_EQ(copy->numSilEdges, 0);
    // Compared before the flip, which negates the normals of the copy.
    EXPECT_EQ(0, std::memcmp(copy->verts, tri->verts, sizeof(zkDrawVert) * tri->numVerts));
    R_FlipTriangles(copy);
    // Winding is reversed by swapping the first two corners of a triangle.
    EXPECT_EQ(copy->indexes[0], tri->indexes[1]);
    EXPECT_EQ(copy->indexes[1], tri->indexes[0]);
    EXPECT_EQ(copy->verts[0].normal, -tri->verts[0].normal);
}

TEST_F(TriSurfaces, BytesOfALitCopyCountNeitherSharedArray) {
    triSurface_t* base = SeamedCube();
    R_CleanupTriangles(base, true, true, false);
    triSurface_t* lit = R_AllocStaticTriSurf();
    surfaces.push_back(lit);
    lit->sourceSurface = base;
    lit->numVerts = base->numVerts;
    lit->numIndexes = base->numIndexes;
    R_ShareTriSurfVerts(lit, base);
    R_ShareTriSurfIndexes(lit, base);
    // The surface has the base's vertex and index counts, yet the shared arrays are not charged to
    // it. What remains is the size of its own record.
    EXPECT_EQ(R_TriSurfBytes(lit), static_cast<int>(sizeof(triSurface_t)));
    // The base counts vertices, indexes, remap, edges, planes and pairs.
    const int record = static_cast<int>(sizeof(triSurface_t));
    // In the order written: vertices 1536, planes 192, indexes 144, remap 144, edges 288 and pairs
    // 64, which makes 2368 bytes plus the record.
    const int expected = 24 * 64 + 12 * 16 + 36 * 4 + 36 * 4 + 18 * 16 + 16 * 4 + record;
    EXPECT_EQ(R_TriSurfBytes(base), expected);
    EXPECT_EQ(R_TriSurfBytes(nullptr), 0);
    // The deferred marker is a special pointer value that stands in for a surface, and it counts
    // as 0 bytes just as null does.
    EXPECT_EQ(R_TriSurfBytes(static_cast<const triSurface_t*>(LIGHT_TRIS_DEFERRED)), 0);
}

// Adds frame data to the fixture, which switches R_FreeStaticTriSurf from releasing at once to
// queueing.
class QueuedFrees : public TriSurfaces {
protected:
    void SetUp() override {
        TriSurfaces::SetUp();
        R_InitFrameData();
    }
};

TEST_F(QueuedFrees, FreedSurfacesGoWhenTheNextFrameBegins) {
    const int before = R_TriSurfRecordsInUse();
    triSurface_t* first = R_AllocStaticTriSurf();
    triSurface_t* second = R_AllocStaticTriSurf();
    R_FreeStaticTriSurf(first);
    R_FreeStaticTriSurf(second);
    // Queued surfaces still count as in use. They leave the count when R_BeginFrameMemory empties
    // the list.
    EXPECT_EQ(R_TriSurfRecordsInUse(), before + 2);
    EXPECT_EQ(frameData->firstDeferredFreeTriSurf, first);
    EXPECT_EQ(frameData->lastDeferredFreeTriSurf, second);
    R_BeginFrameMemory();
    EXPECT_EQ(R_TriSurfRecordsInUse(), before);
    EXPECT_EQ(frameData->firstDeferredFreeTriSurf, nullptr);
    // Freeing null must pass without an error.
    R_FreeStaticTriSurf(nullptr);
}

TEST_F(QueuedFrees, ASecondFreeOfTheHeadOrTheTailIsRefusedAndTheListStaysIntact) {
    triSurface_t* first = R_AllocStaticTriSurf();
    triSurface_t* second = R_AllocStaticTriSurf();
    R_FreeStaticTriSurf(first);
    R_FreeStaticTriSurf(second);
    // The two cases look different in the list: the head links to the next surface, but the tail's
    // link is null. A check of the link alone would let the tail be queued twice.
    for (triSurface_t* tri : {first, second}) {
        try {
            R_FreeStaticTriSurf(tri);
            ADD_FAILURE() << "second free accepted";
        } catch (const zkException& error) {
            EXPECT_STREQ(error.error, "R_FreeStaticTriSurf: freed a freed triangle");
        }
    }
    EXPECT_EQ(first->nextQueuedFree, second);
    EXPECT_EQ(second->nextQueuedFree, nullptr);
    R_FreeQueuedTriSurfs(frameData);
    EXPECT_EQ(R_TriSurfRecordsInUse(), 0);
}

TEST_F(TriSurfaces, WithoutFrameDataAFreeReleasesAtOnce) {
    ASSERT_EQ(frameData, nullptr);
    triSurface_t* tri = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(tri, 10);
    // Taken after the allocation, so the free must lower the count by exactly this one record,
    // vertices included.
    const int before = R_TriSurfRecordsInUse();
    R_FreeStaticTriSurf(tri);
    EXPECT_EQ(R_TriSurfRecordsInUse(), before - 1);
}

TEST_F(TriSurfaces, DeformSetupHoldsTheTopologyAndFreesIt) {
    triSurface_t* cube = SeamedCube();
    deformSetup_t* setup = R_BuildDeformSetup(cube->numVerts, cube->verts, cube->numIndexes, cube->indexes, true);
    EXPECT_EQ(setup->numInputVerts, 24);
    // Equal to the input count because the cube needs no mirror copies.
    EXPECT_EQ(setup->numVerts, 24);
    EXPECT_EQ(setup->numIndexes, 36);
    EXPECT_EQ(setup->numSilEdges, 18);
    EXPECT_EQ(setup->numDuplicatePairs, 16);
    ASSERT_NE(setup->dominantTriangles, nullptr);
    // Indexes and remap take 288 bytes, edges 288, one 20-byte dominant triangle entry per vertex
    // 480, and pairs 64: 1120 bytes on top of the record.
    EXPECT_EQ(R_DeformSetupBytes(setup),
              static_cast<int>(sizeof(deformSetup_t)) + 36 * 4 * 2 + 18 * 16 + 24 * 20 + 16 * 4);
    // The source arrays are copied, not taken.
    EXPECT_NE(setup->indexes, cube->indexes);
    R_FreeDeformSetup(setup);
}

TEST_F(TriSurfaces, UnsmoothedTangentsComeFromTheLargestTriangle) {
    // Vertex 0 is in a small and a large triangle; the large one wins.
    triSurface_t* tri = Surface({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {0, -4, 0, 1, 0}, {4, 0, 0, 0, 1}},
                                {0, 1, 2, 0, 3, 4});
    R_CleanupTriangles(tri, false, true, true);
    ASSERT_NE(tri->dominantTriangles, nullptr);
    // Corners 3 and 4 follow vertex 0 in the large triangle. The small one would have given 1 and
    // 2.
    EXPECT_EQ(tri->dominantTriangles[0].cornerA, 3);
    EXPECT_EQ(tri->dominantTriangles[0].cornerB, 4);
    // The edges (0, -4, 0) and (4, 0, 0) have a cross product of length 16, twice the triangle's
    // area, and this scale is its reciprocal.
    EXPECT_FLOAT_EQ(tri->dominantTriangles[0].scales[2], 1.0f / 16.0f);
    EXPECT_TRUE(tri->tangentsDone);
}

TEST_F(TriSurfaces, TangentsWithoutNormalsKeepTheNormals) {
    triSurface_t* tri = Surface({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}, {0, 1, 2});
    for (int v = 0; v < 3; v++) {
        tri->verts[v].normal.Set(0, 0, 1);
    }
    R_CleanupTriangles(tri, false, true, false);
    EXPECT_EQ(tri->verts[0].normal, zkVec3(0, 0, 1));
    // Texture s grows along x and t along y in this triangle, so the two tangents must come out as
    // those axes.
    EXPECT_NEAR(tri->verts[0].tangents[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(tri->verts[0].tangents[1].y, 1.0f, 1e-6f);
    EXPECT_TRUE(tri->planesDone);
    // A triangle without texture area adds nothing.
    triSurface_t* flat = Surface({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {0, 1, 2});
    // The three texture coordinates are equal, so the texture area is 0 although the triangle has
    // area in space. The tangents must end as zero, not as the result of a division by zero.
    R_ComputeTangentsNoNormals(flat);
    EXPECT_EQ(flat->verts[0].tangents[0], zkVec3(0, 0, 0));
}

TEST_F(TriSurfaces, MemoryReportListsEveryPool) {
    SeamedCube();
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "showTriSurfMemory");
    const std::vector<std::string>& lines = TestHost().common.lines;
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_NE(lines[0].find("kB in 1 triangle surfaces"), std::string::npos);
    const char* names[] = {"vertex", "index", "shadow vert", "tri plane", "sil index",
                           "sil edge", "dominant tri", "mirror vert", "dup vert"};
    for (int i = 0; i < 9; i++) {
        EXPECT_NE(lines[1 + i].find(std::string(" kB ") + names[i] + " memory ("), std::string::npos) << lines[1 + i];
    }
    // The cube's vertices need just 24 * 64 = 1536 bytes, so the figure is what the pool holds in
    // memory, not what surfaces use.
    EXPECT_NE(lines[1].find("1024 kB vertex memory"), std::string::npos) << lines[1];
    EXPECT_NE(lines[10].find("kB total triangle memory"), std::string::npos);
}

TEST_F(TriSurfaces, GrowingIndexesKeepsThemAndZeroFrees) {
    triSurface_t* tri = Surface({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {0, 1, 2});
    int* grown = R_GrowTriSurfIndexes(tri, 3000);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[2], 2);
    // Growing may move the array, so the surface must point to the returned block, and pointers
    // taken earlier must not be relied on.
    EXPECT_EQ(tri->indexes, grown);
    // A size of 0 releases the array and clears the surface's pointer as well as returning null.
    EXPECT_EQ(R_GrowTriSurfIndexes(tri, 0), nullptr);
    EXPECT_EQ(tri->indexes, nullptr);
    EXPECT_NE(R_GrowTriSurfShadowVerts(tri, 8), nullptr);
}

}  // namespace
