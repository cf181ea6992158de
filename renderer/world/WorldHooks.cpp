// The front end's calls, empty until it is built (see WorldHooks.h).

#include "renderer/world/WorldHooks.h"

void R_FreeEntityInteractions(zkRenderEntityLocal*) {}
void R_FreeLightInteractions(zkRenderLightLocal*) {}
void R_FreeEntityInteractionSurfaces(zkRenderEntityLocal*) {}
// Zero agrees with the empty create and free calls around it: there are no interactions to count.
int R_CountEntityInteractions(const zkRenderEntityLocal*) {
    return 0;
}
int R_CountLightInteractions(const zkRenderLightLocal*) {
    return 0;
}
void R_CreateLightInteractions(zkRenderLightLocal*) {}
// Leaves the row untouched, and the returned 0 tells the caller that no entry was stored.
int R_StoreLightInteractions(const zkRenderLightLocal*, zkInteraction**) {
    return 0;
}
int R_InteractionBytes(int) {
    return 0;
}
void R_BuildLightShadowFrustums(zkRenderLightLocal*) {}
