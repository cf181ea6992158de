// Collision models made from render models: every triangle of the surfaces
// that collide becomes a polygon facing the way the render model is drawn.

#include <algorithm>

#include "baselib/geometry/Winding.h"
#include "collision/CollisionModelManagerLocal.h"
#include "framework/Common.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModel.h"

namespace {

// Only mesh files can stand for collision models.
constexpr const char* RENDER_MODEL_EXTENSIONS[] = {"ase", "lwo", "mdr", "obj", "dae"};
// The polygons of a render model count as one primitive.
constexpr int RENDER_MODEL_PRIMITIVE = 1;

bool HasRenderModelExtension(const char* name) {
    zkStr extension;
    zkStr(name).GetFileExtension(extension);
    return std::any_of(std::begin(RENDER_MODEL_EXTENSIONS), std::end(RENDER_MODEL_EXTENSIONS),
                       [&extension](const char* candidate) {
                           return zkStr::CompareNoCase(extension.c_str(), candidate) == 0;
                       });
}

// When any surface is marked "collision", only those collide; otherwise
// every surface whose material has collision contents.
bool SurfaceCollides(const renderModelSurface_t* surface, bool collisionSurfacesOnly) {
    if (surface->geometry == nullptr || surface->material == nullptr) {
        return false;
    }
    if (collisionSurfacesOnly) {
        return (surface->material->GetSurfaceFlags() & SURF_COLLISION) != 0;
    }
    return (surface->material->GetContentFlags() & ~NON_COLLISION_CONTENTS) != 0;
}

}  // namespace

zkCollisionModelLocal* zkCollisionModelManagerLocal::ModelFromRenderModel(const char* name) {
    if (!HasRenderModelExtension(name) || renderModelManager->CheckModel(name) == nullptr) {
        return nullptr;
    }
    const zkRenderModel* renderModel = renderModelManager->FindModel(name);

    bool collisionSurfacesOnly = false;
    for (int i = 0; i < renderModel->NumSurfaces(); i++) {
        const renderModelSurface_t* surface = renderModel->Surface(i);
        if (surface->material != nullptr && (surface->material->GetSurfaceFlags() & SURF_COLLISION) != 0) {
            collisionSurfacesOnly = true;
        }
    }
    long long numVertices = 0;
    long long numIndexes = 0;
    for (int i = 0; i < renderModel->NumSurfaces(); i++) {
        const renderModelSurface_t* surface = renderModel->Surface(i);
        if (SurfaceCollides(surface, collisionSurfacesOnly)) {
            numVertices += surface->geometry->numVerts;
            numIndexes += surface->geometry->numIndexes;
        }
    }

    zkCollisionModelLocal* model = new zkCollisionModelLocal;
    model->name = name;
    model->node = model->AllocNode(CM_SMALL_BLOCK);
    // The sizes only reserve room: the arrays grow when a guess falls short.
    constexpr long long MAX_RESERVE = 1 << 22;
    model->SetVertexCapacity(static_cast<int>(std::clamp(numVertices, 1LL, MAX_RESERVE)));
    model->SetEdgeCapacity(static_cast<int>(std::clamp(numIndexes, 1LL, MAX_RESERVE)));
    AllocateWorkspace();
    vertexHash.GrowIndex(model->maxVertices);
    edgeHash.GrowIndex(model->maxEdges);
    ResetWeldHashes(renderModel->Bounds(nullptr));

    try {
        for (int i = 0; i < renderModel->NumSurfaces(); i++) {
            const renderModelSurface_t* surface = renderModel->Surface(i);
            if (!SurfaceCollides(surface, collisionSurfacesOnly)) {
                continue;
            }
            const triSurface_t* tri = surface->geometry;
            for (int j = 0; j + 2 < tri->numIndexes; j += 3) {
                zkFixedWinding w;
                for (int k = 2; k >= 0; k--) {
                    const zkVec3& p = tri->verts[tri->indexes[j + k]].xyz;
                    w.p[w.numPoints++] = zkVec5(p.x, p.y, p.z, 0.0f, 0.0f);
                }
                zkPlane plane;
                w.GetPlane(plane);
                // A triangle without area has no plane to collide with.
                if (plane.Normal().LengthSqr() == 0.0f) {
                    continue;
                }
                plane = -plane;
                PolygonFromWinding(model, &w, plane, surface->material, RENDER_MODEL_PRIMITIVE);
            }
        }
        BuildAxialTree(model, model->node);
        model->convex = false;
        FinalizeModel(model);
    } catch (...) {
        FreeModel(model);
        FreeWorkspace();
        throw;
    }
    FreeWorkspace();
    common->Printf("loaded collision model %s\n", name);
    return model;
}
