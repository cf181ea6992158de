#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "baselib/geometry/SurfacePatch.h"
#include "tests/support/TestHost.h"

// The removal of straight columns and rows compacts the grid in one pass per
// direction. These tests hold it to the straightforward algorithm it replaces,
// kept here as the reference: remove one column (row) at a time, shifting the
// rest of the grid, and test the same position again. Both run on many random
// patches and must give the same grid bit for bit.

namespace {

// Counts over all reference runs, so a test can tell that its data took both
// branches of the straightness test in both directions.
struct RemovalCounts {
    int columnsRemoved = 0;
    int columnsKept = 0;
    int rowsRemoved = 0;
    int rowsKept = 0;
};

class ReferencePatch : public zkSurface_Patch {
public:
    using zkSurface_Patch::zkSurface_Patch;
    using zkSurface_Patch::At;
    using zkSurface_Patch::BuildGridIndexes;
    using zkSurface_Patch::RemoveStraightColumnsAndRows;

    // The adaptive tessellation, step by step, with the reference removal.
    void ReferenceSubdivide(float maxHorizontalError, float maxVerticalError, float maxLength, bool genNormals,
                            RemovalCounts& counts) {
        if (genNormals) {
            ComputeGridNormals();
        }
        Expand();
        SubdivideColumns(maxHorizontalError * maxHorizontalError, maxLength * maxLength, maxLength > 0.0f);
        SubdivideRows(maxVerticalError * maxVerticalError, maxLength * maxLength, maxLength > 0.0f);
        MoveOntoCurve();
        RemoveOneAtATime(counts);
        Collapse();
        if (genNormals) {
            NormalizeVertexNormals();
        }
        BuildGridIndexes();
    }

    // The fixed tessellation without removal, then the reference removal.
    // Normalising only touches normals and the removal only reads positions
    // and moves whole vertices, so their order does not matter.
    void ReferenceSubdivideFixed(int horizontalSubdivisions, int verticalSubdivisions, bool genNormals,
                                 RemovalCounts& counts) {
        SubdivideFixed(horizontalSubdivisions, verticalSubdivisions, genNormals, false);
        ReferenceRemoval(counts);
    }

    // Only the removal, on the control grid as it is.
    void ReferenceRemoval(RemovalCounts& counts) {
        Expand();
        RemoveOneAtATime(counts);
        Collapse();
        BuildGridIndexes();
    }

    void ProductRemoval() {
        Expand();
        RemoveStraightColumnsAndRows();
        Collapse();
        BuildGridIndexes();
    }

private:
    static float DistanceFromLineSqr(const zkVec3& point, const zkVec3& start, const zkVec3& end) {
        zkVec3 projected;
        ProjectPointOntoLine(point, start, end, projected);
        return (point - projected).LengthSqr();
    }

