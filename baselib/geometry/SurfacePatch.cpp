/*
 * Turns a grid of curve control points into a triangle surface, either adaptively (Subdivide) or
 * with a fixed number of steps per piece (SubdivideFixed). On request both derive normals from the
 * control points, blend them like the positions and bring them back to unit length near the end;
 * both finish by rebuilding indexes and edges. The adaptive path works on an expanded grid whose
 * rows lie maxWidth apart, so columns and rows can be inserted and dropped before Collapse packs
 * the rows again. Width, height, their maxima and the expanded flag together describe the vertex
 * list's layout and must change with it.
 */
#include "baselib/geometry/SurfacePatch.h"

#include <cmath>
#include <vector>

#include "baselib/core/Lib.h"

namespace {

// A column or row is straight when no control point lies farther than 0.2
// from the line through its neighbours (squared, in single precision).
constexpr float STRAIGHT_DISTANCE_SQR = 0.2f * 0.2f;
static_assert(STRAIGHT_DISTANCE_SQR == 0.040000003f);

// Steps by which the adaptive tessellation grows the expanded grid.
constexpr int GRID_GROWTH = 4;

// The planar test of the grid normals: every control point within this
// distance of the plane through the first one.
constexpr float PLANAR_EPSILON = 0.1f;

// First and last vertex of a row (or column) this close, squared, count as
// one seam, and normals are smoothed across it.
constexpr float WRAP_DISTANCE_SQR = 1.0f;

// How far the normal computation looks in each direction for a neighbour at
// a non-zero distance.
constexpr int NEIGHBOUR_SEARCH_DISTANCE = 3;

// The eight neighbour directions (column step, row step) in the order the
// normals are accumulated.
constexpr int NEIGHBOUR_DIRECTIONS[8][2] = {
    {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1},
};

// Result vertices start from here because the blending code fills in xyz, normal and st alone;
// nothing else is taken over from the control points.
zkDrawVert ZeroVertex() {
    zkDrawVert vertex{};
    return vertex;
}

// ((qA * t) * t + qB * t) + a with qA = (a - (b + b)) + c, qB = (b + b) - (a + a).
float QuadraticValue(float a, float b, float c, float t) {
    // Quadratic Bezier curve in power form: a and c are its ends, b pulls it without generally
    // lying on it. For 0, 8, 0 at t = 0.5, qA is -16 and qB is 16, giving -4 + 8 + 0 = 4.
    const float qA = (a - (b + b)) + c;
    const float qB = (b + b) - (a + a);
    return ((qA * t) * t + qB * t) + a;
}

// The eight values the patch code interpolates: xyz, normal and st.
constexpr int INTERPOLATED_VALUES = 8;

// SetInterpolatedValues unpacks by position, so both functions must keep the same order.
void GetInterpolatedValues(const zkDrawVert& vertex, float values[INTERPOLATED_VALUES]) {
    const float from[INTERPOLATED_VALUES] = {vertex.xyz.x,    vertex.xyz.y,    vertex.xyz.z, vertex.normal.x,
                                             vertex.normal.y, vertex.normal.z, vertex.st.x,  vertex.st.y};
    for (int n = 0; n < INTERPOLATED_VALUES; n++) {
        values[n] = from[n];
    }
}

void SetInterpolatedValues(zkDrawVert& vertex, const float values[INTERPOLATED_VALUES]) {
    vertex.xyz.Set(values[0], values[1], values[2]);
    vertex.normal.Set(values[3], values[4], values[5]);
    vertex.st.Set(values[6], values[7]);
}

}  // namespace

zkSurface_Patch::zkSurface_Patch(int maxPatchWidth, int maxPatchHeight)
    : width(0), height(0), maxWidth(maxPatchWidth), maxHeight(maxPatchHeight), expanded(false) {
    if (!GridSizeFits(maxPatchWidth, maxPatchHeight)) {
        zkLib::FatalError("zkSurface_Patch: invalid maximum size %d x %d", maxPatchWidth, maxPatchHeight);
    }
    SetListCount(vertices, maxWidth * maxHeight);
}

