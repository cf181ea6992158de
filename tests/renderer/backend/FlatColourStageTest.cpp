// Stages of the shader passes: a plain stage of the white image is drawn
// with texturing off on unit 0 (the colour alone, the same pixels); every
// other stage keeps its texture. A stage that cannot change the picture is
// not drawn at all; vertex colours take the stage colour from a second unit
// only when it is not white; materials kept out of the passes draw no stage;
// the screen is copied once however many stages read it.

#include <algorithm>
#include <string>
#include <vector>

#include "renderer/BackEnd.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderHooks.h"
#include "renderer/backend/ShaderPasses.h"
#include "tests/renderer/backend/BackEndFixture.h"
#include "tests/renderer/backend/ViewScene.h"

namespace {

const std::string UNIT_0 = "glActiveTexture(0x84c0)";
const std::string TEXTURE_2D_ON = "glEnable(0xde1)";
const std::string TEXTURE_2D_OFF = "glDisable(0xde1)";

class FlatColourStageTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        GiveTheCardEveryPass();
        scene.view.visibleLights = nullptr;
        scene.white.uniformWhite = true;  // as its upload of white levels leaves it
    }

    // Draws the wall with these ambient stages and tells, for each draw of
    // the wall, whether unit 0 had 2D texturing on.
    std::vector<bool> TexturingAtWallDraws(const std::vector<materialStage_t>& ambientStages) {
        stages = ambientStages;
        scene.wall.stages = stages.data();
        scene.wall.numStages = static_cast<int>(stages.size());
        scene.wall.numAmbientStages = scene.wall.numStages;
        gl.calls.clear();
        // From the default state, as every command list starts.
        R_SetDefaultGLState();
        RB_DrawFrameView(&scene.view);

        std::vector<bool> textured;
        bool onUnit0 = true;
        bool enabled = false;
        for (const std::string& call : gl.calls) {
            if (call.rfind("glActiveTexture(", 0) == 0) {
                onUnit0 = call == UNIT_0;
            } else if (onUnit0 && call == TEXTURE_2D_ON) {
                enabled = true;
            } else if (onUnit0 && call == TEXTURE_2D_OFF) {
                enabled = false;
            } else if (call == WALL_DRAW) {
                textured.push_back(enabled);
            }
        }
        return textured;
    }
    // Whether the stage's own draw, the last draw of the wall, was textured.
    bool TexturedAtTheStageDraw(const materialStage_t& stage) {
        const std::vector<bool> draws = TexturingAtWallDraws({stage});
        EXPECT_FALSE(draws.empty()) << "the stage was not drawn";
        return !draws.empty() && draws.back();
    }

    ViewScene scene;
    std::vector<materialStage_t> stages;
};

TEST_F(FlatColourStageTest, OnlyAWhiteImageStageIsDrawnUntextured) {
    struct Case {
        const char* what;
        bool white;
        int texgen;
        int vertexColor;
        bool textured;
    };
    const Case cases[] = {
        {"white image", true, TG_EXPLICIT, SVC_IGNORE, false},
        {"white image, vertex colour", true, TG_EXPLICIT, SVC_MODULATE, false},
        {"white image, inverse vertex colour", true, TG_EXPLICIT, SVC_INVERSE_MODULATE, true},
        {"white image, screen coordinates", true, TG_SCREEN, SVC_IGNORE, true},
        {"another image", false, TG_EXPLICIT, SVC_IGNORE, true},
    };
    for (const Case& c : cases) {
        materialStage_t stage = ViewScene::Stage(SL_AMBIENT, c.white ? &scene.white : &scene.diffuse);
        stage.texture.texgen = c.texgen;
        stage.vertexColor = c.vertexColor;
        stage.drawStateBits = RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA;
        EXPECT_EQ(RB_StageIsFlatColour(stage), !c.textured) << c.what;
        EXPECT_EQ(TexturedAtTheStageDraw(stage), c.textured) << c.what;
    }
}

