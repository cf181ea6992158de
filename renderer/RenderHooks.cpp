// The calls into renderer parts that have no home of their own: the image
// layer's, the cinematics', the debug tools' and the render textures'. The
// others live with the parts they call (see RenderHooks.h).

#include "renderer/RenderHooks.h"

#include "renderer/cinematic/Cinematic.h"
#include "renderer/debug/DebugTools.h"
#include "renderer/image/ImageManager.h"
#include "renderer/image/RenderTexture.h"

void R_ImageManagerInit() {
    imageManager->Init();
}
void R_ImageManagerShutdown() {
    imageManager->Shutdown();
}
void R_ImageManagerPurgeAll() {
    imageManager->PurgeAllImages();
}
// A new GL context holds no textures: every image is made again.
void R_ImageManagerReloadAll() {
    imageManager->ReloadAllImages(true);
}
void R_ImageManagerBeginLevelLoad() {
    imageManager->BeginLevelLoad();
}
void R_ImageManagerEndLevelLoad() {
    imageManager->EndLevelLoad();
}
void R_CopyFramebufferToImage(zkImage* image, int x, int y, int width, int height) {
    if (image != nullptr) {
        image->CopyFramebuffer(x, y, width, height);
    }
}
void R_CinematicStartUp() {
    zkCinematic::InitCinematic();
}
void R_CinematicShutDown() {
    zkCinematic::ShutdownCinematic();
}
void RB_DebugToolsShutdown() {
    RB_FreeDebugPolygons();
}
void R_BlitRenderTexture(zkRenderTexture* src, zkRenderTexture* dst, bool copyDepth) {
    src->BlitTo(*dst, copyDepth);
}
void R_DeleteRenderTexture(zkRenderTexture* texture) {
    delete texture;
}
