// The depth range of a surface's space in every pass that draws it: the
// weapon range, then the model depth offset, each when the space has one.

#include <string>
#include <vector>

#include "renderer/RenderHooks.h"
#include "renderer/backend/DrawView.h"
#include "tests/renderer/backend/BackEndFixture.h"
#include "tests/renderer/backend/ViewScene.h"

namespace {

const std::string PROJECTION_MODE = "glMatrixMode(0x1701)";

// What was in force at one draw of the wall.
struct wallDraw_t {
    std::vector<std::string> depthRanges;  // since the draw before
    std::string projection;                // the last projection loaded
};

class DepthRangeTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        GiveTheCardEveryPass();
        DrawEveryLightThroughPrograms();
        // Lit by the light and drawn by the shader passes too.
        stages = {ViewScene::Stage(SL_BUMP, &scene.bump), ViewScene::Stage(SL_DIFFUSE, &scene.diffuse),
                  ViewScene::Stage(SL_AMBIENT, &scene.diffuse)};
        scene.wall.stages = stages.data();
        scene.wall.numStages = static_cast<int>(stages.size());
        scene.wall.numAmbientStages = 1;
    }

    std::vector<wallDraw_t> WallDraws() {
        gl.Clear();
        R_SetDefaultGLState();
        RB_DrawFrameView(&scene.view);
        std::vector<wallDraw_t> draws;
        wallDraw_t current;
        for (size_t i = 0; i < gl.calls.size(); i++) {
            const std::string& call = gl.calls[i];
            if (call.rfind("glDepthRange(", 0) == 0) {
                current.depthRanges.push_back(call);
            } else if (call == PROJECTION_MODE && i + 1 < gl.calls.size() &&
                       gl.calls[i + 1].rfind("glLoadMatrixf(", 0) == 0) {
                current.projection = gl.calls[i + 1];
            } else if (call == WALL_DRAW) {
                draws.push_back(current);
                current.depthRanges.clear();
            }
        }
        return draws;
    }

    ViewScene scene;
    std::vector<materialStage_t> stages;
};

TEST_F(DepthRangeTest, EveryPassEntersTheWeaponRangeAndThenTheModelOffset) {
    const std::string viewProjection = "glLoadMatrixf(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)";
    const std::string offsetProjection = "glLoadMatrixf(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -0.5, 1)";
    struct Case {
        const char* what;
        bool weapon;
        float offset;
        std::vector<std::string> ranges;  // entered for the draw, in order
        std::string projection;
    };
    const Case cases[] = {
        {"weapon range", true, 0.0f, {"glDepthRange(0, 0.5)"}, viewProjection},
        {"model offset", false, 0.5f, {"glDepthRange(0, 1)"}, offsetProjection},
        {"both", true, 0.5f, {"glDepthRange(0, 0.5)", "glDepthRange(0, 1)"}, offsetProjection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.entity.weaponDepthRange = c.weapon;
        scene.entity.modelDepthOffset = c.offset;
        const std::vector<wallDraw_t> draws = WallDraws();
        // The depth fill, the light's interaction and the ambient stage.
        ASSERT_EQ(draws.size(), 3u);
        for (size_t d = 0; d < draws.size(); d++) {
            SCOPED_TRACE("draw " + std::to_string(d));
            const std::vector<std::string>& ranges = draws[d].depthRanges;
            // Each draw after the first also sees the range the one before left.
            const size_t first = d == 0 ? 0 : 1;
            ASSERT_GE(ranges.size(), first + c.ranges.size());
            if (d > 0) {
                EXPECT_EQ(ranges.front(), "glDepthRange(0, 1)") << "the previous draw's range was left";
            }
            EXPECT_EQ(std::vector<std::string>(ranges.end() - static_cast<long>(c.ranges.size()), ranges.end()),
                      c.ranges);
            EXPECT_EQ(draws[d].projection, c.projection);
        }
    }
}

}  // namespace
