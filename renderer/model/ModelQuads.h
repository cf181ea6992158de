#ifndef RENDERER_MODEL_MODELQUADS_H
#define RENDERER_MODEL_MODELQUADS_H

#include <cstdint>

// Helpers shared by the small per-view models (beams, sprites): quads with
// zeroed vertices, entity-space conversions and colour bytes.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

struct renderEntity_t;
struct triSurface_t;

// Zero-filled vertices and indexes, counts set.
triSurface_t* R_AllocModelQuads(int numVerts, int numIndexes);
// A world point in the entity's own space.
zkVec3 R_EntityLocalPoint(const renderEntity_t* entity, const zkVec3& world);
// A world direction in the entity's own space.
zkVec3 R_EntityLocalDirection(const renderEntity_t* entity, const zkVec3& world);
// Shader parameters 0-3 times 255, truncated to bytes.
void R_EntityColourBytes(const renderEntity_t* entity, uint8_t colour[4]);
// The 16-unit box of a model drawn without an entity.
zkBounds R_UnitModelBounds();
// Grows bounds by a cube of the given half size around a point.
void R_AddCube(zkBounds& bounds, const zkVec3& centre, float halfSize);

#endif