// The stage after a flat one turns texturing back on and binds its own image.
TEST_F(FlatColourStageTest, ATexturedStageAfterAFlatOneIsTexturedAgain) {
    const materialStage_t flat = ViewScene::Stage(SL_AMBIENT, &scene.white);
    const materialStage_t picture = ViewScene::Stage(SL_AMBIENT, &scene.diffuse);
    const std::vector<bool> draws = TexturingAtWallDraws({flat, picture});
    ASSERT_GE(draws.size(), 2u);
    EXPECT_FALSE(draws[draws.size() - 2]) << "the flat stage";
    EXPECT_TRUE(draws.back()) << "the picture stage";
    bool pictureBound = false;
    for (const std::string& call : gl.calls) {
        pictureBound = pictureBound || call == "glBindMultiTextureEXT(0x84c0, 0xde1, 8)";
    }
    EXPECT_TRUE(pictureBound);
}

// Black added, or blended in fully transparent, leaves the picture as it was:
// such a stage is skipped before it draws, whatever its vertex colours.
TEST_F(FlatColourStageTest, StagesThatCannotChangeThePictureAreNotDrawn) {
    const int ADD = RSB_SRC_ONE | RSB_DST_ONE;
    const int BLEND = RSB_SRC_SRC_ALPHA | RSB_DST_INV_SRC_ALPHA;
    struct Case {
        const char* what;
        int blend;
        int red, green, blue, alpha;
        int vertexColor;
        bool drawn;
    };
    const Case cases[] = {
        {"black added", ADD, SREG_ZERO, SREG_ZERO, SREG_ZERO, SREG_ONE, SVC_IGNORE, false},
        {"black added, vertex colour", ADD, SREG_ZERO, SREG_ZERO, SREG_ZERO, SREG_ONE, SVC_MODULATE, false},
        {"some blue added", ADD, SREG_ZERO, SREG_ZERO, SREG_HALF, SREG_ONE, SVC_IGNORE, true},
        {"transparent blend", BLEND, SREG_ONE, SREG_ONE, SREG_ONE, SREG_ZERO, SVC_IGNORE, false},
        {"transparent blend, vertex colour", BLEND, SREG_ONE, SREG_ONE, SREG_ONE, SREG_ZERO, SVC_MODULATE, false},
        {"half blend", BLEND, SREG_ZERO, SREG_ZERO, SREG_ZERO, SREG_HALF, SVC_IGNORE, true},
    };
    // Blending by (zero, one) is skipped too, after the same depth fill.
    materialStage_t keep = ViewScene::Stage(SL_AMBIENT, &scene.diffuse);
    keep.drawStateBits = RSB_SRC_ZERO | RSB_DST_ONE;
    const size_t withoutTheStage = TexturingAtWallDraws({keep}).size();
    for (const Case& c : cases) {
        materialStage_t stage = ViewScene::Stage(SL_AMBIENT, &scene.diffuse);
        stage.drawStateBits = c.blend;
        stage.color[0] = c.red;
        stage.color[1] = c.green;
        stage.color[2] = c.blue;
        stage.color[3] = c.alpha;
        stage.vertexColor = c.vertexColor;
        EXPECT_EQ(TexturingAtWallDraws({stage}).size(), withoutTheStage + (c.drawn ? 1 : 0)) << c.what;
    }
}

// Vertex colours are multiplied by the stage colour on unit 1, through its
// constant colour; a white stage colour would change nothing and is left out.
TEST_F(FlatColourStageTest, VertexColoursUseTheConstantColourOnlyWhenItIsNotWhite) {
    for (const int colour : {SREG_ONE, SREG_HALF}) {
        materialStage_t stage = ViewScene::Stage(SL_AMBIENT, &scene.diffuse);
        stage.vertexColor = SVC_MODULATE;
        stage.color[0] = colour;
        ASSERT_FALSE(TexturingAtWallDraws({stage}).empty());
        const bool constant = std::any_of(gl.calls.begin(), gl.calls.end(), [](const std::string& call) {
            return call.rfind("glTexEnvfv(0x2300, 0x2201,", 0) == 0;
        });
        EXPECT_EQ(constant, colour != SREG_ONE) << colour;
    }
}

// A material marked to stay out of subviews has no shader pass in any view.
TEST_F(FlatColourStageTest, ASuppressedInSubviewMaterialHasNoShaderPass) {
    const materialStage_t stage = ViewScene::Stage(SL_AMBIENT, &scene.diffuse);
    const size_t drawn = TexturingAtWallDraws({stage}).size();
    scene.wall.suppressInSubview = true;
    EXPECT_EQ(TexturingAtWallDraws({stage}).size(), drawn - 1);
    scene.wall.suppressInSubview = false;
}

