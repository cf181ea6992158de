#ifndef RENDERER_MODEL_MODELFRONTEND_H
#define RENDERER_MODEL_MODELFRONTEND_H

// Where the dynamic models hand their results on: draw surfaces for the view
// being built (decals) and the skeleton's debug primitives, through one
// replaceable sink. The default sink is the front end's: it adds surfaces to
// the current view (none outside a view: R_AddViewSurface returns null,
// which callers treat as "not drawn") and drops debug primitives: nothing
// hands them on to the game's render world, so the skeleton display shows
// nothing yet.

#include "baselib/geometry/Bounds.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

class zkDeclSkin;
class zkMaterial;
struct renderEntity_t;
struct triSurface_t;
struct viewSurface_t;
struct visibleEntity_t;
class zkPixelRect;

class zkModelOutputSink {
public:
    virtual ~zkModelOutputSink() = default;
    // The surface record added to the view, or null when none was added.
    virtual viewSurface_t* AddViewSurface(const triSurface_t* geometry, const visibleEntity_t* viewEntity,
                                          const renderEntity_t* renderEntity, const zkMaterial* material,
                                          const zkPixelRect& scissor) = 0;
    // Debug primitives last one frame and ignore depth.
    virtual void DebugLine(const zkVec4& colour, const zkVec3& start, const zkVec3& end) = 0;
    // A box of the given half sizes along the axis rows around the centre.
    virtual void DebugBox(const zkVec4& colour, const zkVec3& centre, const zkVec3& extents, const zkMat3& axis) = 0;
    virtual void DebugText(const char* text, const zkVec3& origin, float scale, const zkVec4& colour,
                           const zkMat3& viewAxis, int align) = 0;
};

// Never null; tests install a recording sink and put the previous one back.
extern zkModelOutputSink* modelOutputSink;

viewSurface_t* R_AddViewSurface(const triSurface_t* geometry, const visibleEntity_t* viewEntity,
                                const renderEntity_t* renderEntity, const zkMaterial* material,
                                const zkPixelRect& scissor);

// The material an entity draws in place of a model's own: a drawn material
// becomes the replacement when one is given, else what the skin maps it to;
// a material that is not drawn passes unchanged.
const zkMaterial* R_RemapMaterialBySkin(const zkMaterial* material, const zkDeclSkin* skin,
                                        const zkMaterial* replacement);

#endif
