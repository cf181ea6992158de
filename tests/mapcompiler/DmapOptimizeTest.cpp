// Area group optimisation: groups built by hand on the z = 0 plane and
// re-triangulated; the results must cover the same region with fewer
// triangles and keep facing the group's plane.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "renderer/GLCaps.h"
#include "tests/mapcompiler/DmapFixture.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/TestEnvironment.h"

namespace {

struct point2_t {
    float x;
    float y;
};

class DmapOptimizeTest : public DmapTest {
protected:
    void SetUp() override {
        DmapTest::SetUp();
        ResetCompilerGlobals();
        // The compiler's winding faces down the plane normal when seen from
        // above, so a triangle listed clockwise seen from +z faces +z.
        planeNum = dmapGlobals.mapPlanes.FindFloatPlane(zkPlane(0, 0, 1, 0));
    }

    static zkDrawVert Vert(float x, float y) {
        zkDrawVert v = {};
        v.xyz = zkVec3(x, y, 0);
        v.normal = zkVec3(0, 0, 1);
        v.st = zkVec2(x / 64.0f, y / 64.0f);
        return v;
    }

    // A triangle facing the group's normal from corners given counter-clockwise seen from +z.
    static dmapTri_t Tri(point2_t a, point2_t b, point2_t c) {
        dmapTri_t tri;
        tri.v[0] = Vert(a.x, a.y);
        tri.v[1] = Vert(c.x, c.y);
        tri.v[2] = Vert(b.x, b.y);
        return tri;
    }

    // Two triangles of the rectangle x0..x1, y0..y1.
    static void AddRect(triList_t& tris, float x0, float y0, float x1, float y1) {
        tris.push_back(Tri({x0, y0}, {x1, y0}, {x1, y1}));
        tris.push_back(Tri({x0, y0}, {x1, y1}, {x0, y1}));
    }

    areaGroup_t Group(triList_t tris) const {
        areaGroup_t group;
        group.planeNum = planeNum;
        group.triList = std::move(tris);
        return group;
    }

    static float Area(const dmapTri_t& tri) {
        const zkVec3 n = (tri.v[0].xyz - tri.v[1].xyz).Cross(tri.v[2].xyz - tri.v[1].xyz);
        return 0.5f * n.z;  // positive when facing +z
    }

    static float TotalArea(const triList_t& tris) {
        float sum = 0;
        for (const dmapTri_t& tri : tris) {
            sum += Area(tri);
        }
        return sum;
    }

    static bool HasCorner(const triList_t& tris, float x, float y) {
        for (const dmapTri_t& tri : tris) {
            for (const zkDrawVert& v : tri.v) {
                if (std::fabs(v.xyz.x - x) < 1e-3f && std::fabs(v.xyz.y - y) < 1e-3f) {
                    return true;
                }
            }
        }
        return false;
    }

    // Whether a triangle of the list covers the point; corners run clockwise
    // seen from +z.
    static bool Covers(const triList_t& tris, float x, float y) {
        return std::any_of(tris.begin(), tris.end(), [x, y](const dmapTri_t& tri) {
            for (int i = 0; i < 3; i++) {
                const zkVec3& a = tri.v[i].xyz;
                const zkVec3& b = tri.v[(i + 1) % 3].xyz;
                if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) > 0.0f) {
                    return false;
                }
            }
            return true;
        });
    }

    std::string OptimizeError(areaGroup_t& group) {
        try {
            OptimizeGroup(group);
        } catch (const zkException& e) {
            return e.error;
        }
        return "";
    }

    int planeNum = 0;
};

