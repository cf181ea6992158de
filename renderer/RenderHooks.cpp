// The empty calls into renderer parts that are built later (see RenderHooks.h).

#include "renderer/RenderHooks.h"

void R_FreeDeferredTriSurfs(frameData_t*) {}
void R_InitTriSurfAllocators() {}
void R_ShutdownTriSurfAllocators() {}
void R_EmitGuiBatch() {}
void R_ClearGuiBatch() {}
void R_VertexCacheInit() {}
void R_VertexCacheEndFrame() {}
void R_VertexCacheReleaseAll() {}
void R_VertexCacheShutdown() {}
void R_ARB2_Init() {}
void R_ReloadARBProgramsHook() {}
void R_ImageManagerInit() {}
void R_ImageManagerShutdown() {}
void R_ImageManagerPurgeAll() {}
void R_ImageManagerReloadAll() {}
void R_ImageManagerBeginLevelLoad() {}
void R_ImageManagerEndLevelLoad() {}
zkImage* R_ImageForCapture(const char*) {
    return nullptr;
}
void R_CopyFramebufferToImage(zkImage*, int, int, int, int) {}
void R_CinematicStartUp() {}
void R_CinematicShutDown() {}
void R_ModelManagerInit() {}
void R_ModelManagerShutdown() {}
void R_ModelManagerBeginLevelLoad() {}
void R_ModelManagerEndLevelLoad() {}
void R_ModelManagerFreeVertexCaches() {}
void R_FreeAllDerivedData() {}
void R_RegenerateWorlds() {}
void RB_DrawFrameView(const frameView_t*) {}
void RB_ApplyCRTToBackBuffer() {}
void RB_DebugToolsShutdown() {}
void R_RenderTextureEnsureFramebuffer(zkRenderTexture*) {}
void R_DeleteRenderTexture(zkRenderTexture*) {}