bool zkSurface_Patch::GridSizeFits(int64_t gridWidth, int64_t gridHeight) {
    return gridWidth >= 0 && gridHeight >= 0 && gridWidth <= MAX_GRID_SIZE && gridHeight <= MAX_GRID_SIZE &&
           gridWidth * gridHeight <= MAX_GRID_VERTICES;
}

// Neighbouring pieces of three control points share a border point, so 5 controls make 2 pieces,
// and 4 subdivisions give 4 * 2 + 1 = 9 points. With an even count the last control point goes
// unused.
int64_t zkSurface_Patch::FixedTessellationSize(int64_t controls, int64_t subdivisions) {
    return subdivisions * ((controls - 1) / 2) + 1;
}

// Moves no vertex to the new row spacing and leaves indexes and edges alone, so control points
// have to be written after this call.
void zkSurface_Patch::SetSize(int patchWidth, int patchHeight) {
    if (patchWidth < 1 || patchWidth > maxWidth) {
        zkLib::FatalError("zkSurface_Patch::SetSize: invalid patchWidth");
    }
    if (patchHeight < 1 || patchHeight > maxHeight) {
        zkLib::FatalError("zkSurface_Patch::SetSize: invalid patchHeight");
    }
    width = patchWidth;
    height = patchHeight;
    SetListCount(vertices, width * height);
}

// Spreads the rows to leave free slots for inserted columns. With width 3 and maxWidth 5, the last
// vertex of row 1 moves from position 5 to 7. The list is lengthened first so that the targets
// exist.
void zkSurface_Patch::Expand() {
    if (expanded) {
        zkLib::FatalError("zkSurface_Patch::Expand: patch alread expanded");
    }
    expanded = true;
    SetListCount(vertices, maxWidth * maxHeight);
    if (width != maxWidth) {
        // Backwards, so no vertex is overwritten before it has moved.
        for (int j = height - 1; j >= 0; j--) {
            for (int i = width - 1; i >= 0; i--) {
                vertices[j * maxWidth + i] = vertices[j * width + i];
            }
        }
    }
}

void zkSurface_Patch::Collapse() {
    if (!expanded) {
        zkLib::FatalError("zkSurface_Patch::Collapse: patch not expanded");
    }
    expanded = false;
    if (width != maxWidth) {
        // Forwards, the reverse of Expand: a target never lies beyond its source, so no vertex is
        // overwritten before it has been read. Cutting the list must wait until the rows have
        // moved.
        for (int j = 0; j < height; j++) {
            for (int i = 0; i < width; i++) {
                vertices[j * width + i] = vertices[j * maxWidth + i];
            }
        }
    }
    SetListCount(vertices, width * height);
}

void zkSurface_Patch::GrowExpanded(int newHeight, int newWidth) {
    if (maxHeight >= newHeight && maxWidth >= newWidth) {
        return;
    }
    if (newHeight * newWidth > maxHeight * maxWidth) {
        vertices.Resize(newHeight * newWidth);
        SetListCount(vertices, newHeight * newWidth);
    }
    // The maxima still hold the old spacing here and change after the move. Going backwards
    // protects vertices not yet moved as long as newWidth is at least maxWidth.
    for (int j = maxHeight - 1; j >= 0; j--) {
        for (int i = maxWidth - 1; i >= 0; i--) {
            vertices[j * newWidth + i] = vertices[j * maxWidth + i];
        }
    }
    maxHeight = newHeight;
    maxWidth = newWidth;
}

// The output is cleared before the inputs are read, so it must not be one of them. Averaged
// normals may be shorter than unit length.
void zkSurface_Patch::AverageVertices(const zkDrawVert& a, const zkDrawVert& b, zkDrawVert& out) {
    out = ZeroVertex();
    out.xyz = (a.xyz + b.xyz) * 0.5f;
    out.normal = (a.normal + b.normal) * 0.5f;
    out.st = (a.st + b.st) * 0.5f;
}

