#ifndef RENDERER_BACKEND_ARB2INTERACTIONS_H
#define RENDERER_BACKEND_ARB2INTERACTIONS_H

// The lighting pass of a view: for every light, its shadow volumes into the
// stencil buffer, then every lit surface once per bump/diffuse/specular
// group with the interaction programs, added onto the frame.

struct materialStage_t;
struct surfaceLighting_t;
struct viewSurface_t;

void RB_DrawLightInteractions();
void RB_DrawInteractionChain(const viewSurface_t* chain);
void RB_DrawOneInteraction(surfaceLighting_t* lighting);
void RB_DrawProgramInteractionStage(surfaceLighting_t* lighting, const materialStage_t& stage, const float* registers,
                                    const float lightColor[4]);
void RB_SetInteractionProgramEnv(const surfaceLighting_t* lighting, int vertexColorMode);

#endif
