// The texture mapping of GUI surfaces: origin at whole texture coordinates
// near the middle, axes growing with s and t, the face normal.

#include <gtest/gtest.h>

#include "renderer/gui2d/GuiSurface.h"
#include "tests/renderer/geometry/GeometryFixture.h"

namespace {

constexpr float SURFACE_EPSILON = 1e-4f;

class GuiSurfaceAxis : public GeometryTest {
protected:
    // A 64 x 48 rectangle on y = 5, s growing with x and t growing downwards
    // in z, its texture coordinates offset by (s0, t0).
    triSurface_t* Screen(float s0, float t0) {
        return Surface({{100, 5, 50, s0, t0}, {164, 5, 50, s0 + 1, t0}, {164, 5, 2, s0 + 1, t0 + 1},
                        {100, 5, 2, s0, t0 + 1}},
                       {0, 1, 2, 0, 2, 3});
    }
};

TEST_F(GuiSurfaceAxis, AUnitMappingPutsTheOriginAtTheZeroCorner) {
    zkVec3 origin;
    zkVec3 axis[3];
    R_SurfaceTextureAxis(Screen(0, 0), origin, axis);
    EXPECT_TRUE(origin.Compare(zkVec3(100, 5, 50), SURFACE_EPSILON));
    EXPECT_TRUE(axis[0].Compare(zkVec3(64, 0, 0), SURFACE_EPSILON));
    EXPECT_TRUE(axis[1].Compare(zkVec3(0, 0, -48), SURFACE_EPSILON));
    EXPECT_EQ(axis[2], zkVec3(0, -1, 0)) << "an axial normal is exact";
}

TEST_F(GuiSurfaceAxis, TheOriginSitsAtTheWholeCoordinatesBelowTheMiddle) {
    zkVec3 origin;
    zkVec3 axis[3];
    R_SurfaceTextureAxis(Screen(2.5f, -1.5f), origin, axis);
    // s runs 2.5..3.5 (middle 3), t runs -1.5..-0.5 (middle -1, floor -1).
    EXPECT_TRUE(origin.Compare(zkVec3(100 + 64 * 0.5f, 5, 50 - 48 * 0.5f), SURFACE_EPSILON));
}

TEST_F(GuiSurfaceAxis, ASlightlyTiltedSurfaceKeepsItsTiltInTheNormal) {
    // The face normal is (0.001, 0, -1) before normalising: its z comes out
    // within a millionth of -1, yet only an exactly axial normal is snapped.
    triSurface_t* tri = Surface({{0, 0, 0, 0, 0}, {1, 0, 0.001f, 1, 0}, {0, 1, 0, 0, 1}}, {0, 1, 2});
    zkVec3 origin;
    zkVec3 axis[3];
    R_SurfaceTextureAxis(tri, origin, axis);
    EXPECT_NEAR(axis[2].x, 0.001f, 1e-6f);
    EXPECT_EQ(axis[2].y, 0.0f);
    EXPECT_LT(axis[2].z, -0.999f);
    EXPECT_NE(axis[2].z, -1.0f);
}

TEST_F(GuiSurfaceAxis, AFirstTriangleWithoutTextureAreaGivesZeroAxes) {
    triSurface_t* tri = Surface({{1, 2, 3, 0, 0}, {5, 2, 3, 0, 0}, {5, 9, 3, 0, 0}}, {0, 1, 2});
    zkVec3 origin(7, 7, 7);
    zkVec3 axis[3] = {zkVec3(1, 1, 1), zkVec3(1, 1, 1), zkVec3(1, 1, 1)};
    R_SurfaceTextureAxis(tri, origin, axis);
    for (const zkVec3& a : axis) {
        EXPECT_EQ(a, zkVec3(0, 0, 0));
    }
    EXPECT_EQ(origin, zkVec3(1, 2, 3));
}

}  // namespace