void zkSurface_Patch::ProjectPointOntoLine(const zkVec3& point, const zkVec3& start, const zkVec3& end,
                                           zkVec3& out) {
    zkVec3 direction = end - start;
    direction.Normalize();
    out = start + direction * ((point - start) * direction);
}

// The first index of ctrl runs along the width with u, the second along the height with v. Three
// curves evaluated at u supply the controls of one curve at v.
void zkSurface_Patch::EvaluateQuadraticPatch(const zkDrawVert ctrl[3][3], float u, float v, zkDrawVert& out) {
    float control[3][3][INTERPOLATED_VALUES];
    for (int k = 0; k < 3; k++) {
        for (int l = 0; l < 3; l++) {
            GetInterpolatedValues(ctrl[k][l], control[k][l]);
        }
    }
    float result[INTERPOLATED_VALUES];
    for (int value = 0; value < INTERPOLATED_VALUES; value++) {
        // Along the width first, then the three results along the height.
        float alongWidth[3];
        for (int l = 0; l < 3; l++) {
            alongWidth[l] = QuadraticValue(control[0][l][value], control[1][l][value], control[2][l][value], u);
        }
        result[value] = QuadraticValue(alongWidth[0], alongWidth[1], alongWidth[2], v);
    }
    out = ZeroVertex();
    SetInterpolatedValues(out, result);
}

// The order of the steps matters. The splitting tests need control points, so MoveOntoCurve waits
// until both directions are done, and straightness is judged on the final positions. Collapse must
// precede normalising and indexing, which expect packed rows.
void zkSurface_Patch::Subdivide(float maxHorizontalError, float maxVerticalError, float maxLength,
                                bool genNormals) {
    if (genNormals) {
        ComputeGridNormals();
    }
    const float horizontalErrorSqr = maxHorizontalError * maxHorizontalError;
    const float verticalErrorSqr = maxVerticalError * maxVerticalError;
    const float lengthSqr = maxLength * maxLength;
    // Squaring loses the sign of a negative limit, and a limit of 0 would split every span of
    // non-zero length, so this flag turns the length test off for both.
    const bool lengthLimited = maxLength > 0.0f;

    Expand();
    SubdivideColumns(horizontalErrorSqr, lengthSqr, lengthLimited);
    SubdivideRows(verticalErrorSqr, lengthSqr, lengthLimited);
    MoveOntoCurve();
    RemoveStraightColumnsAndRows();
    Collapse();

    if (genNormals) {
        NormalizeVertexNormals();
    }
    BuildGridIndexes();
}

namespace {

// Whether the span pair A-B-C must be split: a span longer than the limit,
// or B farther from the curve through A, B, C than the error allows.
bool SpanNeedsSubdivision(const zkVec3& a, const zkVec3& b, const zkVec3& c, float maxErrorSqr,
                          float maxLengthSqr, bool lengthLimited) {
    const zkVec3 prev = b - a;
    const zkVec3 next = c - b;
    // Where the curve through A, B, C passes at its middle.
    const zkVec3 mid = (((b + b) + a) + c) * 0.25f;
    if (lengthLimited && (prev.LengthSqr() > maxLengthSqr || next.LengthSqr() > maxLengthSqr)) {
        return true;
    }
    // For heights 0, 8, 0 the curve passes at 4, so the squared distance is 16 and an allowed
    // error below 4 forces a split. The first half then has heights 0, 4, 4 and is off by 1: each
    // split cuts this error to a quarter.
    return (b - mid).LengthSqr() > maxErrorSqr;
}

}  // namespace

