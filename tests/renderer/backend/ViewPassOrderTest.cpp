// Drawing a whole view against the recording GL table: the order of the
// passes, the stencil set-up around shadows, the interaction state, the
// depth-bounds path, the glow view and the glow blur.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "renderer/RenderHooks.h"
#include "renderer/backend/ARB2Interactions.h"
#include "renderer/backend/ARBPrograms.h"
#include "renderer/backend/DrawView.h"
#include "renderer/backend/ShadowsAndLightScale.h"
#include "tests/renderer/backend/BackEndFixture.h"
#include "tests/renderer/backend/ViewScene.h"

namespace {

class ViewPassOrderTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        GiveTheCardEveryPass();
        DrawEveryLightThroughPrograms();
    }
    void TearDown() override {
        r_useExternalShadows.SetInteger(1);
        r_skipTranslucent.SetBool(false);
        r_glowSteps.SetInteger(8);
        r_glowAlpha.SetFloat(0.55f);
        r_skipRenderContext.SetBool(false);
        r_useShadowVertexProgram.SetBool(true);
        oneCoordInteractionLoaded = false;
        BackEndTest::TearDown();
    }

    // Index of the first call starting with `prefix` at or after `from`; -1 when none.
    int Find(const std::string& prefix, int from = 0) const {
        for (int i = std::max(from, 0); i < static_cast<int>(gl.calls.size()); i++) {
            if (gl.calls[static_cast<size_t>(i)].rfind(prefix, 0) == 0) {
                return i;
            }
        }
        return -1;
    }
    // The last call starting with `prefix` before call `index`; empty when none.
    std::string LastBefore(const std::string& prefix, int index) const {
        std::string last;
        for (int i = 0; i < index && i < static_cast<int>(gl.calls.size()); i++) {
            if (gl.calls[static_cast<size_t>(i)].rfind(prefix, 0) == 0) {
                last = gl.calls[static_cast<size_t>(i)];
            }
        }
        return last;
    }
    // Every prefix is found, each after the one before.
    void ExpectInOrder(const std::vector<std::string>& prefixes) const {
        int at = 0;
        for (const std::string& prefix : prefixes) {
            const int found = Find(prefix, at);
            ASSERT_GE(found, 0) << prefix << " missing after call " << at;
            at = found + 1;
        }
    }

    ViewScene scene;
};

TEST_F(ViewPassOrderTest, AShadowedLightDrawsItsVolumesBeforeItsSurfaces) {
    RB_DrawFrameView(&scene.view);
    ExpectInOrder({
        "glClearStencil(128)",
        "glClear(0x500)",                     // depth and stencil of the view
        "glStencilFunc(0x207, 1, 255)",       // depth fill
        "glDrawElements(0x4, 6)",             // the wall's depth
        "glClear(0x400)",                     // the light's stencil
        "glBindProgramARB(0x8620, 5)",        // shadow vertex program
        "glStencilOp(0x1e00, 0x1e00, 0x8507)",  // z-pass: increment with wrap on front faces
        "glStencilOp(0x1e00, 0x1e00, 0x8508)",
        "glStencilFunc(0x206, 128, 255)",     // lit where no volume raised the count
        "glBindProgramARB(0x8620, 1)",        // interaction programs
        "glBindProgramARB(0x8804, 11)",
        "glDrawElements(0x4, 6)",             // the lit wall
        "glStencilFunc(0x207, 128, 255)",     // later passes ignore the shadow count
    });
    // Interactions add light at equal depth without writing depth.
    const int litDraw = Find("glDrawElements(0x4, 6)", Find("glBindProgramARB(0x8804, 11)"));
    ASSERT_GE(litDraw, 0);
    EXPECT_EQ(LastBefore("glBlendFunc", litDraw), "glBlendFunc(0x1, 0x1)");
    EXPECT_EQ(LastBefore("glDepthFunc", litDraw), "glDepthFunc(0x202)");
    EXPECT_EQ(LastBefore("glDepthMask", litDraw), "glDepthMask(0)");
    // Two-sided stencil is never used.
    EXPECT_EQ(gl.Count("glEnable(0x8910)"), 0);
    EXPECT_EQ(backEndContext.stats.counters[BC_DRAW_SURFACES], 1);
}

