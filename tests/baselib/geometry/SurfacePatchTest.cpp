#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "baselib/geometry/SurfacePatch.h"
#include "tests/support/TestHost.h"

namespace {

// Opens the protected steps and the grid to the tests.
class PatchProbe : public zkSurface_Patch {
public:
    using zkSurface_Patch::zkSurface_Patch;
    using zkSurface_Patch::At;
    using zkSurface_Patch::BuildGridIndexes;
    using zkSurface_Patch::ComputeGridNormals;
    using zkSurface_Patch::EvaluateQuadraticPatch;
    using zkSurface_Patch::GrowExpanded;

    // Sets the size and every control point's position (collapsed grid).
    void Fill(int columns, int rows, const std::function<zkVec3(int, int)>& position) {
        SetSize(columns, rows);
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < columns; c++) {
                At(c, r).xyz = position(c, r);
                At(c, r).st.Set(static_cast<float>(c), static_cast<float>(r));
            }
        }
    }
};

std::string FatalMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const zkTestFatalError& e) {
        return e.what();
    }
    return "(no fatal error)";
}

// The quadratic of the patch, in its own order of operations.
float PatchQuadratic(float a, float b, float c, float t) {
    const float qA = (a - (b + b)) + c;
    const float qB = (b + b) - (a + a);
    return ((qA * t) * t + qB * t) + a;
}

// The same curve in Bernstein form, in single precision.
float BernsteinQuadratic(float a, float b, float c, float t) {
    const float s = 1.0f - t;
    return s * s * a + 2.0f * s * t * b + t * t * c;
}

TEST(SurfacePatchSize, SetSizeChecksBothMaxima) {
    struct Case {
        int width, height;
        const char* message;
    };
    const Case cases[] = {
        {0, 1, "zkSurface_Patch::SetSize: invalid patchWidth"},
        {-3, 1, "zkSurface_Patch::SetSize: invalid patchWidth"},
        {6, 1, "zkSurface_Patch::SetSize: invalid patchWidth"},
        {1, 0, "zkSurface_Patch::SetSize: invalid patchHeight"},
        {1, 4, "zkSurface_Patch::SetSize: invalid patchHeight"},
    };
    for (const Case& c : cases) {
        PatchProbe patch(5, 3);
        EXPECT_EQ(FatalMessage([&] { patch.SetSize(c.width, c.height); }), c.message)
            << c.width << " x " << c.height;
    }
    PatchProbe patch(5, 3);
    EXPECT_EQ(patch.GetNumVertices(), 15);
    EXPECT_EQ(patch.GetWidth(), 0);
    EXPECT_FALSE(patch.IsExpanded());
    patch.SetSize(5, 3);
    patch.SetSize(2, 3);
    EXPECT_EQ(patch.GetWidth(), 2);
    EXPECT_EQ(patch.GetHeight(), 3);
    EXPECT_EQ(patch.GetNumVertices(), 6);
}

TEST(SurfacePatchSize, MaximaAndFixedCountsAreBounded) {
    EXPECT_EQ(FatalMessage([] { PatchProbe patch(-1, 3); }), "zkSurface_Patch: invalid maximum size -1 x 3");
    EXPECT_EQ(FatalMessage([] { PatchProbe patch(100000, 100000); }),
              "zkSurface_Patch: invalid maximum size 100000 x 100000");
    EXPECT_TRUE(zkSurface_Patch::GridSizeFits(zkSurface_Patch::MAX_GRID_SIZE, 1));
    EXPECT_FALSE(zkSurface_Patch::GridSizeFits(zkSurface_Patch::MAX_GRID_SIZE + 1, 1));
    EXPECT_FALSE(zkSurface_Patch::GridSizeFits(2048, 1024));

    PatchProbe negative(3, 3);
    negative.Fill(3, 3, [](int c, int r) { return zkVec3(c, r, 0); });
    EXPECT_EQ(FatalMessage([&] { negative.SubdivideFixed(-2, 2, false, false); }),
              "zkSurface_Patch::SubdivideFixed: invalid subdivisions -2 x 2");
    // 2^30 steps per piece would need a grid far beyond the limits (and its
    // vertex count overflows 32 bits).
    PatchProbe huge(3, 3);
    huge.Fill(3, 3, [](int c, int r) { return zkVec3(c, r, 0); });
    EXPECT_EQ(FatalMessage([&] { huge.SubdivideFixed(1 << 30, 1 << 30, false, false); }),
              "zkSurface_Patch::SubdivideFixed: invalid subdivisions 1073741824 x 1073741824");
    EXPECT_EQ(zkSurface_Patch::FixedTessellationSize(1025, 1 << 30), (int64_t{1} << 39) + 1);
}

