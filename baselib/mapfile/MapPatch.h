#ifndef BASELIB_MAPFILE_MAPPATCH_H
#define BASELIB_MAPFILE_MAPPATCH_H

// A patch of a map: the control grid of a curved surface with its material
// and, for the patchDef3 form, fixed subdivision counts. Control point
// (column c, row r) is vertex c + r * width; the reader fills xyz (relative
// to the entity origin) and st only.
//
// The size and the subdivision counts come from the file, so the reader
// bounds them (the grid limits of zkSurface_Patch) and reports a bad value as
// a syntax error instead of letting SetSize end the program.

#include <cstdint>

#include "baselib/geometry/SurfacePatch.h"
#include "baselib/mapfile/MapPrimitive.h"
#include "baselib/text/Str.h"

class Lexer;
class zkFile;

class zkMapPatch : public zkMapPrimitive, public zkSurface_Patch {
public:
    zkMapPatch(int maxPatchWidth, int maxPatchHeight);

    // Reads the body of a patch after its form word; patchDef3 selects the
    // seven-number form with subdivision counts. The caller owns the result;
    // null when the lexer's error returns.
    static zkMapPatch* Parse(Lexer& src, const zkVec3& origin, bool patchDef3, int version);
    // Writes the patch with origin added back to every control point. False,
    // with a warning and nothing written, when a number is not finite.
    bool Write(zkFile* file, int primitiveNumber, const zkVec3& origin) const;

    uint32_t GeometryChecksum() const;
    // Adds delta to the position of every entry of the vertex list.
    void ShiftOrigin(const zkVec3& delta) override;

    const zkStr& GetMaterial() const { return material; }
    void SetMaterial(const char* newMaterial) { material = newMaterial; }
    int GetHorizontalSubdivisions() const { return horizontalSubdivisions; }
    int GetVerticalSubdivisions() const { return verticalSubdivisions; }
    bool GetExplicitlySubdivided() const { return explicitlySubdivided; }
    void SetSubdivisions(int horizontal, int vertical, bool explicitly) {
        horizontalSubdivisions = horizontal;
        verticalSubdivisions = vertical;
        explicitlySubdivided = explicitly;
    }

protected:
    zkStr material;
    int horizontalSubdivisions;
    int verticalSubdivisions;
    bool explicitlySubdivided;
};

#endif