// Without the shadow program the volumes go through the fixed-function
// transform: no program is bound and no light origin is handed to one, and
// the volume is drawn from its four-component vertexes.
TEST_F(ViewPassOrderTest, WithoutTheShadowProgramVolumesDrawFromTheirOwnVertexes) {
    r_useShadowVertexProgram.SetBool(false);
    RB_DrawFrameView(&scene.view);
    ExpectInOrder({
        "glClear(0x400)",
        "glVertexPointer(4, 16)",
        "glStencilOp(0x1e00, 0x1e00, 0x8507)",
        "glStencilFunc(0x206, 128, 255)",
        "glBindProgramARB(0x8620, 1)",
    });
    const int interactions = Find("glBindProgramARB(0x8620, 1)");
    EXPECT_EQ(Find("glBindProgramARB(0x8620, 5)"), -1);
    const int origin = Find("glProgramEnvParameter4fvARB(0x8620, 4,");
    EXPECT_TRUE(origin == -1 || origin > interactions) << "no light origin for a shadow program";
    const int enabled = Find("glEnable(0x8620)");
    EXPECT_TRUE(enabled == -1 || enabled > interactions) << "no vertex program for the volumes";
}

TEST_F(ViewPassOrderTest, AViewDrawnWithoutTheContextResetsTheGLStateAfterwards) {
    RB_DrawFrameView(&scene.view);
    EXPECT_EQ(gl.Count("glClearDepth"), 0) << "a view with its context keeps the cached state";
    gl.Clear();
    r_skipRenderContext.SetBool(true);
    RB_DrawFrameView(&scene.view);
    int lastDraw = -1;
    for (int i = 0; i < static_cast<int>(gl.calls.size()); i++) {
        lastDraw = gl.calls[static_cast<size_t>(i)].rfind("glDrawElements", 0) == 0 ? i : lastDraw;
    }
    ASSERT_GE(lastDraw, 0);
    EXPECT_GT(Find("glClearDepth(1)", lastDraw), lastDraw) << "the default state follows the view's passes";
}

// With wrapping steps the depth-fail pair is all such a volume draws: the
// depth-pass steps that followed it cancelled modulo 256.
TEST_F(ViewPassOrderTest, AViewThatMayBeInsideAVolumeUsesTheDepthFailPairs) {
    r_useExternalShadows.SetInteger(0);
    RB_DrawFrameView(&scene.view);
    ExpectInOrder({
        "glStencilOp(0x1e00, 0x8508, 0x1e00)",
        "glStencilOp(0x1e00, 0x8507, 0x1e00)",
    });
    EXPECT_FALSE(gl.Made("glStencilOp(0x1e00, 0x1e00, 0x8507)"));
    EXPECT_EQ(gl.Count("glDrawElements(0x4, 36)"), 2);
}

TEST_F(ViewPassOrderTest, WithoutWrapOpsTheClampingOnesAreUsed) {
    renderSystemLocal.stencilOpIncrement = GL_INCR;
    renderSystemLocal.stencilOpDecrement = GL_DECR;
    RB_DrawFrameView(&scene.view);
    EXPECT_TRUE(gl.Made("glStencilOp(0x1e00, 0x1e00, 0x1e02)"));
    EXPECT_TRUE(gl.Made("glStencilOp(0x1e00, 0x1e00, 0x1e03)"));
    EXPECT_EQ(gl.Count("glStencilOp(0x1e00, 0x1e00, 0x8507)"), 0);
}

TEST_F(ViewPassOrderTest, ALightWithoutShadowsSkipsTheStencilClear) {
    scene.light.globalShadowSurfaces = nullptr;
    RB_DrawFrameView(&scene.view);
    EXPECT_EQ(gl.Count("glClear(0x400)"), 0);
    EXPECT_EQ(gl.Count("glStencilOp"), 0);
    EXPECT_GE(Find("glStencilFunc(0x207, 128, 255)"), 0);
    EXPECT_EQ(gl.Count("glDrawElements(0x4, 6)"), 2);
}

TEST_F(ViewPassOrderTest, TranslucentSurfacesDrawAtLessOrEqualWithoutShadowTest) {
    scene.light.localLitSurfaces = nullptr;
    scene.light.translucentLitSurfaces = &scene.wallSurface;
    RB_DrawFrameView(&scene.view);
    const int translucent = Find("glStencilFunc(0x207, 128, 255)", Find("glStencilFunc(0x206, 128, 255)"));
    ASSERT_GE(translucent, 0);
    const int draw = Find("glDrawElements(0x4, 6)", translucent);
    ASSERT_GE(draw, 0);
    // The depth test in force at the draw is less-or-equal.
    EXPECT_EQ(LastBefore("glDepthFunc", draw), "glDepthFunc(0x203)");

    gl.Clear();
    r_skipTranslucent.SetBool(true);
    RB_DrawFrameView(&scene.view);
    // Only the depth fill draws the wall.
    EXPECT_EQ(gl.Count("glDrawElements(0x4, 6)"), 1);
}