TEST(SurfacePatchStride, ExpandAndCollapseMoveTheRows) {
    PatchProbe patch(4, 3);
    patch.Fill(2, 2, [](int c, int r) { return zkVec3(c, r, 7); });
    patch.Expand();
    EXPECT_TRUE(patch.IsExpanded());
    ASSERT_EQ(patch.GetNumVertices(), 12);
    for (int r = 0; r < 2; r++) {
        for (int c = 0; c < 2; c++) {
            EXPECT_EQ(patch[r * 4 + c].xyz, zkVec3(c, r, 7)) << c << "," << r;
            EXPECT_EQ(patch.At(c, r).xyz, zkVec3(c, r, 7));
        }
    }
    EXPECT_EQ(FatalMessage([&] { patch.Expand(); }), "zkSurface_Patch::Expand: patch alread expanded");

    patch.Collapse();
    EXPECT_FALSE(patch.IsExpanded());
    ASSERT_EQ(patch.GetNumVertices(), 4);
    for (int n = 0; n < 4; n++) {
        EXPECT_EQ(patch[n].xyz, zkVec3(n % 2, n / 2, 7));
    }
    EXPECT_EQ(FatalMessage([&] { patch.Collapse(); }), "zkSurface_Patch::Collapse: patch not expanded");
}

TEST(SurfacePatchStride, GrowExpandedKeepsColumnsAndRows) {
    PatchProbe patch(2, 2);
    patch.Fill(2, 2, [](int c, int r) { return zkVec3(c, r, 0); });
    patch.Expand();
    patch.GrowExpanded(1, 1);
    EXPECT_EQ(patch.GetMaxWidth(), 2);
    patch.GrowExpanded(2, 6);
    EXPECT_EQ(patch.GetMaxWidth(), 6);
    EXPECT_EQ(patch.GetMaxHeight(), 2);
    ASSERT_EQ(patch.GetNumVertices(), 12);
    for (int r = 0; r < 2; r++) {
        for (int c = 0; c < 2; c++) {
            EXPECT_EQ(patch[r * 6 + c].xyz, zkVec3(c, r, 0));
        }
    }
    patch.GrowExpanded(7, 6);
    ASSERT_EQ(patch.GetNumVertices(), 42);
    EXPECT_EQ(patch[6 + 1].xyz, zkVec3(1, 1, 0));
}

TEST(SurfacePatchSubdivide, FlatPatchBecomesTwoTriangles) {
    // Middle points halfway between their neighbours: no limit without a
    // length limit asks for subdivision, and the straight middle column and
    // row are removed.
    for (float error : {0.0f, 0.001f, 4.0f, 24.0f}) {
        PatchProbe patch(3, 3);
        patch.Fill(3, 3, [](int c, int r) { return zkVec3(2 * c, 2 * r, 5); });
        patch.Subdivide(error, error, 0.0f, true);
        ASSERT_EQ(patch.GetWidth(), 2);
        ASSERT_EQ(patch.GetHeight(), 2);
        ASSERT_EQ(patch.GetNumVertices(), 4);
        EXPECT_FALSE(patch.IsExpanded());
        EXPECT_EQ(patch[0].xyz, zkVec3(0, 0, 5));
        EXPECT_EQ(patch[1].xyz, zkVec3(4, 0, 5));
        EXPECT_EQ(patch[2].xyz, zkVec3(0, 4, 5));
        EXPECT_EQ(patch[3].xyz, zkVec3(4, 4, 5));
        const int expected[] = {0, 3, 1, 0, 2, 3};
        ASSERT_EQ(patch.GetNumIndexes(), 6);
        for (int n = 0; n < 6; n++) {
            EXPECT_EQ(patch.GetIndex(n), expected[n]);
        }
        EXPECT_EQ(patch.GetNumEdges(), 6);
        for (int n = 0; n < 4; n++) {
            EXPECT_EQ(patch[n].normal, zkVec3(0, 0, 1));
        }
    }
}

