// The render system's simple queries and the operations it forwards to the
// images and the render worlds.

#include <algorithm>
#include <functional>

#include "framework/Common.h"
#include "framework/files/DemoFile.h"
#include "engine/session/Session.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderCommands.h"
#include "renderer/MemoryReport.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/image/ImageManager.h"
#include "renderer/model/RenderModel.h"
#include "renderer/postprocess/PostProcess.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderWorldLocal.h"
#include "sys/sdl/GLimp.h"

bool zkRenderSystemLocal::IsOpenGLRunning() const {
    return glCaps.glRunning;
}

bool zkRenderSystemLocal::IsFullScreen() const {
    return glCaps.fullScreen;
}

// The window on the screen once it exists: the window system may fit it to
// the display after it was made, and the next frame must draw at that size.
int zkRenderSystemLocal::GetScreenWidth() const {
    return glCaps.glRunning && glConfig.vidWidth > 0 ? glConfig.vidWidth : glCaps.windowWidth;
}

int zkRenderSystemLocal::GetScreenHeight() const {
    return glCaps.glRunning && glConfig.vidHeight > 0 ? glConfig.vidHeight : glCaps.windowHeight;
}

void zkRenderSystemLocal::GetRenderSize(int& width, int& height) const {
    width = glCaps.windowWidth;
    height = glCaps.windowHeight;
}

void zkRenderSystemLocal::GetVideoArchitectureFlags(bool& lessThanOptimal, bool& preferNormalCompression) {
    lessThanOptimal = false;
    preferNormalCompression = false;
}

zkRenderWorld* zkRenderSystemLocal::CreateRenderWorld() {
    zkRenderWorld* world = new zkRenderWorldLocal;
    worlds.push_back(world);
    return world;
}

void zkRenderSystemLocal::FreeRenderWorld(zkRenderWorld* world) {
    if (world != nullptr && world == mainWorld) {
        mainWorld = nullptr;
    }
    const auto found = std::find(worlds.begin(), worlds.end(), world);
    if (found != worlds.end()) {
        worlds.erase(found);
    }
    delete world;
}

namespace {

// One phase of the loading bar, sized by the number of things to load.
void RunLoadingPhase(int count, const std::function<void()>& load) {
    if (session != nullptr) {
        session->BeginLoadingProgress(count);
    }
    load();
    if (session != nullptr) {
        session->FinishLoadingProgress();
    }
}

}  // namespace

// Models first: purging a model frees entity definitions that may hold images.
void zkRenderSystemLocal::BeginLevelLoad() {
    // Commands still queued for a frame of the old level would read what the level load has just purged.
    if (frameData != nullptr) {
        R_ResetRenderCommands();
    }
    renderModelManager->BeginLevelLoad();
    imageManager->BeginLevelLoad();
}

// Loads what the level asked for, each manager as one phase of the loading
// bar. The post-process programs are built here too, while the loading
// screen is still up, rather than by the first frame of the new level.
void zkRenderSystemLocal::EndLevelLoad() {
    RunLoadingPhase(renderModelManager->NumModelsToLoad(), [] { renderModelManager->EndLevelLoad(); });
    RunLoadingPhase(imageManager->NumImagesToLoad(), [] { imageManager->EndLevelLoad(); });
    R_PrepareLevelPostProcess();
}


// The session calls this only while recording; without a demo there is nowhere to write.
void zkRenderSystemLocal::WriteDemoPics() {
    zkDemoFile* demo = session != nullptr ? session->demoWriter : nullptr;
    if (demo == nullptr) {
        return;
    }
    demo->WriteInt(DEMO_RENDER_TOKEN);
    demo->WriteInt(DC_GUI_BATCH);
    guiBatch.WriteDemoRecord(demo);
}

void zkRenderSystemLocal::DrawDemoPics() {
    demoGuiBatch.EmitFullScreenView();
}

float zkRenderSystemLocal::ProjectToScreen(const zkVec3& point, zkVec3& out) {
    // Before the first view there is nothing to project through.
    if (currentView == nullptr && mainView == nullptr) {
        out.Zero();
        return 0.0f;
    }
    R_WorldToDeviceCoords(point, out);
    return out.z;
}

// Replaces the pixels of an image that already exists. An empty name or
// "default" would name the default image every missing texture falls back
// to, so those are refused rather than overwritten.
bool zkRenderSystemLocal::UploadImage(const char* imageName, const uint8_t* data, int width, int height) {
    if (imageName == nullptr || imageName[0] == '\0' || data == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    zkImage* image = imageManager->FindImage(imageName);
    if (image == nullptr || image == imageManager->defaultImage) {
        return false;
    }
    image->UploadScratch(data, width, height);
    return true;
}

// An image code fills: an existing one of that name takes the new options
// and filter (keeping its wrap), else a new scratch image is made. A missing
// name or options goes to the image manager, which refuses them.
zkImage* zkRenderSystemLocal::CreateScratchImage(const char* name, const imageOptions_t* imageOptions, int filter) {
    const auto imageFilter = static_cast<imageFilter_t>(filter);
    if (name != nullptr && name[0] != '\0' && imageOptions != nullptr) {
        zkImage* existing = imageManager->FindImage(name);
        if (existing != nullptr && existing != imageManager->defaultImage) {
            existing->SetOptionsAndAllocate(*imageOptions, imageFilter, existing->repeat);
            return existing;
        }
    }
    return imageManager->ScratchImage(name, imageOptions, imageFilter, IR_REPEAT, IU_DEFAULT);
}

// Screen captures land in images made the same way.
zkImage* zkRenderSystemLocal::LoadImage(const char* name) {
    return imageManager->ImageFromFile(name, IF_MIPMAP, IR_CLAMP, IU_DEFAULT, CF_2D);
}

void zkRenderSystemLocal::GetImageSize(zkImage* image, int& width, int& height) const {
    width = image != nullptr ? image->opts.width : 0;
    height = image != nullptr ? image->opts.height : 0;
}

void zkRenderSystemLocal::PrintImageMemInfo(void* memoryReport) {
    auto* report = static_cast<memoryReport_t*>(memoryReport);
    report->imageBytes = imageManager->PrintMemInfo(report->fileBase.c_str());
}
