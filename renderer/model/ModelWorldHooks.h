#ifndef RENDERER_MODEL_MODELWORLDHOOKS_H
#define RENDERER_MODEL_MODELWORLDHOOKS_H

// What the model manager asks of the render worlds when models change. The
// render worlds implement these with the rest of their derived data.

#include <unordered_set>

class zkRenderModel;

// Frees the cached instances, interactions, decals and overlays of every
// entity of every render world that uses the model.
void R_FreeEntityDefsUsingModel(zkRenderModel* model);
// The same for all these models in one pass over the entities.
void R_FreeEntityDefsUsingModels(const std::unordered_set<const zkRenderModel*>& models);
// Puts every entity and light of every render world back into its areas.
void R_RecreateWorldReferences();

#endif
