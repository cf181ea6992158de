#ifndef BASELIB_MAPFILE_MAPPRIMITIVE_H
#define BASELIB_MAPFILE_MAPPRIMITIVE_H

// The geometry primitives of a map entity: brushes (convex solids given by
// their bounding planes) and patches (curved surfaces given by a grid of
// quadratic control points). Entities own their primitives through this
// polymorphic root.

#include "baselib/containers/Dict.h"
#include "baselib/math/Vector.h"

// What a primitive is; set by the derived constructors.
enum zkMapPrimitiveType : int {
    MAP_PRIMITIVE_INVALID = -1,  // the base constructor's value
    MAP_PRIMITIVE_BRUSH = 0,     // a zkMapBrush
    MAP_PRIMITIVE_PATCH = 1,     // a zkMapPatch
};

class zkMapPrimitive {
public:
    zkMapPrimitive() : type(MAP_PRIMITIVE_INVALID) {}
    virtual ~zkMapPrimitive() = default;
    // Moves the primitive by delta; the base does nothing.
    virtual void ShiftOrigin(const zkVec3& delta) { static_cast<void>(delta); }

    int GetType() const { return type; }

    zkDict epairs;

protected:
    int type;  // zkMapPrimitiveType
};

#endif
