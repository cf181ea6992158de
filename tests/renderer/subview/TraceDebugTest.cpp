// The eye-trace visualisation against the recording GL table: which
// surfaces it draws, the swept corners and the box around the hit.

#include <string>
#include <vector>

#include "renderer/subview/TraceDebug.h"
#include "tests/renderer/backend/BackEndFixture.h"
#include "tests/renderer/backend/ViewScene.h"

namespace {

class TraceDebugTest : public BackEndTest {
protected:
    void SetUp() override {
        BackEndTest::SetUp();
        // The wall at z = -2 faces the origin (its planes point up to it).
        scene.wallTri.bounds = zkBounds(zkVec3(-1, -1, -2), zkVec3(1, 1, -2));
        planes[0] = planes[1] = zkPlane(0, 0, 1, 2);
        scene.wallTri.triPlanes = planes;
        backEndContext.view = &scene.view;
    }
    void TearDown() override {
        scene.wallTri.triPlanes = nullptr;
        BackEndTest::TearDown();
    }
    void Look(const zkVec3& origin, const zkVec3& forward) {
        scene.view.renderView.viewOrigin = origin;
        scene.view.renderView.viewAxis[0] = forward;
    }
    int Count(const std::string& call) const {
        int count = 0;
        for (const std::string& made : gl.calls) {
            count += made == call;
        }
        return count;
    }

    ViewScene scene;
    zkPlane planes[2];
};

TEST_F(TraceDebugTest, TheTraceDrawsTheSurfacesItPassesAndBoxesItsHit) {
    struct traceCase_t {
        const char* what;
        int mode;
        zkVec3 origin;
        zkVec3 forward;
        int fills;        // red translucent triangle passes
        int lineLoops;    // two per hit box, one per swept corner of a triangle facing the start
    };
    const traceCase_t cases[] = {
        {"off", 0, zkVec3(0, 0, 0), zkVec3(0, 0, -1), 0, 0},
        {"a ray hitting the front", 1, zkVec3(0, 0, 0), zkVec3(0, 0, -1), 1, 2},
        // Every corner of both triangles gets an arc, and the hit its box.
        {"a swept ray hitting the front", 2, zkVec3(0, 0, 0), zkVec3(0, 0, -1), 1, 8},
        {"a swept ray from behind", 2, zkVec3(0, 0, -4), zkVec3(0, 0, 1), 1, 0},
        {"a ray from behind", 1, zkVec3(0, 0, -4), zkVec3(0, 0, 1), 1, 0},
        {"a ray passing beside", 1, zkVec3(0, 0, 0), zkVec3(1, 0, 0), 0, 0},
    };
    viewSurface_t* surfaces[1] = {&scene.wallSurface};
    for (const traceCase_t& c : cases) {
        cvarSystem->SetInteger("r_showTrace", c.mode);
        Look(c.origin, c.forward);
        gl.Clear();
        RB_DrawTraceDebug(surfaces, 1);
        EXPECT_EQ(Count("glColor4f(1, 0, 0, 0.25)"), c.fills) << c.what;
        EXPECT_EQ(Count("glBegin(0x2)"), c.lineLoops) << c.what;
        // The arcs are light blue, one colour change per triangle.
        EXPECT_EQ(Count("glColor3f(0.5, 0.5, 1)"), c.lineLoops == 8 ? 2 : 0) << c.what;
    }
}

TEST_F(TraceDebugTest, TheHitBoxSurroundsTheHitPoint) {
    cvarSystem->SetInteger("r_showTrace", 1);
    Look(zkVec3(0.5f, 0.25f, 0), zkVec3(0, 0, -1));
    viewSurface_t* surfaces[1] = {&scene.wallSurface};
    RB_DrawTraceDebug(surfaces, 1);
    // The box's lower loop lies at z = -3, from (-0.5, -0.75) to (1.5, 1.25).
    EXPECT_TRUE(gl.Made("glVertex3fv(-0.5, -0.75, -3)"));
    EXPECT_TRUE(gl.Made("glVertex3fv(1.5, 1.25, -3)"));
}

}  // namespace
