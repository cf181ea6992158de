/*
 * Builds beam geometry afresh for each view, as quads in the entity's own space. The single beam
 * takes end point, width and colour from the entity and turns one quad toward the viewer, while
 * the declared beam strings quads along the entity's node chains and may add one at either end.
 * Both instantiate methods free the snapshot they are given before any test, then fill texture
 * coordinates, colours, indexes and positions, and bound each surface before a new static model
 * takes it. The bounds methods work from the same entity inputs without building geometry.
 */
#include "renderer/model/ModelBeam.h"

#include <cstring>

#include "framework/DeclManager.h"
#include "framework/decl/types/DeclBeam.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/ViewRecords.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelQuads.h"

namespace {

constexpr const char* BEAM_SNAPSHOT_NAME = "_beam_Snapshot_";
// The end point takes three consecutive parms, 8, 9 and 10, so the width at 11 follows directly.
constexpr int PARM_END_X = 8;
constexpr int PARM_WIDTH = 11;
constexpr int NODES_PER_BEAM = wqDeclBeam::MAX_NODES;
constexpr uint8_t COLOUR_FULL = 255;

// Texture coordinates and indexes of every band and end quad.
constexpr float QUAD_ST[QUAD_VERTS][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
// Both triangles share the edge between vertices 1 and 2 and wind the same way. Reordering the
// corners here means reordering QUAD_ST and the SetQuadPositions callers too.
constexpr int QUAD_TRIANGLES[QUAD_INDEXES] = {0, 2, 1, 2, 3, 1};

zkVec3 EndPoint(const renderEntity_t* entity) {
    const float* parms = entity->materialParms;
    return zkVec3(parms[PARM_END_X], parms[PARM_END_X + 1], parms[PARM_END_X + 2]);
}

// Quad q of the geometry: its texture coordinates, colour and indexes.
void SetUpQuad(triSurface_t* tri, int q, const uint8_t colour[4]) {
    for (int v = 0; v < QUAD_VERTS; v++) {
        zkDrawVert& vert = tri->verts[q * QUAD_VERTS + v];
        vert.st.Set(QUAD_ST[v][0], QUAD_ST[v][1]);
        std::memcpy(vert.color, colour, sizeof(vert.color));
    }
    for (int i = 0; i < QUAD_INDEXES; i++) {
        // The table holds indexes within one quad, so each is shifted by the vertices before it:
        // with four vertices a quad, quad 1 gets 4, 6, 5, 6, 7, 5.
        tri->indexes[q * QUAD_INDEXES + i] = q * QUAD_VERTS + QUAD_TRIANGLES[i];
    }
}

void SetQuadPositions(triSurface_t* tri, int q, const zkVec3& a, const zkVec3& b, const zkVec3& c, const zkVec3& d) {
    tri->verts[q * QUAD_VERTS + 0].xyz = a;
    tri->verts[q * QUAD_VERTS + 1].xyz = b;
    tri->verts[q * QUAD_VERTS + 2].xyz = c;
    tri->verts[q * QUAD_VERTS + 3].xyz = d;
}

// Chains lie at a fixed stride of MAX_NODES, however few nodes the declaration uses, so beam 2
// starts at element 2 * MAX_NODES. The writer of beamNodes must keep the same stride.
const zkVec3* BeamNodes(const renderEntity_t* entity, int beam) {
    return entity->beamNodes + beam * NODES_PER_BEAM;
}

}  // namespace

// ---------------------------------------------------------------------------
// zkRenderModelBeam

dynamicModelKind_t zkRenderModelBeam::IsDynamicModel() const {
    return DM_CONTINUOUS;
}

bool zkRenderModelBeam::ReturnsTrue43() const {
    return true;
}

zkBounds zkRenderModelBeam::Bounds(const renderEntity_t* entity) const {
    if (entity == nullptr) {
        return R_UnitModelBounds();
    }
    // The box starts as the entity's origin, which is the beam's near end, so adding the far end
    // is enough before widening.
    zkBounds b(zkVec3(0, 0, 0), zkVec3(0, 0, 0));
    b.AddPoint(R_EntityLocalPoint(entity, EndPoint(entity)));
    const float width = entity->materialParms[PARM_WIDTH];
    if (width != 0.0f) {
        const zkVec3 grow(width * 0.5f, width * 0.5f, width * 0.5f);
        b.min -= grow;
        b.max += grow;
    }
    return b;
}

zkRenderModel* zkRenderModelBeam::InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                                          zkRenderModel* cachedModel) {
    // The old snapshot is freed even when null is returned below, so the caller must drop its
    // pointer either way.
    delete cachedModel;
    if (entity == nullptr || view == nullptr) {
        return nullptr;
    }
    zkRenderModelStatic* model = new zkRenderModelStatic;
    model->InitEmpty(BEAM_SNAPSHOT_NAME);
    triSurface_t* tri = R_AllocModelQuads(QUAD_VERTS, QUAD_INDEXES);
    uint8_t colour[4];
    R_EntityColourBytes(entity, colour);
    SetUpQuad(tri, 0, colour);

    const zkVec3 end = R_EntityLocalPoint(entity, EndPoint(entity));
    // End point and viewer must both be in entity space before the cross product, because the
    // vertices are written in that space.
    const zkVec3 viewer = R_EntityLocalPoint(entity, view->renderView.viewOrigin);
    // Across the beam and across the line of sight to its middle; a
    // zero-length beam keeps the zero vector.
    zkVec3 minor = end.Cross(end * 0.5f - viewer);
    // With the end at (100, 0, 0) and the viewer at (50, -100, 0), the cross product is (0, 0,
    // 10000). Normalised and scaled by half of a width of 8 it becomes (0, 0, 4), so the band
    // spans z from -4 to 4. A viewer on the beam's own line also gives the zero vector, hence the
    // test before dividing.
    const float length = minor.Length();
    if (length != 0.0f) {
        minor *= 1.0f / length;
    }
    const float width = entity->materialParms[PARM_WIDTH];
    if (width != 0.0f) {
        minor *= width * 0.5f;
    }
    SetQuadPositions(tri, 0, minor, -minor, end + minor, end - minor);
    R_BoundTriSurf(tri);

    model->AddSurface({0, renderSystemLocal.fallbackMaterial, tri});
    model->bounds = tri->bounds;
    return model;
}

