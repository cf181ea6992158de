// Which shadow-volume indexes are drawn, the stencil operations of one
// volume, and the light-scale quads.

#include <string>
#include <vector>

#include "renderer/ViewRecords.h"
#include "renderer/backend/DrawSurfaces.h"
#include "renderer/backend/ShadowsAndLightScale.h"
#include "renderer/geometry/TriSurface.h"
#include "tests/renderer/backend/BackEndFixture.h"

namespace {

class ShadowPassTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        tri.numIndexes = 36;
        tri.shadowIndexesWithoutFrontCap = 30;
        tri.shadowIndexesWithoutCaps = 24;
        tri.numVerts = 8;
        surface.geometry = &tri;
        surface.entity = &entity;
        backEndContext.view = &view;
        backEndContext.currentLight = &light;
        backEndContext.overBrightFactor = 1.0f;
        renderSystemLocal.stencilOpIncrement = GL_INCR_WRAP_EXT;
        renderSystemLocal.stencilOpDecrement = GL_DECR_WRAP_EXT;
    }
    void TearDown() override {
        r_useExternalShadows.SetInteger(1);
        BackEndTest::TearDown();
    }

    triSurface_t tri{};
    visibleEntity_t entity{};
    visibleLight_t light{};
    viewSurface_t surface{};
    frameView_t view{};
};

TEST_F(ShadowPassTest, ExternalShadowSettingChoosesTheIndexes) {
    struct choiceCase_t {
        int setting;
        bool viewInShadow;
        bool viewInLight;
        int capBits;
        int viewBits;
        int expectedIndexes;
        bool expectedExternal;
    };
    const std::vector<choiceCase_t> cases = {
        {0, false, false, 0, 0, 36, false},
        {2, true, true, 0, 0, 24, false},
        {1, false, true, 0, 0, 24, true},
        {1, true, false, 0x1, 0x1, 30, true},
        {1, true, false, 0x1, 0x2, 24, true},
        {1, true, true, 0x1, 0x1, 36, false},
        {1, true, false, CAP_PLANE_BITS_INFINITE, 0x40, 36, false},
    };
    for (const choiceCase_t& c : cases) {
        r_useExternalShadows.SetInteger(c.setting);
        surface.surfaceFlags = c.viewInShadow ? 1 : 0;
        light.viewInLightVolume = c.viewInLight;
        tri.capPlaneBits = c.capBits;
        light.shadowPlaneViewBits = c.viewBits;
        const shadowDrawChoice_t choice = RB_ChooseShadowIndexes(&surface, &light);
        EXPECT_EQ(choice.numIndexes, c.expectedIndexes) << c.setting << " " << c.capBits << " " << c.viewBits;
        EXPECT_EQ(choice.external, c.expectedExternal) << c.setting << " " << c.capBits << " " << c.viewBits;
    }
    // Marked external but with every index drawn, it is not external.
    r_useExternalShadows.SetInteger(1);
    surface.surfaceFlags = 0;
    tri.shadowIndexesWithoutCaps = 36;
    EXPECT_FALSE(RB_ChooseShadowIndexes(&surface, &light).external);
}

TEST_F(ShadowPassTest, AVolumeWithoutCachedVertexesDrawsNothing) {
    surface.surfaceFlags = 1;
    light.viewInLightVolume = true;
    RB_T_DrawShadowVolume(&surface);
    EXPECT_EQ(gl.Count("glDrawElements"), 0);
    EXPECT_EQ(gl.Count("glStencilOp"), 0);
}

TEST_F(ShadowPassTest, TheStencilPassLeavesLitSurfacesAtGequal128) {
    entity.modelViewMatrix[0] = 1.0f;
    surface.surfaceFlags = 0;
    RB_StencilShadowPass(&surface);
    ASSERT_FALSE(gl.calls.empty());
    EXPECT_TRUE(gl.Made("glStencilFunc(0x207, 1, 255)"));
    // Default offsets: factor 0, units +1.
    EXPECT_TRUE(gl.Made("glPolygonOffset(0, 1)"));
    EXPECT_EQ(gl.calls[gl.calls.size() - 2], "glStencilFunc(0x206, 128, 255)");
    EXPECT_EQ(gl.calls.back(), "glStencilOp(0x1e00, 0x1e00, 0x1e00)");
    // No depth-bounds extension on this context.
    EXPECT_EQ(gl.Count("glEnable(0x8890)"), 0);

    gl.Clear();
    r_shadows.SetBool(false);
    RB_StencilShadowPass(&surface);
    EXPECT_TRUE(gl.calls.empty());
    r_shadows.SetBool(true);
}

TEST_F(ShadowPassTest, LightScaleDrawsQuadsOfAtMostDoubleBrightness) {
    struct scaleCase_t {
        float overBright;
        std::vector<std::string> colours;
    };
    const std::vector<scaleCase_t> cases = {
        {3.0f, {"glColor3f(1, 1, 1)", "glColor3f(0.75, 0.75, 0.75)"}},
        {1.5f, {"glColor3f(0.75, 0.75, 0.75)"}},
        {1.005f, {}},
        {5.0f, {"glColor3f(1, 1, 1)", "glColor3f(1, 1, 1)", "glColor3f(0.625, 0.625, 0.625)"}},
    };
    for (const scaleCase_t& c : cases) {
        gl.Clear();
        backEndContext.overBrightFactor = c.overBright;
        RB_STD_LightScale();
        std::vector<std::string> colours;
        for (const std::string& call : gl.calls) {
            if (call.rfind("glColor3f", 0) == 0) {
                colours.push_back(call);
            }
        }
        EXPECT_EQ(colours, c.colours) << c.overBright;
        EXPECT_EQ(gl.Count("glBegin"), static_cast<int>(c.colours.size())) << c.overBright;
        EXPECT_TRUE(gl.Made("glOrtho(0, 1, 0, 1, -1, 1)"));
    }
}

}  // namespace