TEST(SurfacePatchSubdivide, ErrorLimitInsertsColumnsOnTheCurve) {
    // One arch A(0,0) B(4,4) C(8,0), two straight rows 10 apart. |B - mid|^2
    // is 4: a limit of 1.5 splits once (the halves deviate by 0.25), 2.5 not.
    auto arch = [](int c, int r) {
        const float x[] = {0, 4, 8};
        const float y[] = {0, 4, 0};
        return zkVec3(x[c], y[c], 10.0f * r);
    };
    PatchProbe split(3, 2);
    split.Fill(3, 2, arch);
    split.Subdivide(1.5f, 1.5f, 0.0f, false);
    ASSERT_EQ(split.GetWidth(), 5);
    ASSERT_EQ(split.GetHeight(), 2);
    // The curve 8t, 8t(1-t) at t = 0, 1/4, 1/2, 3/4, 1.
    const zkVec3 onCurve[] = {{0, 0, 0}, {2, 1.5f, 0}, {4, 2, 0}, {6, 1.5f, 0}, {8, 0, 0}};
    for (int c = 0; c < 5; c++) {
        EXPECT_EQ(split[c].xyz, onCurve[c]) << c;
        EXPECT_EQ(split[5 + c].xyz, onCurve[c] + zkVec3(0, 0, 10)) << c;
        EXPECT_EQ(split[c].st.x, 0.5f * c);
    }
    EXPECT_EQ(split.GetNumIndexes(), 4 * 6);

    PatchProbe whole(3, 2);
    whole.Fill(3, 2, arch);
    whole.Subdivide(2.5f, 2.5f, 0.0f, false);
    ASSERT_EQ(whole.GetWidth(), 3);
    EXPECT_EQ(whole[1].xyz, zkVec3(4, 2, 0));
}

TEST(SurfacePatchSubdivide, LengthLimitSplitsLongSpans) {
    // The arch of the test above with an error limit that never splits: its
    // spans are sqrt(32) long, those of its halves sqrt(8) and 2. A length
    // limit of 5 splits once and gives the same columns as the error limit
    // 1.5; a limit of 6 (or none) splits nothing.
    auto arch = [](int c, int r) {
        const float x[] = {0, 4, 8};
        const float y[] = {0, 4, 0};
        return zkVec3(x[c], y[c], 10.0f * r);
    };
    const zkVec3 onCurve[] = {{0, 0, 0}, {2, 1.5f, 0}, {4, 2, 0}, {6, 1.5f, 0}, {8, 0, 0}};
    PatchProbe limited(3, 2);
    limited.Fill(3, 2, arch);
    limited.Subdivide(1000.0f, 1000.0f, 5.0f, false);
    ASSERT_EQ(limited.GetWidth(), 5);
    for (int c = 0; c < 5; c++) {
        EXPECT_EQ(limited[c].xyz, onCurve[c]) << c;
    }
    for (float maxLength : {6.0f, 0.0f, -1.0f}) {
        PatchProbe unsplit(3, 2);
        unsplit.Fill(3, 2, arch);
        unsplit.Subdivide(1000.0f, 1000.0f, maxLength, false);
        EXPECT_EQ(unsplit.GetWidth(), 3) << maxLength;
    }

}

