#ifndef RENDERER_MODEL_MODELSPRITE_H
#define RENDERER_MODEL_MODELSPRITE_H

// A textured rectangle in the entity's local Y-Z plane, sized by the
// entity's shader parameters 8 (width) and 9 (height) and rebuilt for every
// view into the previous snapshot when there is one.

#include "renderer/model/RenderModel.h"

class zkRenderModelSprite : public zkRenderModelStatic {
public:
    dynamicModelKind_t IsDynamicModel() const override;
    zkBounds Bounds(const renderEntity_t* entity = nullptr) const override;
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                           zkRenderModel* cachedModel) override;
    // A slot after the inherited ones; nothing calls it.
    virtual bool ReturnsTrue43() const;
};

#endif
