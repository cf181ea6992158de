// Views of the world (the primary view, RenderScene) and the render demo
// records the world writes.

#include <cstring>

#include "framework/Common.h"
#include "framework/files/DemoFile.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderHooks.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldHooks.h"
#include "sys/info/SystemInfo.h"

// Builds a view of the world, passes it to the front end, and writes world events into a render
// demo while one is attached. RenderScene copies the caller's parameters into a frame-memory view,
// publishes it through renderSystemLocal, and records it after R_RenderView. StartWritingDemo sets
// writeDemo before anything else, because the delete, portal and world-load writers return without
// output while it is null. Their records start with DEMO_RENDER_TOKEN and a command, so the order
// and count of the writes form the format.
void zkRenderWorldLocal::SetPrimaryRenderView(const renderViewParms_t* view) {
    renderSystemLocal.mainRenderView = *view;
}

void zkRenderWorldLocal::RenderScene(const renderViewParms_t* view) {
    if (!glCaps.glRunning || r_skipFrontEnd.GetBool()) {
        return;
    }
    // The negated comparisons also reject NaN, which a plain <= 0 test would let through.
    if (!(view->fov_horizontal > 0.0f) || !(view->fov_y > 0.0f)) {
        common->Error("zkRenderWorld::RenderScene: bad FOVs: %f, %f", view->fov_horizontal, view->fov_y);
    }
    // 2D drawn before the scene lies under it.
    R_EmitGuiBatch();
    R_ClearGuiBatch();

    const int start = Sys_Milliseconds();
    frameView_t* parms = static_cast<frameView_t*>(R_FrameAllocZeroed(sizeof(frameView_t)));
    parms->renderView = *view;
    if (renderSystemLocal.capturingScreenshot) {
        parms->renderView.updateForCapture = true;
    }
    parms->viewport = R_ViewToCropViewport(static_cast<float>(view->x), static_cast<float>(view->y),
                                           static_cast<float>(view->width), static_cast<float>(view->height));
    // The scissor is relative to the viewport: a viewport from x 100 to 739 gives scissor x 0 to
    // 639.
    parms->scissor.x1 = 0;
    parms->scissor.y1 = 0;
    parms->scissor.x2 = static_cast<short>(parms->viewport.x2 - parms->viewport.x1);
    parms->scissor.y2 = static_cast<short>(parms->viewport.y2 - parms->viewport.y1);
    parms->isSubview = false;
    parms->areaSearchOrigin = view->viewOrigin;
    parms->renderWorld = this;
    parms->timeSeconds = view->viewTimeMs / 1000.0f;
    renderSystemLocal.guiShaderTime = parms->timeSeconds;
    const zkMat3& axis = view->viewAxis;
    // The triple product is +1 for a right-handed orthonormal axis and -1 once one vector is
    // flipped, so the identity gives false and a mirrored axis true.
    parms->isMirror = !(axis[1].Cross(axis[2]) * axis[0] > 0.0f);
    // A locked view leaves here with guiShaderTime updated, but without becoming the primary view,
    // being recorded or adding front-end time.
    if (r_lockSurfaces.GetBool()) {
        R_RequeueLockedView(parms);
        return;
    }

    // A view rendered while another is being built (a GUI's 3D window drawn on one of its surfaces) is primary only
    // while it is built: afterwards the primary world and view are the enclosing ones again, which the tools that
    // read them (envshot, the light and definition listings) and the projection between views expect.
    zkRenderWorld* const enclosingWorld = renderSystemLocal.mainWorld;
    // Held by value, since mainRenderView is overwritten below and a reference would lose the
    // enclosing parameters.
    const renderViewParms_t enclosingRenderView = renderSystemLocal.mainRenderView;
    frameView_t* const enclosingView = renderSystemLocal.mainView;
    const bool nested = renderSystemLocal.currentView != nullptr;
    renderSystemLocal.mainWorld = this;
    renderSystemLocal.mainRenderView = *view;
    renderSystemLocal.mainView = parms;
    R_RenderView(parms);
    // Writes the frame copy rather than the caller's view, so updateForCapture is included. A
    // nested scene's record precedes that of its enclosing view.
    WriteDemoRenderView(&parms->renderView);
    if (nested) {
        renderSystemLocal.mainWorld = enclosingWorld;
        renderSystemLocal.mainRenderView = enclosingRenderView;
        renderSystemLocal.mainView = enclosingView;
    }

    // A nested scene's time is counted twice, by its own call and by the enclosing one.
    renderSystemLocal.frameCounters.frontEndMsec += Sys_Milliseconds() - start;
    R_ClearGuiBatch();
}

void zkRenderWorldLocal::StartWritingDemo(zkDemoFile* demo) {
    writeDemo = demo;
    WriteDemoWorldLoad();
    // Only blocked portals are recorded, under handle index + 1: pair 0 is written as portal 1.
    for (int i = 0; i < numInterAreaPortals; i++) {
        if (portalPairs[i].blockBits != 0) {
            WriteDemoPortalState(i + 1, portalPairs[i].blockBits);
        }
    }
    // Clears marks left by an earlier recording; freed slots can be null.
    for (int i = 0; i < lightDefs.Num(); i++) {
        if (lightDefs[i] != nullptr) {
            lightDefs[i]->demoWritten = false;
        }
    }
    for (int i = 0; i < entityDefs.Num(); i++) {
        if (entityDefs[i] != nullptr) {
            entityDefs[i]->demoWritten = false;
        }
    }
}

void zkRenderWorldLocal::WriteDemoDelete(int command, int handle) {
    if (writeDemo == nullptr) {
        return;
    }
    writeDemo->WriteInt(DEMO_RENDER_TOKEN);
    writeDemo->WriteInt(command);
    writeDemo->WriteInt(handle);
    if (r_showDemo.GetBool()) {
        common->Printf(command == DC_DELETE_ENTITYDEF ? "write DC_DELETE_ENTITYDEF: %i\n"
                                                      : "write DC_DELETE_LIGHTDEF: %i\n",
                       handle);
    }
}

void zkRenderWorldLocal::WriteDemoPortalState(int portal, int blockBits) {
    if (writeDemo == nullptr) {
        return;
    }
    writeDemo->WriteInt(DEMO_RENDER_TOKEN);
    writeDemo->WriteInt(DC_PORTAL_BLOCK_BITS);
    writeDemo->WriteInt(portal);
    writeDemo->WriteInt(blockBits);
}

void zkRenderWorldLocal::WriteDemoWorldLoad() {
    if (writeDemo == nullptr) {
        return;
    }
    writeDemo->WriteInt(DEMO_RENDER_TOKEN);
    writeDemo->WriteInt(DC_WORLD_LOAD);
    writeDemo->WriteInt(DEMO_WORLD_LOAD_VERSION);
    // Both struct sizes enter the record, so resizing either struct changes what is written.
    writeDemo->WriteInt(static_cast<int>(sizeof(renderEntity_t)));
    writeDemo->WriteInt(static_cast<int>(sizeof(renderLightParms_t)));
    // The zeroed buffer keeps the record at a fixed length. Copying one byte less than its size
    // preserves the terminator, and longer names are cut.
    char name[DEMO_MAP_NAME_BYTES] = {};
    std::strncpy(name, loadedMapName.c_str(), DEMO_MAP_NAME_BYTES - 1);
    writeDemo->Write(name, DEMO_MAP_NAME_BYTES);
}