    void RemoveOneAtATime(RemovalCounts& counts) {
        const float straightSqr = 0.2f * 0.2f;
        for (int j = 1; j < width - 1;) {
            float maxDistanceSqr = 0.0f;
            for (int row = 0; row < height; row++) {
                const float d = DistanceFromLineSqr(At(j, row).xyz, At(j - 1, row).xyz, At(j + 1, row).xyz);
                maxDistanceSqr = d > maxDistanceSqr ? d : maxDistanceSqr;
            }
            if (maxDistanceSqr < straightSqr) {
                width--;
                for (int row = 0; row < height; row++) {
                    for (int column = j; column < width; column++) {
                        At(column, row) = At(column + 1, row);
                    }
                }
                counts.columnsRemoved++;
            } else {
                j++;
                counts.columnsKept++;
            }
        }
        for (int j = 1; j < height - 1;) {
            float maxDistanceSqr = 0.0f;
            for (int column = 0; column < width; column++) {
                const float d = DistanceFromLineSqr(At(column, j).xyz, At(column, j - 1).xyz, At(column, j + 1).xyz);
                maxDistanceSqr = d > maxDistanceSqr ? d : maxDistanceSqr;
            }
            if (maxDistanceSqr < straightSqr) {
                height--;
                for (int column = 0; column < width; column++) {
                    for (int row = j; row < height; row++) {
                        At(column, row) = At(column, row + 1);
                    }
                }
                counts.rowsRemoved++;
            } else {
                j++;
                counts.rowsKept++;
            }
        }
    }
};

// Every field of every vertex in use, every index and every edge, bit for bit.
void ExpectSameGrid(const ReferencePatch& actual, const ReferencePatch& expected) {
    ASSERT_EQ(actual.GetWidth(), expected.GetWidth());
    ASSERT_EQ(actual.GetHeight(), expected.GetHeight());
    ASSERT_EQ(actual.GetMaxWidth(), expected.GetMaxWidth());
    ASSERT_EQ(actual.GetMaxHeight(), expected.GetMaxHeight());
    ASSERT_EQ(actual.IsExpanded(), expected.IsExpanded());
    ASSERT_EQ(actual.GetNumVertices(), expected.GetNumVertices());
    for (int n = 0; n < actual.GetNumVertices(); n++) {
        ASSERT_EQ(std::memcmp(&actual[n], &expected[n], sizeof(zkDrawVert)), 0) << "vertex " << n;
    }
    ASSERT_EQ(actual.GetNumIndexes(), expected.GetNumIndexes());
    for (int n = 0; n < actual.GetNumIndexes(); n++) {
        ASSERT_EQ(actual.GetIndex(n), expected.GetIndex(n)) << "index " << n;
        ASSERT_EQ(actual.GetEdgeIndex(n), expected.GetEdgeIndex(n)) << "edge index " << n;
    }
    ASSERT_EQ(actual.GetNumEdges(), expected.GetNumEdges());
    for (int e = 0; e < actual.GetNumEdges(); e++) {
        ASSERT_EQ(std::memcmp(&actual.GetEdge(e), &expected.GetEdge(e), sizeof(zkSurfaceEdge)), 0) << "edge " << e;
    }
}

// How the control points of a random patch are laid out.
enum class Shape { Lattice, Curved, Noisy, Collapsed, Count };

// Random control grids: straight lattices (many straight columns and rows),
// curved and noisy surfaces, grids collapsed onto one point (zero-length
// lines), each with some points replaced by duplicates of a neighbour or by
// infinite, not-a-number or huge values.
class RandomPatches {
public:
    explicit RandomPatches(unsigned seed) : random(seed) {}

    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    float Float(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
    bool Chance(float probability) { return Float(0.0f, 1.0f) < probability; }
    template <size_t N>
    float Pick(const float (&values)[N]) {
        return values[Int(0, static_cast<int>(N) - 1)];
    }

    // Which special values Fill may put in: none, those that never make the
    // adaptive tessellation split (not-a-number, tiny), or all, infinite and
    // huge ones included.
    enum class Specials { None, NotSplitting, All };

    // A patch of the given size, some points replaced by special values.
    void Fill(ReferencePatch& patch, int columns, int rows, Specials specials) {
        patch.SetSize(columns, rows);
        const Shape shape = static_cast<Shape>(Int(0, static_cast<int>(Shape::Count) - 1));
        const float scale = Float(0.5f, 40.0f);
        const float bend = Float(-3.0f, 3.0f);
        const float special = specials == Specials::None ? 0.0f : 0.15f;
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < columns; c++) {
                zkDrawVert& vertex = patch.At(c, r);
                FillOtherFields(vertex, c, r);
                if (c > 0 && Chance(0.1f)) {
                    vertex.xyz = patch.At(c - 1, r).xyz;
                    continue;
                }
                vertex.xyz = Position(shape, c, r, scale, bend);
                if (Chance(special)) {
                    const int axis = Int(0, 2);
                    vertex.xyz[axis] = SpecialValue(specials);
                }
            }
        }
    }

private:
    zkVec3 Position(Shape shape, int c, int r, float scale, float bend) {
        switch (shape) {
            case Shape::Lattice:
                return zkVec3(scale * c, scale * r, 0.5f * scale * (c + r));
            case Shape::Curved:
                return zkVec3(scale * c, scale * r, bend * ((c - 2) * (c - 2) + (r % 3) * r));
            case Shape::Noisy:
                return zkVec3(scale * c + Float(-1, 1), scale * r + Float(-1, 1), Float(-2, 2) * bend);
            default:
                return zkVec3(scale, -scale, bend);
        }
    }

