// The back end on Mesa's software GL in a 64 x 48 window: the project's own
// programs compile, a wall lit by a light beside it comes out brighter near
// the light, and a remote view's clip plane keeps the wall before it out of
// the depth buffer. (A program the driver rejects is checked against the
// recording table: Mesa's software driver leaks a few bytes on every
// program syntax error, which the leak checker would report.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/FileSystem.h"
#include "renderer/GLTable.h"
#include "renderer/RenderHooks.h"
#include "renderer/backend/ARBPrograms.h"
#include "renderer/image/ImageManager.h"
#include "tests/renderer/DisplayFixture.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/renderer/ShippedData.h"
#include "tests/renderer/backend/ViewScene.h"

namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;

const char* const SHIPPED_PROGRAMS[] = {"interaction.vfp", "test.vfp",        "bumpyEnvironment.vfp", "ambientLight.vfp",
                                        "shadow.vp",       "environment.vfp", "glassWarp.vfp"};

class BackEndDisplay : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        savedFileSystem = fileSystem;
        fileSystem = &TestHost().fileSystem;
        TestHost().fileSystem.Clear();
        R_ResetARBProgramTable();
        for (const char* name : SHIPPED_PROGRAMS) {
            const std::string path = std::string("glprogs/") + name;
            TestHost().fileSystem.AddFile(path, ReadShippedData(path));
        }
        ASSERT_NO_FATAL_FAILURE(PrepareTestWindow(WIDTH, HEIGHT));
        renderSystemLocal.InitOpenGL();
        ASSERT_TRUE(glCaps.glRunning);
        imageManager->Init();
    }
    void TearDown() override {
        imageManager->Shutdown();
        CloseTestWindow();
        R_ResetARBProgramTable();
        TestHost().fileSystem.Clear();
        fileSystem = savedFileSystem;
        RendererTest::TearDown();
    }
    // The scene's images stand for the manager's real textures, loaded first
    // (the scene puts its own images in the manager's place, so this runs before it is built).
    struct realImages_t {
        zkImage* white = imageManager->whiteImage;
        zkImage* black = imageManager->blackImage;
        zkImage* flat = imageManager->flatNormalMap;
        zkImage* table = imageManager->specularTableImage;
        zkImage* cube = imageManager->normalCubeMapImage;
        zkImage* ambient = imageManager->ambientNormalMap;
    };
    static void UseRealImages(ViewScene& scene, const realImages_t& real) {
        const auto mirror = [](residentImage_t& image, zkImage* source) {
            source->Bind();
            image.texnum = source->texnum;
            image.opts = source->opts;
        };
        mirror(scene.bump, real.flat);
        mirror(scene.diffuse, real.white);
        mirror(scene.falloff, real.white);
        mirror(scene.lightImage, real.white);
        mirror(scene.white, real.white);
        mirror(scene.black, real.black);
        mirror(scene.flat, real.flat);
        mirror(scene.table, real.table);
        mirror(scene.cube, real.cube);
        mirror(scene.ambient, real.ambient);
    }
    // A perspective projection (90 degrees across, near 1, far 100) over the whole window.
    static void FillWindow(ViewScene& scene) {
        float* p = scene.view.projectionMatrix;
        std::fill(p, p + 16, 0.0f);
        p[0] = 0.75f, p[5] = 1.0f, p[10] = -101.0f / 99.0f, p[11] = -1.0f, p[14] = -200.0f / 99.0f;
        scene.view.viewport.x2 = WIDTH - 1;
        scene.view.viewport.y2 = HEIGHT - 1;
        scene.view.scissor = scene.view.viewport;
        scene.wallSurface.scissor = scene.view.viewport;
        scene.light.scissor = scene.view.viewport;
    }
    static void DrawView(const ViewScene& scene) {
        R_SetDefaultGLState();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        RB_DrawFrameView(&scene.view);
        glFinish();
    }
    static float Brightness(const std::vector<uint8_t>& pixels, int x, int y) {
        const size_t at = (static_cast<size_t>(y) * WIDTH + x) * 4;
        return (pixels[at] + pixels[at + 1] + pixels[at + 2]) / 3.0f;
    }

    zkFileSystem* savedFileSystem = nullptr;
};

