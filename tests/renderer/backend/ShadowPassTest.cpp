// Which shadow-volume indexes are drawn, the stencil operations of one
// volume, and the light-scale quads.

#include <cstdio>
#include <string>
#include <vector>

#include "renderer/ViewRecords.h"
#include "renderer/backend/DrawSurfaces.h"
#include "renderer/backend/ShadowsAndLightScale.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "tests/renderer/backend/BackEndFixture.h"

namespace {

// Draws one hand-made shadow volume under different view, light and cvar settings and compares the
// chosen index count, the stencil operations and the colours with tables. SetUp links one surface,
// entity, light and view into backEndContext, and a test changes just the fields its cases depend
// on. The volume has no cached vertexes until GiveVolumeGeometry is called, and without them
// nothing is drawn. Cvars and backEndContext are shared with the code under test, so values are
// set before each call and the cvars put back afterwards.
class ShadowPassTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        // The three counts differ, so the number drawn tells which choice was made: 36 is every
        // index, 30 leaves out the front cap and 24 leaves out both caps.
        tri.numIndexes = 36;
        tri.shadowIndexesWithoutFrontCap = 30;
        tri.shadowIndexesWithoutCaps = 24;
        tri.numVerts = 8;
        surface.geometry = &tri;
        surface.entity = &entity;
        backEndContext.view = &view;
        backEndContext.currentLight = &light;
        backEndContext.overBrightFactor = 1.0f;
        // Wrapping steps are the default here; the test of the stencil draws switches to
        // saturating ones for one case.
        renderSystemLocal.stencilOpIncrement = GL_INCR_WRAP_EXT;
        renderSystemLocal.stencilOpDecrement = GL_DECR_WRAP_EXT;
    }
    void TearDown() override {
        // The cvar outlives the test, so the value that the index-choice cases changed is put
        // back.
        r_useExternalShadows.SetInteger(1);
        BackEndTest::TearDown();
    }

    // Eight corners in the vertex cache and 36 indexes, all at one point: what a
    // volume draws matters here, not where.
    void GiveVolumeGeometry() {
        // The cache points straight into the test's own vector, so corners must not be resized
        // while the volume is in use.
        cache.memory = reinterpret_cast<unsigned char*>(corners.data());
        cache.size = static_cast<int>(corners.size() * sizeof(float));
        cache.tag = CACHE_USED;
        tri.indexes = indexes.data();
        tri.shadowVertexCache = &cache;
    }

    // Eight corners of four floats each, 32 floats in all.
    std::vector<float> corners = std::vector<float>(8 * 4, 1.0f);
    vertCache_t cache{};
    std::vector<int> indexes = std::vector<int>(36, 0);
    triSurface_t tri{};
    visibleEntity_t entity{};
    visibleLight_t light{};
    viewSurface_t surface{};
    frameView_t view{};
};

// Setting 0 draws everything and setting 2 always drops the caps, neither marked external. Setting
// 1 decides by the view: outside the shadow, no caps are needed. Inside the shadow but outside the
// light, the front cap goes if the cap planes share a bit with those the view sees (0x1 and 0x1
// give 30), and both caps go if they share none (0x1 and 0x2 give 24). Inside both, or with
// infinite caps, all 36 are drawn.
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
        // Bit 1 of the surface flags marks a view that may be inside the shadow.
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
    // These two settings would choose every index, so the missing vertex cache is what stops the
    // draw.
    surface.surfaceFlags = 1;
    light.viewInLightVolume = true;
    RB_T_DrawShadowVolume(&surface);
    EXPECT_EQ(gl.Count("glDrawElements"), 0);
    // The return comes before the stencil state is touched, not just before the draw.
    EXPECT_EQ(gl.Count("glStencilOp"), 0);
}