TEST(SurfacePatchSubdivide, DomeGrowsInBothDirectionsOntoItsSurface) {
    // The arch of the tests above along the width and again along the
    // height, z = h(c) + h(r): each pass splits once, the grid outgrows its
    // 3 x 3 maxima in both directions, and every vertex ends on the surface
    // 8u(1 - u) + 8v(1 - v) at u, v = 0, 1/4, 1/2, 3/4, 1, rows included.
    auto dome = [](int c, int r) {
        const float h[] = {0, 4, 0};
        return zkVec3(4.0f * c, 4.0f * r, h[c] + h[r]);
    };
    PatchProbe patch(3, 3);
    patch.Fill(3, 3, dome);
    patch.Subdivide(1.5f, 1.5f, 0.0f, false);
    ASSERT_EQ(patch.GetWidth(), 5);
    ASSERT_EQ(patch.GetHeight(), 5);
    ASSERT_EQ(patch.GetNumVertices(), 25);
    EXPECT_GE(patch.GetMaxWidth(), 5);
    EXPECT_GE(patch.GetMaxHeight(), 5);
    const float onCurve[] = {0, 1.5f, 2, 1.5f, 0};
    for (int r = 0; r < 5; r++) {
        for (int c = 0; c < 5; c++) {
            const zkDrawVert& vertex = patch[r * 5 + c];
            EXPECT_EQ(vertex.xyz, zkVec3(2.0f * c, 2.0f * r, onCurve[c] + onCurve[r])) << c << "," << r;
            EXPECT_EQ(vertex.st.x, 0.5f * c) << c << "," << r;
            EXPECT_EQ(vertex.st.y, 0.5f * r) << c << "," << r;
        }
    }
    EXPECT_EQ(patch.GetNumIndexes(), 4 * 4 * 6);
}

TEST(SurfacePatchSubdivide, HugeDeviationStopsAtTheGridLimit) {
    // A crafted control point far off its curve would need about 2^60
    // columns; the grid stops growing at its limit instead.
    PatchProbe patch(3, 1);
    patch.Fill(3, 1, [](int c, int) { return zkVec3(c, c == 1 ? 1e20f : 0.0f, 0); });
    patch.Subdivide(24.0f, 24.0f, 0.0f, false);
    // The grid grows in steps of four columns up to the limit.
    EXPECT_LE(patch.GetMaxWidth(), zkSurface_Patch::MAX_GRID_SIZE);
    EXPECT_GT(patch.GetMaxWidth(), zkSurface_Patch::MAX_GRID_SIZE - 4);
    EXPECT_LE(patch.GetWidth(), zkSurface_Patch::MAX_GRID_SIZE);
    EXPECT_EQ(patch.GetNumVertices(), patch.GetWidth() * patch.GetHeight());
    EXPECT_EQ(patch.GetHeight(), 1);
}

