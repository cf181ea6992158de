// The depth fill of a portal's remote view: with the view's clip plane the
// opaque surfaces are drawn through the alpha test, so the alpha notch on
// unit 1 leaves out what lies before the plane. Perforated surfaces fill by
// their alpha-tested stages alone, and subviews are darkened by the
// over-bright factor.

#include <algorithm>
#include <string>
#include <vector>

#include "renderer/BackEnd.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/RenderHooks.h"
#include "renderer/image/ImageManager.h"
#include "renderer/image/RenderTexture.h"
#include "tests/renderer/backend/BackEndFixture.h"
#include "tests/renderer/backend/ViewScene.h"

namespace {

const std::string ALPHA_TEST_ON = "glEnable(0xbc0)";
const std::string ALPHA_TEST_OFF = "glDisable(0xbc0)";
const std::string DEPTH_FILL = "glStencilFunc(0x207, 1, 255)";
const std::string ALPHA_TO_COVERAGE_ON = "glEnable(0x809e)";
constexpr float SUBVIEW_SORT = -3.0f;  // mirrors and portal surfaces

class DepthFillTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        glCaps.stencilBitCount = 8;
        glCaps.textureUnits = 8;
        savedNotch = imageManager->alphaNotchImage;
        imageManager->alphaNotchImage = &notch;
        scene.light.globalShadowSurfaces = nullptr;
    }
    void TearDown() override {
        imageManager->alphaNotchImage = savedNotch;
        BackEndTest::TearDown();
    }

    // The calls of the depth fill up to and including the one after the wall's depth draw.
    std::vector<std::string> DepthFillCalls() const {
        const auto start = std::find(gl.calls.begin(), gl.calls.end(), DEPTH_FILL);
        const auto draw = std::find(start, gl.calls.end(), WALL_DRAW);
        EXPECT_NE(draw, gl.calls.end()) << "the wall's depth is drawn";
        return std::vector<std::string>(start, draw == gl.calls.end() ? draw : draw + 2);
    }

    ViewScene scene;
    residentImage_t notch{"_alphaNotch", 11};
    zkImage* savedNotch = nullptr;
};

TEST_F(DepthFillTest, OpaqueSurfacesAreAlphaTestedOnlyWithAClipPlane) {
    struct fillCase_t {
        int numClipPlanes;
        float sort;
        bool alphaTested;
    };
    const std::vector<fillCase_t> cases = {
        {0, 0, false},
        {1, 0, true},
        {1, SUBVIEW_SORT, true},
    };
    for (const fillCase_t& c : cases) {
        gl.Clear();
        scene.view.numClipPlanes = c.numClipPlanes;
        scene.view.clipPlanes[0] = zkPlane(0.0f, 0.0f, -1.0f, -3.0f);
        scene.wall.sort = c.sort;
        RB_DrawFrameView(&scene.view);
        const std::vector<std::string> fill = DepthFillCalls();
        ASSERT_GE(fill.size(), 2u) << c.numClipPlanes << " " << c.sort;
        const auto on = std::find(fill.begin(), fill.end(), ALPHA_TEST_ON);
        if (!c.alphaTested) {
            EXPECT_EQ(on, fill.end()) << "no clip plane: the depth is written whole";
            continue;
        }
        ASSERT_NE(on, fill.end()) << c.sort;
        EXPECT_NE(std::find(on, fill.end(), "glAlphaFunc(0x204, 0)"), fill.end()) << "any alpha above 0 passes";
        EXPECT_EQ(fill[fill.size() - 2], WALL_DRAW);
        EXPECT_EQ(fill.back(), ALPHA_TEST_OFF) << "the test ends with the draw";
    }
}

// A perforated surface drawn into a multisampled target covers by its
// alpha when the context offers multisampling, whatever version it reports.
TEST_F(DepthFillTest, AlphaToCoverageFollowsTheContextsMultisampling) {
    struct coverageCase_t {
        float version;
        bool multisample;
        bool covered;
    };
    const std::vector<coverageCase_t> cases = {
        {1.2f, true, true},
        {4.5f, false, false},
        {4.5f, true, true},
    };
    residentImage_t colour{"_msaaColour", 21};
    colour.opts.msaaSamples = 4;
    zkRenderTexture target(&colour, nullptr);
    target.framebuffer = 5;
    scene.wall.coverage = MC_PERFORATED;
    for (const coverageCase_t& c : cases) {
        gl.Clear();
        glCaps.versionNumber = c.version;
        glCaps.hasMultisample = c.multisample;
        backEndContext.currentRenderTexture = &target;
        RB_DrawFrameView(&scene.view);
        backEndContext.currentRenderTexture = nullptr;
        EXPECT_EQ(gl.Made(ALPHA_TO_COVERAGE_ON), c.covered) << c.version << " " << c.multisample;
    }
    gl.Clear();
    glCaps.hasMultisample = true;
    colour.opts.msaaSamples = 0;
    backEndContext.currentRenderTexture = &target;
    RB_DrawFrameView(&scene.view);
    backEndContext.currentRenderTexture = nullptr;
    EXPECT_FALSE(gl.Made(ALPHA_TO_COVERAGE_ON)) << "a single-sampled target has no coverage to use";
}

