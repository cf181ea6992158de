#include <gtest/gtest.h>

#include "baselib/math/Plane.h"

namespace {

TEST(PlaneTest, TypeClassifiesTheNormal) {
    struct Case {
        zkPlane plane;
        int type;
    };
    const Case cases[] = {
        {zkPlane(1, 0, 0, 0), 0},   {zkPlane(0, 1, 0, 5), 1},    {zkPlane(0, 0, 1, -3), 2},
        {zkPlane(-1, 0, 0, 0), 3},  {zkPlane(0, -1, 0, 0), 4},   {zkPlane(0, 0, -1, 0), 5},
        {zkPlane(0, 0, 0, 0), 5},   {zkPlane(0, 1, 1, 0), 6},    {zkPlane(1, 0, -1, 0), 7},
        {zkPlane(1, 1, 0, 0), 8},   {zkPlane(1, 1, 1, 0), 9},    {zkPlane(0.5f, 0, 0, 0), 0},
        // Exact comparisons: -0 is 0, and a tiny component is not.
        {zkPlane(-0.0f, 0.0f, 1.0f, 0), 2}, {zkPlane(1e-30f, 0, 1, 0), 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.plane.Type(), c.type) << "normal " << c.plane.a << " " << c.plane.b << " " << c.plane.c;
    }
}

TEST(PlaneTest, DistanceIsPositiveInFront) {
    const zkPlane plane(0.0f, 0.0f, 1.0f, -10.0f);  // z = 10, facing up
    EXPECT_EQ(plane.Distance(zkVec3(3, 4, 15)), 5.0f);
    EXPECT_EQ(plane.Distance(zkVec3(3, 4, 10)), 0.0f);
    EXPECT_EQ(plane.Distance(zkVec3(3, 4, 0)), -10.0f);
    // The flipped plane measures the other way.
    EXPECT_EQ((-plane).Distance(zkVec3(3, 4, 15)), -5.0f);
}

TEST(PlaneTest, ThreePointsGiveAPlaneMadeExactOnlyWhenItIsAxial) {
    // Axial: the face of z = 10 seen from above.
    const zkPlane floor = zkPlane::FromPoints(zkVec3(0, 0, 10), zkVec3(4, 0, 10), zkVec3(4, 4, 10));
    EXPECT_EQ(floor.Normal(), zkVec3(0, 0, -1));
    EXPECT_EQ(floor.d, 10.0f) << "the middle point lies on the plane";

    // A slight tilt is kept, though the normal's z is within a millionth of -1.
    const zkPlane tilted = zkPlane::FromPoints(zkVec3(0, 0, 0), zkVec3(1, 0, 0.001f), zkVec3(0, 1, 0));
    EXPECT_NEAR(tilted.a, 0.001f, 1e-6f);
    EXPECT_EQ(tilted.b, 0.0f);
    EXPECT_NE(tilted.c, -1.0f);

    // Three points on a line: a zero normal and no distance.
    const zkPlane none = zkPlane::FromPoints(zkVec3(1, 1, 1), zkVec3(2, 2, 2), zkVec3(3, 3, 3));
    EXPECT_EQ(none.Normal(), zkVec3(0, 0, 0));
    EXPECT_EQ(none.d, 0.0f);
}

}  // namespace