// Interactions only read the stencil, and draw with its writes masked off
// (a software rasterizer then tests depth before shading); the light's stencil
// clear and its volumes need every bit writable, here and for the next light.
TEST_F(ViewPassOrderTest, InteractionsDrawWithTheStencilMaskedAndVolumesWithItWritable) {
    scene.light.localLitSurfaces = nullptr;
    scene.light.translucentLitSurfaces = &scene.wallSurface;
    RB_DrawFrameView(&scene.view);
    const int clear = Find("glClear(0x400)");
    const int volume = Find("glDrawElements(", clear);
    const int lit = Find("glDrawElements(0x4, 6)", Find("glBindProgramARB(0x8804, 11)"));
    ASSERT_GE(clear, 0);
    ASSERT_GE(volume, 0);
    ASSERT_GE(lit, 0);
    EXPECT_EQ(LastBefore("glStencilMask", clear), "glStencilMask(255)");
    EXPECT_EQ(LastBefore("glStencilMask", volume), "glStencilMask(255)");
    EXPECT_EQ(LastBefore("glStencilMask", lit), "glStencilMask(0)");
    EXPECT_EQ(LastBefore("glStencilMask", static_cast<int>(gl.calls.size())), "glStencilMask(255)");
}

// The interaction fragment program that reads every map through the diffuse
// coordinate draws a surface only where its stages' coordinates are equal.
TEST_F(ViewPassOrderTest, ASurfaceWhoseStagesShareOneMatrixDrawsWithTheOneCoordinateProgram) {
    oneCoordInteractionLoaded = true;
    residentImage_t specularImage{"specular", 11};
    const auto withMatrix = [&](materialStage_t stage) {
        stage.texture.hasMatrix = true;
        stage.texture.matrix[0][0] = stage.texture.matrix[1][1] = SREG_HALF;
        stage.texture.matrix[0][1] = stage.texture.matrix[0][2] = SREG_ZERO;
        stage.texture.matrix[1][0] = stage.texture.matrix[1][2] = SREG_ZERO;
        return stage;
    };
    const materialStage_t bump = ViewScene::Stage(SL_BUMP, &scene.bump);
    const materialStage_t diffuse = ViewScene::Stage(SL_DIFFUSE, &scene.diffuse);
    const materialStage_t specular = ViewScene::Stage(SL_SPECULAR, &specularImage);
    const struct {
        const char* why;
        std::vector<materialStage_t> stages;
        int program;
    } cases[] = {
        {"no matrices, no specular map", {bump, diffuse}, FPROG_INTERACTION_ONE_COORD},
        {"no matrices", {bump, diffuse, specular}, FPROG_INTERACTION_ONE_COORD},
        {"one matrix on all three", {withMatrix(bump), withMatrix(diffuse), withMatrix(specular)},
         FPROG_INTERACTION_ONE_COORD},
        {"the diffuse map scaled", {bump, withMatrix(diffuse), specular}, FPROG_INTERACTION},
        {"the bump map scaled", {withMatrix(bump), diffuse}, FPROG_INTERACTION},
        {"the specular map scaled", {bump, diffuse, withMatrix(specular)}, FPROG_INTERACTION},
    };
    for (const auto& c : cases) {
        std::vector<materialStage_t> stages = c.stages;
        scene.wall.stages = stages.data();
        scene.wall.numStages = static_cast<int>(stages.size());
        gl.Clear();
        RB_DrawFrameView(&scene.view);
        const int lit = Find("glDrawElements(0x4, 6)", Find("glBindProgramARB(0x8620, 1)"));
        ASSERT_GE(lit, 0) << c.why;
        const std::string bound = "glBindProgramARB(0x8804, " + std::to_string(c.program) + ")";
        EXPECT_EQ(LastBefore("glBindProgramARB(0x8804", lit), bound) << c.why;
    }
    scene.wall.stages = scene.wallStages.data();
    scene.wall.numStages = static_cast<int>(scene.wallStages.size());
}