// A perforated surface fills depth only through its alpha-tested stages: one
// whose alpha is 0 this frame draws nothing, and is not filled as a solid
// surface instead (that would hide everything behind the see-through parts).
TEST_F(DepthFillTest, AFullyTransparentAlphaTestedStageFillsNoDepth) {
    scene.wall.coverage = MC_PERFORATED;
    std::vector<materialStage_t> stages = scene.wallStages;
    stages.push_back(ViewScene::Stage(SL_AMBIENT, &scene.diffuse));
    materialStage_t& grate = stages.back();
    grate.hasAlphaTest = true;
    grate.alphaTestRegister = SREG_HALF;
    scene.wall.stages = stages.data();
    scene.wall.numStages = static_cast<int>(stages.size());
    const auto wallDraws = [this, &grate](int alpha) {
        grate.color[3] = alpha;
        gl.Clear();
        RB_DrawFrameView(&scene.view);
        return std::count(gl.calls.begin(), gl.calls.end(), WALL_DRAW);
    };
    const auto seen = wallDraws(SREG_ONE);
    EXPECT_TRUE(gl.Made("glAlphaFunc(0x204, 0.5)"));
    EXPECT_EQ(wallDraws(SREG_ZERO), seen - 1);
    EXPECT_FALSE(gl.Made("glAlphaFunc(0x204, 0.5)"));
    // A sky stage gets its coordinates only as a material's first stage that
    // generates coordinates: without them it fills nothing either.
    grate.texture.texgen = TG_SKYBOX;
    EXPECT_EQ(wallDraws(SREG_ONE), seen - 1);
    EXPECT_FALSE(gl.Made("glAlphaFunc(0x204, 0.5)"));
    scene.wall.stages = scene.wallStages.data();
    scene.wall.numStages = static_cast<int>(scene.wallStages.size());
}

// The opaque fill modulates its colour by `_white`: while that image is
// known to be plain white the texels change nothing, and the fill draws
// with texturing off; otherwise it binds the image as before.
TEST_F(DepthFillTest, AnOpaqueSurfaceFillsUntexturedWhileTheWhiteImageIsWhite) {
    // `_white` is texture 2 of the scene.
    const auto bindsWhite = [](const std::string& call) {
        return call == "glBindTexture(0xde1, 2)" || call == "glBindMultiTextureEXT(0x84c0, 0xde1, 2)";
    };
    glCaps.textureImageUnits = 8;
    for (const bool uniformWhite : {true, false}) {
        scene.white.uniformWhite = uniformWhite;
        // Texturing is on from what was drawn before, as after a frame's 2D pictures.
        GL_SelectTexture(0);
        scene.diffuse.Bind();
        backEndContext.glStateCache.units[0].current2DMap = -1;
        gl.Clear();
        RB_DrawFrameView(&scene.view);
        const std::vector<std::string> fill = DepthFillCalls();
        ASSERT_GE(fill.size(), 2u) << uniformWhite;
        const auto draw = std::find(fill.begin(), fill.end(), WALL_DRAW);
        // The last change of unit 0's texturing before the wall's depth is drawn.
        auto texturing = std::find_if(std::make_reverse_iterator(draw), fill.rend(), [](const std::string& call) {
            return call == "glEnable(0xde1)" || call == "glDisable(0xde1)";
        });
        const bool boundWhite = std::find_if(fill.begin(), draw, bindsWhite) != draw;
        if (uniformWhite) {
            ASSERT_NE(texturing, fill.rend());
            EXPECT_EQ(*texturing, "glDisable(0xde1)");
            EXPECT_FALSE(boundWhite);
        } else {
            EXPECT_TRUE(texturing == fill.rend() || *texturing == "glEnable(0xde1)");
            EXPECT_TRUE(boundWhite);
        }
    }
}

// Behind a mirror the remote view was drawn at full light; where the light
// scale brightens this view, the mirror's pixels are darkened by the same
// factor as its depth is laid down.
TEST_F(DepthFillTest, ASubviewSurfaceIsDarkenedByTheOverBrightFactor) {
    const float savedLimit = renderSystemLocal.backEndLightLimit;
    renderSystemLocal.backEndLightLimit = 0.5f;  // light 1 scaled by 2: four times over
    r_lightScale.SetFloat(2.0f);
    struct Case {
        float sort;
        const char* colour;
    };
    for (const Case& c : {Case{SUBVIEW_SORT, "glColor4f(0.25, 0.25, 0.25, 1)"}, Case{0.0f, "glColor4f(0, 0, 0, 1)"}}) {
        scene.wall.sort = c.sort;
        gl.Clear();
        RB_DrawFrameView(&scene.view);
        EXPECT_FLOAT_EQ(backEndContext.overBrightFactor, 4.0f);
        const std::vector<std::string> fill = DepthFillCalls();
        EXPECT_NE(std::find(fill.begin(), fill.end(), c.colour), fill.end()) << c.sort;
    }
    renderSystemLocal.backEndLightLimit = savedLimit;
}

}  // namespace