TEST(SurfacePatchFixed, FiveByThreeGivesNineByFiveInThePatchOrderOfOperations) {
    // Irregular control values, so that rounding differs between orders of
    // evaluation.
    auto control = [](int c, int r) {
        return zkVec3(0.1f * c + 0.37f * r * r, 1.3f * c * c - 0.7f * r, 0.011f * (c + 1) * (r + 3));
    };
    PatchProbe patch(5, 3);
    patch.Fill(5, 3, control);
    std::vector<zkVec3> ctrl;
    for (int n = 0; n < 15; n++) {
        ctrl.push_back(patch[n].xyz);
    }
    patch.SubdivideFixed(4, 4, false, false);
    ASSERT_EQ(patch.GetWidth(), 9);
    ASSERT_EQ(patch.GetHeight(), 5);
    ASSERT_EQ(patch.GetMaxWidth(), 9);
    ASSERT_EQ(patch.GetNumVertices(), 45);
    EXPECT_EQ(patch.GetNumIndexes(), 8 * 4 * 6);

    bool orderMatters = false;
    const float steps[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int column = 0; column < 9; column++) {
        // Shared border columns hold the later piece's values.
        const int piece = column < 4 ? 0 : 1;
        const float u = steps[column - 4 * piece];
        for (int row = 0; row < 5; row++) {
            const float v = steps[row];
            for (int axis = 0; axis < 3; axis++) {
                float alongWidth[3];
                float bernsteinAlongWidth[3];
                for (int l = 0; l < 3; l++) {
                    const float a = ctrl[l * 5 + 2 * piece][axis];
                    const float b = ctrl[l * 5 + 2 * piece + 1][axis];
                    const float c = ctrl[l * 5 + 2 * piece + 2][axis];
                    alongWidth[l] = PatchQuadratic(a, b, c, u);
                    bernsteinAlongWidth[l] = BernsteinQuadratic(a, b, c, u);
                }
                const float expected = PatchQuadratic(alongWidth[0], alongWidth[1], alongWidth[2], v);
                const float bernstein =
                    BernsteinQuadratic(bernsteinAlongWidth[0], bernsteinAlongWidth[1], bernsteinAlongWidth[2], v);
                const float actual = patch[row * 9 + column].xyz[axis];
                EXPECT_EQ(actual, expected) << column << "," << row << " axis " << axis;
                EXPECT_NEAR(actual, bernstein, 1e-4f);
                orderMatters = orderMatters || actual != bernstein;
            }
            EXPECT_EQ(patch[row * 9 + column].st.x, 2.0f * piece + 2.0f * u);
            EXPECT_EQ(patch[row * 9 + column].st.y, 2.0f * v);
        }
    }
    // The data tells the two orders apart, so the exact check means something.
    EXPECT_TRUE(orderMatters);
}

TEST(SurfacePatchFixed, StraightColumnThresholdIsStrict) {
    // A bulge of d in the middle column puts the evaluated middle point d off
    // the line through its neighbours; it is straight only when d*d is below
    // 0.2f*0.2f. The middle row is straight in every case.
    const float justBelow = std::nextafter(0.2f, 0.0f);
    struct Case {
        float bulge;
        bool columnsRun;  // bulge across columns (else across rows)
        int width, height;
    };
    const Case cases[] = {
        {0.2f, true, 3, 2},
        {justBelow, true, 2, 2},
        {0.19f, true, 2, 2},
        {0.2f, false, 2, 3},
        {justBelow, false, 2, 2},
    };
    for (const Case& t : cases) {
        PatchProbe patch(3, 3);
        const float bulge = t.bulge;
        const bool columnsRun = t.columnsRun;
        patch.Fill(3, 3, [bulge, columnsRun](int c, int r) {
            const int across = columnsRun ? c : r;
            return zkVec3(c, r, across == 1 ? 2.0f * bulge : 0.0f);
        });
        patch.SubdivideFixed(2, 2, false, true);
        EXPECT_EQ(patch.GetWidth(), t.width) << t.bulge << " " << t.columnsRun;
        EXPECT_EQ(patch.GetHeight(), t.height) << t.bulge << " " << t.columnsRun;
        EXPECT_EQ(patch.GetNumVertices(), t.width * t.height);
        EXPECT_FALSE(patch.IsExpanded());
    }
}

TEST(SurfacePatchNormals, PlanarGridSharesThePlaneNormal) {
    // The plane z = 0.5 x + 0.25 y + 3, tilted; one point 0.09 off it is
    // still within the planar tolerance.
    PatchProbe patch(3, 3);
    patch.Fill(3, 3, [](int c, int r) {
        const float x = 4.0f * c;
        const float y = 4.0f * r;
        return zkVec3(x, y, 0.5f * x + 0.25f * y + 3.0f + (c == 1 && r == 1 ? 0.09f : 0.0f));
    });
    patch.ComputeGridNormals();
    const double length = std::sqrt(0.25 + 0.0625 + 1.0);
    const zkVec3 expected(static_cast<float>(-0.5 / length), static_cast<float>(-0.25 / length),
                          static_cast<float>(1.0 / length));
    for (int n = 0; n < 9; n++) {
        EXPECT_EQ(patch[n].normal, patch[0].normal) << n;
        EXPECT_TRUE(patch[n].normal.Compare(expected, 1e-6f));
    }

    // 0.2 off the plane: the normals are smoothed per vertex instead.
    PatchProbe bumpy(3, 3);
    bumpy.Fill(3, 3, [](int c, int r) { return zkVec3(4 * c, 4 * r, c == 1 && r == 1 ? 0.2f : 0.0f); });
    bumpy.ComputeGridNormals();
    EXPECT_NE(bumpy[0].normal, bumpy[8].normal);
    for (int n = 0; n < 9; n++) {
        EXPECT_NEAR(bumpy[n].normal.Length(), 1.0f, 1e-6f);
    }
}