    float SpecialValue(Specials specials) {
        const float infinity = std::numeric_limits<float>::infinity();
        const float notSplitting[] = {std::numeric_limits<float>::quiet_NaN(), 1e-30f};
        const float all[] = {infinity, -infinity, std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e20f, 1e-30f};
        return specials == Specials::All ? Pick(all) : Pick(notSplitting);
    }

    // Normals, colours, tangents and texture coordinates move with the
    // vertex, so they carry random values too.
    void FillOtherFields(zkDrawVert& vertex, int c, int r) {
        vertex.normal.Set(Float(-1, 1), Float(-1, 1), Float(-1, 1));
        vertex.tangents[0].Set(Float(-1, 1), Float(-1, 1), Float(-1, 1));
        vertex.tangents[1].Set(Float(-1, 1), Float(-1, 1), Float(-1, 1));
        vertex.st.Set(0.25f * c + Float(0, 0.1f), 0.5f * r);
        for (int k = 0; k < 4; k++) {
            vertex.color[k] = static_cast<uint8_t>(Int(0, 255));
            vertex.color2[k] = static_cast<uint8_t>(Int(0, 255));
        }
    }

    std::mt19937 random;
};

void ExpectBothDirectionsTookBothBranches(const RemovalCounts& counts) {
    EXPECT_GT(counts.columnsRemoved, 0);
    EXPECT_GT(counts.columnsKept, 0);
    EXPECT_GT(counts.rowsRemoved, 0);
    EXPECT_GT(counts.rowsKept, 0);
}

TEST(SurfacePatchStraightRemoval, ControlGridMatchesOneAtATime) {
    RandomPatches patches(20261231);
    RemovalCounts counts;
    for (int n = 0; n < 400; n++) {
        const int columns = patches.Int(1, 12);
        const int rows = patches.Int(1, 12);
        ReferencePatch actual(columns + patches.Int(0, 3), rows + patches.Int(0, 3));
        patches.Fill(actual, columns, rows, RandomPatches::Specials::All);
        ReferencePatch expected(actual);
        actual.ProductRemoval();
        expected.ReferenceRemoval(counts);
        SCOPED_TRACE("patch " + std::to_string(n) + ": " + std::to_string(columns) + " x " + std::to_string(rows));
        ExpectSameGrid(actual, expected);
        if (HasFatalFailure()) {
            return;
        }
    }
    ExpectBothDirectionsTookBothBranches(counts);
}

void ExpectSameAdaptiveTessellation(ReferencePatch& actual, float horizontalError, float verticalError,
                                    float maxLength, bool genNormals, RemovalCounts& counts) {
    ReferencePatch expected(actual);
    actual.Subdivide(horizontalError, verticalError, maxLength, genNormals);
    expected.ReferenceSubdivide(horizontalError, verticalError, maxLength, genNormals, counts);
    SCOPED_TRACE("errors " + std::to_string(horizontalError) + ", " + std::to_string(verticalError) + " length " +
                 std::to_string(maxLength) + (genNormals ? " with normals" : ""));
    ExpectSameGrid(actual, expected);
}

