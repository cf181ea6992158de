#ifndef RENDERER_MODEL_MODELBEAM_H
#define RENDERER_MODEL_MODELBEAM_H

// Beams rebuilt for every view: a single textured band from the entity to an
// end point, turned about its own line to face the viewer, and the game's
// multi-beam that draws up to 8 bands along node chains the game writes into
// the entity each frame, with optional square quads at the chain's ends.
// Neither keeps the previous snapshot: both are cheap to rebuild.

#include "renderer/model/RenderModel.h"

class wqDeclBeam;

class zkRenderModelBeam : public zkRenderModelStatic {
public:
    dynamicModelKind_t IsDynamicModel() const override;
    zkBounds Bounds(const renderEntity_t* entity = nullptr) const override;
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                           zkRenderModel* cachedModel) override;
    // A slot after the inherited ones; nothing calls it.
    virtual bool ReturnsTrue43() const;
};

class wqRenderModelBeam : public zkRenderModelStatic {
public:
    // Looks the beam declaration of the same name up (a default one when missing).
    void InitFromFile(const char* fileName) override;
    dynamicModelKind_t IsDynamicModel() const override;
    zkBounds Bounds(const renderEntity_t* entity = nullptr) const override;
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                           zkRenderModel* cachedModel) override;

    const wqDeclBeam* beamDecl = nullptr;
};

#endif
