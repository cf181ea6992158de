#ifndef RENDERER_MODEL_MODELOVERLAY_H
#define RENDERER_MODEL_MODELOVERLAY_H

// Marks projected onto animated models (wounds on a character). A mark keeps
// no positions: it remembers which triangles of which surface it covers, by
// vertex number, with its own texture coordinates. Every frame the marks are
// rebuilt into extra surfaces of the entity's snapshot whose positions come
// from the snapshot's current vertices, so a mark follows the animation.
//
// Overlay surfaces carry negative identifiers (-1 - material entry) and stay
// after the base surfaces; marks find their surface again by identifier, so
// they survive a surface moving to another index.

#include "baselib/containers/List.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"

class zkMaterial;
class zkRenderModel;
class zkRenderModelStatic;

struct overlayVertex_t {
    int vertexNum;  // vertex of the model surface's geometry
    float st[2];
};

struct overlaySurface_t {
    int surfaceNum;  // index of the surface when last seen
    int surfaceId;
    int numIndexes;
    int* indexes;    // triangles over this mark's own vertices
    int numVerts;
    overlayVertex_t* verts;
};

struct overlayMaterial_t {
    const zkMaterial* material;
    zkList<overlaySurface_t*> surfaces;  // oldest first
};

class zkRenderModelOverlay {
public:
    // Marks kept per material after each projection; older ones are dropped.
    static constexpr int MAX_OVERLAY_SURFACES = 16;

    static zkRenderModelOverlay* Alloc();
    static void Free(zkRenderModelOverlay* overlay);

    // Planes are the s and t texture axes in model space; triangles whose
    // corners all lie outside [0, 1] on one side get no mark.
    void CreateOverlay(const zkRenderModel* model, const zkPlane localTextureAxis[2], const zkMaterial* material);
    // Rebuilds the overlay surfaces of a static snapshot; an error for a dynamic model.
    void AddOverlaySurfacesToModel(zkRenderModel* baseModel);
    static void RemoveOverlaySurfacesFromModel(zkRenderModelStatic* baseModel);

    int NumMaterials() const { return materials.Num(); }
    const overlayMaterial_t* Material(int index) const { return materials[index]; }

    ~zkRenderModelOverlay();

private:
    zkRenderModelOverlay();
    zkRenderModelOverlay(const zkRenderModelOverlay&) = delete;
    zkRenderModelOverlay& operator=(const zkRenderModelOverlay&) = delete;

    overlayMaterial_t* EntryFor(const zkMaterial* material);
    // False when the entry's surface was abandoned for a stale mark.
    bool BuildEntrySurface(zkRenderModelStatic* model, int entry);

    zkList<overlayMaterial_t*> materials;
};

#endif
