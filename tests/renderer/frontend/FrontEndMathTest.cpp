// Transforms, view matrices and projection, box culling and screen rectangles.

#include <cmath>
#include <limits>

#include "renderer/FrameMemory.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/frontend/FrontEndMath.h"
#include "tests/renderer/RendererFixture.h"

namespace {

// Checks the front end's math against values worked out by hand on a single view of 640 x 480
// pixels and 90 x 90 degrees, looking along +x from the origin. SetUp fills that view and makes it
// the current one; a test may then change it and has to call Build before it reads matrices,
// planes or projected points. The transform and box culling tests pass their own matrices and
// planes and need no Build.
class FrontEndMath : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        view = frameView_t{};
        view.renderView.width = 640;
        view.renderView.height = 480;
        view.renderView.fov_horizontal = 90.0f;
        view.renderView.fov_y = 90.0f;
        view.renderView.viewAxis.Identity();
        view.viewport = {0, 0, 639, 479, 0.0f, 1.0f};
        view.scissor = view.viewport;
        renderSystemLocal.currentView = &view;
    }
    void TearDown() override {
        // Console variables outlive a test, so these go back to the values the other tests count
        // on: near distance 3, full culling and depth bounds. r_jitter is not among them; the test
        // that turns it on turns it off itself.
        r_znear.SetFloat(3.0f);
        r_useCulling.SetInteger(2);
        r_useDepthBoundsTest.SetBool(true);
        RendererTest::TearDown();
    }
    void Build() {
        R_BuildViewMatrix(&view);
        // This call takes no view: it works through renderSystemLocal.currentView, which must
        // point at the fixture's view by now.
        R_BuildViewFrustum();
        R_BuildProjectionMatrix(&view);
    }
    static zkMat3 YawAxis(float degrees) {
        const float r = degrees * zkMath::DEG2RAD;
        // The rows are the forward, left and up axes. At 90 degrees forward is (0, 1, 0) and left
        // is (-1, 0, 0), up to float rounding.
        return zkMat3(zkVec3(std::cos(r), std::sin(r), 0), zkVec3(-std::sin(r), std::cos(r), 0), zkVec3(0, 0, 1));
    }

    frameView_t view;
};

void ExpectVecNear(const zkVec3& a, const zkVec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(FrontEndMath, ModelMatrixTransformsPointsPlanesAndComposes) {
    float m[16];
    // Local (1, 2, 3) is 1 forward, 2 left and 3 up. With forward along +y and left along -x that
    // gives (10 - 2, 20 + 1, 30 + 3) = (8, 21, 33).
    R_BuildModelMatrix(YawAxis(90.0f), zkVec3(10, 20, 30), m);
    zkVec3 world;
    R_LocalPointToWorld(m, zkVec3(1, 2, 3), world);
    ExpectVecNear(world, zkVec3(8, 21, 33));
    zkVec3 back;
    R_WorldPointToLocal(m, world, back);
    ExpectVecNear(back, zkVec3(1, 2, 3));
    zkVec3 dir;
    R_WorldVectorToLocal(m, zkVec3(0, 1, 0), dir);
    ExpectVecNear(dir, zkVec3(1, 0, 0));

    // A plane keeps its points through the transform and back.
    const zkPlane local(zkVec3(0, 0, 1), -3.0f);
    // The local plane is z = 3, which holds the point (1, 2, 3), so the world plane has to hold
    // that point's world position.
    zkPlane worldPlane;
    R_LocalPlaneToWorld(m, local, worldPlane);
    EXPECT_NEAR(worldPlane.Distance(world), 0.0f, 1e-4f);
    zkPlane again;
    R_WorldPlaneToLocal(m, worldPlane, again);
    EXPECT_NEAR(again.d, local.d, 1e-4f);
    ExpectVecNear(again.Normal(), local.Normal());

    // Row vectors: a x b applies a first.
    float second[16];
    R_BuildModelMatrix(YawAxis(30.0f), zkVec3(-5, 0, 7), second);
    float both[16];
    // Applying m first takes (1, 2, 3) to about (-8.57, 22.19, 40); the other order would end near
    // (7.77, 14.87, 40), so a swapped product fails.
    R_MultiplyMatrix4(m, second, both);
    zkVec3 stepwise;
    R_LocalPointToWorld(second, world, stepwise);
    zkVec3 composed;
    R_LocalPointToWorld(both, zkVec3(1, 2, 3), composed);
    ExpectVecNear(composed, stepwise);

    float transposed[16];
    R_TransposeMatrix4(m, transposed);
    // Elements 1 and 4 of a 90 degree yaw are close to 1 and -1 with opposite signs, so a plain
    // copy would not pass.
    EXPECT_FLOAT_EQ(transposed[3], m[12]);
    EXPECT_FLOAT_EQ(transposed[1], m[4]);
}

TEST_F(FrontEndMath, ProjectionOfASquareViewHasTheFixedElements) {
    Build();
    // At eye depth d the projected depth is 0.999 - 6 / d, where 6 is twice the near distance. It
    // nears 0.999 as d grows and never gets to 1, so there is no far plane that cuts geometry off.
    const float* p = view.projectionMatrix;
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[5], 1.0f);
    EXPECT_FLOAT_EQ(p[8], 0.0f);
    EXPECT_FLOAT_EQ(p[9], 0.0f);
    EXPECT_EQ(p[10], -0.999f);
    EXPECT_EQ(p[11], -1.0f);
    EXPECT_FLOAT_EQ(p[14], -6.0f);
    EXPECT_EQ(p[15], 0.0f);
    EXPECT_FLOAT_EQ(view.frustumVolume.nearDist, 3.0f);

    view.renderView.nearClipQuarter = true;
    Build();
    EXPECT_FLOAT_EQ(view.projectionMatrix[14], -1.5f);
    EXPECT_FLOAT_EQ(view.frustumVolume.nearDist, 0.75f);
}