TEST(SurfacePatchNormals, CylinderSeamIsSmoothed) {
    // Nine columns around a cylinder (the last one repeats the first) and three
    // rows along its axis. With the seam wrapped, every normal is radial; a
    // one-sided normal at the seam would be 22.5 degrees off.
    constexpr int columns = 9;
    constexpr double pi = 3.14159265358979323846;
    auto angle = [](int c) { return (c % 8) * pi / 4.0; };
    PatchProbe patch(columns, 3);
    patch.Fill(columns, 3, [&](int c, int r) {
        return zkVec3(static_cast<float>(10.0 * std::cos(angle(c))), static_cast<float>(10.0 * std::sin(angle(c))),
                      8.0f * r);
    });
    patch.ComputeGridNormals();
    double firstSign = 0.0;
    for (int r = 0; r < 3; r++) {
        EXPECT_EQ(patch.At(0, r).normal, patch.At(columns - 1, r).normal) << r;
        for (int c = 0; c < columns; c++) {
            const zkVec3& n = patch.At(c, r).normal;
            const double radial = n.x * std::cos(angle(c)) + n.y * std::sin(angle(c));
            EXPECT_GT(std::fabs(radial), 0.9999) << c << "," << r;
            if (firstSign == 0.0) {
                firstSign = radial;
            }
            EXPECT_GT(radial * firstSign, 0.0);
        }
    }
}

TEST(SurfacePatchIndexes, TwoTrianglesPerCellInColumnOrder) {
    PatchProbe patch(3, 2);
    patch.Fill(3, 2, [](int c, int r) { return zkVec3(c, r, 0); });
    patch.BuildGridIndexes();
    const int expected[] = {0, 4, 1, 0, 3, 4, 1, 5, 2, 1, 4, 5};
    ASSERT_EQ(patch.GetNumIndexes(), 12);
    for (int n = 0; n < 12; n++) {
        EXPECT_EQ(patch.GetIndex(n), expected[n]) << n;
    }
    // 4 horizontal, 3 vertical and 2 diagonal edges, and the dummy.
    ASSERT_EQ(patch.GetNumEdges(), 10);
    int shared = 0;
    for (int e = 1; e < patch.GetNumEdges(); e++) {
        const zkSurfaceEdge& edge = patch.GetEdge(e);
        if (edge.triangles[0] >= 0 && edge.triangles[1] >= 0) {
            shared++;
        }
    }
    // Inner edges: the two diagonals and the vertical edge between the cells.
    EXPECT_EQ(shared, 3);

    // Rebuilding after a size change replaces the indexes.
    patch.SetSize(2, 2);
    patch.BuildGridIndexes();
    EXPECT_EQ(patch.GetNumIndexes(), 6);
}

TEST(SurfacePatchCopy, CopyKeepsThePatchFields) {
    PatchProbe patch(5, 3);
    patch.Fill(3, 3, [](int c, int r) { return zkVec3(c, r, 1); });
    const zkSurface_Patch copy(patch);
    EXPECT_EQ(copy.GetWidth(), 3);
    EXPECT_EQ(copy.GetHeight(), 3);
    EXPECT_EQ(copy.GetMaxWidth(), 5);
    EXPECT_EQ(copy.GetMaxHeight(), 3);
    EXPECT_EQ(copy.GetNumVertices(), 9);
    EXPECT_EQ(copy[4].xyz, zkVec3(1, 1, 1));
}

}  // namespace