TEST_F(DmapOptimizeTest, SquareWithADiagonalIsTriangulatedAgainFromItsCorners) {
    triList_t tris;
    // Four triangles fanned around the centre: the centre and the interior
    // edges must go, the outline stays.
    const point2_t c = {32, 32};
    tris.push_back(Tri({0, 0}, {64, 0}, c));
    tris.push_back(Tri({64, 0}, {64, 64}, c));
    tris.push_back(Tri({64, 64}, {0, 64}, c));
    tris.push_back(Tri({0, 64}, {0, 0}, c));
    areaGroup_t group = Group(std::move(tris));
    OptimizeGroup(group);
    ASSERT_EQ(group.triList.size(), 2u) << Output();
    EXPECT_FALSE(HasCorner(group.triList, 32, 32));
    for (const dmapTri_t& tri : group.triList) {
        EXPECT_GT(Area(tri), 0.0f) << "still facing the group's plane";
        EXPECT_GT(PlaneForTri(tri).Normal() * zkVec3(0, 0, 1), 0.0f);
    }
    EXPECT_NEAR(TotalArea(group.triList), 64.0f * 64.0f, 1e-2f);
}

TEST_F(DmapOptimizeTest, TwoTriangleSquareKeepsTwoTrianglesAndItsTextureCoordinates) {
    triList_t tris;
    AddRect(tris, 0, 0, 128, 64);
    areaGroup_t group = Group(std::move(tris));
    OptimizeGroup(group);
    ASSERT_EQ(group.triList.size(), 2u) << Output();
    EXPECT_NEAR(TotalArea(group.triList), 128.0f * 64.0f, 1e-2f);
    for (const dmapTri_t& tri : group.triList) {
        for (const zkDrawVert& v : tri.v) {
            EXPECT_FLOAT_EQ(v.st.x, v.xyz.x / 64.0f) << "vertices keep their whole record";
        }
    }
}

TEST_F(DmapOptimizeTest, OverlappingDuplicatesGetVerticesAtTheirCrossings) {
    triList_t tris;
    AddRect(tris, 0, 0, 64, 64);
    AddRect(tris, 32, 32, 96, 96);
    areaGroup_t group = Group(std::move(tris));
    OptimizeGroup(group);
    ASSERT_FALSE(group.triList.empty());
    EXPECT_TRUE(HasCorner(group.triList, 64, 32)) << "outline crossing";
    EXPECT_TRUE(HasCorner(group.triList, 32, 64)) << "outline crossing";
    // The union, covered once: no overlap, no gap.
    EXPECT_NEAR(TotalArea(group.triList), 2 * 64.0f * 64.0f - 32.0f * 32.0f, 1e-1f);
    EXPECT_LE(group.triList.size(), 6u) << "an eight-sided outline needs six triangles";
    for (const dmapTri_t& tri : group.triList) {
        EXPECT_GT(Area(tri), 0.0f);
    }
}

TEST_F(DmapOptimizeTest, ExactDuplicateTrianglesCollapseToOneCover) {
    triList_t tris;
    AddRect(tris, 0, 0, 64, 64);
    AddRect(tris, 0, 0, 64, 64);
    areaGroup_t group = Group(std::move(tris));
    OptimizeGroup(group);
    EXPECT_EQ(group.triList.size(), 2u);
    EXPECT_NEAR(TotalArea(group.triList), 64.0f * 64.0f, 1e-2f);
}

TEST_F(DmapOptimizeTest, OutlineVertexIsRemovedOnlyWithinATenthOfTheLine) {
    struct offsetCase_t {
        float offset;
        bool removed;
    };
    const offsetCase_t cases[] = {{0.0f, true}, {0.05f, true}, {-0.09f, true}, {0.5f, false}, {-2.0f, false}};
    for (const offsetCase_t& c : cases) {
        SCOPED_TRACE(c.offset);
        // A quad whose bottom edge has an extra vertex near its middle.
        const point2_t m = {32, c.offset};
        triList_t tris;
        tris.push_back(Tri({0, 0}, m, {0, 64}));
        tris.push_back(Tri(m, {64, 64}, {0, 64}));
        tris.push_back(Tri(m, {64, 0}, {64, 64}));
        areaGroup_t group = Group(std::move(tris));
        const float before = TotalArea(group.triList);
        OptimizeGroup(group);
        EXPECT_EQ(HasCorner(group.triList, 32, c.offset), !c.removed);
        EXPECT_EQ(group.triList.size(), c.removed ? 2u : 3u);
        if (!c.removed) {
            EXPECT_NEAR(TotalArea(group.triList), before, 1e-2f) << "the outline is kept exactly";
        }
    }
}