TEST_F(FrontEndMath, JitterMovesTheProjectionCentreRepeatably) {
    r_jitter.SetBool(true);
    R_SeedJitter(7);
    Build();
    const float first8 = view.projectionMatrix[8];
    const float first9 = view.projectionMatrix[9];
    R_SeedJitter(7);
    Build();
    // Turned off before the checks, since TearDown leaves this variable alone.
    r_jitter.SetBool(false);
    EXPECT_NE(first8, 0.0f);
    EXPECT_NE(first9, 0.0f);
    EXPECT_EQ(view.projectionMatrix[8], first8);
    EXPECT_EQ(view.projectionMatrix[9], first9);
    // Less than one pixel of the 640-pixel width: (xmax + xmin) / width below 2 / 640.
    EXPECT_LT(std::fabs(first8), 2.0f / 640.0f);
}

TEST_F(FrontEndMath, ViewMatrixLooksDownMinusZAndPlanesFaceOut) {
    view.renderView.viewOrigin = zkVec3(100, 50, 10);
    view.renderView.viewAxis = YawAxis(90.0f);  // looking along +y
    Build();
    const float* mv = view.worldEntity.modelViewMatrix;
    zkVec3 eye;
    R_LocalPointToWorld(mv, zkVec3(100, 60, 10), eye);
    ExpectVecNear(eye, zkVec3(0, 0, -10));
    R_LocalPointToWorld(mv, zkVec3(90, 50, 10), eye);  // to the viewer's left
    ExpectVecNear(eye, zkVec3(-10, 0, 0));
    EXPECT_EQ(view.worldEntity.modelMatrix[15], 0.0f);
    EXPECT_EQ(view.worldEntity.modelMatrix[10], 1.0f);

    const zkVec3 ahead(100, 80, 10);
    const zkVec3 behind(100, 40, 10);
    // A negative distance means inside. Planes 0 to 3 are the sides, and plane 4 faces back
    // towards the viewer, so it alone is asked about the point behind the eye.
    for (int i = 0; i < 5; i++) {
        EXPECT_LT(view.frustumPlanes[i].Distance(ahead), 0.0f) << i;
    }
    EXPECT_GT(view.frustumPlanes[4].Distance(behind), 0.0f);
    // Far to the right (-x when looking along +y) lies outside plane 0 only.
    EXPECT_GT(view.frustumPlanes[0].Distance(zkVec3(200, 60, 10)), 0.0f);
    // The point is 100 to the right and 10 ahead, so it lies (100 - 10) / sqrt 2, about 64 units,
    // outside the right plane but well inside the left one.
    EXPECT_LT(view.frustumPlanes[1].Distance(zkVec3(200, 60, 10)), 0.0f);
    EXPECT_FLOAT_EQ(view.frustumVolume.farDist, VIEW_FRUSTUM_FAR);
    EXPECT_FLOAT_EQ(view.frustumVolume.farLeft, VIEW_FRUSTUM_FAR);
}