TEST_F(ViewPassOrderTest, TheDepthBoundsTestNeedsTheExtension) {
    RB_DrawFrameView(&scene.view);
    EXPECT_EQ(gl.Count("glEnable(0x8890)"), 0);
    EXPECT_EQ(gl.Count("glDepthBoundsEXT"), 0);

    gl.Clear();
    glCaps.hasDepthBounds = true;
    RB_DrawFrameView(&scene.view);
    ExpectInOrder({"glEnable(0x8890)", "glDepthBoundsEXT(0.25, 0.75)", "glDisable(0x8890)"});
}

TEST_F(ViewPassOrderTest, InteractionParametersFollowTheRecord) {
    scene.wallStages[1].vertexColor = SVC_INVERSE_MODULATE;
    interactionColorMode = ICM_PACKED;
    RB_DrawFrameView(&scene.view);
    EXPECT_TRUE(gl.Made("glProgramEnvParameter4fvARB(0x8620, 16, -1, 1, 0, 0)"));
    EXPECT_TRUE(gl.Made("glProgramEnvParameter4fvARB(0x8620, 17, 0, 0, 0, 0)"));
    // Diffuse colour: stage colour 1 times light colour (register 1 x light scale 2).
    EXPECT_TRUE(gl.Made("glProgramEnvParameter4fvARB(0x8804, 0, 2, 2, 2, 1)"));
    EXPECT_TRUE(gl.Made("glProgramEnvParameter4fvARB(0x8804, 7, -1, -1, -1, -1)"));

    gl.Clear();
    interactionColorMode = ICM_VECTOR;
    RB_DrawFrameView(&scene.view);
    EXPECT_TRUE(gl.Made("glProgramEnvParameter4fvARB(0x8620, 16, -1, -1, -1, -1)"));
    EXPECT_TRUE(gl.Made("glProgramEnvParameter4fvARB(0x8620, 17, 1, 1, 1, 1)"));
    interactionColorMode = ICM_PACKED;
}

TEST_F(ViewPassOrderTest, ChangingTheColourModeCvarReportsAtTheNextView) {
    r_interactionColorMode.SetInteger(2);
    RB_DrawFrameView(&scene.view);
    EXPECT_EQ(Warnings().size(), 1u) << Output();
    TestHost().common.Clear();
    RB_DrawFrameView(&scene.view);
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(Output().find("interaction color mode"), std::string::npos);
    r_interactionColorMode.SetInteger(0);
    r_interactionColorMode.ClearModified();
}

TEST_F(ViewPassOrderTest, FogAndBlendLightsDrawNoInteractions) {
    scene.lightShader.blendLight = true;
    scene.light.globalShadowSurfaces = nullptr;
    scene.light.globalLitSurfaces = &scene.wallSurface;
    scene.light.localLitSurfaces = nullptr;
    RB_DrawFrameView(&scene.view);
    EXPECT_EQ(gl.Count("glBindProgramARB(0x8804, 11)"), 0);
    // The blend light projects its image with texGen onto the wall.
    ExpectInOrder({"glEnable(0xc60)", "glEnable(0xc61)", "glEnable(0xc63)", "glDrawElements(0x4, 6)"});

    // An empty global chain draws nothing even with local surfaces.
    gl.Clear();
    scene.light.globalLitSurfaces = nullptr;
    scene.light.localLitSurfaces = &scene.wallSurface;
    RB_DrawFrameView(&scene.view);
    EXPECT_EQ(gl.Count("glDrawElements(0x4, 6)"), 1);
}