// A volume the view may be inside counts only the depth-fail fragments of
// each face orientation. Wrapping stencil steps cancel modulo 256, so one
// draw per orientation gives that count; saturating steps stop at 0 and 255
// and do not cancel, so those volumes keep both the depth-fail draws and the
// depth-pass draws after them. A volume outside the view takes the two
// depth-pass draws with either kind of step.
TEST_F(ShadowPassTest, TheStencilDrawsOfAVolumeFollowTheStencilSteps) {
    GiveVolumeGeometry();
    light.viewInLightVolume = true;
    struct stepsCase_t {
        const char* name;
        int increment;
        int decrement;
        int surfaceFlags;
        std::vector<std::string> draws;
    };
    // The arguments of glStencilOp are stencil fail, depth fail and depth pass. 0x1e00 keeps the
    // value, 0x1e02 and 0x1e03 are the saturating increment and decrement, 0x8507 and 0x8508 the
    // wrapping ones. Starting at 0, a wrapping decrement gives 255 and the increment after it
    // returns to 0; a saturating decrement stays at 0 and the increment then leaves 1.
    const std::vector<stepsCase_t> cases = {
        {"inside, wrapping", GL_INCR_WRAP_EXT, GL_DECR_WRAP_EXT, 1,
         {"glStencilOp(0x1e00, 0x8508, 0x1e00)", "glDrawElements(0x4, 36)", "glStencilOp(0x1e00, 0x8507, 0x1e00)",
          "glDrawElements(0x4, 36)"}},
        {"inside, saturating", GL_INCR, GL_DECR, 1,
         {"glStencilOp(0x1e00, 0x1e03, 0x1e03)", "glDrawElements(0x4, 36)", "glStencilOp(0x1e00, 0x1e02, 0x1e02)",
          "glDrawElements(0x4, 36)", "glStencilOp(0x1e00, 0x1e00, 0x1e02)", "glDrawElements(0x4, 36)",
          "glStencilOp(0x1e00, 0x1e00, 0x1e03)", "glDrawElements(0x4, 36)"}},
        {"outside, wrapping", GL_INCR_WRAP_EXT, GL_DECR_WRAP_EXT, 0,
         {"glStencilOp(0x1e00, 0x1e00, 0x8507)", "glDrawElements(0x4, 24)", "glStencilOp(0x1e00, 0x1e00, 0x8508)",
          "glDrawElements(0x4, 24)"}},
    };
    for (const stepsCase_t& c : cases) {
        renderSystemLocal.stencilOpIncrement = c.increment;
        renderSystemLocal.stencilOpDecrement = c.decrement;
        surface.surfaceFlags = c.surfaceFlags;
        gl.Clear();
        RB_T_DrawShadowVolume(&surface);
        std::vector<std::string> draws;
        // Keeps the stencil operations and draws in their order and skips other calls such as
        // culling, since the sequence of these two is what decides the count.
        for (const std::string& call : gl.calls) {
            if (call.rfind("glStencilOp(", 0) == 0 || call.rfind("glDrawElements(", 0) == 0) {
                draws.push_back(call);
            }
        }
        EXPECT_EQ(draws, c.draws) << c.name;
    }
}

