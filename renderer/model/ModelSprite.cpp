/*
 * Builds a flat quad around the entity's origin for each view. InstantiateDynamicModel takes the
 * quad of the cached snapshot through ReusableQuad or makes a new snapshot with NewSpriteQuad,
 * then writes corner positions and colour from the entity's shader parameters. What does not
 * depend on the entity is set once, when the quad is made.
 */
#include "renderer/model/ModelSprite.h"

#include <algorithm>
#include <cstring>

#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelQuads.h"

namespace {

constexpr const char* SPRITE_SNAPSHOT_NAME = "_sprite_Snapshot_";
constexpr int PARM_WIDTH = 8;
constexpr int PARM_HEIGHT = 9;
constexpr float QUAD_ST[QUAD_VERTS][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// Both triangles share the diagonal from vertex 1 to vertex 3.
constexpr int QUAD_TRIANGLES[QUAD_INDEXES] = {0, 1, 3, 1, 2, 3};
// Corner signs along y and z, vertices 0 to 3.
constexpr float CORNER_SIGNS[QUAD_VERTS][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

// Normal, tangents, texture coordinates and indexes are set here only; the refill for each view
// leaves them alone, so a reused quad relies on these values.
triSurface_t* NewSpriteQuad() {
    triSurface_t* tri = R_AllocModelQuads(QUAD_VERTS, QUAD_INDEXES);
    for (int v = 0; v < QUAD_VERTS; v++) {
        zkDrawVert& vert = tri->verts[v];
        vert.normal.Set(1, 0, 0);
        vert.tangents[0].Set(0, 1, 0);
        vert.tangents[1].Set(0, 0, 1);
        vert.st.Set(QUAD_ST[v][0], QUAD_ST[v][1]);
    }
    std::memcpy(tri->indexes, QUAD_TRIANGLES, sizeof(QUAD_TRIANGLES));
    return tri;
}

// The quad of a previous snapshot, or null when it has none to reuse.
triSurface_t* ReusableQuad(zkRenderModelStatic* snapshot) {
    if (snapshot == nullptr || snapshot->NumSurfaces() < 1) {
        return nullptr;
    }
    // The vertex count is checked because the refill writes QUAD_VERTS vertices without looking at
    // the size again.
    triSurface_t* tri = snapshot->surfaces[0].geometry;
    return tri != nullptr && tri->numVerts == QUAD_VERTS ? tri : nullptr;
}

}  // namespace

dynamicModelKind_t zkRenderModelSprite::IsDynamicModel() const {
    return DM_CONTINUOUS;
}

bool zkRenderModelSprite::ReturnsTrue43() const {
    return true;
}

zkBounds zkRenderModelSprite::Bounds(const renderEntity_t* entity) const {
    if (entity == nullptr) {
        return R_UnitModelBounds();
    }
    // The larger side serves all three axes: a sprite 40 wide and 20 high gets a cube from -20 to
    // 20.
    const float half = std::max(entity->materialParms[PARM_WIDTH], entity->materialParms[PARM_HEIGHT]) * 0.5f;
    return zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half));
}

zkRenderModel* zkRenderModelSprite::InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                                            zkRenderModel* cachedModel) {
    if (cachedModel != nullptr && !r_useCachedDynamicModels.GetBool()) {
        delete cachedModel;
        cachedModel = nullptr;
    }
    // The cached model belongs to this call, so it is deleted even when nothing is drawn. Deleting
    // null does nothing.
    if (entity == nullptr || view == nullptr) {
        delete cachedModel;
        return nullptr;
    }
    zkRenderModelStatic* model = dynamic_cast<zkRenderModelStatic*>(cachedModel);
    triSurface_t* tri = ReusableQuad(model);
    if (tri == nullptr) {
        delete cachedModel;
        model = new zkRenderModelStatic;
        model->InitEmpty(SPRITE_SNAPSHOT_NAME);
        tri = NewSpriteQuad();
        model->AddSurface({0, renderSystemLocal.fallbackMaterial, tri});
    }

    // Half sizes, as the signs place corners on both sides of the origin: at 40 by 20, vertex 1
    // lands at y -20 and z 10.
    const float w = entity->materialParms[PARM_WIDTH] * 0.5f;
    const float h = entity->materialParms[PARM_HEIGHT] * 0.5f;
    uint8_t colour[4];
    R_EntityColourBytes(entity, colour);
    for (int v = 0; v < QUAD_VERTS; v++) {
        tri->verts[v].xyz.Set(0.0f, CORNER_SIGNS[v][0] * w, CORNER_SIGNS[v][1] * h);
        std::memcpy(tri->verts[v].color, colour, sizeof(colour));
    }
    R_BoundTriSurf(tri);
    model->bounds = tri->bounds;
    return model;
}