TEST_F(DmapOptimizeTest, LShapeKeepsItsReflexCornerAndArea) {
    triList_t tris;
    AddRect(tris, 0, 0, 64, 32);
    AddRect(tris, 0, 32, 32, 64);
    AddRect(tris, 32, 0, 64, 16);  // overlaps the first rectangle
    areaGroup_t group = Group(std::move(tris));
    OptimizeGroup(group);
    EXPECT_EQ(group.triList.size(), 4u) << "a six-sided outline";
    EXPECT_TRUE(HasCorner(group.triList, 32, 32));
    EXPECT_NEAR(TotalArea(group.triList), 64.0f * 32.0f + 32.0f * 32.0f, 1e-2f);
}

TEST_F(DmapOptimizeTest, BackwardsInputTrianglesAreSkippedWithAWarning) {
    triList_t tris;
    AddRect(tris, 0, 0, 64, 64);
    dmapTri_t backwards = Tri({100, 0}, {164, 0}, {164, 64});
    std::swap(backwards.v[1], backwards.v[2]);
    tris.push_back(backwards);
    areaGroup_t group = Group(std::move(tris));
    OptimizeGroup(group);
    EXPECT_TRUE(Printed("WARNING: backwards triangle in input!\n"));
    EXPECT_EQ(group.triList.size(), 2u);
    EXPECT_FALSE(HasCorner(group.triList, 164, 64));
}

TEST_F(DmapOptimizeTest, SeparateRegionsAreEachKept) {
    triList_t tris;
    AddRect(tris, 0, 0, 32, 32);
    AddRect(tris, 100, 100, 132, 164);
    areaGroup_t group = Group(std::move(tris));
    OptimizeGroup(group);
    EXPECT_EQ(group.triList.size(), 4u);
    EXPECT_NEAR(TotalArea(group.triList), 32.0f * 32.0f + 32.0f * 64.0f, 1e-2f);
}

// A frame around a hole with an island in it: the hole stays empty and the
// island stays whole, though no shape's edge joins the island to the frame.
TEST_F(DmapOptimizeTest, AHoleStaysEmptyAroundTheIslandInIt) {
    triList_t tris;
    AddRect(tris, 0, 0, 96, 40);   // overlaps the sides below the hole
    AddRect(tris, 0, 64, 96, 96);
    AddRect(tris, 0, 0, 32, 96);
    AddRect(tris, 64, 20, 96, 96);
    AddRect(tris, 40, 44, 56, 56);  // the island
    areaGroup_t group = Group(std::move(tris));
    OptimizeGroup(group);
    const auto covers = [&group](float x, float y) { return Covers(group.triList, x, y); };
    EXPECT_NEAR(TotalArea(group.triList), 96.0f * 96.0f - 32.0f * 24.0f + 16.0f * 12.0f, 1e-2f);
    EXPECT_FALSE(covers(36, 42)) << "the hole between the frame and the island";
    EXPECT_FALSE(covers(60, 60));
    EXPECT_TRUE(covers(48, 50)) << "the island";
    EXPECT_TRUE(covers(16, 80)) << "the frame";
}

