#ifndef RENDERER_BACKEND_SHADERPASSES_H
#define RENDERER_BACKEND_SHADERPASSES_H

// The depth fill that lays down depth before any light, and the shader
// passes that draw every ambient stage after the lights: plain stages with
// fixed-function state, GLSL stages and ARB program stages.

struct materialStage_t;
struct stageTexture_t;
struct triSurface_t;
struct viewSurface_t;

void RB_STD_FillDepthBuffer(viewSurface_t* const* surfaces, int count);
void RB_T_FillDepthBuffer(const viewSurface_t* surface);
// How many surfaces were handled: the pass stops at the first post-process
// surface while the screen has not been copied.
int RB_STD_DrawShaderPasses(viewSurface_t* const* surfaces, int count);
void RB_T_RenderShaderPasses(const viewSurface_t* surface);
void RB_BeginStageTexCoords(const materialStage_t& stage, const viewSurface_t* surface, const char* vertexes);
void RB_EndStageTexCoords(const materialStage_t& stage, const viewSurface_t* surface, const char* vertexes);
void RB_BindStageImage(const stageTexture_t& texture);
// A plain stage of an image that is opaque white everywhere (the white
// image, a GUI's fill picture) only modulates by one, so it is drawn with
// texturing off: the same pixels, without a texture fetch per pixel, which a
// software rasterizer pays for a full-window fill as for a picture. Not for
// a stage whose texture coordinates start a program, nor one that inverts
// its vertex colour through the texture.
bool RB_StageIsFlatColour(const materialStage_t& stage);
void RB_DrawTriSurface(const triSurface_t* tri);
void RB_DrawTriSurfaceCallback(const viewSurface_t* surface);
// Copies the view's viewport into _currentRender and marks the copy valid.
void RB_CopyScreenForStages();

#endif