// One failing row splits the columns in all rows, because the grid must stay rectangular. After a
// split j stays put and the first half is tested again; j advances when no split is needed or
// possible. Along the width, even columns lie on the curve and odd ones are its control points.
void zkSurface_Patch::SubdivideColumns(float maxErrorSqr, float maxLengthSqr, bool lengthLimited) {
    for (int j = 0; j + 2 < width;) {
        bool split = false;
        for (int row = 0; row < height && !split; row++) {
            split = SpanNeedsSubdivision(At(j, row).xyz, At(j + 1, row).xyz, At(j + 2, row).xyz, maxErrorSqr,
                                         maxLengthSqr, lengthLimited);
        }
        // At least one spare column must remain after the split. With width 3 and maxWidth 5 the
        // sum reaches 5, so the grid first grows to 9 columns.
        if (split && width + 2 >= maxWidth) {
            // A grid that cannot grow further keeps its current columns.
            split = GridSizeFits(static_cast<int64_t>(maxWidth) + GRID_GROWTH, maxHeight);
            if (split) {
                GrowExpanded(maxHeight, maxWidth + GRID_GROWTH);
            }
        }
        if (!split) {
            j += 2;
            continue;
        }
        width += 2;
        for (int row = 0; row < height; row++) {
            zkDrawVert prev, next, mid;
            AverageVertices(At(j, row), At(j + 1, row), prev);
            AverageVertices(At(j + 1, row), At(j + 2, row), next);
            AverageVertices(prev, next, mid);
            // Right to left, so that each column is copied before it is overwritten; the old
            // column j + 2 ends up at j + 4.
            for (int column = width - 1; column > j + 3; column--) {
                At(column, row) = At(column - 2, row);
            }
            At(j + 1, row) = prev;
            At(j + 2, row) = mid;
            At(j + 3, row) = next;
        }
    }
}

// Same method as SubdivideColumns, on the grid it has already widened, so inserted columns are
// tested as well.
void zkSurface_Patch::SubdivideRows(float maxErrorSqr, float maxLengthSqr, bool lengthLimited) {
    for (int j = 0; j + 2 < height;) {
        bool split = false;
        for (int column = 0; column < width && !split; column++) {
            split = SpanNeedsSubdivision(At(column, j).xyz, At(column, j + 1).xyz, At(column, j + 2).xyz,
                                         maxErrorSqr, maxLengthSqr, lengthLimited);
        }
        if (split && height + 2 >= maxHeight) {
            split = GridSizeFits(maxWidth, static_cast<int64_t>(maxHeight) + GRID_GROWTH);
            if (split) {
                GrowExpanded(maxHeight + GRID_GROWTH, maxWidth);
            }
        }
        if (!split) {
            j += 2;
            continue;
        }
        height += 2;
        for (int column = 0; column < width; column++) {
            zkDrawVert prev, next, mid;
            AverageVertices(At(column, j), At(column, j + 1), prev);
            AverageVertices(At(column, j + 1), At(column, j + 2), next);
            AverageVertices(prev, next, mid);
            for (int row = height - 1; row > j + 3; row--) {
                At(column, row) = At(column, row - 2);
            }
            At(column, j + 1) = prev;
            At(column, j + 2) = mid;
            At(column, j + 3) = next;
        }
    }
}

namespace {

// ((v + after) * 0.5 + (v + before) * 0.5) * 0.5 for xyz, normal and st.
void MoveBetween(zkDrawVert& v, const zkDrawVert& before, const zkDrawVert& after) {
    // Equals (before + 2v + after) / 4, the middle of the curve that v controls. Splitting 0, 8, 0
    // leaves 0, 4, 4, 4, 0, and the first inner 4 becomes (4 + 2) * 0.5 = 3, the original curve's
    // height at t = 0.25.
    v.xyz = ((v.xyz + after.xyz) * 0.5f + (v.xyz + before.xyz) * 0.5f) * 0.5f;
    v.normal = ((v.normal + after.normal) * 0.5f + (v.normal + before.normal) * 0.5f) * 0.5f;
    v.st = ((v.st + after.st) * 0.5f + (v.st + before.st) * 0.5f) * 0.5f;
}

}  // namespace

