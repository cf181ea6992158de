#ifndef RENDERER_WORLD_WORLDHOOKS_H
#define RENDERER_WORLD_WORLDHOOKS_H

// Calls from the render world into the front end (interactions, shadow
// frustums, view rendering, entity decals).

class zkInteraction;
class zkRenderEntityLocal;
class zkRenderLightLocal;
struct frameView_t;

void R_FreeEntityInteractions(zkRenderEntityLocal* def);
void R_FreeLightInteractions(zkRenderLightLocal* light);
// Frees the surfaces of the entity's interactions, up to the first that has none.
void R_FreeEntityInteractionSurfaces(zkRenderEntityLocal* def);
int R_CountEntityInteractions(const zkRenderEntityLocal* def);
int R_CountLightInteractions(const zkRenderLightLocal* light);
void R_CreateLightInteractions(zkRenderLightLocal* light);
// Stores each interaction of the light at row[entity handle]; returns how many.
int R_StoreLightInteractions(const zkRenderLightLocal* light, zkInteraction** row);
// Bytes the given number of interaction records take.
int R_InteractionBytes(int count);
void R_BuildLightShadowFrustums(zkRenderLightLocal* light);
void R_RenderView(frameView_t* view);
// Calls the entity's dynamic-model callback outside any view.
void R_IssueEntityDefCallback(zkRenderEntityLocal* def);
// The entity's decal chain and overlay (WorldDecals.cpp).
void R_FreeEntityDecals(zkRenderEntityLocal* def);
void R_FreeEntityOverlay(zkRenderEntityLocal* def);
// Keeps only the entity's decals that have not faded at the time (milliseconds).
void R_DropFadedEntityDecals(zkRenderEntityLocal* def, int time);

#endif
