#ifndef RENDERER_RENDERHOOKS_H
#define RENDERER_RENDERHOOKS_H

// Calls into the renderer's parts from the frame and start-up sequences:
// triangle surfaces, the GUI batch, the vertex cache, the GPU programs, the
// image manager, the cinematics, the model manager, the render worlds'
// derived data, view drawing, post-processing, the debug tools and the
// render textures.

struct frameData_t;
struct frameView_t;
class zkImage;
class zkRenderTexture;

void R_FreeDeferredTriSurfs(frameData_t* frame);
void R_InitTriSurfAllocators();
void R_ShutdownTriSurfAllocators();

// The GUI batch: emits itself as a full-screen view, then is cleared.
void R_EmitGuiBatch();
void R_ClearGuiBatch();

void R_VertexCacheInit();
void R_VertexCacheEndFrame();
void R_VertexCacheReleaseAll();
void R_VertexCacheShutdown();

void R_ARB2_Init();
void R_ReloadARBProgramsHook();

void R_ImageManagerInit();
void R_ImageManagerShutdown();
void R_ImageManagerPurgeAll();
void R_ImageManagerReloadAll();
void R_ImageManagerBeginLevelLoad();
void R_ImageManagerEndLevelLoad();
void R_CopyFramebufferToImage(zkImage* image, int x, int y, int width, int height);
void R_CinematicStartUp();
void R_CinematicShutDown();

void R_ModelManagerInit();
void R_ModelManagerShutdown();
void R_ModelManagerBeginLevelLoad();
void R_ModelManagerEndLevelLoad();
void R_ModelManagerFreeVertexCaches();
void R_FreeAllDerivedData();
void R_RegenerateWorlds();

void RB_DrawFrameView(const frameView_t* view);
void RB_ApplyCRTToBackBuffer();
void RB_DebugToolsShutdown();

// Render textures: the image layer's framebuffer objects.
void R_BlitRenderTexture(zkRenderTexture* src, zkRenderTexture* dst, bool copyDepth);
void R_DeleteRenderTexture(zkRenderTexture* texture);

#endif
