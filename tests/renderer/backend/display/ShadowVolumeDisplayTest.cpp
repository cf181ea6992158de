// Shadow volumes on Mesa's software GL in a 64 x 48 window: the stencil a
// set of volumes around and beside the view leaves, drawn the way wrapping
// stencil steps allow, is the stencil of the four draws a volume takes with
// saturating steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "framework/FileSystem.h"
#include "renderer/GLTable.h"
#include "renderer/RenderHooks.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/backend/ShadowsAndLightScale.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/ImageManager.h"
#include "tests/renderer/DisplayFixture.h"
#include "tests/renderer/RendererFixture.h"

namespace {

constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;
constexpr int STENCIL_CLEAR = 128;

// A closed box as a shadow volume: eight corners with w = 1 (none sent to
// infinity), twelve triangles wound alike, seen from outside.
struct boxVolume_t {
    std::vector<float> corners;
    std::vector<int> indexes;
    vertCache_t cache{};
    triSurface_t tri{};
    viewSurface_t surface{};

    boxVolume_t(const std::array<float, 3>& low, const std::array<float, 3>& high) {
        for (int i = 0; i < 8; i++) {
            corners.insert(corners.end(), {(i & 1) != 0 ? high[0] : low[0], (i & 2) != 0 ? high[1] : low[1],
                                           (i & 4) != 0 ? high[2] : low[2], 1.0f});
        }
        indexes = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        cache.memory = reinterpret_cast<unsigned char*>(corners.data());
        cache.size = static_cast<int>(corners.size() * sizeof(float));
        cache.tag = CACHE_USED;
        tri.numVerts = 8;
        tri.numIndexes = static_cast<int>(indexes.size());
        tri.indexes = indexes.data();
        tri.shadowIndexesWithoutCaps = tri.numIndexes;
        tri.shadowIndexesWithoutFrontCap = tri.numIndexes;
        tri.shadowVertexCache = &cache;
        surface.geometry = &tri;
        // The view may be inside: every volume is drawn with its caps, not as external.
        surface.surfaceFlags = 1;
    }
};

class ShadowVolumeDisplay : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        savedFileSystem = fileSystem;
        fileSystem = &TestHost().fileSystem;
        TestHost().fileSystem.Clear();
        ASSERT_NO_FATAL_FAILURE(PrepareTestWindow(WIDTH, HEIGHT));
        renderSystemLocal.InitOpenGL();
        ASSERT_TRUE(glCaps.glRunning);
        ASSERT_GE(glCaps.stencilBitCount, 8);
        imageManager->Init();
        R_SetDefaultGLState();

        for (float* m : {entity.modelMatrix, entity.modelViewMatrix}) {
            std::fill(m, m + 16, 0.0f);
            m[0] = m[5] = m[10] = m[15] = 1.0f;
        }
        view.viewport = {0, 0, WIDTH - 1, HEIGHT - 1, 0.0f, 1.0f};
        view.scissor = view.viewport;
        light.viewInLightVolume = true;
        backEndContext.view = &view;
        backEndContext.currentLight = &light;
        glViewport(0, 0, WIDTH, HEIGHT);
    }
    void TearDown() override {
        imageManager->Shutdown();
        CloseTestWindow();
        TestHost().fileSystem.Clear();
        fileSystem = savedFileSystem;
        RendererTest::TearDown();
    }

    // Depth only: a far wall over the window and a nearer block in its lower left.
    static void DrawDepth() {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1.0, 1.0, -0.75, 0.75, 1.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBegin(GL_QUADS);
        const float quads[2][5] = {{-20.0f, -15.0f, 20.0f, 15.0f, -10.0f}, {-3.0f, -3.0f, -0.5f, 0.0f, -5.0f}};
        for (const auto& q : quads) {
            glVertex3f(q[0], q[1], q[4]);
            glVertex3f(q[2], q[1], q[4]);
            glVertex3f(q[2], q[3], q[4]);
            glVertex3f(q[0], q[3], q[4]);
        }
        glEnd();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The engine's state cache saw none of this; as a view does, the
        // first culling request goes through.
        R_SetDefaultGLState();
        backEndContext.glStateCache.faceCulling = -1;
        glEnable(GL_STENCIL_TEST);
        glClearStencil(STENCIL_CLEAR);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    // The stencil the volume chain leaves, with the given stencil steps.
    std::vector<uint8_t> StencilAfter(GLenum increment, GLenum decrement) {
        renderSystemLocal.stencilOpIncrement = static_cast<int>(increment);
        renderSystemLocal.stencilOpDecrement = static_cast<int>(decrement);
        DrawDepth();
        glEnableClientState(GL_VERTEX_ARRAY);
        RB_StencilShadowPass(&volumes.front().surface);
        glFinish();
        std::vector<uint8_t> stencil(static_cast<size_t>(WIDTH) * HEIGHT);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
        return stencil;
    }

    visibleEntity_t entity{};
    visibleLight_t light{};
    frameView_t view{};
    std::vector<boxVolume_t> volumes;
    zkFileSystem* savedFileSystem = nullptr;
};

TEST_F(ShadowVolumeDisplay, TwoDrawsAVolumeWithWrappingStepsLeaveTheStencilOfFour) {
    // Around the view; through the far wall (twice, overlapping); through the
    // near block; wholly behind the wall; wholly in front of it.
    const std::array<float, 3> boxes[][2] = {
        {{-4.0f, -4.0f, -7.0f}, {4.0f, 4.0f, 3.0f}},    {{-6.0f, -2.0f, -14.0f}, {0.0f, 3.0f, -8.0f}},
        {{-3.0f, -4.0f, -13.0f}, {3.0f, 1.0f, -6.0f}},  {{-2.0f, -2.5f, -6.0f}, {-1.0f, -1.0f, -4.0f}},
        {{2.0f, 2.0f, -20.0f}, {5.0f, 5.0f, -12.0f}},   {{1.0f, -2.0f, -3.0f}, {2.0f, -1.0f, -2.0f}},
    };
    volumes.reserve(std::size(boxes));
    for (const auto& box : boxes) {
        volumes.emplace_back(box[0], box[1]);
    }
    for (size_t i = 0; i < volumes.size(); i++) {
        volumes[i].surface.entity = &entity;
        volumes[i].surface.scissor = {0, 0, WIDTH - 1, HEIGHT - 1, 0.0f, 1.0f};
        volumes[i].surface.nextLightSurface = i + 1 < volumes.size() ? &volumes[i + 1].surface : nullptr;
    }

    // No more than four volumes overlap, so saturating steps from 128 count as wrapping ones do.
    const std::vector<uint8_t> fourDraws = StencilAfter(GL_INCR, GL_DECR);
    const std::vector<uint8_t> twoDraws = StencilAfter(GL_INCR_WRAP_EXT, GL_DECR_WRAP_EXT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int shadowed = 0;
    int different = 0;
    for (size_t i = 0; i < fourDraws.size(); i++) {
        shadowed += fourDraws[i] != STENCIL_CLEAR ? 1 : 0;
        different += fourDraws[i] != twoDraws[i] ? 1 : 0;
    }
    // The comparison means something: the volumes shadow part of the window, not all of it.
    EXPECT_GT(shadowed, 200);
    EXPECT_LT(shadowed, WIDTH * HEIGHT - 200);
    EXPECT_EQ(different, 0);
}

}  // namespace
