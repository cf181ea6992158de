#ifndef BASELIB_MAPFILE_MAPBRUSH_H
#define BASELIB_MAPFILE_MAPBRUSH_H

// A brush of a map: a convex solid given by the planes of its sides, each
// side with a texture matrix and a material. Older map versions give a side
// by three points on its plane instead of the plane equation; the reader
// converts them.

#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/mapfile/MapPrimitive.h"
#include "baselib/math/Plane.h"
#include "baselib/text/Str.h"

class Lexer;
class zkFile;

// The default texture axes of a plane normal; components of the normal below
// 1e-6 in magnitude count as 0.
void ComputeTextureAxes(const zkVec3& normal, zkVec3& s, zkVec3& t);

class zkMapBrushSide {
public:
    zkMapBrushSide();

    // The two texture projection vectors: xyz from the texture axes and the
    // matrix, w from the side's origin.
    void ComputeTextureVectors(zkVec4 out[2]) const;

    zkStr material;
    zkPlane plane;             // a*x + b*y + c*z + d, relative to origin
    zkVec3 textureMatrix[2];   // row 0 gives s, row 1 gives t
    zkVec3 origin;             // the owning entity's origin when the side was read
};

class zkMapBrush : public zkMapPrimitive {
public:
    zkMapBrush();
    ~zkMapBrush() override;
    zkMapBrush(const zkMapBrush&) = delete;
    zkMapBrush& operator=(const zkMapBrush&) = delete;

    // Reads the body of a brush after its form word; planeEquations selects
    // the plane form, otherwise sides are given by three points. The caller
    // owns the result; null when the lexer's error returns.
    static zkMapBrush* Parse(Lexer& src, const zkVec3& origin, bool planeEquations, int version);
    // Reads the oldest form, whose sides are three points, a material and
    // five ignored numbers, up to the closing brace.
    static zkMapBrush* ParseZ5(Lexer& src, const zkVec3& origin);
    // Writes the brush in the current form; planes are written as stored, so
    // origin is not used. False, with a warning and nothing written, when a
    // number is not finite (the reader could not read it back).
    bool Write(zkFile* file, int primitiveNumber, const zkVec3& origin) const;

    int GetNumSides() const { return sides.Num(); }
    zkMapBrushSide* GetSide(int index) const { return sides[index]; }
    // Takes ownership of the side.
    void AddSide(zkMapBrushSide* side) { sides.Append(side); }

    uint32_t GeometryChecksum() const;
    // Moves every plane by delta and refits the texture matrices so that the
    // texture stays in place on the moved surface.
    void ShiftOrigin(const zkVec3& delta) override;

protected:
    zkList<zkMapBrushSide*> sides;
};

#endif