void zkSurface_Patch::MoveOntoCurve() {
    // An odd row or column without a neighbour after it (even sizes) stays.
    for (int i = 0; i < width; i++) {
        // Vertices at odd positions move and read even neighbours, which this pass leaves alone,
        // so the order within it does not matter.
        for (int j = 1; j + 1 < height; j += 2) {
            MoveBetween(At(i, j), At(i, j - 1), At(i, j + 1));
        }
    }
    for (int j = 0; j < height; j++) {
        for (int i = 1; i + 1 < width; i += 2) {
            MoveBetween(At(i, j), At(i - 1, j), At(i + 1, j));
        }
    }
}

// The worst row decides, so a column that bends in a single row is not taken for straight.
float zkSurface_Patch::ColumnDeviationSqr(int left, int column, int right) const {
    float maxDistanceSqr = 0.0f;
    for (int row = 0; row < height; row++) {
        zkVec3 projected;
        ProjectPointOntoLine(At(column, row).xyz, At(left, row).xyz, At(right, row).xyz, projected);
        const float distanceSqr = (At(column, row).xyz - projected).LengthSqr();
        if (distanceSqr > maxDistanceSqr) {
            maxDistanceSqr = distanceSqr;
        }
    }
    return maxDistanceSqr;
}

float zkSurface_Patch::RowDeviationSqr(int above, int row, int below) const {
    float maxDistanceSqr = 0.0f;
    for (int column = 0; column < width; column++) {
        zkVec3 projected;
        ProjectPointOntoLine(At(column, row).xyz, At(column, above).xyz, At(column, below).xyz, projected);
        const float distanceSqr = (At(column, row).xyz - projected).LengthSqr();
        if (distanceSqr > maxDistanceSqr) {
            maxDistanceSqr = distanceSqr;
        }
    }
    return maxDistanceSqr;
}

void zkSurface_Patch::MoveColumn(int from, int to) {
    if (from == to) {
        return;
    }
    for (int row = 0; row < height; row++) {
        At(to, row) = At(from, row);
    }
}

void zkSurface_Patch::MoveRow(int from, int to) {
    if (from == to) {
        return;
    }
    for (int column = 0; column < width; column++) {
        At(column, to) = At(column, from);
    }
}

void zkSurface_Patch::RemoveStraightColumnsAndRows() {
    // Each column is tested against the last column kept and its right-hand
    // neighbour as it came in, the same neighbours it has after every column
    // before it has been removed or kept, so one pass that moves each kept
    // column into place once removes the same columns. The first and last
    // column always stay. The same for rows, from the top.
    if (width > 2) {
        int kept = 0;
        // kept never passes column, so a move overwrites only columns already dealt with. With 5
        // columns of which 1 and 3 are straight, column 2 moves to 1, the last column to 2, and
        // width becomes 3.
        for (int column = 1; column < width - 1; column++) {
            if (ColumnDeviationSqr(kept, column, column + 1) >= STRAIGHT_DISTANCE_SQR) {
                kept++;
                MoveColumn(column, kept);
            }
        }
        kept++;
        MoveColumn(width - 1, kept);
        width = kept + 1;
    }
    // Rows are measured on the surviving columns only.
    if (height > 2) {
        int kept = 0;
        for (int row = 1; row < height - 1; row++) {
            if (RowDeviationSqr(kept, row, row + 1) >= STRAIGHT_DISTANCE_SQR) {
                kept++;
                MoveRow(row, kept);
            }
        }
        kept++;
        MoveRow(height - 1, kept);
        height = kept + 1;
    }
}