TEST(SurfacePatchStraightRemoval, AdaptiveTessellationMatchesOneAtATime) {
    RandomPatches patches(4242);
    RemovalCounts counts;
    const float errors[] = {0.5f, 2.0f, 4.0f, 24.0f};
    const float lengths[] = {-1.0f, 0.0f, 12.0f, 40.0f};
    for (int n = 0; n < 300; n++) {
        const int columns = patches.Int(1, 9);
        const int rows = patches.Int(1, 9);
        ReferencePatch actual(columns + patches.Int(0, 3), rows + patches.Int(0, 3));
        patches.Fill(actual, columns, rows, RandomPatches::Specials::NotSplitting);
        const float horizontalError = patches.Pick(errors);
        const float verticalError = patches.Pick(errors);
        const float maxLength = patches.Pick(lengths);
        SCOPED_TRACE("patch " + std::to_string(n) + ": " + std::to_string(columns) + " x " + std::to_string(rows));
        ExpectSameAdaptiveTessellation(actual, horizontalError, verticalError, maxLength, patches.Chance(0.5f),
                                       counts);
        if (HasFatalFailure()) {
            return;
        }
    }
    ExpectBothDirectionsTookBothBranches(counts);
}

TEST(SurfacePatchStraightRemoval, InfiniteControlPointGrowsToTheLimitAndMatchesOneAtATime) {
    // An infinite or huge control point next to finite ones splits its span
    // until the grid reaches its size limit, and the inserted points are
    // infinite or not a number. One or two controls across, so only one
    // direction grows and the quadratic reference stays quick.
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        int columns, rows;
        int column, row, axis;  // where the special value goes
        float value;
    };
    const Case cases[] = {
        {3, 1, 0, 0, 2, infinity},
        {3, 2, 2, 1, 0, -infinity},
        {1, 3, 0, 0, 1, 1e30f},
        {2, 5, 1, 4, 2, infinity},
    };
    RandomPatches patches(99);
    RemovalCounts counts;
    for (const Case& c : cases) {
        ReferencePatch actual(c.columns, c.rows);
        patches.Fill(actual, c.columns, c.rows, RandomPatches::Specials::None);
        actual.At(c.column, c.row).xyz[c.axis] = c.value;
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        ExpectSameAdaptiveTessellation(actual, 4.0f, 4.0f, -1.0f, true, counts);
        const int grown = c.columns > c.rows ? actual.GetMaxWidth() : actual.GetMaxHeight();
        EXPECT_GT(grown, zkSurface_Patch::MAX_GRID_SIZE - 4);
    }
    EXPECT_GT(counts.columnsRemoved + counts.rowsRemoved, zkSurface_Patch::MAX_GRID_SIZE);
}

TEST(SurfacePatchStraightRemoval, FixedTessellationMatchesOneAtATime) {
    RandomPatches patches(777);
    RemovalCounts counts;
    for (int n = 0; n < 300; n++) {
        const int columns = patches.Int(1, 9);
        const int rows = patches.Int(1, 9);
        ReferencePatch actual(columns, rows);
        patches.Fill(actual, columns, rows, RandomPatches::Specials::All);
        ReferencePatch expected(actual);
        const int horizontalSubdivisions = patches.Int(0, 9);
        const int verticalSubdivisions = patches.Int(0, 9);
        const bool genNormals = patches.Chance(0.5f);
        actual.SubdivideFixed(horizontalSubdivisions, verticalSubdivisions, genNormals, true);
        expected.ReferenceSubdivideFixed(horizontalSubdivisions, verticalSubdivisions, genNormals, counts);
        SCOPED_TRACE("patch " + std::to_string(n) + ": " + std::to_string(columns) + " x " + std::to_string(rows) +
                     " subdivisions " + std::to_string(horizontalSubdivisions) + " x " +
                     std::to_string(verticalSubdivisions));
        ExpectSameGrid(actual, expected);
        if (HasFatalFailure()) {
            return;
        }
    }
    ExpectBothDirectionsTookBothBranches(counts);
}

}  // namespace