// The sky seen through a sky portal is drawn by its own view: the portal
// surface lays down depth but draws none of its stages over it.
TEST_F(FlatColourStageTest, APortalSkyMaterialDrawsNoStage) {
    const materialStage_t stage = ViewScene::Stage(SL_AMBIENT, &scene.diffuse);
    const size_t drawn = TexturingAtWallDraws({stage}).size();
    scene.wall.portalSky = true;
    EXPECT_EQ(TexturingAtWallDraws({stage}).size(), drawn - 1);
    scene.wall.portalSky = false;
}

// Skipping post-processing leaves a post-process material's stages undrawn,
// and the screen is not copied for them.
TEST_F(FlatColourStageTest, SkippedPostProcessingDrawsNoPostProcessStage) {
    residentImage_t screen{"_currentRender", 12};
    zkImage* const savedScreen = imageManager->currentRenderImage;
    imageManager->currentRenderImage = &screen;
    const materialStage_t stage = ViewScene::Stage(SL_AMBIENT, &scene.diffuse);
    const float savedSort = scene.wall.sort;
    scene.wall.sort = zkMaterial::SORT_POST_PROCESS;
    const size_t drawn = TexturingAtWallDraws({stage}).size();
    EXPECT_EQ(gl.Count("glCopyTexImage2D("), 1) << "the screen is copied for the post-process stage";
    r_skipPostProcess.SetBool(true);
    const size_t skipped = TexturingAtWallDraws({stage}).size();
    r_skipPostProcess.SetBool(false);
    scene.wall.sort = savedSort;
    imageManager->currentRenderImage = savedScreen;
    EXPECT_EQ(skipped, drawn - 1);
    EXPECT_EQ(gl.Count("glCopyTexImage2D("), 0);
}

// Two stages reading the rendered frame share one copy of it, taken before
// the first: a second copy would hand the second stage the first one's output.
TEST_F(FlatColourStageTest, StagesReadingTheFrameShareOneCopy) {
    residentImage_t screen{"_currentRender", 12};
    zkImage* const savedScreen = imageManager->currentRenderImage;
    imageManager->currentRenderImage = &screen;
    materialStage_t reading = ViewScene::Stage(SL_AMBIENT, &screen);
    reading.drawStateBits = RSB_SRC_DST_COLOR | RSB_DST_ZERO;
    const size_t one = TexturingAtWallDraws({reading}).size();
    const size_t two = TexturingAtWallDraws({reading, reading}).size();
    EXPECT_EQ(two, one + 1) << "both stages draw";
    EXPECT_EQ(std::count_if(gl.calls.begin(), gl.calls.end(),
                            [](const std::string& call) { return call.rfind("glCopyTexImage2D(", 0) == 0; }),
              1);
    imageManager->currentRenderImage = savedScreen;
}

// Sky coordinates are made per view for the first stage of a material that
// generates coordinates; a sky stage after a stage of another kind has none
// and draws nothing, where it ended the program.
TEST_F(FlatColourStageTest, ASkyStageWithoutSkyCoordinatesDrawsNothing) {
    materialStage_t screen = ViewScene::Stage(SL_AMBIENT, &scene.diffuse);
    screen.texture.texgen = TG_SCREEN;
    const size_t screenOnly = TexturingAtWallDraws({screen}).size();
    for (const int texgen : {TG_SKYBOX, TG_WOBBLESKY}) {
        materialStage_t sky = ViewScene::Stage(SL_AMBIENT, &scene.diffuse);
        sky.texture.texgen = texgen;
        EXPECT_EQ(TexturingAtWallDraws({screen, sky}).size(), screenOnly) << texgen;
        EXPECT_EQ(gl.Count("glTexCoordPointer(3, 0)"), 0) << texgen;

        // With its coordinates the stage draws from them.
        std::vector<zkVec3> coordinates(scene.wallVerts.size());
        vertCache_t cache{};
        cache.memory = reinterpret_cast<unsigned char*>(coordinates.data());
        cache.size = static_cast<int>(coordinates.size() * sizeof(zkVec3));
        cache.tag = CACHE_TEMP;
        scene.wallSurface.texCoordCache = &cache;
        EXPECT_EQ(TexturingAtWallDraws({screen, sky}).size(), screenOnly + 1) << texgen;
        EXPECT_EQ(gl.Count("glTexCoordPointer(3, 0)"), 1) << texgen;
        scene.wallSurface.texCoordCache = nullptr;
    }
}

}  // namespace