void zkSurface_Patch::SubdivideFixed(int horizontalSubdivisions, int verticalSubdivisions, bool genNormals,
                                     bool removeLinear) {
    // Worked out in 64 bits so that huge subdivision counts meet the limit check instead of
    // wrapping to a small number.
    const int64_t outWidth64 = FixedTessellationSize(width, horizontalSubdivisions);
    const int64_t outHeight64 = FixedTessellationSize(height, verticalSubdivisions);
    if (horizontalSubdivisions < 0 || verticalSubdivisions < 0 || !GridSizeFits(outWidth64, outHeight64)) {
        zkLib::FatalError("zkSurface_Patch::SubdivideFixed: invalid subdivisions %d x %d", horizontalSubdivisions,
                          verticalSubdivisions);
    }
    const int outWidth = static_cast<int>(outWidth64);
    const int outHeight = static_cast<int>(outHeight64);
    std::vector<zkDrawVert> result(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight), ZeroVertex());

    if (genNormals) {
        ComputeGridNormals();
    }

    for (int i = 0; i + 2 < width; i += 2) {
        // With 5 control columns and 4 subdivisions, the first piece fills output columns 0 to 4
        // and the second 4 to 8.
        const int baseColumn = (i / 2) * horizontalSubdivisions;
        for (int j = 0; j + 2 < height; j += 2) {
            const int baseRow = (j / 2) * verticalSubdivisions;
            zkDrawVert ctrl[3][3];
            for (int k = 0; k < 3; k++) {
                for (int l = 0; l < 3; l++) {
                    ctrl[k][l] = At(i + k, j + l);
                }
            }
            // Pieces share their borders; the later piece's values remain.
            for (int c = 0; c <= horizontalSubdivisions; c++) {
                const float u = static_cast<float>(c) / static_cast<float>(horizontalSubdivisions);
                for (int r = 0; r <= verticalSubdivisions; r++) {
                    const float v = static_cast<float>(r) / static_cast<float>(verticalSubdivisions);
                    const size_t position = static_cast<size_t>(baseColumn + c) +
                                            static_cast<size_t>(baseRow + r) * static_cast<size_t>(outWidth);
                    EvaluateQuadraticPatch(ctrl, u, v, result[position]);
                }
            }
        }
    }

    vertices.Resize(outWidth * outHeight);
    SetListCount(vertices, outWidth * outHeight);
    for (int n = 0; n < outWidth * outHeight; n++) {
        vertices[n] = result[static_cast<size_t>(n)];
    }
    width = maxWidth = outWidth;
    height = maxHeight = outHeight;
    expanded = false;

    if (removeLinear) {
        // Expand moves nothing here, since width equals maxWidth. It fixes the row spacing at
        // maxWidth while the removal lowers width, and Collapse then packs the rows.
        Expand();
        RemoveStraightColumnsAndRows();
        Collapse();
    }
    if (genNormals) {
        NormalizeVertexNormals();
    }
    BuildGridIndexes();
}

void zkSurface_Patch::NormalizeVertexNormals() {
    // Walks the whole list, so it belongs after packing, when the list holds exactly width *
    // height vertices.
    for (int n = 0; n < vertices.Num(); n++) {
        vertices[n].normal.Normalize();
    }
}

bool zkSurface_Patch::SetPlanarNormals() {
    const zkVec3& first = At(0, 0).xyz;
    const zkVec3 e0 = At(width - 1, 0).xyz - first;
    const zkVec3 e1 = At(width - 1, height - 1).xyz - first;
    const zkVec3 e2 = At(0, height - 1).xyz - first;

    // Three pairs of corner directions are tried because corners may coincide: with the first row
    // collapsed to one point e0 is zero, yet e1 and e2 can still span a plane.
    zkVec3 normal = e0.Cross(e1);
    if (normal.LengthSqr() == 0.0f) {
        normal = e0.Cross(e2);
        if (normal.LengthSqr() == 0.0f) {
            normal = e1.Cross(e2);
        }
    }
    if (normal.Normalize() == 0.0f) {
        return false;
    }
    const float firstDistance = normal * first;
    const int count = width * height;
    // Positions are checked before a normal is written, so a failed test changes nothing. Counting
    // straight through the list requires packed rows, so this must run before Expand.
    for (int n = 0; n < count; n++) {
        if (std::fabs(normal * vertices[n].xyz - firstDistance) > PLANAR_EPSILON) {
            return false;
        }
    }
    for (int n = 0; n < count; n++) {
        vertices[n].normal = normal;
    }
    return true;
}

