#ifndef RENDERER_DEBUG_DEBUGVIEWS_H
#define RENDERER_DEBUG_DEBUGVIEWS_H

// The debug visualisations that draw through GL, each switched on by its
// r_show... or r_test... cvar and run by the debug pass of a 3D view in a
// fixed order. Every one reads the current view (backEndContext.view) and
// does nothing while its cvar is 0.

struct viewSurface_t;
struct visibleEntity_t;
class zkRenderWorldLocal;

// Surfaces coloured by how many lights touch them (r_showLightCount).
void RB_DebugLightCount();
// The screen coloured by shadow-volume depth complexity (r_showShadowCount).
void RB_DebugShadowCount();
void RB_DebugTexturePolarity(viewSurface_t** surfaces, int count);
void RB_DebugTangentSpace(viewSurface_t** surfaces, int count);
void RB_DebugVertexColor(viewSurface_t** surfaces, int count);
void RB_DebugTriangleOutlines(viewSurface_t** surfaces, int count);
void RB_DebugUnsmoothedTangents(viewSurface_t** surfaces, int count);
// The names of what lies under the crosshair, queued as debug texts.
void RB_DebugSurfaceInfoView();
void RB_DebugOpenEdges(viewSurface_t** surfaces, int count);
void RB_DebugNormals(viewSurface_t** surfaces, int count);
void RB_DebugViewEntities(const visibleEntity_t* entities);
void RB_DebugLightVolumes();
void RB_DebugTextureVectors(viewSurface_t** surfaces, int count);
void RB_DebugDominantTriangles(viewSurface_t** surfaces, int count);
void RB_DebugPortals();
void RB_DebugSilhouettes(viewSurface_t** surfaces, int count);
// Outlines of the portals of every area reached by the current view: green
// when the area beyond was reached too, red when not.
void RB_DrawPortalOutlines(const zkRenderWorldLocal* world);

// Replaces the colour buffer by the colours of stencil values 0..5; higher
// values stay white.
void RB_PaintStencilLevels();
void RB_DrawGammaTestImage();
void RB_DrawGammaBiasImage();
// The test image or the current frame of the test video, centred at the
// bottom of the screen.
void RB_DrawTestImage();
// The depth buffer's bytes shown as colours (r_showDepth).
void RB_DebugDepthBuffer();
// The screen recoloured by intensity (r_showIntensity).
void RB_DebugIntensity();
// Before the passes of a view with r_showOverDraw: every chosen surface
// drawn with "textures/common/overdrawtest" over the white screen.
void RB_SetupOverdrawDisplay();

#endif