// Fog thickens with distance by its colour's alpha: up to 1 the standard
// scale, above it half a unit of the fog image over alpha units of depth.
TEST_F(ViewPassOrderTest, FogDensityFollowsTheLightsAlpha) {
    residentImage_t fog{"_fog", 30}, fogEnter{"_fogEnter", 31};
    zkImage* const saved[2] = {imageManager->fogImage, imageManager->fogEnterImage};
    imageManager->fogImage = &fog;
    imageManager->fogEnterImage = &fogEnter;
    float* mv = scene.view.worldEntity.modelViewMatrix;
    std::fill(mv, mv + 16, 0.0f);
    mv[0] = mv[5] = mv[10] = mv[15] = 1.0f;
    scene.lightShader.fogLight = true;
    scene.light.globalShadowSurfaces = nullptr;
    scene.light.globalLitSurfaces = &scene.wallSurface;
    scene.light.localLitSurfaces = nullptr;
    scene.light.frustumTris = &scene.wallTri;
    float lightRegisters[] = {1.0f, 0.5f, 2.0f};
    scene.light.registers = lightRegisters;
    for (int& c : scene.lightStages[0].color) {
        c = 0;
    }
    // The distance plane of the fogged wall: the S plane of unit 0, whose z
    // factor is the scale of the view depth.
    const auto depthScale = [this]() {
        for (const std::string& call : gl.calls) {
            float x, y, z, w;
            if (std::sscanf(call.c_str(), "glTexGenfv(0x2000, 0x2501, %f, %f, %f, %f)", &x, &y, &z, &w) == 4) {
                return z;
            }
        }
        return 0.0f;
    };
    const struct {
        int alphaRegister;
        float depthScale;
    } cases[] = {{1, -0.001f}, {2, -0.25f}};
    for (const auto& c : cases) {
        scene.lightStages[0].color[3] = c.alphaRegister;
        gl.Clear();
        RB_DrawFrameView(&scene.view);
        EXPECT_FLOAT_EQ(depthScale(), c.depthScale) << c.alphaRegister;
    }
    scene.light.frustumTris = nullptr;
    imageManager->fogImage = saved[0];
    imageManager->fogEnterImage = saved[1];
}

// A fog light takes its colour from its first stage: a fog material that
// names no stage has no colour and fogs nothing, and the view still draws.
TEST_F(ViewPassOrderTest, AFogLightWithoutStagesFogsNothing) {
    residentImage_t fog{"_fog", 30}, fogEnter{"_fogEnter", 31};
    zkImage* const saved[2] = {imageManager->fogImage, imageManager->fogEnterImage};
    imageManager->fogImage = &fog;
    imageManager->fogEnterImage = &fogEnter;
    scene.lightShader.fogLight = true;
    scene.lightShader.stages = nullptr;
    scene.lightShader.numStages = 0;
    scene.light.globalShadowSurfaces = nullptr;
    scene.light.globalLitSurfaces = &scene.wallSurface;
    scene.light.localLitSurfaces = nullptr;
    scene.light.frustumTris = &scene.wallTri;
    RB_DrawFrameView(&scene.view);
    EXPECT_EQ(gl.Count("glBindMultiTextureEXT(0x84c0, 0xde1, 30)"), 0);
    EXPECT_EQ(gl.Count(WALL_DRAW), 1);  // the depth fill only
    EXPECT_GE(Find("glStencilFunc(0x207, 128, 255)"), 0);
    scene.light.frustumTris = nullptr;
    imageManager->fogImage = saved[0];
    imageManager->fogEnterImage = saved[1];
}

// A lit stage drawn by its own fragment program reads its second map on
// unit 1; without one it gets the flat normal map, as a plain bump would.
TEST_F(ViewPassOrderTest, AProgramInteractionWithoutASecondMapSamplesTheFlatNormal) {
    residentImage_t second{"second", 40};
    for (const bool withSecondMap : {false, true}) {
        programStage_t program{};
        program.fragmentProgram = 12;
        zkImage* images[2] = {&scene.diffuse, &second};
        if (withSecondMap) {
            program.numFragmentProgramImages = 2;
            std::copy(images, images + 2, program.fragmentProgramImages);
        }
        std::vector<materialStage_t> stages = {ViewScene::Stage(SL_PROGRAM_INTERACTION, nullptr)};
        stages[0].programStage = &program;
        scene.wall.stages = stages.data();
        scene.wall.numStages = 1;
        gl.Clear();
        RB_DrawFrameView(&scene.view);
        const std::string unitOne = withSecondMap ? "glBindMultiTextureEXT(0x84c1, 0xde1, 40)"
                                                  : "glBindMultiTextureEXT(0x84c1, 0xde1, 3)";
        ExpectInOrder({"glBindProgramARB(0x8804, 12)", unitOne, "glDrawElements(0x4, 6)"});
    }
    scene.wall.stages = scene.wallStages.data();
    scene.wall.numStages = static_cast<int>(scene.wallStages.size());
}