TEST_F(FrontEndMath, BoxCullingByCornersAndSphere) {
    float identity[16];
    R_BuildModelMatrix(zkMat3(zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)), zkVec3(0, 0, 0), identity);
    const zkPlane plane(zkVec3(1, 0, 0), 0.0f);  // outside where x > 0
    // The corner test runs only at r_useCulling 2, the sphere test from 1 on, and R_CullBoxLocal
    // uses both. For the box from x = 0 to 2 the sphere around x = 1 reaches over the plane, so
    // the corners decide, and a corner exactly on the plane counts as outside.
    struct cullCase_t {
        const char* name;
        int useCulling;
        zkBounds bounds;
        bool cornersCull;
        bool localCull;
    };
    const cullCase_t cases[] = {
        {"corner on the plane", 2, zkBounds(zkVec3(0, -1, -1), zkVec3(2, 1, 1)), true, true},
        {"straddling", 2, zkBounds(zkVec3(-1, -1, -1), zkVec3(2, 1, 1)), false, false},
        {"far outside", 1, zkBounds(zkVec3(10, -1, -1), zkVec3(12, 1, 1)), false, true},
        // Near the plane the sphere (radius sqrt 3) still reaches over it.
        {"sphere too coarse", 1, zkBounds(zkVec3(0.5f, -1, -1), zkVec3(2.5f, 1, 1)), false, false},
        {"culling off", 0, zkBounds(zkVec3(10, -1, -1), zkVec3(12, 1, 1)), false, false},
    };
    for (const cullCase_t& c : cases) {
        r_useCulling.SetInteger(c.useCulling);
        EXPECT_EQ(R_CullBoxCorners(c.bounds, identity, 1, &plane), c.cornersCull) << c.name;
        EXPECT_EQ(R_CullBoxLocal(c.bounds, identity, 1, &plane), c.localCull) << c.name;
    }
    // The last case left culling off, which would make the refusals below pass for the wrong
    // reason.
    r_useCulling.SetInteger(2);
    renderSystemLocal.frameCounters = frameCounters_t{};
    const zkBounds box(zkVec3(0, -1, -1), zkVec3(2, 1, 1));
    EXPECT_FALSE(R_CullBoxCorners(box, identity, 0, &plane));
    // Only one plane is behind the pointer, so a count of 7 has to be refused before the planes
    // are read. Refused calls keep the box and count nothing.
    EXPECT_FALSE(R_CullBoxCorners(box, identity, 7, &plane));
    EXPECT_FALSE(R_CullBoxCorners(box, nullptr, 1, &plane));
    EXPECT_EQ(renderSystemLocal.frameCounters.boxCullOut, 0);
    EXPECT_TRUE(R_CullBoxCorners(box, identity, 1, &plane));
    EXPECT_EQ(renderSystemLocal.frameCounters.boxCullOut, 1);
}

TEST_F(FrontEndMath, FrustumBoundsBecomePixelsAndDepths) {
    Build();
    zkPixelRect rect;
    rect.Clear();
    // The bounds hold depth in x and fractions of the half view in y (left) and z (up). Since y
    // points left, x1 comes from the largest y and x2 from the smallest: -0.5 becomes (1 + 0.5) /
    // 2 of 639.
    R_PixelRectFromFrustumBounds(zkBounds(zkVec3(10, -0.5f, -1), zkVec3(100, 1, 0.5f)), rect);
    EXPECT_EQ(rect.x1, 0);
    EXPECT_EQ(rect.x2, 479);    // 639 * 1.5 / 2
    EXPECT_EQ(rect.y1, 0);
    EXPECT_EQ(rect.y2, 359);    // 479 * 1.5 / 2
    // Window depth of eye depth 10 with near 3: (10 * 0.999 - 6) / 10 * 0.5 + 0.5.
    EXPECT_NEAR(rect.zmin, (10.0f * 0.999f - 6.0f) / 10.0f * 0.5f + 0.5f, 1e-6f);
    EXPECT_GT(rect.zmax, rect.zmin);

    r_useDepthBoundsTest.SetBool(false);
    rect.Clear();
    R_PixelRectFromFrustumBounds(zkBounds(zkVec3(10, -0.5f, -1), zkVec3(100, 1, 0.5f)), rect);
    EXPECT_EQ(rect.zmin, 0.0f);
    EXPECT_EQ(rect.zmax, 1.0f);
}

