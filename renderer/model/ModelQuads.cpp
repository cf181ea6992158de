#include "renderer/model/ModelQuads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/RenderWorldRecords.h"
#include "renderer/geometry/TriSurface.h"

namespace {

constexpr float UNIT_MODEL_HALF_SIZE = 8.0f;
constexpr float COLOUR_SCALE = 255.0f;
// Products beyond this would not fit the int the byte is cut from.
constexpr float COLOUR_PRODUCT_LIMIT = 1.0e9f;

}  // namespace

triSurface_t* R_AllocModelQuads(int numVerts, int numIndexes) {
    triSurface_t* tri = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(tri, numVerts);
    R_AllocStaticTriSurfIndexes(tri, numIndexes);
    std::memset(static_cast<void*>(tri->verts), 0, sizeof(zkDrawVert) * static_cast<size_t>(numVerts));
    std::memset(tri->indexes, 0, sizeof(int) * static_cast<size_t>(numIndexes));
    tri->numVerts = numVerts;
    tri->numIndexes = numIndexes;
    return tri;
}

zkVec3 R_EntityLocalDirection(const renderEntity_t* entity, const zkVec3& world) {
    return zkVec3(entity->axis[0] * world, entity->axis[1] * world, entity->axis[2] * world);
}

zkVec3 R_EntityLocalPoint(const renderEntity_t* entity, const zkVec3& world) {
    return R_EntityLocalDirection(entity, world - entity->origin);
}

void R_EntityColourBytes(const renderEntity_t* entity, uint8_t colour[4]) {
    for (int c = 0; c < 4; c++) {
        // A parameter that is no number (a map may say "nan") gives no colour.
        const float scaled = std::isnan(entity->materialParms[c]) ? 0.0f : entity->materialParms[c] * COLOUR_SCALE;
        const float product = std::clamp(scaled, -COLOUR_PRODUCT_LIMIT, COLOUR_PRODUCT_LIMIT);
        // The low byte of the truncated product, as the parameter asks.
        colour[c] = static_cast<uint8_t>(static_cast<int>(product));
    }
}

zkBounds R_UnitModelBounds() {
    return zkBounds(zkVec3(-UNIT_MODEL_HALF_SIZE, -UNIT_MODEL_HALF_SIZE, -UNIT_MODEL_HALF_SIZE),
                    zkVec3(UNIT_MODEL_HALF_SIZE, UNIT_MODEL_HALF_SIZE, UNIT_MODEL_HALF_SIZE));
}

void R_AddCube(zkBounds& bounds, const zkVec3& centre, float halfSize) {
    const zkVec3 extent(halfSize, halfSize, halfSize);
    bounds.AddPoint(centre - extent);
    bounds.AddPoint(centre + extent);
}