// Shown volumes are drawn once, unculled and past the stencil, in a colour
// telling what was drawn of them (darkened as the light scale will brighten).
TEST_F(ShadowPassTest, ShownVolumesAreColouredByWhatWasDrawnOfThem) {
    GiveVolumeGeometry();
    backEndContext.overBrightFactor = 2.0f;
    struct shownCase_t {
        const char* name;
        int show;
        int surfaceFlags;
        bool viewInLight;
        int capBits;
        float r, g, b;
    };
    // A short name for the table below, where the bits mark a volume with infinite caps.
    const int INFINITE = CAP_PLANE_BITS_INFINITE;
    const std::vector<shownCase_t> cases = {
        {"without caps", 1, 0, false, 0, 0.6f, 1.0f, 0.1f},
        {"every index", 1, 1, true, 0, 0.1f, 1.0f, 0.1f},
        {"without the front cap", 1, 1, false, 0x1, 0.1f, 1.0f, 0.6f},
        {"infinite caps, every index", 1, 1, true, INFINITE, 1.0f, 0.1f, 0.1f},
        {"infinite caps, fewer indexes", 1, 0, false, INFINITE, 1.0f, 0.4f, 0.1f},
        {"external", 3, 0, false, 0, 0.1f, 1.0f, 0.1f},
        {"not external", 3, 1, true, 0, 1.0f, 0.1f, 0.1f},
    };
    // Shares bit 0x1 with the cap bits of the third case, so there just the front cap is left out.
    // The other cases are settled before the two are compared.
    light.shadowPlaneViewBits = 0x1;
    for (const shownCase_t& c : cases) {
        r_showShadows.SetInteger(c.show);
        surface.surfaceFlags = c.surfaceFlags;
        light.viewInLightVolume = c.viewInLight;
        tri.capPlaneBits = c.capBits;
        gl.Clear();
        RB_T_DrawShadowVolume(&surface);
        float r = 0.0f, g = 0.0f, b = 0.0f;
        int coloured = 0;
        for (const std::string& call : gl.calls) {
            // sscanf returns 3 only for a glColor3f call with its three numbers, so this both
            // counts such calls and picks up the colour.
            coloured += std::sscanf(call.c_str(), "glColor3f(%f, %f, %f)", &r, &g, &b) == 3 ? 1 : 0;
        }
        EXPECT_EQ(coloured, 1) << c.name;
        // The overbright factor is 2, so 0.6 has to be sent as 0.3 for the light scale to bring it
        // back to 0.6.
        EXPECT_NEAR(r, c.r / 2.0f, 1e-5f) << c.name;
        EXPECT_NEAR(g, c.g / 2.0f, 1e-5f) << c.name;
        EXPECT_NEAR(b, c.b / 2.0f, 1e-5f) << c.name;
        EXPECT_EQ(gl.Count("glDrawElements"), 1) << c.name;
        EXPECT_TRUE(gl.Made("glDisable(0xb90)")) << c.name;
        // 0xb90 is GL_STENCIL_TEST. It must be on again at the end, because the volumes that
        // follow count in the stencil buffer.
        EXPECT_EQ(gl.calls.back(), "glEnable(0xb90)") << c.name;
    }
    r_showShadows.SetInteger(0);
}

// Checks the state the pass works in and the state it leaves for the lighting draws after it.
TEST_F(ShadowPassTest, TheStencilPassLeavesLitSurfacesAtGequal128) {
    entity.modelViewMatrix[0] = 1.0f;
    surface.surfaceFlags = 0;
    RB_StencilShadowPass(&surface);
    ASSERT_FALSE(gl.calls.empty());
    // 0x207 is GL_ALWAYS: while volumes are counted, no fragment is rejected by the stencil value.
    EXPECT_TRUE(gl.Made("glStencilFunc(0x207, 1, 255)"));
    // Default offsets: factor 0, units +1.
    EXPECT_TRUE(gl.Made("glPolygonOffset(0, 1)"));
    // 0x206 is GL_GEQUAL, which compares the reference with the stored value: 128 passes at a
    // pixel holding 128 or less and fails at 129, where a volume has added one.
    EXPECT_EQ(gl.calls[gl.calls.size() - 2], "glStencilFunc(0x206, 128, 255)");
    // Keeping the value in all three outcomes lets several lighting draws test the same shadow
    // count.
    EXPECT_EQ(gl.calls.back(), "glStencilOp(0x1e00, 0x1e00, 0x1e00)");
    // No depth-bounds extension on this context.
    EXPECT_EQ(gl.Count("glEnable(0x8890)"), 0);

    gl.Clear();
    // With shadows off the pass returns before any GL call, so it changes no state either.
    r_shadows.SetBool(false);
    RB_StencilShadowPass(&surface);
    EXPECT_TRUE(gl.calls.empty());
    r_shadows.SetBool(true);
}

// A quad can at most double the picture, and its colour is half the factor it applies. For 3 the
// first quad doubles and 1.5 remains, sent as 0.75; for 5 two quads double and 1.25 remains, sent
// as 0.625. A factor as close to 1 as 1.005 draws no quad.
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
        // Holds for the case without quads too: the projection is set up before the factor is
        // looked at.
        EXPECT_TRUE(gl.Made("glOrtho(0, 1, 0, 1, -1, 1)"));
    }
}

}  // namespace
