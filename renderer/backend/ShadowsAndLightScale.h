#ifndef RENDERER_BACKEND_SHADOWSANDLIGHTSCALE_H
#define RENDERER_BACKEND_SHADOWSANDLIGHTSCALE_H

// Stencil shadow volume drawing, the light-scale pass and the glow blur.

struct viewSurface_t;
struct visibleLight_t;
class zkImage;

// How many of a shadow volume's indexes to draw and whether the view is
// known to be outside it (then the extra cap pair of draws is skipped).
struct shadowDrawChoice_t {
    int numIndexes;
    bool external;
};
shadowDrawChoice_t RB_ChooseShadowIndexes(const viewSurface_t* surface, const visibleLight_t* light);

void RB_StencilShadowPass(const viewSurface_t* chain);
void RB_T_DrawShadowVolume(const viewSurface_t* surface);
void RB_STD_LightScale();
void RB_GlowBlur(zkImage* source, zkImage* destination, bool horizontal);
void RB_GlowBeginOrtho();
void RB_DrawGlowQuad(float x, float y);

#endif
