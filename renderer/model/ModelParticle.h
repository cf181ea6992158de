#ifndef RENDERER_MODEL_MODELPARTICLE_H
#define RENDERER_MODEL_MODELPARTICLE_H

// Particle systems drawn from a particle declaration. Nothing is simulated:
// every particle of every stage is computed from the view's time and the
// entity's shader parameters alone (its age, cycle and random seed), so a
// snapshot can be rebuilt from scratch for any frame.
//
// The snapshot keeps one surface per drawn stage, sized when the surface is
// made. A declaration reloaded with more particles or quads than a reused
// surface holds gets a new, larger geometry instead of writing past the old
// one: the snapshot remembers each surface's vertex room.

#include <vector>

#include "renderer/model/RenderModel.h"

class zkDeclParticle;
class zkParticleStage;
struct renderEntity_t;

class zkRenderModelPrt : public zkRenderModelStatic {
public:
    static constexpr const char* SNAPSHOT_NAME = "_ParametricParticle_Snapshot_";

    void InitFromFile(const char* fileName) override;
    void TouchData() override;
    int Memory() const override;
    dynamicModelKind_t IsDynamicModel() const override;
    zkBounds Bounds(const renderEntity_t* entity = nullptr) const override;
    float DepthHack() const override;
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t* view,
                                           zkRenderModel* cachedModel) override;

    const zkDeclParticle* particleSystem = nullptr;
};

// The snapshot a particle model hands out and takes back.
class zkParticleSnapshot : public zkRenderModelStatic {
public:
    // The stage's surface with room for the vertices, made or remade as needed.
    triSurface_t* StageSurface(int stage, const zkMaterial* material, int numVerts, int numIndexes);

private:
    std::vector<int> vertexRoom;  // by stage: vertices the stage's geometry holds
};

#endif