// Groups whose edges cross at points that two pairs of edges each work out
// for themselves, rounding to vertices a hair apart: the result must cover
// exactly what the shapes cover, with no hole where pieces of the edges cut
// at the different vertices would pass beside each other. In the first, two
// shapes have overlapping edges on the line y = 32 that other edges cross;
// in the second, several edges meet at points off the whole units.
TEST_F(DmapOptimizeTest, EdgesCrossingAtOnePointLeaveNoHole) {
    struct shapesCase_t {
        const char* what;
        std::vector<std::array<point2_t, 3>> corners;
    };
    const shapesCase_t cases[] = {
        {"overlapping edges crossed by others",
         {{{{128, 128}, {96, 32}, {192, 160}}},
          {{{64, -32}, {160, 160}, {-64, 32}}},
          {{{192, 32}, {-32, 64}, {32, 0}}},
          {{{-128, 32}, {64, 32}, {-64, 64}}},
          {{{96, 224}, {64, 128}, {224, 64}}},
          {{{160, 96}, {0, 32}, {128, -64}}},
          {{{224, 0}, {64, 160}, {128, 32}}},
          {{{192, 192}, {96, 128}, {288, 0}}},
          {{{160, -96}, {64, 64}, {96, -96}}}}},
        {"several edges through one point",
         {{{{96, 64}, {0, -32}, {128, -96}}},
          {{{-32, 0}, {96, -96}, {256, 64}}},
          {{{128, -32}, {0, -128}, {32, -128}}},
          {{{-32, -32}, {160, -32}, {32, 64}}},
          {{{96, 0}, {96, 64}, {32, -160}}},
          {{{-96, 128}, {-64, 32}, {32, 32}}},
          {{{64, -96}, {96, -32}, {160, 224}}},
          {{{0, -32}, {192, -32}, {128, 160}}},
          {{{0, 32}, {256, -96}, {128, 192}}},
          {{{224, 32}, {256, -64}, {192, 160}}},
          {{{32, -32}, {224, 256}, {-96, 224}}},
          {{{32, 0}, {64, 32}, {-96, 0}}}}},
    };
    for (const shapesCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        triList_t source;
        for (const std::array<point2_t, 3>& t : c.corners) {
            source.push_back(Tri(t[0], t[1], t[2]));
        }
        areaGroup_t group = Group(source);
        OptimizeGroup(group);
        zkBounds bounds;
        bounds.Clear();
        for (const dmapTri_t& tri : source) {
            for (const zkDrawVert& v : tri.v) {
                bounds.AddPoint(v.xyz);
            }
        }
        int uncovered = 0;
        int extra = 0;
        // Points at odd fractions, off the shapes' edges.
        for (float x = bounds.min.x; x < bounds.max.x; x += 1.0f) {
            for (float y = bounds.min.y; y < bounds.max.y; y += 1.0f) {
                const bool inside = Covers(source, x + 0.123f, y + 0.371f);
                const bool covered = Covers(group.triList, x + 0.123f, y + 0.371f);
                uncovered += inside && !covered;
                extra += covered && !inside;
            }
        }
        EXPECT_EQ(uncovered, 0) << Output();
        EXPECT_EQ(extra, 0);
    }
}

// A speck too small for its sides to be told makes the first pass
// triangulate every region, as it does when every side is told only for
// the outline: the second pass alone says "tested segments" otherwise.
TEST_F(DmapOptimizeTest, AGroupWhoseSidesCannotAllBeToldIsTriangulatedInFull) {
    dmapGlobals.verbose = true;
    for (const bool speck : {false, true}) {
        SCOPED_TRACE(speck ? "with a speck" : "without");
        triList_t tris;
        AddRect(tris, 0, 0, 96, 40);
        AddRect(tris, 0, 64, 96, 96);
        AddRect(tris, 0, 0, 32, 96);
        AddRect(tris, 64, 20, 96, 96);
        if (speck) {
            // Far out, where rounding is coarse; on the 1/32 grid vertices
            // snap to.
            tris.push_back(Tri({40000, 40000}, {40000.125f, 40000}, {40000, 40000.125f}));
        }
        const size_t printedBefore = Output().size();
        areaGroup_t group = Group(std::move(tris));
        OptimizeGroup(group);
        EXPECT_EQ(Count(Output().substr(printedBefore), "tested segments\n"), speck ? 2 : 1);
        EXPECT_NEAR(TotalArea(group.triList), 96.0f * 96.0f - 32.0f * 24.0f + (speck ? 0.125f * 0.125f / 2 : 0.0f),
                    1e-2f);
        EXPECT_EQ(HasCorner(group.triList, 40000, 40000), speck);
    }
}