// ---------------------------------------------------------------------------
// wqRenderModelBeam

void wqRenderModelBeam::InitFromFile(const char* fileName) {
    name = fileName;
    beamDecl = static_cast<const wqDeclBeam*>(declManager->FindType(DECL_BEAM, fileName, true));
}

dynamicModelKind_t wqRenderModelBeam::IsDynamicModel() const {
    return DM_CONTINUOUS;
}

zkBounds wqRenderModelBeam::Bounds(const renderEntity_t* entity) const {
    if (entity == nullptr || entity->beamNodes == nullptr || beamDecl == nullptr) {
        return R_UnitModelBounds();
    }
    // Seeded with the origin, so the box contains it even when the nodes all lie elsewhere.
    zkBounds b(zkVec3(0, 0, 0), zkVec3(0, 0, 0));
    const wqDeclBeam& decl = *beamDecl;
    for (int i = 0; i < decl.numBeams; i++) {
        const zkVec3* nodes = BeamNodes(entity, i);
        for (int n = 0; n < decl.numNodes; n++) {
            R_AddCube(b, nodes[n], decl.thickness[i] * 0.5f);
        }
        if (decl.quadShaders[i][0] != nullptr && decl.quadSizes[i][0] > 0.0f) {
            R_AddCube(b, nodes[0], decl.quadSizes[i][0] * 0.5f);
        }
        if (decl.quadShaders[i][1] != nullptr && decl.quadSizes[i][1] > 0.0f) {
            R_AddCube(b, nodes[decl.numNodes - 1], decl.quadSizes[i][1] * 0.5f);
        }
    }
    return b;
}

zkRenderModel* wqRenderModelBeam::InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                                          zkRenderModel* cachedModel) {
    delete cachedModel;
    // A chain needs two nodes to form one segment; with fewer there is no band to allocate.
    if (entity == nullptr || view == nullptr || beamDecl == nullptr || entity->beamNodes == nullptr ||
        beamDecl->numNodes <= 1) {
        return nullptr;
    }
    const wqDeclBeam& decl = *beamDecl;
    const int segments = decl.numNodes - 1;
    const uint8_t white[4] = {COLOUR_FULL, COLOUR_FULL, COLOUR_FULL, COLOUR_FULL};
    const zkMat3& viewAxis = view->renderView.viewAxis;
    // Nodes are used untransformed, so the view's axes are brought into their space instead.
    const zkVec3 up = R_EntityLocalDirection(entity, viewAxis[2]);
    const zkVec3 right = R_EntityLocalDirection(entity, viewAxis[1]);

    zkRenderModelStatic* model = new zkRenderModelStatic;
    for (int i = 0; i < decl.numBeams; i++) {
        triSurface_t* tri = R_AllocModelQuads(segments * QUAD_VERTS, segments * QUAD_INDEXES);
        const zkVec3* nodes = BeamNodes(entity, i);
        const zkVec3 offset = up * (decl.thickness[i] * 0.5f);
        for (int k = 0; k < segments; k++) {
            SetUpQuad(tri, k, white);
            // Neighbouring segments compute identical corners at their common node, so the band
            // has no gaps. The texture coordinates restart in each segment, so the texture repeats
            // once per segment.
            SetQuadPositions(tri, k, nodes[k] - offset, nodes[k] + offset, nodes[k + 1] - offset,
                             nodes[k + 1] + offset);
        }
        R_BoundTriSurf(tri);
        model->AddSurface({i, decl.material[i], tri});
    }
    // End quads number on from the bands, and an end without a shader uses no id. Two beams with
    // three shaded ends in total give bands 0 and 1 and quads 2, 3 and 4.
    int id = decl.numBeams;
    for (int i = 0; i < decl.numBeams; i++) {
        const zkVec3* nodes = BeamNodes(entity, i);
        for (int end = 0; end < 2; end++) {
            if (decl.quadShaders[i][end] == nullptr) {
                continue;
            }
            triSurface_t* tri = R_AllocModelQuads(QUAD_VERTS, QUAD_INDEXES);
            SetUpQuad(tri, 0, white);
            const float half = decl.quadSizes[i][end] * 0.5f;
            const zkVec3 c = end == 0 ? nodes[0] : nodes[decl.numNodes - 1];
            const zkVec3 r = right * half;
            const zkVec3 u = up * half;
            SetQuadPositions(tri, 0, c - r - u, c - r + u, c + r - u, c + r + u);
            R_BoundTriSurf(tri);
            model->AddSurface({id++, decl.quadShaders[i][end], tri});
        }
    }
    model->bounds = Bounds(entity);
    return model;
}
