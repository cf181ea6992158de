// The trim of a view light's shadow lists once its surfaces are known: each
// volume is cropped to the rectangle of the lit surfaces that read its
// shadow, and a volume that no such surface overlaps leaves its list.

#include <vector>

#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/material/Material.h"
#include "tests/renderer/frontend/FrontEndFixture.h"

namespace {

class ShadowTrim : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        savedView = renderSystemLocal.currentView;
        view = ViewRecord(View(zkVec3(0, 0, 0)));
        light = static_cast<visibleLight_t*>(R_FrameAllocZeroed(sizeof(visibleLight_t)));
        light->lightShader = &lightShader;
        light->scissor = view->scissor;
        view->visibleLights = light;
        renderSystemLocal.currentView = view;
    }
    void TearDown() override {
        renderSystemLocal.currentView = savedView;
        r_useShadowSurfaceScissor.SetBool(true);
        FrontEndTest::TearDown();
    }
    // A surface at the head of the list with the rectangle (x1, y1)-(x2, y2).
    static viewSurface_t* Push(viewSurface_t** list, short x1, short y1, short x2, short y2) {
        auto* surface = static_cast<viewSurface_t*>(R_FrameAllocZeroed(sizeof(viewSurface_t)));
        surface->scissor = {x1, y1, x2, y2, 0.25f, 0.75f};
        surface->nextLightSurface = *list;
        *list = surface;
        return surface;
    }
    static std::vector<const viewSurface_t*> Chain(const viewSurface_t* list) {
        std::vector<const viewSurface_t*> chain;
        for (; list != nullptr; list = list->nextLightSurface) {
            chain.push_back(list);
        }
        return chain;
    }

    zkMaterial lightShader;
    frameView_t* view = nullptr;
    visibleLight_t* light = nullptr;
    frameView_t* savedView = nullptr;
};

TEST_F(ShadowTrim, VolumesAreCroppedToTheSurfacesThatReadThemAndTheRestLeaveTheirLists) {
    Push(&light->globalLitSurfaces, 0, 0, 99, 99);
    Push(&light->localLitSurfaces, 300, 300, 399, 399);
    // Global volumes shadow both lit lists; local ones only the global lit surfaces.
    viewSurface_t* globalCropped = Push(&light->globalShadowSurfaces, 50, 50, 149, 149);
    Push(&light->globalShadowSurfaces, 420, 0, 479, 59);  // beyond both lit rectangles: nothing reads it
    viewSurface_t* globalOverLocal = Push(&light->globalShadowSurfaces, 350, 350, 450, 450);
    // Local volumes are cropped to the global lit surfaces alone.
    Push(&light->localShadowSurfaces, 320, 320, 330, 330);  // over the local lit surface only: nothing reads it
    viewSurface_t* localInside = Push(&light->localShadowSurfaces, 10, 10, 20, 20);

    R_TrimViewLights();

    EXPECT_EQ(Chain(light->globalShadowSurfaces), (std::vector<const viewSurface_t*>{globalOverLocal, globalCropped}));
    EXPECT_EQ(Chain(light->localShadowSurfaces), std::vector<const viewSurface_t*>{localInside});
    // The crop is the overlap with the united rectangle of the lit surfaces.
    EXPECT_EQ(globalCropped->scissor.x1, 50);
    EXPECT_EQ(globalCropped->scissor.x2, 149);
    EXPECT_EQ(globalOverLocal->scissor.x1, 350);
    EXPECT_EQ(globalOverLocal->scissor.x2, 399);
    EXPECT_EQ(globalOverLocal->scissor.y2, 399);
    EXPECT_EQ(localInside->scissor.x2, 20);
    // The depth range the volume's depth bounds use is its own.
    EXPECT_FLOAT_EQ(globalOverLocal->scissor.zmin, 0.25f);
    EXPECT_FLOAT_EQ(globalOverLocal->scissor.zmax, 0.75f);
}

TEST_F(ShadowTrim, WithoutGlobalLitSurfacesEveryLocalVolumeLeavesItsList) {
    Push(&light->localLitSurfaces, 0, 0, 99, 99);
    Push(&light->localShadowSurfaces, 10, 10, 20, 20);
    viewSurface_t* global = Push(&light->globalShadowSurfaces, 10, 10, 20, 20);

    R_TrimViewLights();

    EXPECT_EQ(light->localShadowSurfaces, nullptr);
    EXPECT_EQ(Chain(light->globalShadowSurfaces), std::vector<const viewSurface_t*>{global});
}

TEST_F(ShadowTrim, WithTheShadowScissorOffTheListsStayWhole) {
    r_useShadowSurfaceScissor.SetBool(false);
    Push(&light->globalLitSurfaces, 0, 0, 99, 99);
    viewSurface_t* outside = Push(&light->globalShadowSurfaces, 150, 150, 249, 249);

    R_TrimViewLights();

    EXPECT_EQ(Chain(light->globalShadowSurfaces), std::vector<const viewSurface_t*>{outside});
    EXPECT_EQ(outside->scissor.x1, 150);
}

}  // namespace