TEST_F(DmapOptimizeTest, TooManyDistinctVerticesStopTheCompile) {
    dmapGlobals.noTJunc = true;  // the error comes before any re-triangulation
    triList_t tris;
    const int needed = 0x10000 / 3 + 1;  // 65538 corners, all apart
    for (int i = 0; i < needed; i++) {
        const float x = static_cast<float>(i % 256) * 4.0f;
        const float y = static_cast<float>(i / 256) * 4.0f;
        tris.push_back(Tri({x, y}, {x + 2, y}, {x, y + 2}));
    }
    areaGroup_t group = Group(std::move(tris));
    EXPECT_EQ(OptimizeError(group), "MAX_OPT_VERTEXES");
}

TEST_F(DmapOptimizeTest, ResultDoesNotDependOnAnEarlierGroup) {
    auto makeGroup = [this]() {
        triList_t tris;
        AddRect(tris, 0, 0, 64, 64);
        AddRect(tris, 16, 16, 48, 80);
        return Group(std::move(tris));
    };
    areaGroup_t first = makeGroup();
    OptimizeGroup(first);
    triList_t other;
    AddRect(other, -500, -500, 500, 500);
    areaGroup_t big = Group(std::move(other));
    OptimizeGroup(big);
    areaGroup_t second = makeGroup();
    OptimizeGroup(second);
    ASSERT_EQ(first.triList.size(), second.triList.size());
    for (size_t i = 0; i < first.triList.size(); i++) {
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(first.triList[i].v[k].xyz, second.triList[i].v[k].xyz);
        }
    }
}

TEST_F(DmapOptimizeTest, AreaGroupsReportTheirCounts) {
    areaGroupList_t groups;
    triList_t tris;
    tris.push_back(Tri({0, 0}, {64, 0}, {32, 32}));
    tris.push_back(Tri({64, 0}, {64, 64}, {32, 32}));
    tris.push_back(Tri({64, 64}, {0, 64}, {32, 32}));
    tris.push_back(Tri({0, 64}, {0, 0}, {32, 32}));
    groups.push_back(Group(std::move(tris)));
    OptimizeAreaGroups(groups);
    EXPECT_TRUE(Printed("----- OptimizeAreaGroups Results -----\n"));
    EXPECT_TRUE(Printed("     4 tris in\n"));
    EXPECT_TRUE(Printed("     2 tris after edge removal optimization\n"));
    EXPECT_TRUE(Printed("     2 tris after final t junction fixing\n"));
}

// Seeded groups of overlapping triangles: the exact output (every vertex
// record, in order) is pinned by a file, so a faster search for crossings
// or candidate edges must give the same triangles.
class DmapOptimizeGoldenTest : public DmapOptimizeTest {
protected:
    // Corners at whole units, or at multiples of `lattice` to make many
    // collinear and coincident edges; each triangle faces +z.
    triList_t SeededTriangles(unsigned seed, int count, int lattice) const {
        std::mt19937 random(seed);
        const int side = static_cast<int>(96.0 * std::sqrt(static_cast<double>(count)));
        auto uniform = [&random](int lo, int hi) { return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1)); };
        triList_t tris;
        while (static_cast<int>(tris.size()) < count) {
            const int cx = uniform(0, side / lattice) * lattice;
            const int cy = uniform(0, side / lattice) * lattice;
            point2_t c[3];
            for (point2_t& p : c) {
                p = {static_cast<float>(cx + uniform(-128 / lattice, 128 / lattice) * lattice),
                     static_cast<float>(cy + uniform(-128 / lattice, 128 / lattice) * lattice)};
            }
            const float twiceArea = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y);
            if (std::fabs(twiceArea) < 512.0f) {
                continue;
            }
            if (twiceArea < 0.0f) {
                std::swap(c[1], c[2]);
            }
            tris.push_back(Tri(c[0], c[1], c[2]));
        }
        return tris;
    }

    static std::string Describe(const triList_t& tris) {
        std::string text;
        char line[160];
        for (const dmapTri_t& tri : tris) {
            for (const zkDrawVert& v : tri.v) {
                std::snprintf(line, sizeof(line), "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", v.xyz.x, v.xyz.y, v.xyz.z,
                              v.st.x, v.st.y, v.normal.x, v.normal.y, v.normal.z);
                text += line;
            }
            text += "\n";
        }
        return text;
    }

    static std::string Golden(const std::string& name) {
        return testenvironment::ReadTestData("mapcompiler/" + name);
    }
};

