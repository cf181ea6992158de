#ifndef RENDERER_MODEL_MODELWORLDHOOKS_H
#define RENDERER_MODEL_MODELWORLDHOOKS_H

// What the model manager asks of the render worlds when models change; the
// render worlds implement these.

class zkRenderModel;

// Frees the cached instances, interactions, decals and overlays of every
// entity of every render world that uses the model.
void R_FreeEntityDefsUsingModel(zkRenderModel* model);
// Puts every entity and light of every render world back into its areas.
void R_RecreateWorldReferences();

#endif