// Bounds from a nearly edge-on frustum can reach far past the screen, or be
// infinite or NaN: the pixels saturate at the short range instead of wrapping.
TEST_F(FrontEndMath, FrustumBoundsFarOffScreenSaturateThePixels) {
    Build();
    const float huge = 1e9f;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct boundsCase_t {
        zkBounds bounds;
        short x1, x2, y1, y2;
    };
    // In the last row x1 is 639 * (1 - 100) / 2 = -31630.5, cut towards zero to -31630, which
    // still fits a short. NaN gives the low limit on all four sides.
    const boundsCase_t cases[] = {
        {zkBounds(zkVec3(10, -huge, -huge), zkVec3(100, huge, huge)), -32768, 32767, -32768, 32767},
        {zkBounds(zkVec3(10, -inf, -inf), zkVec3(100, inf, inf)), -32768, 32767, -32768, 32767},
        {zkBounds(zkVec3(10, nan, nan), zkVec3(100, nan, nan)), -32768, -32768, -32768, -32768},
        {zkBounds(zkVec3(10, 50.0f, 50.0f), zkVec3(100, 100.0f, 100.0f)), -31630, -15655, 12214, 24189},
    };
    for (const boundsCase_t& c : cases) {
        zkPixelRect rect;
        rect.Clear();
        R_PixelRectFromFrustumBounds(c.bounds, rect);
        EXPECT_EQ(rect.x1, c.x1) << c.bounds.min.y;
        EXPECT_EQ(rect.x2, c.x2) << c.bounds.min.y;
        EXPECT_EQ(rect.y1, c.y1) << c.bounds.min.z;
        EXPECT_EQ(rect.y2, c.y2) << c.bounds.min.z;
    }
}

TEST_F(FrontEndMath, DeviceCoordinatesGoThroughTheCurrentView) {
    Build();
    zkVec3 ndc;
    R_WorldToDeviceCoords(zkVec3(10, 0, 0), ndc);
    EXPECT_NEAR(ndc.x, 0.0f, 1e-6f);
    EXPECT_NEAR(ndc.y, 0.0f, 1e-6f);
    // The depth comes back as window depth: at distance 10 it is about 0.6995, while the projected
    // value before that mapping, 0.399, would fail the lower bound.
    EXPECT_GT(ndc.z, 0.5f);
    EXPECT_LT(ndc.z, 1.0f);
    R_WorldToDeviceCoords(zkVec3(10, -10, 0), ndc);  // on the right edge
    EXPECT_NEAR(ndc.x, 1.0f, 1e-5f);
}

TEST_F(FrontEndMath, TheRenderSystemProjectsThroughTheCurrentView) {
    zkVec3 ndc(7, 7, 7);
    renderSystemLocal.currentView = nullptr;
    renderSystemLocal.mainView = nullptr;
    // The sevens show that the output is cleared even without a view. The pointer has to be set
    // again before Build, which relies on it.
    EXPECT_EQ(renderSystemLocal.ProjectToScreen(zkVec3(10, -10, 0), ndc), 0.0f) << "no view yet";
    EXPECT_EQ(ndc, zkVec3(0, 0, 0));
    renderSystemLocal.currentView = &view;
    Build();
    zkVec3 expected;
    R_WorldToDeviceCoords(zkVec3(10, -10, 0), expected);
    EXPECT_EQ(renderSystemLocal.ProjectToScreen(zkVec3(10, -10, 0), ndc), expected.z);
    EXPECT_EQ(ndc, expected);
    EXPECT_NEAR(ndc.x, 1.0f, 1e-5f);
}

TEST_F(FrontEndMath, ApproximateDistanceIsCloseButCheap) {
    for (const zkVec3& p : {zkVec3(3, 4, 0), zkVec3(100, 250, -75), zkVec3(0.01f, 0, 0)}) {
        const float exact = p.Length();
        const float approx = R_ApproxDistance(p, zkVec3(0, 0, 0));
        // The tolerance is relative, 0.2 percent: 0.01 for the length 5 of (3, 4, 0). Equal points
        // have no length to scale it by and must give exactly 0.
        EXPECT_NEAR(approx, exact, exact * 0.002f);
    }
    EXPECT_EQ(R_ApproxDistance(zkVec3(1, 1, 1), zkVec3(1, 1, 1)), 0.0f);
}

}  // namespace
