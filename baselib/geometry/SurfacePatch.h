#ifndef BASELIB_GEOMETRY_SURFACEPATCH_H
#define BASELIB_GEOMETRY_SURFACEPATCH_H

// zkSurface_Patch: a surface whose vertices are the control points of a
// curved patch made of quadratic pieces (3 x 3 control points each, sharing
// border rows and columns), and that turns itself into a triangle grid.
//
// The grid is stored row by row. While collapsed the row stride is width and
// the list holds width x height vertices; while expanded the stride is
// maxWidth, so the adaptive tessellation can insert columns and rows by
// moving vertices within rows instead of reallocating for every insertion.
//
// Patch sizes come from map files, so every vertex count is computed in 64
// bits and bounded by MAX_GRID_SIZE per side and MAX_GRID_VERTICES in all:
// the adaptive tessellation stops refining a patch when the grid would outgrow
// them (a coarser surface rather than an exhausted heap or an overflowed
// count), and the fixed tessellation refuses counts whose result would.

#include <cstdint>

#include "baselib/geometry/Surface.h"

class zkSurface_Patch : public zkSurface {
public:
    // Largest number of columns or rows a grid may have.
    static constexpr int MAX_GRID_SIZE = 4096;
    // Largest number of vertices a grid may hold.
    static constexpr int MAX_GRID_VERTICES = 1 << 20;

    // Width and height 0, not expanded, the vertex list set to
    // maxPatchWidth x maxPatchHeight entries. Maxima whose product is negative
    // or above MAX_GRID_VERTICES are a fatal error.
    zkSurface_Patch(int maxPatchWidth, int maxPatchHeight);

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetMaxWidth() const { return maxWidth; }
    int GetMaxHeight() const { return maxHeight; }
    bool IsExpanded() const { return expanded; }

    // Sets width and height; either below 1 or above its maximum is a fatal
    // error. The vertex count becomes patchWidth x patchHeight.
    void SetSize(int patchWidth, int patchHeight);

    // Switch between the collapsed and the expanded stride; expanding an
    // expanded grid, or collapsing a collapsed one, is a fatal error.
    void Expand();
    void Collapse();

    // Adaptive tessellation of a collapsed patch: columns and rows are
    // inserted until every control point lies within the error of its curve
    // and, when maxLength > 0, no span is longer than maxLength.
    void Subdivide(float maxHorizontalError, float maxVerticalError, float maxLength, bool genNormals);
    // Tessellation of a collapsed patch with the given number of steps per
    // quadratic piece. Negative counts, or counts whose grid would exceed the
    // size limits, are a fatal error.
    void SubdivideFixed(int horizontalSubdivisions, int verticalSubdivisions, bool genNormals,
                        bool removeLinear);

    // Whether a grid of the given size stays within MAX_GRID_SIZE and
    // MAX_GRID_VERTICES (sizes from 0 up).
    static bool GridSizeFits(int64_t gridWidth, int64_t gridHeight);
    // Vertices of the fixed tessellation of a width x height control grid,
    // per side: subdivisions x ((controls - 1) / 2) + 1, in 64 bits.
    static int64_t FixedTessellationSize(int64_t controls, int64_t subdivisions);

protected:
    int width;       // columns in use
    int height;      // rows in use
    int maxWidth;    // columns of the expanded stride
    int maxHeight;   // rows the expanded grid has room for
    bool expanded;   // the stride is maxWidth

    // The vertex at (column, row) with the current stride.
    zkDrawVert& At(int column, int row) { return vertices[row * Stride() + column]; }
    const zkDrawVert& At(int column, int row) const { return vertices[row * Stride() + column]; }
    int Stride() const { return expanded ? maxWidth : width; }

    // Steps of the two tessellations.

    // On an expanded grid: room for newHeight rows of newWidth columns, the
    // vertices keeping their columns and rows.
    void GrowExpanded(int newHeight, int newWidth);
    static void AverageVertices(const zkDrawVert& a, const zkDrawVert& b, zkDrawVert& out);
    static void ProjectPointOntoLine(const zkVec3& point, const zkVec3& start, const zkVec3& end,
                                     zkVec3& out);
    // ctrl[k][l]: k runs along the width, l along the height.
    static void EvaluateQuadraticPatch(const zkDrawVert ctrl[3][3], float u, float v, zkDrawVert& out);
    // The two passes of the adaptive tessellation on the expanded grid.
    void SubdivideColumns(float maxErrorSqr, float maxLengthSqr, bool lengthLimited);
    void SubdivideRows(float maxErrorSqr, float maxLengthSqr, bool lengthLimited);
    // On an expanded grid: control points between inserted points move onto
    // the curve, then columns and rows that lie on a straight line go.
    void MoveOntoCurve();
    void RemoveStraightColumnsAndRows();
    // On a collapsed grid, from the positions only.
    void ComputeGridNormals();
    void NormalizeVertexNormals();
    // Two triangles per cell, then the edges.
    void BuildGridIndexes();

private:
    // Whether the flat grid shares one normal; sets it on every vertex if so.
    bool SetPlanarNormals();
    // The largest squared distance, over the rows in use, of column `column`
    // from the line through the columns left and right of it (and the same
    // over the columns for rows). Never NaN: a NaN distance is no maximum.
    float ColumnDeviationSqr(int left, int column, int right) const;
    float RowDeviationSqr(int above, int row, int below) const;
    // Copies a column (row) of the grid in use over another.
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);
    zkVec3 SmoothedNormal(int column, int row, bool wrapWidth, bool wrapHeight) const;
};

#endif