// A lit stage with its own program draws with its own blend; the groups that
// follow it on the chain add their light again instead of drawing with it.
TEST_F(ViewPassOrderTest, GroupsAfterAProgramInteractionStageAddTheirLight) {
    programStage_t program{};
    program.fragmentProgram = 12;
    std::vector<materialStage_t> stages = {ViewScene::Stage(SL_PROGRAM_INTERACTION, nullptr),
                                           ViewScene::Stage(SL_BUMP, &scene.bump),
                                           ViewScene::Stage(SL_DIFFUSE, &scene.diffuse)};
    stages[0].programStage = &program;
    stages[0].drawStateBits = RSB_SRC_ONE | RSB_DST_ZERO;
    scene.wall.stages = stages.data();
    scene.wall.numStages = static_cast<int>(stages.size());
    scene.light.globalShadowSurfaces = nullptr;
    RB_DrawFrameView(&scene.view);
    const int stageDraw = Find(WALL_DRAW, Find("glBindProgramARB(0x8804, 12)"));
    const int groupDraw = Find(WALL_DRAW, stageDraw + 1);
    ASSERT_GE(stageDraw, 0);
    ASSERT_GE(groupDraw, 0);
    EXPECT_EQ(LastBefore("glBlendFunc", stageDraw), "glBlendFunc(0x1, 0x0)");
    EXPECT_EQ(LastBefore("glBlendFunc", groupDraw), "glBlendFunc(0x1, 0x1)");
    EXPECT_EQ(LastBefore("glDepthFunc", groupDraw), "glDepthFunc(0x202)");
    scene.wall.stages = scene.wallStages.data();
    scene.wall.numStages = static_cast<int>(scene.wallStages.size());
}

// Unit 0 of an interaction holds the light direction's normalisation: the
// normalising cube map for a light with an origin, the fixed ambient normal
// for an ambient light.
TEST_F(ViewPassOrderTest, AnAmbientLightLightsThroughTheAmbientNormal) {
    scene.light.globalShadowSurfaces = nullptr;
    for (const bool ambient : {false, true}) {
        scene.lightShader.ambientLight = ambient;
        gl.Clear();
        RB_DrawFrameView(&scene.view);
        const std::string unitZero = ambient ? "glBindMultiTextureEXT(0x84c0, 0xde1, 6)"
                                             : "glBindMultiTextureEXT(0x84c0, 0xde1, 4)";
        ExpectInOrder({"glBindProgramARB(0x8804", unitZero, "glDrawElements(0x4, 6)"});
    }
    scene.lightShader.ambientLight = false;
}

TEST_F(ViewPassOrderTest, AGlowViewClearsToBlackAndDrawsOnlyDepthAndStages) {
    scene.view.glowView = true;
    RB_DrawFrameView(&scene.view);
    ExpectInOrder({"glClearColor(0, 0, 0, 1)", "glClear(0x4000)", "glStencilFunc(0x207, 1, 255)"});
    EXPECT_EQ(gl.Count("glBindProgramARB"), 0);
    EXPECT_EQ(gl.Count("glClear(0x400)"), 0);
}

TEST_F(ViewPassOrderTest, AViewWithoutSurfacesDrawsNothing) {
    scene.view.numSurfaces = 0;
    RB_DrawFrameView(&scene.view);
    EXPECT_TRUE(gl.calls.empty());
}

TEST_F(ViewPassOrderTest, GlowBlurAlphasFallByTheChangeFactor) {
    backEndContext.view = &scene.view;
    residentImage_t source("_glowScreen", 20), destination("_glowComposite", 21);
    RB_GlowBlur(&source, &destination, true);
    std::vector<float> alphas;
    for (const std::string& call : gl.calls) {
        float r, g, b, a;
        if (std::sscanf(call.c_str(), "glColor4f(%f, %f, %f, %f)", &r, &g, &b, &a) == 4 && a != 1.0f) {
            alphas.push_back(a);
        }
    }
    ASSERT_EQ(alphas.size(), 7u);
    float expected = 0.55f;
    for (const float alpha : alphas) {
        EXPECT_NEAR(alpha, expected, 1e-4f);
        expected *= 0.85f;
    }
    EXPECT_NEAR(alphas[1], 0.4675f, 1e-4f);
    // Centre quad plus two per step.
    EXPECT_EQ(gl.Count("glBegin"), 15);
    // One texel of a 64-wide image to each side.
    EXPECT_TRUE(gl.Made("glVertex2f(0.015625, 0)"));
    EXPECT_TRUE(gl.Made("glVertex2f(-0.015625, 0)"));

    for (const auto& setting : {std::make_pair(1, 0.55f), std::make_pair(8, 0.0f)}) {
        gl.Clear();
        r_glowSteps.SetInteger(setting.first);
        r_glowAlpha.SetFloat(setting.second);
        RB_GlowBlur(&source, &destination, false);
        EXPECT_EQ(gl.Count("glBegin"), 1) << setting.first;
    }
}

}  // namespace