TEST_F(BackEndDisplay, OurProgramsCompileOnTheDriver) {
    ASSERT_TRUE(glCaps.arb2Available);
    const std::string output = TestHost().common.Output();
    for (const char* name : SHIPPED_PROGRAMS) {
        const std::string path = std::string("glprogs/") + name;
        EXPECT_NE(output.find(path), std::string::npos) << name;
    }
    EXPECT_EQ(output.find("GL_PROGRAM_ERROR_STRING_ARB"), std::string::npos) << output;
    EXPECT_EQ(output.find("GL_PROGRAM_ERROR_POSITION_ARB"), std::string::npos) << output;
    EXPECT_EQ(interactionColorMode, ICM_PACKED);
    // The twin that reads every map through one coordinate is accepted too.
    EXPECT_TRUE(oneCoordInteractionLoaded);
}

TEST_F(BackEndDisplay, AWallIsBrighterNearItsLight) {
    R_SetDefaultGLState();
    const realImages_t real;
    ViewScene scene;
    UseRealImages(scene, real);
    for (zkDrawVert& vertex : scene.wallVerts) {
        vertex.xyz.x *= 3.0f;
        vertex.xyz.y *= 3.0f;
        vertex.normal = zkVec3(0, 0, 1);
        vertex.tangents[0] = zkVec3(1, 0, 0);
        vertex.tangents[1] = zkVec3(0, 1, 0);
        vertex.color[0] = vertex.color[1] = vertex.color[2] = vertex.color[3] = 255;
    }
    FillWindow(scene);
    scene.light.globalShadowSurfaces = nullptr;
    scene.light.worldOrigin = zkVec3(-2.4f, 0.0f, -1.5f);
    scene.light.projectionPlanes[0] = zkPlane(0, 0, 0, 0.5f);
    scene.light.projectionPlanes[1] = zkPlane(0, 0, 0, 0.5f);
    scene.light.projectionPlanes[2] = zkPlane(0, 0, 0, 1);
    scene.light.projectionPlanes[3] = zkPlane(0, 0, 0, 0.5f);
    scene.lightStages[0].color[0] = scene.lightStages[0].color[1] = scene.lightStages[0].color[2] = SREG_HALF;

    DrawView(scene);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    std::vector<uint8_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const float nearLight = Brightness(pixels, 4, HEIGHT / 2);
    const float middle = Brightness(pixels, WIDTH / 2, HEIGHT / 2);
    const float farSide = Brightness(pixels, WIDTH - 5, HEIGHT / 2);
    EXPECT_GT(nearLight, 100.0f);
    EXPECT_GT(nearLight, middle + 10.0f);
    EXPECT_GT(middle, farSide + 10.0f);
    EXPECT_GT(farSide, 0.0f);
}

// A portal's remote view clips at its partner's plane: an opaque wall before
// the plane leaves the depth buffer as cleared, one beyond it fills it.
TEST_F(BackEndDisplay, ARemoteViewWritesNoDepthBeforeItsClipPlane) {
    R_SetDefaultGLState();
    const realImages_t real;
    ViewScene scene;
    UseRealImages(scene, real);
    FillWindow(scene);
    scene.light.globalShadowSurfaces = nullptr;
    struct clipCase_t {
        int numClipPlanes;
        float planeZ;  // the plane faces away from the view (-z); the wall stands at z = -2
        bool depthWritten;
    };
    const std::vector<clipCase_t> cases = {{0, 0.0f, true}, {1, -1.0f, true}, {1, -3.0f, false}};
    for (const clipCase_t& c : cases) {
        scene.view.numClipPlanes = c.numClipPlanes;
        scene.view.clipPlanes[0] = zkPlane(0.0f, 0.0f, -1.0f, c.planeZ);
        DrawView(scene);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        float depth = 0.0f;
        glReadPixels(WIDTH / 2, HEIGHT / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (c.depthWritten) {
            EXPECT_LT(depth, 1.0f) << c.numClipPlanes << " " << c.planeZ;
        } else {
            EXPECT_EQ(depth, 1.0f) << "the wall lies before the plane at z = " << c.planeZ;
        }
    }
}

}  // namespace