// Adds up the unit normals between neighbouring directions, each with equal weight. Coinciding
// neighbours give no direction and are stepped over, up to the search distance.
zkVec3 zkSurface_Patch::SmoothedNormal(int column, int row, bool wrapWidth, bool wrapHeight) const {
    const zkVec3& base = At(column, row).xyz;
    zkVec3 around[8];
    bool good[8];
    for (int k = 0; k < 8; k++) {
        around[k].Zero();
        good[k] = false;
        for (int distance = 1; distance <= NEIGHBOUR_SEARCH_DISTANCE; distance++) {
            int x = column + NEIGHBOUR_DIRECTIONS[k][0] * distance;
            int y = row + NEIGHBOUR_DIRECTIONS[k][1] * distance;
            // First and last column are the same seam, so wrapping skips the duplicate: with width
            // 9, column -1 becomes 7 and column 9 becomes 1.
            if (wrapWidth) {
                if (x < 0) {
                    x = width - 1 + x;
                } else if (x >= width) {
                    x = 1 + x - width;
                }
            }
            if (wrapHeight) {
                if (y < 0) {
                    y = height - 1 + y;
                } else if (y >= height) {
                    y = 1 + y - height;
                }
            }
            // Ends the search at an open border, and on a narrow grid where one wrap is not
            // enough: with width 3, column -3 becomes -1.
            if (x < 0 || x >= width || y < 0 || y >= height) {
                break;
            }
            zkVec3 toNeighbour = At(x, y).xyz - base;
            if (toNeighbour.Normalize() != 0.0f) {
                around[k] = toNeighbour;
                good[k] = true;
                break;
            }
        }
    }
    zkVec3 sum(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < 8; k++) {
        const int following = (k + 1) % 8;
        // A pair with a missing side adds nothing, so the corner of an open grid uses at most two
        // of the eight pairs.
        if (!good[k] || !good[following]) {
            continue;
        }
        zkVec3 cross = around[following].Cross(around[k]);
        if (cross.Normalize() != 0.0f) {
            sum += cross;
        }
    }
    sum.Normalize();
    return sum;
}

void zkSurface_Patch::ComputeGridNormals() {
    if (width < 1 || height < 1 || SetPlanarNormals()) {
        return;
    }
    bool wrapWidth = true;
    // A single row whose ends lie more than 1 unit apart turns wrapping off for the whole grid.
    for (int row = 0; row < height && wrapWidth; row++) {
        wrapWidth = (At(0, row).xyz - At(width - 1, row).xyz).LengthSqr() <= WRAP_DISTANCE_SQR;
    }
    bool wrapHeight = true;
    for (int column = 0; column < width && wrapHeight; column++) {
        wrapHeight = (At(column, 0).xyz - At(column, height - 1).xyz).LengthSqr() <= WRAP_DISTANCE_SQR;
    }
    // Only positions are read, so the normals can be written in place.
    for (int column = 0; column < width; column++) {
        for (int row = 0; row < height; row++) {
            At(column, row).normal = SmoothedNormal(column, row, wrapWidth, wrapHeight);
        }
    }
}

// Each grid cell gives two triangles that turn the same way and share the diagonal from v to v +
// width + 1. For width 3 the first cell gives 0, 4, 1 and 0, 3, 4; a 3 x 3 grid has 4 cells and 24
// indexes. Row spacing is width, so the grid must be packed.
void zkSurface_Patch::BuildGridIndexes() {
    const int count = (width - 1) * (height - 1) * 6;
    SetListCount(indexes, 0);
    if (count > indexes.Allocated()) {
        indexes.Resize(count);
    }
    for (int i = 0; i < width - 1; i++) {
        for (int j = 0; j < height - 1; j++) {
            const int v = j * width + i;
            indexes.Append(v);
            indexes.Append(v + width + 1);
            indexes.Append(v + 1);
            indexes.Append(v);
            indexes.Append(v + width);
            indexes.Append(v + width + 1);
        }
    }
    // Edges are derived from the indexes, so they are rebuilt once the last triangle is in place.
    BuildEdges();
}