TEST_F(DmapOptimizeGoldenTest, SeededGroupsGiveTheRecordedTriangles) {
    struct goldenCase_t {
        unsigned seed;
        int lattice;
        const char* file;
    };
    const goldenCase_t cases[] = {{300, 1, "optimize_300_scattered.txt"}, {301, 32, "optimize_300_lattice.txt"}};
    for (const goldenCase_t& c : cases) {
        SCOPED_TRACE(c.file);
        areaGroup_t group = Group(SeededTriangles(c.seed, 300, c.lattice));
        OptimizeGroup(group);
        const std::string golden = Golden(c.file);
        ASSERT_FALSE(golden.empty());
        EXPECT_EQ(Describe(group.triList), golden);
    }
}

// The optimiser keeps its tables and working room from group to group: a
// group gives the same triangles whether it comes first or after larger
// groups of many shapes.
TEST_F(DmapOptimizeGoldenTest, GroupAfterLargerGroupsGivesTheSameTriangles) {
    const triList_t small = SeededTriangles(7, 40, 1);
    areaGroup_t first = Group(small);
    OptimizeGroup(first);
    for (const int lattice : {1, 16}) {
        areaGroup_t large = Group(SeededTriangles(8, 400, lattice));
        OptimizeGroup(large);
        ASSERT_GT(large.triList.size(), 400u);
    }
    areaGroup_t again = Group(small);
    OptimizeGroup(again);
    ASSERT_FALSE(first.triList.empty());
    EXPECT_EQ(Describe(again.triList), Describe(first.triList));
}

}  // namespace

namespace {

class DmapDrawTest : public DmapOptimizeTest {
protected:
    void TearDown() override {
        glCaps.glRunning = savedRunning;
        DmapOptimizeTest::TearDown();
    }
    areaGroup_t FanSquare() const {
        triList_t tris;
        const point2_t c = {32, 32};
        tris.push_back(Tri({0, 0}, {64, 0}, c));
        tris.push_back(Tri({64, 0}, {64, 64}, c));
        tris.push_back(Tri({64, 64}, {0, 64}, c));
        tris.push_back(Tri({0, 64}, {0, 0}, c));
        return Group(std::move(tris));
    }
    bool savedRunning = glCaps.glRunning;
};

TEST_F(DmapDrawTest, PicturesAreDrawnWithoutChangingTheTriangles) {
    areaGroup_t plain = FanSquare();
    OptimizeGroup(plain);
    GLRecorder gl;
    glCaps.glRunning = true;
    dmapGlobals.drawflag = true;
    areaGroup_t drawn = FanSquare();
    OptimizeGroup(drawn);
    ASSERT_EQ(drawn.triList.size(), plain.triList.size());
    for (size_t i = 0; i < plain.triList.size(); i++) {
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(std::memcmp(&drawn.triList[i].v[k], &plain.triList[i].v[k], sizeof(zkDrawVert)), 0);
        }
    }
    EXPECT_GT(gl.Count("glDrawBuffer(0x404)"), 0) << "pictures go to the front buffer";
    EXPECT_GT(gl.Count("glClearColor(0.5, 0.5, 0.5, 0)"), 0);
    EXPECT_GT(gl.Count("glOrtho(-2, 66, "), 0) << "the window is the group's 2D bounds grown by 2";
    EXPECT_GT(gl.Count("glBegin(0x4)"), 0) << "triangles are shown as they are made";
    EXPECT_GT(gl.Count("glPointSize(3)"), 0) << "island vertices";
}

TEST_F(DmapDrawTest, WithoutAWindowOneLineAndNoGLCalls) {
    GLRecorder gl;
    glCaps.glRunning = false;
    dmapGlobals.drawflag = true;
    areaGroup_t group = FanSquare();
    OptimizeGroup(group);
    EXPECT_EQ(group.triList.size(), 2u);
    EXPECT_EQ(Count(Output(), "no OpenGL window"), 1);
    EXPECT_TRUE(gl.calls.empty());
}

}  // namespace
